#pragma once
// The data module: owns the one database connection every window uses, for the whole run.

#include "foundation/DataSet.h"
#include "foundation/Database.h"

#include <QObject>

namespace vlm {

// The password the database file is opened with: the environment variable
// VLM_DATABASE_PASSWORD when set, else key DatabasePassword of section [Deployment] in
// deploy.ini in the program folder (the build ships that file with the password of the
// shipped database). Raises DbError when neither is set. Never logged or shown.
QString databasePassword(const QString& appFolder);

class TDM_VLMA : public QObject {
    Q_OBJECT
public:
    // Opens appFolder/VLMDB.vlm; raises DbError when it is missing, not a database, or the
    // password does not open it.
    explicit TDM_VLMA(const QString& appFolder, QObject* parent = nullptr);
    // Wraps a database that is open already (tests).
    explicit TDM_VLMA(Database* openDb, QObject* parent = nullptr);
    ~TDM_VLMA() override;

    Database& Conn() { return *m_conn; }
    DataSet* TmpAds() { return m_tmpAds; }

    // The one data module of the run; set while an instance exists.
    static TDM_VLMA* instance() { return s_instance; }

    static QString databaseFile(const QString& appFolder);

private:
    std::unique_ptr<Database> m_owned;
    Database* m_conn = nullptr;
    DataSet* m_tmpAds = nullptr;
    static TDM_VLMA* s_instance;
};

// Short access for windows: the connection of the data module.
inline Database& conn() { return TDM_VLMA::instance()->Conn(); }

} // namespace vlm
