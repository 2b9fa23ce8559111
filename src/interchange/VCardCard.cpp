// What a card takes from a contact. Telephone numbers go by their types: the company's main
// number (type main), the business number (work), the business fax (work and fax), another fax,
// the mobile number (cell); numbers of other types fill the two telephone places left free.

#include "interchange/VCard.h"

#include <QDate>
#include <QRegularExpression>

namespace vlm {

namespace {

QString textOf(const VCardProperty* p) { return p ? vcardUnescape(p->value).trimmed() : QString(); }

QString firstText(const VCardContact& c, const char* name) { return textOf(c.first(QString::fromLatin1(name))); }

// The text after "scheme:" of an address such as "msn:ann@example.com".
QString afterScheme(const QString& value)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    return colon < 0 ? value : value.mid(colon + 1);
}

void takeTelephones(const VCardContact& contact, VCardCard& card)
{
    QStringList others;
    for (const VCardProperty* tel : contact.all(QStringLiteral("TEL"))) {
        QString number = textOf(tel);
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        if (number.isEmpty())
            continue;
        const bool fax = tel->hasType(QStringLiteral("fax"));
        const bool work = tel->hasType(QStringLiteral("work"));
        auto place = [&](QString& slot) {
            if (slot.isEmpty()) {
                slot = number;
                return true;
            }
            return false;
        };
        if (fax) {
            if (!(work && place(card.businessFax)) && !place(card.otherFax))
                place(card.businessFax);
        } else if (tel->hasType(QStringLiteral("cell"))) {
            if (!place(card.mobile))
                others.append(number);
        } else if (tel->hasType(QStringLiteral("main"))) {
            if (!place(card.companyMainTel))
                others.append(number);
        } else if (work && !tel->hasType(QStringLiteral("pager"))) {
            if (!place(card.businessTel))
                others.append(number);
        } else {
            others.append(number);
        }
    }
    for (const QString& number : std::as_const(others)) {
        if (card.businessTel.isEmpty())
            card.businessTel = number;
        else if (card.companyMainTel.isEmpty())
            card.companyMainTel = number;
    }
}

void takeAddress(const VCardContact& contact, VCardCard& card)
{
    const QList<const VCardProperty*> addresses = contact.all(QStringLiteral("ADR"));
    const VCardProperty* chosen = nullptr;
    for (const VCardProperty* a : addresses)
        if (a->hasType(QStringLiteral("work"))) {
            chosen = a;
            break;
        }
    if (!chosen && !addresses.isEmpty())
        chosen = addresses.front();
    if (!chosen)
        return;
    // post office box; extended address; street; locality; region; postal code; country
    QStringList parts = vcardComponents(chosen->value);
    while (parts.size() < 7)
        parts.append(QString());
    QStringList lines;
    for (int i : {0, 1, 2})
        if (!parts.at(i).trimmed().isEmpty())
            lines.append(parts.at(i).trimmed());
    QStringList town;
    for (int i : {3, 4})
        if (!parts.at(i).trimmed().isEmpty())
            town.append(parts.at(i).trimmed());
    if (!town.isEmpty())
        lines.append(town.join(QStringLiteral(", ")));
    if (!parts.at(6).trimmed().isEmpty())
        lines.append(parts.at(6).trimmed());
    card.address = lines.join(QLatin1Char('\n'));
    card.postalCode = parts.at(5).trimmed();
}

void takeMessaging(const VCardContact& contact, VCardCard& card)
{
    for (const VCardProperty& p : contact.properties) {
        QString* slot = nullptr;
        QString value = vcardUnescape(p.value).trimmed();
        if (p.name == QLatin1String("IMPP")) {
            if (value.startsWith(QLatin1String("msn:"), Qt::CaseInsensitive))
                slot = &card.msn;
            else if (value.startsWith(QLatin1String("icq:"), Qt::CaseInsensitive))
                slot = &card.icq;
            else if (value.startsWith(QLatin1String("aim:"), Qt::CaseInsensitive))
                slot = &card.aim;
            value = afterScheme(value);
        } else if (p.name == QLatin1String("X-MSN")) {
            slot = &card.msn;
        } else if (p.name == QLatin1String("X-ICQ")) {
            slot = &card.icq;
        } else if (p.name == QLatin1String("X-AIM")) {
            slot = &card.aim;
        }
        if (slot && slot->isEmpty())
            *slot = value;
    }
}

} // namespace

QString vcardBirthday(const QString& value)
{
    const QString v = value.trimmed();
    static const QRegularExpression yearless(QStringLiteral("^--(\\d\\d)-?(\\d\\d)$"));
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d\\d)-?(\\d\\d)(?:[T ].*)?$"));
    if (const QRegularExpressionMatch m = yearless.match(v); m.hasMatch()) {
        // A leap year, so that 29 February is a birthday too.
        if (!QDate(2000, m.captured(1).toInt(), m.captured(2).toInt()).isValid())
            return {};
        return QStringLiteral("--%1-%2").arg(m.captured(1), m.captured(2));
    }
    if (const QRegularExpressionMatch m = full.match(v); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return {};
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    return {};
}

VCardCard cardFromVCard(const VCardContact& contact)
{
    VCardCard card;
    if (const VCardProperty* n = contact.first(QStringLiteral("N"))) {
        const QStringList parts = vcardComponents(n->value);
        card.lastName = parts.value(0).trimmed();
        card.firstName = parts.value(1).trimmed();
    }
    // An entry without a structured name keeps its formatted name as the first name, so that
    // the composed full name is the one the file shows.
    if (card.firstName.isEmpty() && card.lastName.isEmpty()) {
        const QString fn = firstText(contact, "FN");
        const QString org = firstText(contact, "ORG").section(QLatin1Char(';'), 0, 0);
        if (fn != org)
            card.firstName = fn;
    }
    card.nickName = firstText(contact, "NICKNAME");
    if (const VCardProperty* org = contact.first(QStringLiteral("ORG"))) {
        const QStringList parts = vcardComponents(org->value);
        card.company = parts.value(0).trimmed();
    }
    card.title = firstText(contact, "TITLE");
    takeAddress(contact, card);
    takeTelephones(contact, card);
    QStringList emails;
    for (const VCardProperty* e : contact.all(QStringLiteral("EMAIL")))
        if (const QString address = textOf(e); !address.isEmpty())
            emails.append(address);
    card.email0 = emails.value(0);
    card.email1 = emails.value(1);
    card.website = firstText(contact, "URL");
    card.notes = firstText(contact, "NOTE");
    takeMessaging(contact, card);

    if (const VCardProperty* bday = contact.first(QStringLiteral("BDAY")); bday && !textOf(bday).isEmpty()) {
        const QString text = textOf(bday);
        card.birthday = vcardBirthday(text);
        // Some address books mark an unknown year with this one.
        if (card.birthday.startsWith(QLatin1String("1604-")) && !bday->param(QStringLiteral("X-APPLE-OMIT-YEAR")).isEmpty())
            card.birthday = QStringLiteral("--") + card.birthday.mid(5, 5);
        if (card.birthday.isEmpty())
            throw VCardError(QStringLiteral("the birthday \"%1\" is not a date").arg(text));
    }
    if (const VCardProperty* photo = contact.first(QStringLiteral("PHOTO")))
        card.photo = photo->binary;
    return card;
}

} // namespace vlm
