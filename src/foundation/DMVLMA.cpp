#include "foundation/DMVLMA.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace vlm {

TDM_VLMA* TDM_VLMA::s_instance = nullptr;

QString databasePassword(const QString& appFolder)
{
    const QByteArray env = qgetenv("VLM_DATABASE_PASSWORD");
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const QString ini = QDir(appFolder).filePath(QStringLiteral("deploy.ini"));
    if (QFile::exists(ini)) {
        QSettings s(ini, QSettings::IniFormat);
        const QString v = s.value(QStringLiteral("Deployment/DatabasePassword")).toString();
        if (!v.isEmpty())
            return v;
    }
    // No password is built into the programs: without a setting the file cannot be opened.
    throw DbError(QStringLiteral("No database password is configured: set DatabasePassword in "
                                 "section [Deployment] of %1 or the environment variable "
                                 "VLM_DATABASE_PASSWORD.").arg(QDir::toNativeSeparators(ini)));
}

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
    m_conn->open(databaseFile(appFolder), databasePassword(appFolder));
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
