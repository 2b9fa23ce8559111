#include "foundation/Password.h"

#include "foundation/Database.h"

#include <sodium.h>

#include <stdexcept>

namespace vlm {

namespace {

void ensureSodium()
{
    // Safe to call any number of times and from any thread; it only fails when the system
    // cannot give random numbers.
    if (sodium_init() < 0)
        throw std::runtime_error("The password library could not be started.");
}

// The UTF-8 bytes of a password, wiped when they go out of scope.
class WipedUtf8 {
public:
    explicit WipedUtf8(const QString& text) : m_bytes(text.toUtf8()) {}
    ~WipedUtf8() { wipe(m_bytes); }
    WipedUtf8(const WipedUtf8&) = delete;
    WipedUtf8& operator=(const WipedUtf8&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

struct PasswordRow {
    bool exists = false;
    qint64 ids = 0;
    QString stored;
};

PasswordRow loadPasswordRow(Database& db)
{
    Statement st(db, QStringLiteral(
        "select ids, User_Pass from [User] where UserId = 'ADMIN' order by ids limit 1"));
    PasswordRow row;
    if (st.step()) {
        row.exists = true;
        row.ids = st.value(0).toLongLong();
        row.stored = st.value(1).toString();
    }
    return row;
}

void storeForm(Database& db, const PasswordRow& row, const QString& form)
{
    if (row.exists) {
        db.exec(QStringLiteral("update [User] set User_Pass = @Pass where ids = @Ids"),
                {{QStringLiteral("Pass"), form}, {QStringLiteral("Ids"), row.ids}});
    } else {
        db.exec(QStringLiteral("insert into [User] (UserId, User_Name, Right_Type, User_Pass) "
                               "values ('ADMIN', 'ADMIN', '99999', @Pass)"),
                {{QStringLiteral("Pass"), form}});
    }
}

} // namespace

QString passwordStoredForm(const QString& password)
{
    if (password.isEmpty())
        return QString();
    ensureSodium();
    const WipedUtf8 bytes(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, bytes.data(), bytes.size(),
                                   crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(kPasswordHashMarker));
}

bool passwordMatches(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return false;
    if (!isPasswordHash(stored))
        return typed == stored;
    ensureSodium();
    const QByteArray hash = stored.toLatin1(); // the string form is plain ASCII
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false; // not a string the library made; never read past its limit
    const WipedUtf8 bytes(typed);
    return crypto_pwhash_argon2id_str_verify(hash.constData(), bytes.data(), bytes.size()) == 0;
}

QString storedProgramPassword(Database& db)
{
    const PasswordRow row = loadPasswordRow(db);
    if (!row.exists)
        return QString();
    // A row with an empty User_Pass is "no password", but still a row.
    return row.stored.isNull() ? QStringLiteral("") : row.stored;
}

bool programPasswordIsSet(Database& db)
{
    return !loadPasswordRow(db).stored.isEmpty();
}

bool checkProgramPassword(Database& db, const QString& typed)
{
    const PasswordRow row = loadPasswordRow(db);
    if (!passwordMatches(typed, row.stored))
        return false;
    // A database opened read-only keeps the plain value until a start that may write.
    if (!isPasswordHash(row.stored) && !db.isReadOnly())
        storeForm(db, row, passwordStoredForm(typed));
    return true;
}

void setProgramPassword(Database& db, const QString& newPassword)
{
    // Hashed before anything is written, so a failure here changes nothing either.
    const QString form = passwordStoredForm(newPassword);
    storeForm(db, loadPasswordRow(db), form);
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace vlm
