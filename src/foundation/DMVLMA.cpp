#include "foundation/DMVLMA.h"

#include "foundation/Deployment.h"
#include "foundation/MergeTables.h"
#include "foundation/YearlessDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>
#include <unistd.h>

namespace vlm {

TDM_VLMA* TDM_VLMA::s_instance = nullptr;

QString databasePassword(const QString& appFolder)
{
    if (const std::optional<QString> env = environmentKey())
        return *env;
    const QString ini = deployFile(appFolder);
    const std::optional<QString> v = readDeployValue(ini, kDeploySection, kPasswordKey);
    if (v && !v->isEmpty())
        return *v;
    // No password is built into the programs: without a setting the file cannot be opened.
    throw DbError(QStringLiteral("No database password is configured: set DatabasePassword in "
                                 "section [Deployment] of %1 or the environment variable "
                                 "VLM_DATABASE_PASSWORD.").arg(QDir::toNativeSeparators(ini)));
}

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

bool hasWriteBits(const QString& path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    return p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

bool onReadOnlyFileSystem(const QString& path)
{
    struct statvfs fs;
    return ::statvfs(QFile::encodeName(path).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

// Why the database cannot be written, or an empty text. A file without write permission is
// taken as meant to stay unchanged, whoever runs the program; the folder must be writable too,
// since the engine keeps its journal beside the file.
QString readOnlyReasonFor(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (onReadOnlyFileSystem(folder))
        return QStringLiteral("The card database %1 is on a read-only drive.").arg(native(path));
    if (!hasWriteBits(path) || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QStringLiteral("The card database %1 is read-only.").arg(native(path));
    if (!hasWriteBits(folder) || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The folder %1 that holds the card database cannot be written.").arg(native(folder));
    return QString();
}

// Missing, not a file, unreadable or empty: said before the engine is asked.
void checkDatabaseFile(const QString& path)
{
    const QFileInfo file(path);
    const QString restore = QStringLiteral(" Restore a backup with the backup program (basekeep in the program folder).");
    if (!file.exists() && !file.isSymLink())
        throw DbError(QStringLiteral("The card database %1 is missing.").arg(native(path)) + restore);
    if (file.isDir())
        throw DbError(QStringLiteral("%1 is a folder, not the card database file.").arg(native(path)) + restore);
    if (!file.isFile())
        throw DbError(QStringLiteral("%1 is not a regular file, so it cannot be the card database.").arg(native(path)) + restore);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The card database %1 cannot be read: %2.").arg(native(path), probe.errorString()));
    if (file.size() == 0)
        throw DbError(QStringLiteral("The card database %1 is empty: it is not a Velmora database.").arg(native(path))
                      + restore);
}

// The engine's refusal in words that name the file and the likely cause.
DbError explainOpenFailure(const DbError& e, const QString& path, const QString& appFolder)
{
    if (e.code() == 26 /* not a database */)
        return DbError(QStringLiteral("The card database %1 cannot be opened: the DatabasePassword in %2 does not "
                                      "open it, or it is not a Velmora database or is damaged. Restore a backup "
                                      "with the backup program (basekeep in the program folder).")
                           .arg(native(path), native(deployFile(appFolder))),
                       e.code());
    if (e.damaged())
        return DbError(damagedDatabaseText(path, e.message()), e.code());
    return DbError(QStringLiteral("The card database %1 cannot be opened: %2").arg(native(path), e.message()), e.code());
}

void checkTables(Database& db, const QString& path)
{
    QStringList have;
    try {
        have = db.tableNames();
    } catch (const DbError& e) {
        throw DbError(damagedDatabaseText(path, e.message()), e.code());
    }
    for (const QString& table : TDM_VLMA::requiredTables()) {
        if (!have.contains(table, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("%1 is not a Velmora database: it has no table %2. Restore a backup "
                                         "with the backup program (basekeep in the program folder).")
                              .arg(native(path), table));
    }
}

} // namespace

const QStringList& TDM_VLMA::requiredTables()
{
    static const QStringList tables{
        QStringLiteral("BusinessCard"), QStringLiteral("CardType"),  QStringLiteral("BcImage"),
        QStringLiteral("ActiveList"),   QStringLiteral("AlertList"), QStringLiteral("Greeting"),
        QStringLiteral("TitleType"),    QStringLiteral("ImpLevel"),  QStringLiteral("InfoFromType"),
        QStringLiteral("ActionType"),   QStringLiteral("ImportOption"), QStringLiteral("User")};
    return tables;
}

namespace {
void updateOlderCardTable(Database& db)
{
    // Files made before these indexes existed get them once; they are what lets the card list
    // and the birthday check read their keys without reading every card.
    db.execScript(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS BusinessCard_List ON BusinessCard (Card_ID, RecState);"
        "CREATE INDEX IF NOT EXISTS BusinessCard_Birthday ON BusinessCard (Birthday, RecState);"));
    convertOlderYearlessBirthdays(db);
    // The merge records and kept-separate pairs came later than the card table.
    db.execScript(mergeTablesScript());
}
} // namespace

QString TDM_VLMA::databaseFile(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("VLMDB.vlm"));
}

TDM_VLMA::TDM_VLMA(const QString& appFolder, QObject* parent)
    : QObject(parent)
    , m_owned(std::make_unique<Database>())
    , m_conn(m_owned.get())
{
    setObjectName(QStringLiteral("DM_VLMA"));
    const QString path = databaseFile(appFolder);
    checkDatabaseFile(path);
    m_readOnlyReason = readOnlyReasonFor(path);
    try {
        openWithDeploymentKey(*m_conn, appFolder, !m_readOnlyReason.isEmpty());
    } catch (const DbError& e) {
        if (e.code() == 0)
            throw; // a text of our own already (no password configured, deploy.ini unreadable)
        throw explainOpenFailure(e, path, appFolder);
    }
    checkTables(*m_conn, path);
    ensureInstallationKey(*m_conn, appFolder);
    if (m_readOnlyReason.isEmpty())
        updateOlderCardTable(*m_conn);
    m_tmpAds = new DataSet(*m_conn, this);
    m_tmpAds->setObjectName(QStringLiteral("TmpAds"));
    s_instance = this;
}

TDM_VLMA::TDM_VLMA(Database* openDb, QObject* parent)
    : QObject(parent)
    , m_conn(openDb)
{
    setObjectName(QStringLiteral("DM_VLMA"));
    m_tmpAds = new DataSet(*m_conn, this);
    m_tmpAds->setObjectName(QStringLiteral("TmpAds"));
    s_instance = this;
}

TDM_VLMA::~TDM_VLMA()
{
    delete m_tmpAds;
    m_tmpAds = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
    if (m_owned)
        m_owned->close();
}

} // namespace vlm
