#include "foundation/Database.h"

#include "foundation/LikeFunction.h"
#include "foundation/StoredDateTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

#include <sqlcipher/sqlite3.h>

namespace vlm {

namespace {
const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString lastError(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}


QByteArray parameterName(const QString& name)
{
    if (name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('$')))
        return name.toUtf8();
    return '@' + name.toUtf8();
}
} // namespace

DbError::DbError(const QString& message, int code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

bool DbError::interrupted() const { return m_code == SQLITE_INTERRUPT; }

bool DbError::damaged() const { return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB; }

QString damagedDatabaseText(const QString& path, const QString& engineMessage)
{
    return QStringLiteral("The card database %1 is damaged (%2). Restore a backup with the backup program "
                          "(File > Database Backup/Restore, or basekeep in the program folder).")
        .arg(QDir::toNativeSeparators(path), engineMessage);
}

void Database::raiseLastError() const
{
    const int code = m_db ? (sqlite3_errcode(m_db) & 0xff) : SQLITE_NOMEM;
    const QString msg = lastError(m_db);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        throw DbError(damagedDatabaseText(m_path, msg), code);
    throw DbError(msg, code);
}

QString dateTimeToDb(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1 || d.year() > 9999)
        return dt.toString(QLatin1String(kDateTimeFormat));
    // Written digit by digit: the general formatter costs more than the rest of a row.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return QString::fromLatin1(text, 19);
}

namespace {
// The number written with the digits s[from, from + count); -1 when any of them is no digit.
int digitsAt(const QString& s, qsizetype from, qsizetype count)
{
    if (from + count > s.size())
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + int(c - u'0');
    }
    return n;
}

// 'HH:MM', 'HH:MM:SS' or 'HH:MM:SS.fff' from position at to the end; an invalid time otherwise.
QTime timeAt(const QString& s, qsizetype at)
{
    const int h = digitsAt(s, at, 2);
    if (h < 0 || at + 5 > s.size() || s.at(at + 2) != u':')
        return {};
    const int m = digitsAt(s, at + 3, 2);
    if (m < 0)
        return {};
    if (at + 5 == s.size())
        return QTime(h, m);
    if (s.at(at + 5) != u':')
        return {};
    const int sec = digitsAt(s, at + 6, 2);
    if (sec < 0)
        return {};
    qsizetype end = at + 8;
    int ms = 0;
    if (end < s.size() && s.at(end) == u'.') {
        // Milliseconds from the first three digits of the fraction.
        int scale = 100;
        for (++end; end < s.size() && s.at(end).unicode() >= u'0' && s.at(end).unicode() <= u'9'; ++end) {
            ms += int(s.at(end).unicode() - u'0') * scale;
            scale /= 10;
        }
    }
    if (end != s.size())
        return {};
    return QTime(h, m, sec, ms);
}
} // namespace

WallClock wallClockFromDb(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return {dt.date(), dt.time()};
    }
    if (v.typeId() == QMetaType::QDate)
        return {v.toDate(), QTime(0, 0)};
    const QString s = v.toString();
    if (s.size() < 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return {};
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return {};
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (s.size() > 11 && (s.at(10) == u' ' || s.at(10) == u'T')) {
        const QTime t = timeAt(s, 11);
        if (t.isValid())
            time = t;
    }
    return {date, time};
}

QDateTime localDateTime(const QDate& date, const QTime& time)
{
    QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid() || !time.isValid())
        return dt;
    // Skipped by the clock. The gap is one run of wall-clock readings: steps that double find a
    // reading after it, halving then finds the first one. Gaps last an hour or so (a whole day
    // where a country moved across the date line), so a few dozen conversions at most, and only
    // for such readings.
    const QDateTime wall(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
    const auto localAt = [&wall](qint64 secs) {
        const QDateTime w = wall.addSecs(secs);
        return QDateTime(w.date(), w.time());
    };
    constexpr qint64 kLongestGap = 3 * 86400;
    qint64 skipped = 0;
    qint64 valid = 1;
    while (!localAt(valid).isValid()) {
        skipped = valid;
        valid *= 2;
        if (valid > kLongestGap)
            return {};
    }
    while (valid - skipped > 1) {
        const qint64 mid = skipped + (valid - skipped) / 2;
        if (localAt(mid).isValid())
            valid = mid;
        else
            skipped = mid;
    }
    return localAt(valid);
}

QDateTime dateTimeFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const WallClock w = wallClockFromDb(v);
    if (!w.date.isValid())
        return {};
    return localDateTime(w.date, w.time);
}

Database::~Database() { close(); }

void Database::open(const QString& path, const QString& key, int pageSize)
{
    openWithFlags(path, key, pageSize, SQLITE_OPEN_READWRITE);
}

void Database::openReadOnly(const QString& path, const QString& key)
{
    openWithFlags(path, key, kCipherPageSize, SQLITE_OPEN_READONLY);
}

void Database::openWithFlags(const QString& path, const QString& key, int pageSize, int flags)
{
    close();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)), SQLITE_CANTOPEN);
    const int rc = sqlite3_open_v2(QFile::encodeName(fi.absoluteFilePath()).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = lastError(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(msg, rc & 0xff);
    }
    m_path = fi.absoluteFilePath();
    m_readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    applyKeyAndCheck(key, pageSize);
}

void Database::create(const QString& path, const QString& key, int pageSize)
{
    close();
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("The file '%1' exists already.").arg(path));
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = lastError(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(msg, rc & 0xff);
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_readOnly = false;
    applyKeyAndCheck(key, pageSize);
}

void Database::applyKeyAndCheck(const QString& key, int pageSize)
{
    const QByteArray k = key.toUtf8();
    // An empty key means a plain file; the engine refuses an empty key outright.
    if (!k.isEmpty() && sqlite3_key(m_db, k.constData(), int(k.size())) != SQLITE_OK) {
        const QString msg = lastError(m_db);
        const int code = sqlite3_errcode(m_db) & 0xff;
        close();
        throw DbError(msg, code);
    }
    // Set before the file is first read; a plain file keeps the engine's own page size.
    if (!k.isEmpty()) {
        const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
        sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    // The key is only tried when the file is first read; a wrong key or a foreign file fails
    // here with "file is not a database".
    char* err = nullptr;
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : lastError(m_db);
        const int code = sqlite3_errcode(m_db) & 0xff;
        sqlite3_free(err);
        close();
        throw DbError(msg, code);
    }
    // Another program (the backup program) may hold the file for a moment.
    sqlite3_busy_timeout(m_db, 5000);
    // Every page read from an encrypted file is decrypted again unless it is cached: keep a
    // cache that holds the card table of a large collection (up to 100 MB, filled only as pages
    // are read).
    sqlite3_exec(m_db, "PRAGMA cache_size = -100000", nullptr, nullptr, nullptr);
    installFunctions();
}

void Database::installFunctions()
{
    if (!registerLikeFunction(m_db))
        raiseLastError();
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_columnCache.clear();
    m_keepGoing = nullptr;
}

QStringList Database::tableNames()
{
    QStringList names;
    Statement st(*this, QStringLiteral("select name from sqlite_master where type='table'"));
    while (st.step())
        names.append(st.value(0).toString());
    return names;
}

void Database::rekey(const QString& key)
{
    const QByteArray k = key.toUtf8();
    if (k.isEmpty())
        throw DbError(QStringLiteral("The new database key is empty."));
    if (sqlite3_rekey(m_db, k.constData(), int(k.size())) != SQLITE_OK)
        raiseLastError();
    m_columnCache.clear();
}

int Database::progressCallback(void* self)
{
    auto* db = static_cast<Database*>(self);
    return db->m_keepGoing && !db->m_keepGoing() ? 1 : 0;
}

void Database::setProgressHandler(std::function<bool()> keepGoing)
{
    m_keepGoing = std::move(keepGoing);
    if (!m_db)
        return;
    // About every ten thousand steps of the engine: a few times a millisecond.
    if (m_keepGoing)
        sqlite3_progress_handler(m_db, 10000, &Database::progressCallback, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void Database::execScript(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        raiseLastError();
    }
    m_columnCache.clear();
}

int Database::exec(const QString& sql, const QVariantMap& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

QVariant Database::scalar(const QString& sql, const QVariantMap& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    if (st.step())
        return st.value(0);
    return {};
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

void Database::begin() { execScript(QStringLiteral("BEGIN IMMEDIATE")); }
void Database::commit() { execScript(QStringLiteral("COMMIT")); }
void Database::rollback() { execScript(QStringLiteral("ROLLBACK")); }

QStringList Database::tableColumns(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QStringList cols;
    // The engine here predates table-valued pragmas; the name is the program's own, quoted.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    Statement st(*this, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    while (st.step())
        cols.append(st.value(1).toString().toLower());
    m_columnCache.insert(key, cols);
    return cols;
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (const DbError&) {
            // Nothing more can be done while unwinding; the engine rolled back already.
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

Statement::Statement(Database& db, const QString& sql)
    : m_db(db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        db.raiseLastError();
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(const QString& name, const QVariant& value)
{
    const int idx = sqlite3_bind_parameter_index(m_stmt, parameterName(name).constData());
    if (idx == 0)
        return; // a condition may travel with more values than this statement uses
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, idx);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, idx, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, idx, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, idx, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, idx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(m_stmt, idx, dateTimeToDb(value.toDateTime()).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text(m_stmt, idx,
                                   dateTimeToDb(QDateTime(value.toDate(), QTime(0, 0))).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, idx, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db.raiseLastError();
}

void Statement::bindAll(const QVariantMap& params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        bind(it.key(), it.value());
    // A parameter in the text without a value is a mistake of the caller: say so rather than
    // run the statement with NULL in its place.
    const int n = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(m_stmt, i);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        if (!params.contains(s) && !params.contains(s.mid(1)))
            throw DbError(QStringLiteral("No value given for the parameter %1.").arg(s));
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset after the error is read: resetting may replace the engine's message.
    try {
        m_db.raiseLastError();
    } catch (...) {
        sqlite3_reset(m_stmt);
        throw;
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(m_stmt, i);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return {};
    }
}

} // namespace vlm
