#pragma once
// Benchmark databases with N synthetic cards, made once and kept in the temporary folder.

#include "SyntheticData.h"
#include "foundation/DatabaseMaker.h"

#include <QDir>
#include <QFile>

namespace vlm::bench {

inline const char* kBenchKey = "bench-key";

inline QString benchDatabase(int cards)
{
    const QString path = QDir::temp().filePath(QStringLiteral("velmora-bench-%1.vlm").arg(cards));
    if (QFile::exists(path))
        return path;
    const QString res = QStringLiteral(VLM_SOURCE_DIR "/resources/database/");
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    makeDatabase(partial, kBenchKey, res + QStringLiteral("schema.sql"), res + QStringLiteral("seed.sql"));
    {
        Database db;
        db.open(partial, kBenchKey);
        generateCards(db, cards);
    }
    QFile::rename(partial, path);
    return path;
}

} // namespace vlm::bench
