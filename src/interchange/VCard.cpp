// Reading vCard files of every version in use. Lines are unfolded first, as bytes, so that a
// fold that splits a character joins it again (a line starting with a blank continues the one
// before: in 3.0 and 4.0 the blank is the fold's own, in 2.1 it is part of the value; in 2.1 a
// quoted-printable value also continues past a line ending in "=", and a base64 value runs on
// until a blank line). Then each line is split into its name, parameters and value, and the
// value decoded by its encoding and character set: the line's own CHARSET, else UTF-8 where
// the bytes are UTF-8, else Windows-1252. One line in another encoding leaves the others alone.

#include "interchange/VCard.h"

#include "interchange/TextDecoding.h"

#include <QDate>
#include <QRegularExpression>

namespace vlm {

// Turns the bytes of an address-book file into contacts with decoded properties, and answers
// lookups on them. parseVCards settles UTF-16 and the byte-order mark, has logicalLines join
// continued lines, follows the BEGIN and END lines, and passes the property lines of the outermost
// card to parseLine. That fills in either text or binary data but leaves backslash escapes in the
// text, because a structured value must be split at its semicolons before it is unescaped. Users
// of a property therefore finish the work with vcardComponents or vcardUnescape, each applied once
// to the stored value.
VCardError::VCardError(const QString& reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

// The comparison is exact, so the name must be given in upper case, as parseLine stores it. With
// repeated parameters the first one counts. An empty result means either a missing parameter or an
// empty value.
QString VCardProperty::param(const QString& paramName) const
{
    for (const auto& [n, v] : params)
        if (n == paramName)
            return v;
    return {};
}

// The pointer leads into this contact's own list: it dangles once the contact is destroyed or its
// properties are changed. It is null when no property has that name, and the name must be in upper
// case.
const VCardProperty* VCardContact::first(const QString& propertyName) const
{
    for (const VCardProperty& p : properties)
        if (p.name == propertyName)
            return &p;
    return nullptr;
}

// Keeps the file's order, which preferredFirst relies on for values of equal rank. The pointers
// have the same lifetime as the one from first().
QList<const VCardProperty*> VCardContact::all(const QString& propertyName) const
{
    QList<const VCardProperty*> out;
    for (const VCardProperty& p : properties)
        if (p.name == propertyName)
            out.append(&p);
    return out;
}

bool VCardContact::isGroup() const
{
    for (const VCardProperty& p : properties) {
        const QString v = p.value.trimmed();
        if ((p.name == QLatin1String("KIND") || p.name == QLatin1String("X-ADDRESSBOOKSERVER-KIND"))
            && v.compare(QLatin1String("group"), Qt::CaseInsensitive) == 0)
            return true;
        if (p.name == QLatin1String("X-EVOLUTION-LIST") && v.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        // A member entry is enough by itself, whatever its value, so a list that states no kind is
        // still recognised.
        if (p.name == QLatin1String("MEMBER") || p.name == QLatin1String("X-ADDRESSBOOKSERVER-MEMBER"))
            return true;
    }
    return false;
}

QString VCardContact::displayName() const
{
    if (const VCardProperty* fn = first(QStringLiteral("FN")); fn && !vcardUnescape(fn->value).trimmed().isEmpty())
        return vcardUnescape(fn->value).trimmed();
    if (const VCardProperty* n = first(QStringLiteral("N"))) {
        const QStringList parts = vcardComponents(n->value);
        QStringList names;
        // N holds the family name first and the given name second, so the indexes are taken in
        // reverse: "Doe;Ann;;;" gives "Ann Doe". An empty or absent part leaves no stray blank.
        for (int i : {1, 0})
            if (i < parts.size() && !parts.at(i).trimmed().isEmpty())
                names.append(parts.at(i).trimmed());
        if (!names.isEmpty())
            return names.join(QLatin1Char(' '));
    }
    return QStringLiteral("the entry on line %1").arg(line);
}

QString vcardUnescape(const QString& value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    // One pass from left to right, so that an escaped backslash cannot form a new escape with what
    // follows it: two backslashes and an n give one backslash and an n, not a line feed.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has no partner and stays as text.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(i + 1);
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('\\') || next == QLatin1Char(',') || next == QLatin1Char(';')
                 || next == QLatin1Char(':') || next == QLatin1Char('"'))
            out += next;
        else {
            out += c; // not an escape: the backslash is part of the text
            out += next;
        }
        // Steps over the second character of the pair, which has been dealt with in every branch
        // above.
        ++i;
    }
    return out;
}

QStringList vcardComponents(const QString& value)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escape pair is copied whole and undone only when its component is complete, so an
        // escaped semicolon does not split: "a\;b;c" gives "a;b" and "c".
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            out.append(vcardUnescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last component has no semicolon after it. Even an empty value thus gives one, empty,
    // component.
    out.append(vcardUnescape(current));
    return out;
}

namespace {

struct RawLine {
    QByteArray text;
    int number; // first physical line
};

// Name and parameters of a line: the part before the first colon outside quotes.
qsizetype valueStart(const QByteArray& line)
{
    // A colon inside a quoted parameter does not end the head: in TEL;X="a:b":123 the value starts
    // after the second colon. A result of -1 means the line has no such colon.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool headHas(const QByteArray& line, const char* what)
{
    const qsizetype colon = valueStart(line);
    // Only the head is searched, so the word in a value has no effect. Finding it anywhere in the
    // head covers both the bare 2.1 form and ENCODING=BASE64; what must be in upper case.
    return colon >= 0 && line.left(colon).toUpper().contains(what);
}

QList<RawLine> logicalLines(const QByteArray& data)
{
    QList<RawLine> out;
    qsizetype i = 0;
    int number = 0;
    bool lastIsQuotedPrintable = false;
    bool inBase64 = false;
    bool version21 = false; // of the vCard being read
    while (i < data.size()) {
        // CR LF, a lone CR and a lone LF each end one line.
        qsizetype end = i;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArray line = data.mid(i, end - i);
        i = end;
        if (i < data.size() && data[i] == '\r')
            ++i;
        if (i < data.size() && data[i] == '\n' && (i == end || data[i - 1] == '\r'))
            ++i;
        // Counts each physical line, blank and continued ones too, so that the number given to the
        // user matches what an editor shows.
        ++number;

        if (!out.isEmpty()) {
            QByteArray& prev = out.last().text;
            // Must come before the test for folds, or the "=" would stay in the value. A line
            // ending in "caf=C3=" followed by "=A9" becomes "caf=C3=A9", one whole character once
            // decoded. The flags are left as they are, so the value can run over many lines.
            if (lastIsQuotedPrintable && prev.endsWith('=')) {
                prev.chop(1); // a soft line break
                prev += (line.startsWith(' ') || line.startsWith('\t')) ? line.mid(1) : line;
                continue;
            }
            if (line.startsWith(' ') || line.startsWith('\t')) {
                prev += version21 ? line : line.mid(1);
                continue;
            }
            // A 2.1 base64 value may go on without indenting, up to a blank line.
            if (inBase64 && !line.isEmpty() && !line.contains(':')) {
                // A colon cannot occur in base64, so a line holding one starts the next property
                // even where the blank line is missing.
                prev += line.trimmed();
                continue;
            }
        }
        // Both flags describe the last line added to the list. Clearing them before the blank-line
        // test is what makes a blank line end a base64 value.
        inBase64 = false;
        lastIsQuotedPrintable = false;
        if (line.trimmed().isEmpty())
            continue;
        inBase64 = headHas(line, "BASE64");
        lastIsQuotedPrintable = headHas(line, "QUOTED-PRINTABLE");
        const QByteArray upper = line.trimmed().toUpper();
        // Until its VERSION line is read, a card's folds are joined by the 3.0 and 4.0 rule.
        if (upper == "BEGIN:VCARD")
            version21 = false;
        else if (upper.startsWith("VERSION:"))
            version21 = upper.mid(8).trimmed() == "2.1";
        out.append({line, number});
    }
    return out;
}

// Gives bytes rather than text, since one character may be spread over several escapes and the
// character set is applied only afterwards.
QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        // An "=" without two hexadecimal digits after it is kept as it stands. "=41" gives 4 * 16
        // + 1 = 65, the letter A.
        if (in[i] == '=' && i + 2 < in.size()) {
            const int hi = hex(in[i + 1]);
            const int lo = hex(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

// RFC 6868: ^n, ^^ and ^' in parameter values.
QString unescapeParam(QString v)
{
    // The size test keeps a value that is a single quote mark from counting as its own pair.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    if (!v.contains(QLatin1Char('^')))
        return v;
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v.at(i) == QLatin1Char('^') && i + 1 < v.size()) {
            const QChar n = v.at(i + 1);
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('^') || n == QLatin1Char('\'')) {
                out += n == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('^');
                ++i;
                continue;
            }
        }
        // A caret before any other character, or at the end, is ordinary text.
        out += v.at(i);
    }
    return out;
}

// Splits at separators outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& s, char sep)
{
    // The quotes stay in the pieces, for unescapeParam to remove. There is at least one piece even
    // for empty input, which parseLine relies on when it takes the front one.
    QList<QByteArray> out;
    QByteArray current;
    bool quoted = false;
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted) {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.append(current);
    return out;
}

VCardProperty parseLine(const QByteArray& line)
{
    VCardProperty p;
    const qsizetype colon = valueStart(line);
    // A line without a colon is all head: it gives a property with an empty value.
    const QByteArray head = colon < 0 ? line : line.left(colon);
    const QByteArray raw = colon < 0 ? QByteArray() : line.mid(colon + 1);
    const QList<QByteArray> pieces = splitOutsideQuotes(head, ';');
    QString name = QString::fromUtf8(pieces.front()).trimmed();
    // "item1.TEL" gives the group "item1" and the name "TEL".
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    p.name = name.toUpper();
    QString encoding;
    QString charset;
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QString piece = QString::fromUtf8(pieces.at(k)).trimmed();
        if (piece.isEmpty())
            continue;
        // Split at the first "=" only, so a parameter's value may contain more of them.
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0) {
            // 2.1 writes bare values: types, and sometimes the encoding.
            const QString upper = piece.toUpper();
            if (upper == QLatin1String("QUOTED-PRINTABLE") || upper == QLatin1String("BASE64")
                || upper == QLatin1String("8BIT") || upper == QLatin1String("7BIT") || upper == QLatin1String("B"))
                encoding = upper;
            else
                p.types.append(piece.toLower());
            continue;
        }
        const QString paramName = piece.left(eq).trimmed().toUpper();
        const QString paramValue = piece.mid(eq + 1).trimmed();
        if (paramName == QLatin1String("TYPE")) {
            // TYPE=work,voice and TYPE="work,voice" (4.0 quotes its lists) alike.
            for (const QByteArray& quoted : splitOutsideQuotes(paramValue.toUtf8(), ','))
                for (const QString& t : unescapeParam(QString::fromUtf8(quoted).trimmed()).split(QLatin1Char(',')))
                    if (const QString type = t.trimmed().toLower(); !type.isEmpty())
                        p.types.append(type);
        } else if (paramName == QLatin1String("ENCODING")) {
            encoding = unescapeParam(paramValue).toUpper();
        } else if (paramName == QLatin1String("CHARSET")) {
            charset = unescapeParam(paramValue);
        } else {
            p.params.append({paramName, unescapeParam(paramValue)});
        }
    }
    if (encoding == QLatin1String("B") || encoding == QLatin1String("BASE64")) {
        // Blanks left in by 2.1 folds are removed before decoding. The early return leaves value
        // empty: such a property has only its bytes.
        p.binary = QByteArray::fromBase64(raw.simplified().replace(' ', QByteArray()));
        return p;
    }
    // Transfer encoding first, character set second: the bytes of a character must be together
    // again before they can be read as text.
    const QByteArray bytes = encoding == QLatin1String("QUOTED-PRINTABLE") ? decodeQuotedPrintable(raw) : raw;
    if (!charset.isEmpty())
        p.value = decodeCharset(bytes, charset.toLatin1());
    else
        p.value = decodeCharset(bytes, isValidUtf8(bytes) ? "UTF-8" : "WINDOWS-1252");
    // Quoted-printable values carry the writer's line breaks; the program keeps line feeds.
    p.value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Runs after CR LF pairs have become single line feeds; the other way round each pair would
    // give two.
    p.value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // 4.0 puts pictures in data: addresses.
    static const QRegularExpression dataUri(QStringLiteral("^data:([^,;]*)((?:;[^,;]*)*),"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (p.value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const QRegularExpressionMatch m = dataUri.match(p.value);
        if (m.hasMatch()) {
            // The match starts at 0, so its length is where the payload begins: 23 for
            // "data:image/jpeg;base64,". Without ";base64" the payload is percent-encoded. The
            // whole address also stays in value.
            const QByteArray payload = p.value.mid(m.capturedLength()).toLatin1();
            p.binary = m.captured(2).contains(QLatin1String(";base64"), Qt::CaseInsensitive)
                ? QByteArray::fromBase64(payload)
                : QByteArray::fromPercentEncoding(payload);
        }
    }
    return p;
}

} // namespace

QList<VCardContact> parseVCards(const QByteArray& input)
{
    // UTF-16 files are turned into UTF-8 first; other files are read byte by byte, each value
    // in its own character set.
    QByteArray data = input;
    // A sample is enough to recognise UTF-16, and its even size splits no two-byte unit. Only that
    // answer is used, so it does not matter if the cut falls inside a UTF-8 character.
    const DecodedText decoded = decodeUnknownText(input.left(4096));
    if (decoded.encoding.startsWith(QLatin1String("UTF-16")))
        data = decodeUnknownText(input).text.toUtf8();
    else if (input.startsWith("\xEF\xBB\xBF"))
        data = input.mid(3);

    QList<VCardContact> contacts;
    VCardContact current;
    // Number of cards open at this point; 1 means directly inside an outermost one.
    int depth = 0;
    for (const RawLine& line : logicalLines(data)) {
        const qsizetype colon = valueStart(line.text);
        const QByteArray name = (colon < 0 ? line.text : line.text.left(colon)).trimmed().toUpper();
        const QByteArray value = colon < 0 ? QByteArray() : line.text.mid(colon + 1).trimmed().toUpper();
        if (name == "BEGIN" && value == "VCARD") {
            // Only the outermost BEGIN starts a contact; this also gives current a fresh value
            // after it was moved into the list.
            if (depth++ == 0)
                current = VCardContact{QString(), line.number, {}};
            continue;
        }
        if (name == "END" && value == "VCARD") {
            // The first test ignores an END without a BEGIN, which would otherwise take depth
            // below zero.
            if (depth > 0 && --depth == 0)
                contacts.append(std::move(current));
            continue;
        }
        if (depth != 1)
            continue; // outside any vCard, or inside one embedded in another (2.1 AGENT)
        VCardProperty p = parseLine(line.text);
        // VERSION goes to its own field and is not found by first() or all().
        if (p.name == QLatin1String("VERSION"))
            current.version = p.value.trimmed();
        else if (!p.name.isEmpty())
            current.properties.append(std::move(p));
    }
    if (depth > 0)
        contacts.append(std::move(current)); // a last entry without its END line
    if (contacts.isEmpty())
        throw VCardError(QStringLiteral("the file holds no vCard (no line BEGIN:VCARD)"));
    return contacts;
}

} // namespace vlm
