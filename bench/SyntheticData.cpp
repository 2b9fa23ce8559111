/*
 * Fills a database with made-up cards by drawing from small word lists with one seeded random
 * generator. Helpers turn draws into words, telephone numbers, plain keys and one JPEG;
 * generateCards then inserts the categories, the cards with their notes and images, and last the
 * reminders. The generator is shared by all these steps, so an added, removed or moved draw
 * changes the values that come after it. All rows go in under one transaction, committed at the
 * end, and the returned counts are raised beside each insert.
 */
#include "SyntheticData.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace vlm::bench {

namespace {
// The lists hold UTF-8 text and are read with QString::fromUtf8. Accents, spaces, hyphens and
// apostrophes are part of the data: they exercise the key making, where "O'Brien" becomes
// "obrien".
const char* const kFirst[] = {"James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda",
    "William", "Elizabeth", "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah",
    "Charles", "Karen", "Jürgen", "Zoë", "François", "Søren", "Ana", "Mei", "Hiroshi", "Olga", "Ahmed", "Priya",
    "Mary Ann", "Jean-Luc", "Åsa", "Łukasz", "Chloé", "Émile"};
const char* const kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
    "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore",
    "Jackson", "Martin", "Müller", "Schröder", "O'Brien", "Nguyen", "Kowalski", "Andersson", "Dubois", "Rossi",
    "Tanaka", "Ivanova", "van Dam", "Smith-Jones"};
const char* const kCompanyA[] = {"Acme", "Globex", "Initech", "Umbrella", "Stark", "Wayne", "Cyberdyne", "Soylent",
    "Hooli", "Vandelay", "Wonka", "Tyrell", "Aperture", "Massive", "Northwind", "Contoso", "Fabrikam", "Litware",
    "Adventure", "Blue Yonder", "Nordic", "Pacific", "Atlas", "Summit", "Pioneer"};
const char* const kCompanyB[] = {"Trading", "Industries", "Systems", "Logistics", "Consulting", "Foods",
    "Engineering", "Media", "Holdings", "Labs", "Partners", "Software", "Textiles", "Motors", "Pharma"};
const char* const kSuffix[] = {"Ltd", "Inc.", "GmbH", "LLC", "S.A.", "Co.", "AG", "plc"};
const char* const kStreet[] = {"Main Street", "Oak Avenue", "Hauptstraße", "Rue de la Paix", "Market Road",
    "Elm Close", "Harbour Way", "King's Road", "Station Road", "Park Lane", "Bahnhofstraße", "Mill Lane"};
const char* const kCity[] = {"London", "Berlin", "Paris", "New York", "Tokyo", "München", "Zürich", "Madrid",
    "Toronto", "Sydney", "Oslo", "Kraków", "São Paulo", "Chicago"};
const char* const kTitle[] = {"Manager", "Director", "Engineer", "Sales Representative", "Consultant",
    "Chief Executive Officer", "Accountant", "Designer", "Secretary", "Purchasing Manager"};
const char* const kLevel[] = {"Very High", "High", "Normal", "Low"};
const char* const kFrom[] = {"Trade Fair", "Meeting", "Referral", "Internet", "Telephone", "Conference"};
const char* const kAction[] = {"Meeting", "Phone Call", "E-mail", "Visit", "Letter"};

// Takes the array by reference so that its length N is deduced; the draw covers 0 to N-1, and a
// list can grow without a count to update, though a longer list changes what a seed gives.
template <size_t N>
const char* pick(QRandomGenerator& rng, const char* const (&list)[N])
{
    return list[rng.bounded(int(N))];
}

// The upper bound of each draw is left out, so the parts run 1 to 98, 10 to 998, 100 to 998 and
// 1000 to 9998. No part needs padding, and a result looks like "+44 123 456-7890".
QString phone(QRandomGenerator& rng)
{
    return QStringLiteral("+%1 %2 %3-%4")
        .arg(rng.bounded(1, 99))
        .arg(rng.bounded(10, 999))
        .arg(rng.bounded(100, 999))
        .arg(rng.bounded(1000, 9999));
}

// Lower-cases the text, then drops whatever is not an ASCII letter or digit. Accented letters are
// removed, not replaced by their base letter: "Müller" gives "mller" and "Smith-Jones" gives
// "smithjones". Text without such characters gives an empty key.
QString asciiKey(QString s)
{
    QString out;
    for (QChar c : s.toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    return out;
}

// Draws a card-like picture in memory, with one random hue for the background, and returns it
// encoded as JPEG.
QByteArray smallJpeg(QRandomGenerator& rng)
{
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(rng.bounded(360), 60, 240));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(10, 10, 300, 180);
    p.drawLine(20, 60, 200, 60);
    // The painter must finish with the image before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 80);
    return bytes;
}
} // namespace

// The database must already hold the root category with id 1, since the top categories are hung
// under it. With a cardCount of zero the categories and five reminders are still made.
SyntheticCounts generateCards(Database& db, int cardCount, quint32 seed)
{
    QRandomGenerator rng(seed);
    SyntheticCounts counts;
    // One transaction spans all inserts; without it SQLite would commit each row on its own, which
    // is far slower for 100,000 cards.
    Transaction t(db);

    // A small category tree: a few top categories under the root item, some with sub-items.
    QList<int> categories{1};
    const char* const tops[] = {"Customers", "Suppliers", "Friends", "Family", "Press", "Partners"};
    for (const char* top : tops) {
        db.exec(QStringLiteral("insert into CardType (pid, caption, NoteType, Memo) values (1, @c, 0, '')"),
                {{QStringLiteral("c"), QString::fromUtf8(top)}});
        // Read before the sub-items are inserted, because each insert replaces the last id and all
        // three sub-items need this one as their parent.
        const int id = int(db.lastInsertId());
        categories.append(id);
        ++counts.categories;
        for (int s = 0; s < 3; ++s) {
            db.exec(QStringLiteral("insert into CardType (pid, caption, NoteType, Memo) values (@p, @c, 0, '')"),
                    {{QStringLiteral("p"), id}, {QStringLiteral("c"), QStringLiteral("%1 %2").arg(QString::fromUtf8(top)).arg(s + 1)}});
            // The list ends with 25 ids, the root plus six tops with three sub-items each, while
            // counts.categories is 24 because the root was there before.
            categories.append(int(db.lastInsertId()));
            ++counts.categories;
        }
    }

    // Prepared once and reused for every card. The placeholder names must match the keys put in
    // the map below; TargetFlag is the one column given as a literal.
    Statement card(db, QStringLiteral(
        "insert into BusinessCard (Card_ID, NickName, Firstname, LastName, FullName, CompanyName0, CompanyName1, "
        "CompanyADD0, TitleID, Tel0, Tel1, Fax0, MobileNo, Email0, Email1, Website, Birthday, Memo, Msn, ICQ, AIM, "
        "TCname, TCAddr, TName, TTel, TFax, TEmail, Twebsite, ImportanceLevel, TargetFlag, InfoFrom, Pid, RecState, "
        "Zipcode0) values (@Card_ID, @NickName, @Firstname, @LastName, @FullName, @CompanyName0, @CompanyName1, "
        "@CompanyADD0, @TitleID, @Tel0, @Tel1, @Fax0, @MobileNo, @Email0, @Email1, @Website, @Birthday, @Memo, @Msn, "
        "@ICQ, @AIM, @TCname, @TCAddr, @TName, @TTel, @TFax, @TEmail, @Twebsite, @ImportanceLevel, 0, @InfoFrom, "
        "@Pid, @RecState, @Zipcode0)"));
    Statement note(db, QStringLiteral("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo, AFileFlag, "
                                      "ActiveFileSize) values (@c, @d, @t, @m, 0, 0)"));
    Statement image(db, QStringLiteral("insert into BcImage (BC_IDs, BcImage) values (@c, @b)"));
    // Encoded once, since every stored image uses the same bytes.
    const QByteArray jpeg = smallJpeg(rng);
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));

    QVariantMap previous;
    for (int i = 1; i <= cardCount; ++i) {
        QVariantMap v;
        // About 3 cards in 100 repeat the one before. The test on i comes first because the first
        // card has nothing to copy.
        const bool nearDuplicate = i > 1 && rng.bounded(100) < 3;
        if (nearDuplicate) {
            // The same person typed again with small differences in spelling and spacing.
            v = previous;
            // Case and spaces vanish in asciiKey, so the copy differs in what is shown but keeps
            // the same TName and TTel: "+44 123 456-7890" and "+44123456-7890" both give
            // "441234567890".
            v[QStringLiteral("Firstname")] = previous.value(QStringLiteral("Firstname")).toString().toUpper();
            v[QStringLiteral("Tel0")] = previous.value(QStringLiteral("Tel0")).toString().remove(QLatin1Char(' '));
        } else {
            const QString first = QString::fromUtf8(pick(rng, kFirst));
            const QString last = QString::fromUtf8(pick(rng, kLast));
            const QString company = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(pick(rng, kCompanyA)),
                                                                   QString::fromUtf8(pick(rng, kCompanyB)),
                                                                   QString::fromUtf8(pick(rng, kSuffix)));
            // The first two words name the domain: "Acme Trading Ltd" gives "acmetrading.com", and
            // "Blue Yonder Foods AG" gives "blueyonder.com".
            const QString domain = asciiKey(company.section(QLatin1Char(' '), 0, 1)) + QStringLiteral(".com");
            v[QStringLiteral("Firstname")] = first;
            v[QStringLiteral("LastName")] = last;
            // Optional fields are left null in a share of the cards, here nine in ten, so that the
            // data has gaps. The second draw of such a field, where it has one, happens only when
            // the field is filled.
            v[QStringLiteral("NickName")] = rng.bounded(10) == 0 ? QVariant(first.left(3)) : QVariant();
            v[QStringLiteral("CompanyName0")] = company.section(QLatin1Char(' '), 0, 0);
            v[QStringLiteral("CompanyName1")] = company;
            v[QStringLiteral("CompanyADD0")] = QStringLiteral("%1 %2\n%3").arg(rng.bounded(1, 300)).arg(
                QString::fromUtf8(pick(rng, kStreet)), QString::fromUtf8(pick(rng, kCity)));
            v[QStringLiteral("Zipcode0")] = QString::number(rng.bounded(10000, 99999));
            v[QStringLiteral("TitleID")] = QString::fromUtf8(pick(rng, kTitle));
            v[QStringLiteral("Tel0")] = phone(rng);
            v[QStringLiteral("Tel1")] = rng.bounded(3) == 0 ? QVariant(phone(rng)) : QVariant();
            v[QStringLiteral("Fax0")] = rng.bounded(4) == 0 ? QVariant(phone(rng)) : QVariant();
            v[QStringLiteral("MobileNo")] = phone(rng);
            v[QStringLiteral("Email0")] = asciiKey(first) + QLatin1Char('.') + asciiKey(last) + QLatin1Char('@') + domain;
            v[QStringLiteral("Email1")] = rng.bounded(5) == 0 ? QVariant(asciiKey(first) + QStringLiteral("@mail.example")) : QVariant();
            v[QStringLiteral("Website")] = QStringLiteral("www.") + domain;
            // One card in three has no birthday. Days stop at 28 so that every month gives a valid
            // date, and the years run from 1950 to 1999.
            v[QStringLiteral("Birthday")] = rng.bounded(3) == 0
                ? QVariant()
                : QVariant(QDate(1950 + rng.bounded(50), 1 + rng.bounded(12), 1 + rng.bounded(28)).toString(Qt::ISODate)
                           + QStringLiteral(" 00:00:00"));
            v[QStringLiteral("Memo")] = rng.bounded(4) == 0 ? QVariant(QStringLiteral("Met at the %1 fair; follow up on the catalogue.")
                                                                           .arg(QString::fromUtf8(pick(rng, kCity))))
                                                        : QVariant();
            v[QStringLiteral("Msn")] = rng.bounded(8) == 0 ? QVariant(asciiKey(first) + QStringLiteral("@msn.example")) : QVariant();
            v[QStringLiteral("ICQ")] = rng.bounded(10) == 0 ? QVariant(QString::number(rng.bounded(100000, 999999))) : QVariant();
            v[QStringLiteral("AIM")] = rng.bounded(12) == 0 ? QVariant(asciiKey(last) + QString::number(rng.bounded(99))) : QVariant();
            v[QStringLiteral("ImportanceLevel")] = QString::fromUtf8(pick(rng, kLevel));
            v[QStringLiteral("InfoFrom")] = QString::fromUtf8(pick(rng, kFrom));
        }
        // From here on the values are set for copies too: a near-duplicate gets its own number,
        // and its full name and keys are worked out again from the changed fields.
        v[QStringLiteral("Card_ID")] = i;
        v[QStringLiteral("FullName")] = v.value(QStringLiteral("Firstname")).toString() + QLatin1Char(' ')
            + v.value(QStringLiteral("LastName")).toString();
        // Simple keys in the spirit of the real ones: letters and digits only.
        v[QStringLiteral("TName")] = asciiKey(v.value(QStringLiteral("FullName")).toString());
        v[QStringLiteral("TCname")] = asciiKey(v.value(QStringLiteral("CompanyName1")).toString());
        v[QStringLiteral("TCAddr")] = asciiKey(v.value(QStringLiteral("CompanyADD0")).toString());
        v[QStringLiteral("TTel")] = asciiKey(v.value(QStringLiteral("Tel0")).toString());
        // A missing fax keeps a null key; passing it through asciiKey would store an empty string
        // instead.
        v[QStringLiteral("TFax")] = v.value(QStringLiteral("Fax0")).isNull() ? QVariant() : QVariant(asciiKey(v.value(QStringLiteral("Fax0")).toString()));
        v[QStringLiteral("TEmail")] = asciiKey(v.value(QStringLiteral("Email0")).toString());
        v[QStringLiteral("Twebsite")] = asciiKey(v.value(QStringLiteral("Website")).toString());
        // About one card in 50 is trashed, and then Pid 2 and RecState -1 go together. Other cards
        // draw one of the 25 categories, so a near-duplicate may land in another category than its
        // source.
        const bool trashed = rng.bounded(50) == 0;
        v[QStringLiteral("Pid")] = trashed ? 2 : categories.at(rng.bounded(int(categories.size())));
        v[QStringLiteral("RecState")] = trashed ? -1 : 0;
        // Kept after all changes, so a copy can itself be copied by the next card.
        previous = v;

        // SQLite accepts new bindings only once a stepped statement has been reset.
        card.reset();
        card.bindAll(v);
        card.step();
        // Taken before any note or image is inserted, as those inserts change the last id and both
        // need the card's.
        const qint64 ids = db.lastInsertId();
        ++counts.cards;

        // Three cards in ten get one to three notes, the others none; that is about 6,000 notes
        // for 10,000 cards.
        const int notes = rng.bounded(10) < 3 ? rng.bounded(1, 4) : 0;
        for (int n = 0; n < notes; ++n) {
            note.reset();
            note.bindAll({{QStringLiteral("c"), ids},
                          {QStringLiteral("d"), base.addSecs(qint64(rng.bounded(0, 60000000)))},
                          {QStringLiteral("t"), QString::fromUtf8(pick(rng, kAction))},
                          {QStringLiteral("m"), QStringLiteral("Talked about the next order.")}});
            note.step();
            ++counts.notes;
        }
        // Cards 1, 201, 401 and so on get the image, so 1,000 cards have five and even a tiny set
        // has one.
        if (i % 200 == 1) {
            image.reset();
            image.bindAll({{QStringLiteral("c"), ids}, {QStringLiteral("b"), jpeg}});
            image.step();
            ++counts.images;
        }
    }

    // One reminder per 1,000 cards but at least five: 100,000 cards give 100.
    for (int r = 0; r < std::max(5, cardCount / 1000); ++r) {
        db.exec(QStringLiteral("insert into AlertList (AlertDate, Alerttype, AlertMemo, NeedAlertFlag, Finishflag, "
                               "Passflag, PlayTimes) values (@d, 'Meeting', @m, 1, 0, 0, 1)"),
                {{QStringLiteral("d"), QDateTime::currentDateTime().addSecs(3600LL * rng.bounded(1, 24 * 60))},
                 {QStringLiteral("m"), QStringLiteral("Call back about the offer")}});
        ++counts.reminders;
    }
    t.commit();
    return counts;
}

} // namespace vlm::bench
