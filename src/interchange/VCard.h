#pragma once
// vCard files, the address-book format every mail program and phone reads and writes: versions
// 2.1, 3.0 and 4.0 in (folded lines, quoted-printable with its character set, base64, escaped
// separators, several contacts a file), and a card written out as 4.0 or 3.0.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vlm {

// A file or an entry that cannot be taken as a contact; the reason is meant for the user.
class VCardError : public std::runtime_error {
public:
    explicit VCardError(const QString& reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

struct VCardProperty {
    QString group;        // the part before a dot in "item1.TEL", if any
    QString name;         // upper case
    QStringList types;    // TYPE values in lower case, bare 2.1 parameters included
    QList<std::pair<QString, QString>> params; // other parameters, names upper case
    QString value;        // the text, decoded but with its backslash escapes still in place
    QByteArray binary;    // the bytes of a base64 or data: value (a photo)
    bool hasType(const QString& type) const { return types.contains(type); }
    QString param(const QString& name) const;
};

struct VCardContact {
    QString version;      // as written in VERSION; empty when missing
    int line = 0;         // the line of its BEGIN:VCARD, counted from 1
    QList<VCardProperty> properties;
    const VCardProperty* first(const QString& name) const;
    QList<const VCardProperty*> all(const QString& name) const;
    // A group or distribution list rather than a person or company.
    bool isGroup() const;
    // The name a user knows the entry by: FN, else N, else the line it starts on.
    QString displayName() const;
};

// Every vCard in the file, in order. Raises VCardError when the file holds none.
QList<VCardContact> parseVCards(const QByteArray& data);

// The components of a structured value (N, ADR, ORG), split at unescaped semicolons and
// unescaped; and one text value unescaped.
QStringList vcardComponents(const QString& value);
QString vcardUnescape(const QString& value);

// What a card keeps of a contact, and what is written for a card. Texts are empty when absent.
struct VCardCard {
    QString firstName, lastName, nickName;
    QString fullName;         // FN
    QString company;          // the company's short form: X-VELMORA-COMPANY-SHORT, else ORG
    QString companyFull;      // ORG, the company's full name
    QString title;            // TITLE
    QString address;          // the work address's lines (ADR without its postal code)
    QString postalCode;       // the work address's postal code
    QString companyMainTel;   // TEL of type main
    QString businessTel;      // TEL of type work (voice)
    QString businessFax;      // TEL of types work and fax
    QString otherFax;         // another fax number
    QString mobile;           // TEL of type cell
    QString email0, email1;   // the first two EMAIL
    QString website;          // URL
    QString notes;            // NOTE
    QString msn, icq, aim;    // IMPP msn:, icq:, aim: (or X-MSN, X-ICQ, X-AIM)
    QString qq;               // X-QQ
    QString other;            // X-VELMORA-OTHER
    QString importance;       // X-VELMORA-IMPORTANCE
    QString source;           // X-VELMORA-SOURCE: where the card came from
    // "yyyy-MM-dd 00:00:00", the same in the year 1604 for a birthday without a year
    // (foundation/YearlessDate), or empty.
    QString birthday;
    QByteArray photo;         // the picture's bytes as the file holds them
    // What the contact holds but no field of the card has room for, as labelled lines
    // ("Tel (home): 555-0103"); notes ends with them.
    QStringList keptInNotes;
};

// The card a contact gives. A value the card has no place for (a third e-mail address, a
// department, a birthday that is not a date) is kept as a labelled line in the notes.
VCardCard cardFromVCard(const VCardContact& contact);

// A birthday value as stored for a card ("yyyy-MM-dd 00:00:00", a year-less one in the year
// 1604); an empty text when the value is not a whole date or a month and day.
QString vcardBirthday(const QString& value);

enum class VCardVersion { V3, V4 };
// One contact, lines folded at 75 bytes and ended by CR LF. fullName is FN.
QByteArray vcardText(const VCardCard& card, const QString& fullName, VCardVersion version);

} // namespace vlm
