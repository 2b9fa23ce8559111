/*
 * Looks up and changes single keys by working on the file's raw lines instead of a parsed tree.
 * Reads and writes share readLines and locate, so both settle on the same line when names repeat.
 * A write first checks the names, then changes or inserts lines in memory through setKey, and
 * saveLines joins them and swaps the file in. Decoded text serves only for finding and reading;
 * what is written back comes from the bytes.
 */
#include "foundation/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace vlm {

namespace {

// The file as lines of raw bytes, so that a write can give back every line it did not change
// exactly as it was read (line endings, encoding, a byte order mark).
struct IniLines {
    QList<QByteArray> lines; // without the '\n'; a '\r' before it stays on the line
    // Splitting "a\nb\n" leaves an empty third piece, which parse drops; this flag lets join put
    // the final '\n' back.
    bool endsWithNewline = false;
    QByteArray eol = "\n";   // the ending used for lines we add

    static IniLines parse(const QByteArray& content)
    {
        IniLines f;
        if (content.isEmpty())
            return f;
        f.lines = content.split('\n');
        f.endsWithNewline = content.endsWith('\n');
        if (f.endsWithNewline)
            f.lines.removeLast();
        // The first line alone decides the ending, so in a file with mixed endings added lines
        // follow that one.
        if (!f.lines.isEmpty() && f.lines.first().endsWith('\r'))
            f.eol = "\r\n";
        return f;
    }

    QByteArray join() const
    {
        QByteArray out = lines.join('\n');
        if (endsWithNewline)
            out.append('\n');
        return out;
    }

    // A decoded view for matching, never written back. Trimming also takes off the '\r' kept on
    // the line, and the byte order mark is dropped so that a header in the first line starts with
    // '['.
    QString text(qsizetype i) const
    {
        QByteArray raw = lines.at(i);
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        return QString::fromUtf8(raw).trimmed();
    }

    // Adds only the '\r', since join supplies each '\n'. A line put at the end also turns
    // endsWithNewline on, so that it is terminated.
    void insert(qsizetype at, const QByteArray& line)
    {
        QByteArray withEnding = line;
        if (eol == "\r\n")
            withEnding.append('\r');
        if (at >= lines.size())
            endsWithNewline = true;
        lines.insert(at, withEnding);
    }
};

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

// "[name]" gives name; any other line gives nothing.
std::optional<QString> sectionOf(const QString& line)
{
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // The first ']' closes the name and the rest of the line is ignored: "[A] x" gives "A". "[]"
    // is still a header, with an empty name.
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return line.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line)
{
    return line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
}

// "name=value" gives name; blank lines, comments and lines without a name give nothing.
std::optional<QString> keyOf(const QString& line)
{
    if (line.isEmpty() || isComment(line) || sectionOf(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The line comes in trimmed, so an '=' at 0 means there is no name before it.
    if (eq <= 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

// -1 means not found; keyLine is only ever set once sectionLine is.
struct Position {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastKeyLine = -1; // last key of the section, or its header when it has none
};

// The first section of that name, and the first key of that name inside it.
Position locate(const IniLines& f, const QString& section, const QString& key)
{
    Position pos;
    for (qsizetype i = 0; i < f.lines.size(); ++i) {
        const QString line = f.text(i);
        if (const auto name = sectionOf(line)) {
            // The next header ends the search, even one that repeats the same name, so keys in a
            // second section of that name are not seen.
            if (pos.sectionLine >= 0)
                break;
            if (sameName(*name, section))
                pos.sectionLine = pos.lastKeyLine = i;
            continue;
        }
        if (pos.sectionLine < 0)
            continue;
        if (const auto name = keyOf(line)) {
            // Moves on for every key passed, so that a new key lands right after the last one.
            // With the header at 0, keys at 1 and 2 and a blank line at 3, it ends at 2 and the
            // key is inserted at 3, before the blank.
            pos.lastKeyLine = i;
            if (sameName(*name, key)) {
                pos.keyLine = i;
                break;
            }
        }
    }
    return pos;
}

// A missing file gives empty lines, which lets a write create it. No value means the file exists
// but could not be opened; a write must stop there, or it would replace contents it never saw.
std::optional<IniLines> readLines(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.exists())
        return IniLines{};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return IniLines::parse(file.readAll());
}

QString valueOf(const QString& line)
{
    // Only the first '=' divides, as in keyOf: "a=b=c" gives "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// Keeps the name and the blanks around '=' as the user wrote them; only the value changes.
QByteArray replacedValue(const QByteArray& line, const QString& value)
{
    // With value 12, "Size = 9\r" has its '=' at 5; start moves past the blank to 7, giving "Size
    // = 12\r".
    qsizetype start = line.indexOf('=') + 1;
    while (start < line.size() && (line.at(start) == ' ' || line.at(start) == '\t'))
        ++start;
    QByteArray out = line.left(start) + value.toUtf8();
    if (line.endsWith('\r'))
        out.append('\r');
    return out;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Empty when all three can be written. It refuses whatever would read back differently: a ']'
// would cut the section name short, an '=' the key, and a key starting with ';', '#' or '[' could
// be taken for a comment or a header.
QString invalidNameReason(const QString& section, const QString& key, const QString& value)
{
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) || hasLineBreak(section))
        return QStringLiteral("Invalid section name \"%1\"").arg(section);
    const QString k = key.trimmed();
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || hasLineBreak(k) || isComment(k)
        || k.startsWith(QLatin1Char('[')))
        return QStringLiteral("Invalid key name \"%1\"").arg(key);
    if (hasLineBreak(value))
        return QStringLiteral("A settings value cannot hold a line break");
    return QString();
}

void setKey(IniLines& f, const QString& section, const QString& key, const QString& value)
{
    const Position pos = locate(f, section, key);
    const QByteArray keyLine = (key.trimmed() + QLatin1Char('=') + value).toUtf8();
    if (pos.keyLine >= 0) {
        f.lines[pos.keyLine] = replacedValue(f.lines.at(pos.keyLine), value);
    } else if (pos.sectionLine >= 0) {
        f.insert(pos.lastKeyLine + 1, keyLine);
    } else {
        // A blank line sets the new section apart unless the last line is blank already:
        // "[A]\nx=1\n" becomes "[A]\nx=1\n\n[B]\ny=2\n".
        if (!f.lines.isEmpty() && !f.text(f.lines.size() - 1).isEmpty())
            f.insert(f.lines.size(), QByteArray());
        f.insert(f.lines.size(), (QLatin1Char('[') + section.trimmed() + QLatin1Char(']')).toUtf8());
        f.insert(f.lines.size(), keyLine);
    }
}

// QSaveFile writes to a temporary file that replaces the target only in commit; a failed open or a
// short write never gets that far.
bool saveLines(const QString& fileName, const IniLines& f, QString* error)
{
    QSaveFile out(fileName);
    const QByteArray bytes = f.join();
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

bool IniFile::contains(const QString& section, const QString& key) const
{
    const auto f = readLines(m_fileName, nullptr);
    return f && locate(*f, section, key).keyLine >= 0;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const auto f = readLines(m_fileName, nullptr);
    if (!f)
        return defaultValue;
    const qsizetype line = locate(*f, section, key).keyLine;
    // A key with nothing after its '=' gives an empty string, not the default.
    return line < 0 ? defaultValue : valueOf(f->text(line));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty string, which toInt refuses just as it does "12px", so both
    // end in the default.
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error)
{
    if (const QString reason = invalidNameReason(section, key, value); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    auto f = readLines(m_fileName, error);
    if (!f)
        return false;
    setKey(*f, section, key, value);
    return saveLines(m_fileName, *f, error);
}

QString settingsFileFor(const QString& programPath)
{
    const QFileInfo program(programPath);
    const QString name = program.fileName();
    // Only the last dot counts: "vlm.1.exe" gives "VLM.1.ini".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden file, not an extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    QString folder = program.path();
    // The path of a program in the root folder is already "/", so a second slash must not be
    // added.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + base.toUpper() + QStringLiteral(".ini");
}

} // namespace vlm
