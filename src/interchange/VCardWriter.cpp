// Writing a card as a vCard of version 4.0 (RFC 6350) or 3.0 (RFC 2426, for older phones).

#include "interchange/VCard.h"

#include "foundation/YearlessDate.h"

#include <QDate>

namespace vlm {

namespace {

QString escaped(const QString& text)
{
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'\n' || u == u'\r' || u == u',' || u == u';') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text; // most values: nothing to escape, nothing copied
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u',': out += QLatin1String("\\,"); break;
        case u';': out += QLatin1String("\\;"); break;
        default: out += QChar(u);
        }
    }
    return out;
}

class Writer {
public:
    Writer() { m_out.reserve(1024); }

    // One content line, folded so that no line exceeds 75 bytes (a character is never split).
    void line(QByteArrayView nameAndParams, QByteArrayView value)
    {
        const qsizetype start = m_out.size();
        m_out.append(nameAndParams);
        m_out.append(':');
        m_out.append(value);
        if (m_out.size() - start > 75)
            fold(start);
        m_out.append("\r\n", 2);
    }
    void text(QByteArrayView nameAndParams, const QString& value)
    {
        if (!value.isEmpty())
            line(nameAndParams, escaped(value).toUtf8());
    }
    QByteArray result() const { return m_out; }

private:
    void fold(qsizetype start)
    {
        const QByteArray whole = m_out.mid(start);
        m_out.truncate(start);
        qsizetype from = 0;
        qsizetype limit = 75;
        while (whole.size() - from > limit) {
            qsizetype cut = from + limit;
            while (cut > from && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80)
                --cut; // back to the start of a character
            m_out.append(whole.constData() + from, cut - from);
            m_out.append("\r\n ", 3);
            from = cut;
            limit = 74; // after the leading blank
        }
        m_out.append(whole.constData() + from, whole.size() - from);
    }

    QByteArray m_out;
};

QString birthdayValue(const QString& stored, VCardVersion version)
{
    // Without a year: "--0704" in 4.0; "--07-04" in 3.0, which has no form of its own for it
    // but is read so by phones and address books.
    if (const QDate d = parseYearlessDate(stored); d.isValid())
        return d.toString(version == VCardVersion::V4 ? QStringLiteral("--MMdd") : QStringLiteral("--MM-dd"));
    const QDate d = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    return d.toString(version == VCardVersion::V4 ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}

// An address written as it is (URIs have no backslash escapes); a line break cannot be part of one.
QByteArray uriValue(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed().toUtf8();
}

// The picture's type from its first bytes.
QString imageType(const QByteArray& data)
{
    if (data.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (data.startsWith("GIF8"))
        return QStringLiteral("gif");
    return QStringLiteral("jpeg");
}

} // namespace

QByteArray vcardText(const VCardCard& card, const QString& fullName, VCardVersion version)
{
    const bool v4 = version == VCardVersion::V4;
    Writer w;
    w.line("BEGIN", "VCARD");
    w.line("VERSION", v4 ? "4.0" : "3.0");
    w.line("FN", escaped(fullName).toUtf8());
    w.line("N", (escaped(card.lastName) + QLatin1Char(';') + escaped(card.firstName) + QLatin1String(";;;")).toUtf8());
    w.text("NICKNAME", card.nickName);
    // The full company name; the short form where the card has only that one.
    const QString& organisation = card.companyFull.isEmpty() ? card.company : card.companyFull;
    w.text("ORG", organisation);
    if (card.company != organisation)
        w.text("X-VELMORA-COMPANY-SHORT", card.company);
    w.text("TITLE", card.title);
    if (!card.address.isEmpty() || !card.postalCode.isEmpty())
        w.line(v4 ? "ADR;TYPE=work" : "ADR;TYPE=WORK",
               (QLatin1String(";;") + escaped(card.address) + QLatin1String(";;;") + escaped(card.postalCode)
                + QLatin1Char(';'))
                   .toUtf8());
    const struct {
        const QString& number;
        const char* name4;
        const char* name3;
    } phones[] = {
        {card.companyMainTel, "TEL;TYPE=work,main", "TEL;TYPE=WORK,MAIN"},
        {card.businessTel, "TEL;TYPE=work,voice", "TEL;TYPE=WORK,VOICE"},
        {card.businessFax, "TEL;TYPE=work,fax", "TEL;TYPE=WORK,FAX"},
        {card.otherFax, "TEL;TYPE=fax", "TEL;TYPE=FAX"},
        {card.mobile, "TEL;TYPE=cell", "TEL;TYPE=CELL"},
    };
    for (const auto& p : phones)
        w.text(v4 ? p.name4 : p.name3, p.number);
    for (const QString* e : {&card.email0, &card.email1})
        w.text(v4 ? "EMAIL;TYPE=work" : "EMAIL;TYPE=INTERNET,WORK", *e);
    if (!card.website.isEmpty())
        w.line("URL", uriValue(card.website));
    const QString bday = birthdayValue(card.birthday, version);
    if (!bday.isEmpty())
        w.line("BDAY", bday.toLatin1());
    w.text("NOTE", card.notes);
    const struct {
        const QString& handle;
        const char* scheme;
        const char* property3;
    } messaging[] = {{card.msn, "msn:", "X-MSN"}, {card.icq, "icq:", "X-ICQ"}, {card.aim, "aim:", "X-AIM"}};
    for (const auto& m : messaging) {
        if (m.handle.isEmpty())
            continue;
        if (v4)
            w.line("IMPP", QByteArray(m.scheme) + uriValue(m.handle));
        else
            w.text(m.property3, m.handle);
    }
    // Fields no standard property has: under names of the program's own, which other address
    // books keep and give back unchanged. QQ under the name its users' phones write.
    w.text("X-QQ", card.qq);
    w.text("X-VELMORA-OTHER", card.other);
    w.text("X-VELMORA-IMPORTANCE", card.importance);
    w.text("X-VELMORA-SOURCE", card.source);
    if (!card.photo.isEmpty()) {
        const QByteArray type = imageType(card.photo).toLatin1();
        if (v4)
            w.line("PHOTO", "data:image/" + type + ";base64," + card.photo.toBase64());
        else
            w.line("PHOTO;ENCODING=b;TYPE=" + type.toUpper(), card.photo.toBase64());
    }
    w.line("END", "VCARD");
    return w.result();
}

} // namespace vlm
