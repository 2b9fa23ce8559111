#include "support/TestDb.h"

#include "foundation/DatabaseMaker.h"

#include <QDir>
#include "TestPaths.h"

namespace vlm::test {

TestDb::TestDb(bool withSeed)
{
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(path(), kTestKey, res + QStringLiteral("schema.sql"),
                 withSeed ? res + QStringLiteral("seed.sql") : QString());
    m_db = std::make_unique<Database>();
    m_db->open(path(), kTestKey);
}

QString TestDb::path() const { return QDir(m_dir.path()).filePath(QStringLiteral("VLMDB.vlm")); }

} // namespace vlm::test
