/*
 * Reads and rewrites deploy.ini line by line and uses it to open the database and to move it from
 * the shipped key to a random one. The re-key leaves its state on disk: ensureInstallationKey()
 * stores the new key in the pending file, re-keys the database, then lets finishRekey() update
 * deploy.ini and drop the pending file. openWithDeploymentKey() reads that state at the next
 * start, trying the usual key first and the pending one second. A key from the environment
 * bypasses the pending file and the re-key.
 */
#include "foundation/Deployment.h"

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStringConverter>

#include <csignal>
#include <unistd.h>
#include <sodium.h>

namespace vlm {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Testing the crash safety of the re-key: VLM_CRASH_AT names the step after which the process
// kills itself, as a power cut or kill -9 would end it.
void crashPoint(const char* step)
{
    const QByteArray at = qgetenv("VLM_CRASH_AT");
    if (!at.isEmpty() && at == step)
        std::raise(SIGKILL);
}

// The file as lines without their ends, plus the line end to put back when it is rewritten.
struct DeployText {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
};

DeployText readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The deployment settings %1 cannot be read: %2.").arg(native(file), f.errorString()));
    const QByteArray bytes = f.readAll();
    // The encoding is told by a byte order mark, with UTF-8 assumed when there is none.
    // writeWhole() writes UTF-8, so a UTF-16 file changes its encoding when it is rewritten.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding);
    QString text = decode(bytes);
    if (decode.hasError())
        throw DbError(QStringLiteral("The deployment settings %1 cannot be read: it is not text in UTF-8 or UTF-16.")
                          .arg(native(file)));
    // A mark left in front of "[Deployment]" would keep sectionOf() from seeing the bracket first,
    // and the section would not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    DeployText out;
    // One CRLF anywhere decides for the whole file, so mixed line ends become uniform on
    // rewriting.
    if (text.contains(QLatin1String("\r\n")))
        out.lineEnd = QStringLiteral("\r\n");
    out.lines = text.split(QLatin1Char('\n'));
    for (QString& line : out.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return out;
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// The section a line opens, or a null string when it opens none.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// "KeyOrigin = shipped" gives "KeyOrigin"; a line without "=" gives a null string, which matches
// no real key name.
QString keyOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void writeWhole(const QString& file, const QString& text)
{
    // QSaveFile collects the text in a temporary file until commit(), so an error thrown before
    // that leaves the old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("The deployment settings %1 cannot be written: %2.").arg(native(file), out.errorString()));
    // Readable by the owner only from the start: the file holds the database key.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    // On the disk before it takes the old file's place, so that a power cut leaves one whole file.
    if (out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0 || !out.commit())
        throw DbError(QStringLiteral("The deployment settings %1 cannot be written: %2.").arg(native(file), out.errorString()));
}

// 32 random bytes become 64 hex digits, for example 0a ff becomes "0aff". Hex has no blanks, line
// breaks or "=", so the key fits unchanged on one line of deploy.ini.
QString randomKey()
{
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("The random number source cannot be used."));
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    // Leaving the function would not erase the stack buffers, so both are wiped explicitly; the
    // returned string is the caller's.
    sodium_memzero(bytes, sizeof bytes);
    const QString key = QString::fromLatin1(hex);
    sodium_memzero(hex, sizeof hex);
    return key;
}

// A missing, unreadable or blank file counts as no pending key, and openWithDeploymentKey() then
// reports the error of the first key. Trimming drops the line break that ensureInstallationKey()
// writes after the key.
std::optional<QString> pendingKey(const QString& appFolder)
{
    QFile f(pendingKeyFile(appFolder));
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString key = QString::fromUtf8(f.readAll()).trimmed();
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

// The re-key reached the database: deploy.ini takes the new key and the pending file goes.
void finishRekey(const QString& appFolder, const QString& newKey)
{
    // Key and origin go out in one write, so the new key never stands beside "shipped". The
    // pending file must go last: until deploy.ini is replaced, it is the one file that holds the
    // new key.
    writeDeployValues(deployFile(appFolder), kDeploySection,
                      {{kPasswordKey, newKey}, {kKeyOriginKey, QStringLiteral("installation")}});
    crashPoint("deploy-written");
    QFile::remove(pendingKeyFile(appFolder));
}

void openWith(Database& db, const QString& path, const QString& key, bool readOnly)
{
    if (readOnly)
        db.openReadOnly(path, key);
    else
        db.open(path, key);
}

} // namespace

QString deployFile(const QString& appFolder) { return QDir(appFolder).filePath(kDeployFileName); }

QString pendingKeyFile(const QString& appFolder) { return deployFile(appFolder) + QStringLiteral(".newkey"); }

std::optional<QString> readDeployValue(const QString& file, const QString& section, const QString& key)
{
    if (!QFileInfo::exists(file))
        return std::nullopt;
    const DeployText text = readLines(file);
    bool inSection = false;
    for (const QString& line : text.lines) {
        if (isComment(line))
            continue;
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            // A section that appears twice is read in both places, since each header decides anew.
            inSection = same(s, section);
            continue;
        }
        // The first match wins, and its value is not trimmed: "KeyOrigin= shipped" gives "
        // shipped", and "a=b=c" gives "b=c" for the key "a".
        if (inSection && same(keyOf(line), key))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1);
    }
    return std::nullopt;
}

void writeDeployValues(const QString& file, const QString& section, const QList<QPair<QString, QString>>& values)
{
    DeployText text;
    if (QFileInfo::exists(file))
        text = readLines(file);
    // Empty lines at the end are dropped, including the one split() makes after a final line
    // break; otherwise each rewrite would add another.
    while (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    QList<bool> done(values.size(), false);
    int sectionEnd = -1; // the line after the section's last line
    bool inSection = false;
    for (int i = 0; i < text.lines.size(); ++i) {
        const QString& line = text.lines[i];
        if (isComment(line))
            continue;
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = same(s, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        // Blank lines do not move sectionEnd, so new keys land before the gap to the next section.
        // With "[Deployment]", "DatabasePassword=x", "" and "[Other]", sectionEnd is 2 and
        // KeyOrigin is inserted at index 2.
        if (!inSection || line.trimmed().isEmpty())
            continue;
        sectionEnd = i + 1;
        for (int v = 0; v < values.size(); ++v) {
            // Only the first line with the key is changed, the same one readDeployValue() returns.
            // Its text up to "=" stays as the user wrote it.
            if (!done[v] && same(keyOf(line), values[v].first)) {
                text.lines[i] = line.left(line.indexOf(QLatin1Char('=')) + 1) + values[v].second;
                done[v] = true;
            }
        }
    }
    if (sectionEnd < 0) {
        text.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        sectionEnd = int(text.lines.size());
    }
    // Keys not found are added in the order given, because sectionEnd moves on with each
    // insertion.
    for (int v = 0; v < values.size(); ++v)
        if (!done[v])
            text.lines.insert(sectionEnd++, values[v].first + QLatin1Char('=') + values[v].second);
    writeWhole(file, text.lines.join(text.lineEnd) + text.lineEnd);
}

std::optional<QString> environmentKey()
{
    static QMutex guard;
    static std::optional<QString> taken;
    // The lock spans the check, the removal from the environment and the stored copy, so a second
    // thread cannot find the variable gone before the key is kept.
    const QMutexLocker locked(&guard);
    static const char* const name = "VLM_DATABASE_PASSWORD";
    if (qEnvironmentVariableIsSet(name)) {
        QByteArray value = qgetenv(name);
        qunsetenv(name);
        // Setting the variable again later replaces the kept key, and setting it empty forgets it.
        if (value.isEmpty())
            taken.reset();
        else
            taken = QString::fromUtf8(value);
        sodium_memzero(value.data(), size_t(value.size()));
    }
    return taken;
}

bool keyFromEnvironment() { return environmentKey().has_value(); }

void openWithDeploymentKey(Database& db, const QString& appFolder, bool readOnly)
{
    const QString path = TDM_VLMA::databaseFile(appFolder);
    const QString key = databasePassword(appFolder);
    const std::optional<QString> pending = keyFromEnvironment() ? std::nullopt : pendingKey(appFolder);
    try {
        openWith(db, path, key, readOnly);
    } catch (const DbError& e) {
        // Other errors, such as a missing file, say nothing about the key, so they are passed on
        // and the pending file stays.
        if (!pending || e.code() != 26 /* not a database: the other key may open it */)
            throw;
        // A re-key went through, and the crash came before deploy.ini had the new key.
        openWith(db, path, *pending, readOnly);
        if (!readOnly)
            finishRekey(appFolder, *pending);
        return;
    }
    // The old key still opens the file: a re-key in progress never reached the database.
    if (pending && !readOnly)
        QFile::remove(pendingKeyFile(appFolder));
}

// Expects db to be open already under the current key, since it is re-keyed in place.
void ensureInstallationKey(Database& db, const QString& appFolder)
{
    if (keyFromEnvironment() || db.isReadOnly())
        return;
    const QString file = deployFile(appFolder);
    const std::optional<QString> origin = readDeployValue(file, kDeploySection, kKeyOriginKey);
    // A missing origin also means no re-key: only a key marked as shipped is replaced.
    if (!origin || !same(origin->trimmed(), QStringLiteral("shipped")))
        return;
    const QString newKey = randomKey();
    // The new key must be on disk before the database uses it. After a crash following rekey(),
    // deploy.ini's key fails with code 26 and the pending key opens the file.
    writeWhole(pendingKeyFile(appFolder), newKey + QLatin1Char('\n'));
    crashPoint("newkey-written");
    db.rekey(newKey);
    crashPoint("rekeyed");
    finishRekey(appFolder, newKey);
}

} // namespace vlm
