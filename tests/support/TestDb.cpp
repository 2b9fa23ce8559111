/*
 * Builds a test's database file and program folder from the resources in the source tree, inside
 * folders that the tests supply or that vanish with the fixture.
 */
#include "support/TestDb.h"

#include "foundation/DatabaseMaker.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace vlm::test {

TestDb::TestDb(bool withSeed)
{
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    // Without seed rows an empty path is passed in place of the seed script.
    makeDatabase(path(), kTestKey, res + QStringLiteral("schema.sql"),
                 withSeed ? res + QStringLiteral("seed.sql") : QString());
    m_db = std::make_unique<Database>();
    m_db->open(path(), kTestKey);
}

QString TestDb::path() const { return QDir(m_dir.path()).filePath(QStringLiteral("VLMDB.vlm")); }

bool makeTemplateFolders(const QString& appFolder)
{
    const QDir folder(appFolder);
    if (!folder.mkpath(QStringLiteral("Resource/Fr")) || !folder.mkpath(QStringLiteral("tmp")))
        return false;
    const QDir shipped(vlm::test::sourceDir() + QStringLiteral("/resources/Fr"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
        // QFile::copy does not overwrite, so a second call on the same folder returns false if
        // there are templates to copy.
        const QString copy = folder.filePath(QStringLiteral("Resource/Fr/") + name);
        if (!QFile::copy(shipped.filePath(name), copy))
            return false;
        // The copy takes over the source's permissions, which may be read-only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

} // namespace vlm::test
