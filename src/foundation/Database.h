#pragma once
// The one database connection of the program: an SQLite file encrypted by SQLCipher.
// Statements carry user values only as bound parameters (@Name in the query text).

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QHash>
#include <QDateTime>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace vlm {

// The one error type of the data layer; its text is the database engine's message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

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

private:
    void applyKeyAndCheck(const QString& key, int pageSize);
    void installFunctions();

    sqlite3* m_db = nullptr;
    QString m_path;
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
