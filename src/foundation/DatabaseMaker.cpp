#include "foundation/DatabaseMaker.h"

#include "foundation/Database.h"

#include <QFile>

namespace vlm {

namespace {
QString readScript(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll());
}
} // namespace

void makeDatabase(const QString& path, const QString& key, const QString& schemaFile, const QString& seedFile, int pageSize)
{
    const QString schema = readScript(schemaFile);
    const QString seed = seedFile.isEmpty() ? QString() : readScript(seedFile);
    // Written under a temporary name and renamed when complete, so a failed run never leaves
    // a half-made database where the programs look for one.
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        Database db;
        db.create(partial, key, pageSize);
        try {
            db.execScript(QStringLiteral("BEGIN;\n") + schema + QStringLiteral("\n;") + seed
                          + QStringLiteral("\n;COMMIT;"));
        } catch (const DbError&) {
            db.close();
            QFile::remove(partial);
            throw;
        }
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw DbError(QStringLiteral("Cannot write %1.").arg(path));
    }
}

} // namespace vlm
