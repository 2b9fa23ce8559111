#include "notes/ContactNotes.h"

#include "foundation/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <limits>
#include <memory>

namespace vlm::ContactNotes {

namespace {

// Every column of a note but the attachment's bytes; their length stands in their place.
const QString kListColumns = QStringLiteral(
    "select ids, CustId, ActiveDate, ActiveType, ActiveMemo, length(ActiveFile) as FileBytes, "
    "ActiveZipflag, AFName, AFileFlag, ActiveFileSize from ActiveList  where custid=@CustId");

QString plainName(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString panelQuery() { return kListColumns + QStringLiteral(" order by ActiveDate"); }

QString editorQuery() { return kListColumns; }

QVariantMap cardParams(qint64 custId) { return {{QStringLiteral("@CustId"), custId}}; }

qint64 maxAttachmentBytes(Database& db)
{
    const qint64 engine = db.handle() ? sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1)
                                      : std::numeric_limits<qint32>::max();
    return qMin<qint64>(engine, std::numeric_limits<qint32>::max());
}

FileRead readFileToAttach(const QString& path, qint64 maxBytes)
{
    FileRead out;
    const QFileInfo info(path);
    if (!info.exists()) {
        out.error = QStringLiteral("The File(%1) isn't existent").arg(plainName(path));
        return out;
    }
    if (!info.isFile()) {
        out.error = QStringLiteral("The File(%1) is not a file and can not be attached!").arg(plainName(path));
        return out;
    }
    if (info.size() > maxBytes) {
        out.error = QStringLiteral("The File(%1) is too large to be attached: %2; at most %3 can be stored.")
                        .arg(plainName(path), sizeText(info.size()), sizeText(maxBytes));
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The File(%1) can not be read: %2").arg(plainName(path), file.errorString());
        return out;
    }
    // Read to the end rather than to the size measured: a file that grew meanwhile is refused,
    // not cut.
    QByteArray bytes;
    bytes.reserve(info.size());
    char chunk[1 << 16];
    qint64 n = 0;
    while ((n = file.read(chunk, sizeof chunk)) > 0) {
        if (bytes.size() + n > maxBytes) {
            out.error = QStringLiteral("The File(%1) is too large to be attached: more than %2 can not be stored.")
                            .arg(plainName(path), sizeText(maxBytes));
            return out;
        }
        bytes.append(chunk, n);
    }
    if (n < 0) {
        out.error = QStringLiteral("The File(%1) can not be read: %2").arg(plainName(path), file.errorString());
        return out;
    }
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty file is an attachment of 0 bytes, not none
    out.ok = true;
    out.bytes = std::move(bytes);
    return out;
}

QVariant storedAttachment(Database& db, qint64 noteIds)
{
    const QVariant v = db.scalar(QStringLiteral("select ActiveFile from ActiveList where ids=@Ids"),
                                 {{QStringLiteral("@Ids"), noteIds}});
    if (!v.isValid() || v.isNull())
        return {};
    QByteArray bytes = v.toByteArray();
    if (bytes.isNull())
        bytes = QByteArray("");
    return QVariant(bytes);
}

void storeAttachment(Database& db, qint64 noteIds, const QVariant& bytes)
{
    QVariant value;
    if (bytes.isValid()) {
        QByteArray b = bytes.toByteArray();
        if (b.isNull())
            b = QByteArray(""); // bound as a blob of no bytes, never as null
        value = QVariant(b);
    }
    db.exec(QStringLiteral("update ActiveList set ActiveFile=@File where ids=@Ids"),
            {{QStringLiteral("@File"), value}, {QStringLiteral("@Ids"), noteIds}});
}

bool saveAttachmentAs(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString temporaryCopy(const QByteArray& bytes, const QString& attachedName, QString* error)
{
    // One folder for the run, removed when the program ends (and by the next start when the
    // run was killed: the folder's name carries the run's process id).
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(attachmentCopiesTemplate());
    if (!folder->isValid()) {
        if (error)
            *error = folder->errorString();
        return {};
    }
    // Only the last part of the stored path is used: the copy never lands outside the folder.
    QString name = attachedName;
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("attachment");
    // Each opening gets a folder of its own, so an application still showing an earlier copy
    // keeps it.
    QTemporaryDir sub(QDir(folder->path()).filePath(QStringLiteral("XXXXXX")));
    if (!sub.isValid()) {
        if (error)
            *error = sub.errorString();
        return {};
    }
    sub.setAutoRemove(false);
    const QString path = QDir(sub.path()).filePath(name);
    if (!saveAttachmentAs(path, bytes, error))
        return {};
    return path;
}

QString sizeText(qint64 bytes)
{
    const bool negative = bytes < 0;
    QString digits = QString::number(negative ? -bytes : bytes);
    const QString separator = QLocale().groupSeparator();
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return (negative ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" Byte");
}

} // namespace vlm::ContactNotes
