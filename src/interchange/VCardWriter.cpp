// Writing a card as a vCard of version 4.0 (RFC 6350) or 3.0 (RFC 2426, for older phones).

#include "interchange/VCard.h"

#include <QDate>

namespace vlm {

namespace {

QString escaped(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : std::as_const(text)) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u',': out += QLatin1String("\\,"); break;
        case u';': out += QLatin1String("\\;"); break;
        default: out += c;
        }
    }
    return out;
}

class Writer {
public:
    // One content line, folded so that no line exceeds 75 bytes (a character is never split).
    void line(const QString& nameAndParams, const QByteArray& value)
    {
        const QByteArray whole = nameAndParams.toUtf8() + ':' + value;
        qsizetype start = 0;
        qsizetype limit = 75;
        while (whole.size() - start > limit) {
            qsizetype cut = start + limit;
            while (cut > start && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80)
                --cut; // back to the start of a character
            m_out += whole.mid(start, cut - start);
            m_out += "\r\n ";
            start = cut;
            limit = 74; // after the leading blank
        }
        m_out += whole.mid(start);
        m_out += "\r\n";
    }
    void text(const QString& nameAndParams, const QString& value)
    {
        if (!value.isEmpty())
            line(nameAndParams, escaped(value).toUtf8());
    }
    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
};

QString birthdayValue(const QString& stored, VCardVersion version)
{
    if (stored.startsWith(QLatin1String("--")) && stored.size() >= 7)
        return version == VCardVersion::V4 ? QStringLiteral("--") + stored.mid(2, 2) + stored.mid(5, 2)
                                           : stored.left(7);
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
    w.line(QStringLiteral("BEGIN"), "VCARD");
    w.line(QStringLiteral("VERSION"), v4 ? "4.0" : "3.0");
    w.line(QStringLiteral("FN"), escaped(fullName).toUtf8());
    w.line(QStringLiteral("N"), (escaped(card.lastName) + QLatin1Char(';') + escaped(card.firstName) + QLatin1String(";;;"))
                                    .toUtf8());
    w.text(QStringLiteral("NICKNAME"), card.nickName);
    if (!card.company.isEmpty())
        w.line(QStringLiteral("ORG"), escaped(card.company).toUtf8());
    w.text(QStringLiteral("TITLE"), card.title);
    if (!card.address.isEmpty() || !card.postalCode.isEmpty())
        w.line(v4 ? QStringLiteral("ADR;TYPE=work") : QStringLiteral("ADR;TYPE=WORK"),
               (QLatin1String(";;") + escaped(card.address) + QLatin1String(";;;") + escaped(card.postalCode)
                + QLatin1Char(';'))
                   .toUtf8());
    const struct {
        const QString& number;
        const char* types4;
        const char* types3;
    } phones[] = {
        {card.companyMainTel, "work,main", "WORK,MAIN"},
        {card.businessTel, "work,voice", "WORK,VOICE"},
        {card.businessFax, "work,fax", "WORK,FAX"},
        {card.otherFax, "fax", "FAX"},
        {card.mobile, "cell", "CELL"},
    };
    for (const auto& p : phones)
        w.text(QStringLiteral("TEL;TYPE=") + QLatin1String(v4 ? p.types4 : p.types3), p.number);
    for (const QString* e : {&card.email0, &card.email1})
        w.text(v4 ? QStringLiteral("EMAIL;TYPE=work") : QStringLiteral("EMAIL;TYPE=INTERNET,WORK"), *e);
    if (!card.website.isEmpty())
        w.line(QStringLiteral("URL"), uriValue(card.website));
    const QString bday = birthdayValue(card.birthday, version);
    if (!bday.isEmpty())
        w.line(QStringLiteral("BDAY"), bday.toUtf8());
    w.text(QStringLiteral("NOTE"), card.notes);
    const struct {
        const QString& handle;
        const char* scheme;
        const char* property3;
    } messaging[] = {{card.msn, "msn", "X-MSN"}, {card.icq, "icq", "X-ICQ"}, {card.aim, "aim", "X-AIM"}};
    for (const auto& m : messaging) {
        if (m.handle.isEmpty())
            continue;
        if (v4)
            w.line(QStringLiteral("IMPP"), QByteArray(m.scheme) + ':' + uriValue(m.handle));
        else
            w.text(QLatin1String(m.property3), m.handle);
    }
    if (!card.photo.isEmpty()) {
        const QString type = imageType(card.photo);
        if (v4)
            w.line(QStringLiteral("PHOTO"), "data:image/" + type.toLatin1() + ";base64," + card.photo.toBase64());
        else
            w.line(QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type.toUpper(), card.photo.toBase64());
    }
    w.line(QStringLiteral("END"), "VCARD");
    return w.result();
}

} // namespace vlm
