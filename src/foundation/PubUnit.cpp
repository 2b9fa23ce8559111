/*
 * Holds the state the windows share, and small helpers for settings, messages, text and files. The
 * state is a single object reached through shared(); its SettingsFile must be filled in before
 * loadSettings or WriteIniString is called, since both open the file it names. Messages, including
 * the report of a failed settings write, go through the installed prompts service.
 */
#include "foundation/PubUnit.h"

#include "foundation/IniFile.h"
#include "foundation/Services.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace vlm {

SharedState& shared()
{
    static SharedState state;
    return state;
}

void loadSettings()
{
    const IniFile ini(shared().SettingsFile);
    shared().BirthdayAheadDays = ini.readInteger(kBirthdaySection, kBirthdayAheadKey, 7);
    shared().GridFontSize = ini.readInteger(kDisplaySection, kGridFontSizeKey, 9);
}

int ShowMsg(const QString& text, const QString& caption, const QString& kind)
{
    const MsgKind k = msgKindFromText(kind);
    const int answer = Services::prompts().message(text, caption, k);
    // Only an explicit OK or Yes counts; a box closed any other way is the cautious answer.
    switch (k) {
    case MsgKind::OkCancel:
        return answer == MsgOk ? MsgOk : MsgCancel;
    case MsgKind::YesNo:
        return answer == MsgYes ? MsgYes : MsgNo;
    case MsgKind::SaveDiscardCancel:
        // Yes and No (save and discard) are both deliberate choices here, so they pass through;
        // anything else becomes Cancel.
        return answer == MsgYes || answer == MsgNo ? answer : MsgCancel;
    case MsgKind::Ok:
    case MsgKind::Error:
        break;
    }
    return MsgOk;
}

namespace {

QString trimmedSpaces(const QString& s, bool left, bool right)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (left && from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (right && to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

// Title case of the first character (a whole surrogate pair where there is one).
QString withFirstRaised(const QString& word)
{
    if (word.isEmpty())
        return word;
    // A character outside the 16-bit range takes two QChars; raising only the first half would
    // break it.
    const qsizetype len = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    const char32_t raised = QChar::toTitleCase(word.left(len).toUcs4().value(0));
    return QString::fromUcs4(&raised, 1) + word.mid(len);
}

QString capitalisedWords(const QString& text)
{
    QString rest = trimmedSpaces(text.toLower(), true, true);
    QString result;
    qsizetype space;
    // For " john  SMITH " rest starts as "john  smith". The space at 4 gives "John " and leaves "
    // smith", whose leading space is trimmed, so the result is "John Smith". That trim also keeps
    // a piece from starting with a space, which would leave its word in lower case. Only the space
    // character separates words.
    while ((space = rest.indexOf(QLatin1Char(' '))) >= 0) {
        result += withFirstRaised(rest.left(space + 1));
        rest = trimmedSpaces(rest.mid(space + 1), true, false);
    }
    return result + withFirstRaised(rest);
}

} // namespace

QString ConvertCase(const QString& text, int mode)
{
    switch (mode) {
    case 0:
        return text.toUpper();
    case 1:
        return text.toLower();
    case 2:
        return capitalisedWords(text);
    default:
        return text;
    }
}

void WriteIniString(const QString& section, const QString& key, const QString& value)
{
    IniFile ini(shared().SettingsFile);
    QString error;
    if (!ini.writeString(section, key, value, &error))
        ShowMsg(error, QStringLiteral("Information"), QStringLiteral("error"));
}

QString GetTempDir()
{
    QString dir = QDir::toNativeSeparators(QDir::tempPath());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

qint32 FileSizeOf(const QString& fileName)
{
    if (fileName.isEmpty())
        return -1;
    const QFileInfo info(fileName);
    if (!info.exists())
        return -1;
    // Answered before size() is asked, because the size reported for a folder depends on the file
    // system.
    if (info.isDir())
        return 0;
    constexpr qint64 largest = std::numeric_limits<qint32>::max();
    // Capped while still 64 bits wide: a file of 3,000,000,000 bytes gives 2,147,483,647, where a
    // bare cast would turn negative.
    return qint32(qMin(info.size(), largest));
}

} // namespace vlm
