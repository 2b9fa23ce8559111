#pragma once
// The data module: owns the one database connection every window uses, for the whole run.

#include "foundation/DataSet.h"
#include "foundation/Database.h"

#include <QObject>

namespace vlm {

// The password the database file is opened with: the environment variable
// VLM_DATABASE_PASSWORD when set, else key DatabasePassword of section [Deployment] in
// deploy.ini in the program folder, read literally (see foundation/Deployment.h). Raises
// DbError when neither is set or deploy.ini cannot be read. Never logged or shown.
QString databasePassword(const QString& appFolder);

class TDM_VLMA : public QObject {
    Q_OBJECT
public:
    // Opens appFolder/VLMDB.vlm. Raises DbError, with a text that names the file, says what is
    // wrong and what to do, when it is missing, not a file, unreadable, empty, not this
    // program's database, damaged, or the password does not open it. A file or folder the
    // program may not write is opened read-only (isReadOnly()). On the first start with the
    // shipped key the database gets a key of its own (foundation/Deployment.h).
    explicit TDM_VLMA(const QString& appFolder, QObject* parent = nullptr);
    // Wraps a database that is open already (tests).
    explicit TDM_VLMA(Database* openDb, QObject* parent = nullptr);
    ~TDM_VLMA() override;

    Database& Conn() { return *m_conn; }
    // The database may not be changed: why, in a sentence for the user (empty when writable).
    bool isReadOnly() const { return m_conn->isReadOnly(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    DataSet* TmpAds() { return m_tmpAds; }

    // The one data module of the run; set while an instance exists.
    static TDM_VLMA* instance() { return s_instance; }

    static QString databaseFile(const QString& appFolder);

    // The tables every Velmora database holds.
    static const QStringList& requiredTables();

private:
    std::unique_ptr<Database> m_owned;
    QString m_readOnlyReason;
    Database* m_conn = nullptr;
    DataSet* m_tmpAds = nullptr;
    static TDM_VLMA* s_instance;
};

// Short access for windows: the connection of the data module.
inline Database& conn() { return TDM_VLMA::instance()->Conn(); }

} // namespace vlm
