#pragma once
// Benchmark databases with N synthetic cards, made once and kept in the temporary folder.

#include "SyntheticData.h"
#include "foundation/DatabaseMaker.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace vlm::bench {

inline const char* kBenchKey = "bench-key";

// The file name carries the page size, so that a file made with another one is never opened.
inline QString benchFileName(const QString& stem, int pageSize = kCipherPageSize)
{
    // The schema's version too: a file made before an index was added is made again.
    return QDir::temp().filePath(QStringLiteral("velmora-bench-%1-p%2-s2.vlm").arg(stem).arg(pageSize));
}

inline QString benchDatabase(int cards, int pageSize = kCipherPageSize)
{
    const QString path = benchFileName(QString::number(cards), pageSize);
    if (QFile::exists(path))
        return path;
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    makeDatabase(partial, kBenchKey, res + QStringLiteral("schema.sql"), res + QStringLiteral("seed.sql"), pageSize);
    {
        Database db;
        db.open(partial, kBenchKey, pageSize);
        generateCards(db, cards);
    }
    QFile::rename(partial, path);
    return path;
}

} // namespace vlm::bench
