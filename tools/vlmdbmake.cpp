// Writes a new encrypted database file from a schema script and a seed script.
//   vlmdbmake <out.vlm> <schema.sql> [seed.sql]
// The password is the deployment default (or VLM_DATABASE_PASSWORD when set), so the file
// opens with the same setting the programs use.

#include "foundation/DMVLMA.h"
#include "foundation/DatabaseMaker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: vlmdbmake <out.vlm> <schema.sql> [seed.sql]\n");
        return 2;
    }
    const QString out = args.at(1);
    if (QFileInfo::exists(out)) {
        // The file is the user's data: never replace it.
        std::printf("%s exists; left as it is\n", qPrintable(out));
        return 0;
    }
    try {
        const QString key = vlm::databasePassword(QFileInfo(out).absolutePath());
        vlm::makeDatabase(out, key, args.at(2), args.size() == 4 ? args.at(3) : QString());
    } catch (const vlm::DbError& e) {
        std::fprintf(stderr, "vlmdbmake: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
