// What a card takes from a contact. Telephone numbers go by their types: the company's main
// number (type main), the business number (work), the business fax (work and fax), another fax,
// the mobile number (cell); numbers of other types fill the two telephone places left free, so
// a home number never takes the place of a work number. Preferred values are placed first.
// What finds no free place is kept as a labelled line in the notes rather than dropped.

#include "interchange/VCard.h"

#include "foundation/YearlessDate.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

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

bool isPreferred(const VCardProperty* p)
{
    return p->hasType(QStringLiteral("pref")) || !p->param(QStringLiteral("PREF")).isEmpty();
}

// The values of a property, preferred ones first, otherwise in the file's order.
QList<const VCardProperty*> preferredFirst(const VCardContact& contact, const QString& name)
{
    QList<const VCardProperty*> list = contact.all(name);
    std::stable_sort(list.begin(), list.end(),
                     [](const VCardProperty* a, const VCardProperty* b) { return isPreferred(a) && !isPreferred(b); });
    return list;
}

// "Tel (home, cell)": what a value that has no field of its own is called in the notes. Types
// that say nothing to a reader (voice, pref, internet) are left out.
QString label(const QString& what, const VCardProperty* p)
{
    QStringList types;
    for (const QString& t : p->types)
        if (t != QLatin1String("voice") && t != QLatin1String("pref") && t != QLatin1String("internet")
            && !types.contains(t))
            types.append(t);
    return types.isEmpty() ? what : what + QStringLiteral(" (") + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void takeTelephones(const VCardContact& contact, VCardCard& card)
{
    QList<std::pair<QString, const VCardProperty*>> others;
    auto keep = [&](const QString& number, const VCardProperty* tel) {
        card.keptInNotes.append(label(QStringLiteral("Tel"), tel) + QStringLiteral(": ") + number);
    };
    for (const VCardProperty* tel : preferredFirst(contact, QStringLiteral("TEL"))) {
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
            if (!(work && place(card.businessFax)) && !place(card.otherFax) && !place(card.businessFax))
                keep(number, tel);
        } else if (tel->hasType(QStringLiteral("cell"))) {
            if (!place(card.mobile))
                others.append({number, tel});
        } else if (tel->hasType(QStringLiteral("main"))) {
            if (!place(card.companyMainTel))
                others.append({number, tel});
        } else if (work && !tel->hasType(QStringLiteral("pager"))) {
            if (!place(card.businessTel))
                others.append({number, tel});
        } else {
            others.append({number, tel});
        }
    }
    // Work numbers first: the free places go to them before home and other numbers.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        auto business = [](const VCardProperty* p) {
            return p->hasType(QStringLiteral("work")) || p->hasType(QStringLiteral("main"));
        };
        return business(a.second) && !business(b.second);
    });
    for (const auto& [number, tel] : std::as_const(others)) {
        if (card.businessTel.isEmpty())
            card.businessTel = number;
        else if (card.companyMainTel.isEmpty())
            card.companyMainTel = number;
        else
            keep(number, tel);
    }
}

// An address's lines: post office box, extended address and street, then town and region,
// then country; the postal code apart.
QStringList addressLines(const VCardProperty* a, QString* postalCode)
{
    // post office box; extended address; street; locality; region; postal code; country
    QStringList parts = vcardComponents(a->value);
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
    *postalCode = parts.at(5).trimmed();
    return lines;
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
    card.address = addressLines(chosen, &card.postalCode).join(QLatin1Char('\n'));
    for (const VCardProperty* a : addresses) {
        if (a == chosen)
            continue;
        QString postalCode;
        QStringList lines = addressLines(a, &postalCode);
        if (!postalCode.isEmpty())
            lines.append(postalCode);
        if (!lines.isEmpty())
            card.keptInNotes.append(label(QStringLiteral("Address"), a) + QStringLiteral(": ")
                                    + lines.join(QStringLiteral(", ")));
    }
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
        } else if (p.name == QLatin1String("X-QQ")) {
            slot = &card.qq;
        }
        if (slot && slot->isEmpty())
            *slot = value;
    }
}

} // namespace

QString vcardBirthday(const QString& value)
{
    const QString v = value.trimmed();
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d\\d)-?(\\d\\d)(?:[T ].*)?$"));
    if (v.startsWith(QLatin1String("--")))
        return yearlessDbText(parseYearlessDate(v));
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
    card.fullName = firstText(contact, "FN");
    // An entry without a structured name keeps its formatted name as the first name, so that
    // the card has a name in the name fields too.
    if (card.firstName.isEmpty() && card.lastName.isEmpty()) {
        const QString org = firstText(contact, "ORG").section(QLatin1Char(';'), 0, 0);
        if (card.fullName != org)
            card.firstName = card.fullName;
        else
            card.fullName.clear(); // a company's entry names no person
    }
    card.nickName = firstText(contact, "NICKNAME");
    if (const VCardProperty* org = contact.first(QStringLiteral("ORG"))) {
        // The organisation's name, then its units (department, team).
        const QStringList parts = vcardComponents(org->value);
        card.companyFull = parts.value(0).trimmed();
        QStringList units;
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!parts.at(i).trimmed().isEmpty())
                units.append(parts.at(i).trimmed());
        if (!units.isEmpty())
            card.keptInNotes.append(QStringLiteral("Department: ") + units.join(QStringLiteral(", ")));
    }
    card.company = firstText(contact, "X-VELMORA-COMPANY-SHORT");
    if (card.company.isEmpty())
        card.company = card.companyFull;
    card.title = firstText(contact, "TITLE");
    takeAddress(contact, card);
    takeTelephones(contact, card);
    int emails = 0;
    for (const VCardProperty* e : preferredFirst(contact, QStringLiteral("EMAIL"))) {
        const QString address = textOf(e);
        if (address.isEmpty())
            continue;
        if (emails < 2)
            (emails == 0 ? card.email0 : card.email1) = address;
        else
            card.keptInNotes.append(label(QStringLiteral("Email"), e) + QStringLiteral(": ") + address);
        ++emails;
    }
    const QList<const VCardProperty*> urls = contact.all(QStringLiteral("URL"));
    for (const VCardProperty* u : urls) {
        const QString address = textOf(u);
        if (card.website.isEmpty())
            card.website = address;
        else if (!address.isEmpty())
            card.keptInNotes.append(label(QStringLiteral("Web"), u) + QStringLiteral(": ") + address);
    }
    takeMessaging(contact, card);
    card.other = firstText(contact, "X-VELMORA-OTHER");
    card.importance = firstText(contact, "X-VELMORA-IMPORTANCE");
    card.source = firstText(contact, "X-VELMORA-SOURCE");

    if (const VCardProperty* bday = contact.first(QStringLiteral("BDAY")); bday && !textOf(bday).isEmpty()) {
        const QString text = textOf(bday);
        card.birthday = vcardBirthday(text);
        // Some address books write a birthday without a year in a year they name as "none".
        const QString omitted = bday->param(QStringLiteral("X-APPLE-OMIT-YEAR"));
        if (!card.birthday.isEmpty() && !omitted.isEmpty() && card.birthday.startsWith(omitted + QLatin1Char('-')))
            card.birthday = yearlessDbText(QDate::fromString(card.birthday.left(10), QStringLiteral("yyyy-MM-dd")));
        // Text ("circa 1800"), a month of a year ("1985-04"): kept for the reader, not as a date.
        if (card.birthday.isEmpty())
            card.keptInNotes.append(QStringLiteral("Birthday: ") + text);
    }
    if (const VCardProperty* photo = contact.first(QStringLiteral("PHOTO")))
        card.photo = photo->binary;
    card.notes = firstText(contact, "NOTE");
    if (!card.keptInNotes.isEmpty())
        card.notes += (card.notes.isEmpty() ? QString() : QStringLiteral("\n")) + card.keptInNotes.join(QLatin1Char('\n'));
    return card;
}

} // namespace vlm
