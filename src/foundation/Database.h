#pragma once
// The one database connection of the program: an SQLite file encrypted by SQLCipher.
// Statements carry user values only as bound parameters (@Name in the query text).

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QHash>
#include <QDateTime>
#include <functional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace vlm {

// The one error type of the data layer; its text is the database engine's message (a damaged
// file is reported with its name and what to do about it). code() is the engine's primary
// result code, 0 for errors of the data layer itself.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0);
    QString message() const { return m_message; }
    int code() const { return m_code; }
    // The user stopped a long statement (see Database::setProgressHandler).
    bool interrupted() const;
    // The file is damaged or not a database at all.
    bool damaged() const;

private:
    QString m_message;
    int m_code = 0;
};

// What the user is told about a damaged database file: its name, what is wrong and what to do.
QString damagedDatabaseText(const QString& path, const QString& engineMessage);

// Date-times are stored as local-time text 'YYYY-MM-DD HH:MM:SS'.
QString dateTimeToDb(const QDateTime& dt);
QDateTime dateTimeFromDb(const QVariant& v);

class Statement;

// The size of the encrypted file's pages. Every file the programs make and every open uses it:
// a file made with another page size does not open. See docs/ARCHITECTURE.md for the figures
// that chose it.
inline constexpr int kCipherPageSize = 4096;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing encrypted database file. Never creates a file: a missing file, a file
    // that is not a database, and a wrong key all raise DbError.
    // pageSize is for the benchmark that compares page sizes; everything else uses the one
    // setting.
    void open(const QString& path, const QString& key, int pageSize = kCipherPageSize);
    // The same for a file the program may not change (a read-only file or folder).
    void openReadOnly(const QString& path, const QString& key);
    bool isReadOnly() const { return m_readOnly; }
    // Creates a new encrypted database file (used only by the database maker and tests).
    void create(const QString& path, const QString& key, int pageSize = kCipherPageSize);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs one or more statements without parameters or results (schema scripts).
    void execScript(const QString& sql);
    // Runs one statement with bound parameters; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantMap& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    qint64 lastInsertId() const;

    void begin();
    void commit();
    void rollback();

    // Columns of a table as the database declares them (cached), in lower case.
    QStringList tableColumns(const QString& table);
    // The names of the file's tables, from its schema alone (no table is read).
    QStringList tableNames();

    // Encrypts the whole file with a new key, in one transaction: a crash in the middle leaves
    // the file under the old key.
    void rekey(const QString& key);

    // While set, keepGoing is asked now and then during every statement; when it answers false
    // the statement stops with an error whose interrupted() is true. An empty function removes it.
    void setProgressHandler(std::function<bool()> keepGoing);

    // Raises the engine's last error as DbError (a damaged file named and explained).
    [[noreturn]] void raiseLastError() const;

private:
    void openWithFlags(const QString& path, const QString& key, int pageSize, int flags);
    void applyKeyAndCheck(const QString& key, int pageSize);
    void installFunctions();
    static int progressCallback(void* self);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    std::function<bool()> m_keepGoing;
    QHash<QString, QStringList> m_columnCache;
};

// Commits when finish() is called, rolls back when destroyed without it.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// A prepared statement. Parameters are bound by name; the name may be given with or without
// its leading '@'.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantMap& params);
    // Steps once: true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace vlm
