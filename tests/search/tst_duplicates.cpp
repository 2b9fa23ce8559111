// The duplicate check: the condition text, what it lists on small card sets (run through the
// card list query), the fast finder giving the same cards on those and on random overlapping
// data, the hand-over of the result to the card list, and progress with cancelling.

#include "cards/SearchKeys.h"
#include "foundation/DataSet.h"
#include "cards/CardList.h"
#include "search/Duplicates.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace vlm;
using vlm::test::TestDb;

namespace {

// Inserts a card; QByteArray values are stored as text with exactly those bytes.
qint64 addCard(Database& db, int cardId, const QVariantMap& fields)
{
    // Each key of fields is used twice, as the column name and as the parameter name, and goes
    // into the SQL text as it is, so it has to be a real column of BusinessCard. Columns not named
    // get no value from here, which is how the rows below make null fields.
    QStringList cols{"Card_ID"};
    QStringList vals{"@Card_ID"};
    QVariantMap params{{"Card_ID", cardId}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        cols << it.key();
        // The cast turns the bound bytes into text without changing them. Going through QString
        // instead would replace bytes that are not UTF-8, and the rows about such bytes would test
        // something else.
        vals << (it.value().typeId() == QMetaType::QByteArray ? "cast(@" + it.key() + " as text)" : "@" + it.key());
        params.insert(it.key(), it.value());
    }
    db.exec(QString("insert into BusinessCard (%1) values (%2)").arg(cols.join(','), vals.join(',')), params);
    return db.lastInsertId();
}

// Keeps the order of the entries, since the order of the terms in the condition text depends on
// it. A misspelt entry in a test row ends the whole run instead of quietly checking fewer fields.
DuplicateFields fieldsOf(const QStringList& entries)
{
    DuplicateFields out;
    for (const QString& e : entries) {
        const auto f = duplicateFieldForEntry(e);
        if (!f)
            qFatal("unknown entry %s", qPrintable(e));
        out << *f;
    }
    return out;
}

// The cards the card list shows for the duplicate condition.
QList<qint64> listedBySql(Database& db, const DuplicateFields& fields, bool useAnd)
{
    // The condition refers to the outer card as A, so it works only behind a select that gives
    // BusinessCard that alias. It is two Exists joined by a bare Or: a further "and" term added
    // here would bind to the second one alone unless the condition is put in parentheses.
    Statement st(db, CardList::selectAll() + " where " + duplicateCondition(fields, useAnd));
    QList<qint64> ids;
    while (st.step())
        ids << st.value(0).toLongLong(); // a.Ids comes first
    // The select has no order of its own here, so the ids are sorted to be comparable with the
    // finder's.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The result is passed on unsorted. The random test compares it directly with the sorted ids of
// listedBySql, so the finder has to return ascending Ids without repeats.
QList<qint64> listedByFinder(Database& db, const DuplicateFields& fields, bool useAnd)
{
    const auto ids = findCardsWithDoubles(db, fields, useAnd);
    // An empty optional means cancelled, which is different from an empty list, meaning no
    // doubles. No callback is passed here, so nothing could have asked to stop.
    if (!ids)
        qFatal("the finder was cancelled without a progress callback");
    return *ids;
}

// Translates the Ids given by the database into the card numbers the test rows are written in,
// sorted so that the expected lists can simply be ascending.
QList<int> cardNumbers(Database& db, const QList<qint64>& ids)
{
    QList<int> out;
    for (qint64 id : ids)
        out << db.scalar("select Card_ID from BusinessCard where Ids=@i", {{"i", id}}).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

QString describe(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return "[" + parts.join(',') + "]";
}

QString describe(const DuplicateFields& fields)
{
    QStringList parts;
    // Uses the enum value as an index into the entry list; entries() checks that the two stay in
    // step.
    for (DuplicateField f : fields)
        parts << duplicateEntries().at(int(f));
    return parts.join('+');
}

// Gives the braced pairs a type, so that cards can be written inline inside a QVariantList.
QVariantMap card(std::initializer_list<std::pair<QString, QVariant>> values)
{
    return QVariantMap(values);
}

// Makes the name value with the program's own key function, so the Mary Ann row covers the key and
// the comparison together. First and last name are joined without a separator.
QString nameKey(const QString& first, const QString& last)
{
    return MakeSearchKey(first + last, "SN");
}

} // namespace

// Qt Test runs a slot once for every row its _data slot adds. The slots that need cards open their
// own TestDb, so no slot depends on what another has stored.
class TestDuplicates : public QObject {
    Q_OBJECT
private slots:
    void conditionText_data();
    void conditionText();
    void entries();
    void noFieldChosen();
    void listedCards_data();
    void listedCards();
    void finderMatchesConditionOnRandomCards();
    void handOverToCardList();
    void progressAndCancel();
};

// The texts are compared character by character, so the two blanks on either side of the middle Or
// and the letter case of the column names count too.
void TestDuplicates::conditionText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("useAnd");
    QTest::addColumn<QString>("condition");

    // instr(x,y)>0 means y lies inside x. The first Exists looks for another card whose value
    // holds that of card A, the second for one whose value lies inside it. With "5550100" and
    // "55501001234" the shorter card is listed by the first half and the longer one by the second.
    // The trim test is on the value being searched for, as that is the one that must not be blank.
    QTest::newRow("Name and Tel with OR")
        << QStringList{"Name", "Tel"} << false
        << "Exists(Select 1 From BusinessCard Where ((instr(Tname,A.Tname)>0 and trim(A.Tname,char(32,9,10,13))<>'') or (instr(TTel,A.TTel)>0 and trim(A.TTel,char(32,9,10,13))<>'')) And "
           "IDs<>A.IDs)  Or  Exists(Select 1 From BusinessCard Where ((instr(A.Tname,Tname)>0 and trim(Tname,char(32,9,10,13))<>'') or "
           "(instr(A.TTel,TTel)>0 and trim(TTel,char(32,9,10,13))<>'')) And IDs<>A.IDs)";
    // With AND the terms are joined inside each Exists, so one and the same other card has to
    // match in every chosen field, and in the same direction.
    QTest::newRow("AND, entries in any letter case, list order kept")
        << QStringList{"email", "COMPANY NAME", "Company Address"} << true
        << "Exists(Select 1 From BusinessCard Where ((instr(TEmail,A.TEmail)>0 and trim(A.TEmail,char(32,9,10,13))<>'') And "
           "(instr(Tcname,A.Tcname)>0 and trim(A.Tcname,char(32,9,10,13))<>'') And "
           "(instr(TCAddr,A.TCAddr)>0 and trim(A.TCAddr,char(32,9,10,13))<>'')) And IDs<>A.IDs)  Or  Exists(Select 1 From BusinessCard Where "
           "((instr(A.TEmail,TEmail)>0 and trim(TEmail,char(32,9,10,13))<>'') And (instr(A.Tcname,Tcname)>0 and trim(Tcname,char(32,9,10,13))<>'') And (instr(A.TCAddr,TCAddr)>0 and trim(TCAddr,char(32,9,10,13))<>'')) And "
           "IDs<>A.IDs)";
    // Msn, ICQ and AIM are compared in columns without the leading T that the other fields'
    // columns have.
    QTest::newRow("instant messaging compare the stored columns, AIM its own")
        << QStringList{"MSN", "ICQ", "AIM", "Fax"} << false
        << "Exists(Select 1 From BusinessCard Where ((instr(Msn,A.Msn)>0 and trim(A.Msn,char(32,9,10,13))<>'') or (instr(ICQ,A.ICQ)>0 and trim(A.ICQ,char(32,9,10,13))<>'') or "
           "(instr(AIM,A.AIM)>0 and trim(A.AIM,char(32,9,10,13))<>'') or (instr(TFax,A.TFax)>0 and trim(A.TFax,char(32,9,10,13))<>'')) And IDs<>A.IDs)  Or  Exists(Select 1 From "
           "BusinessCard "
           "Where ((instr(A.Msn,Msn)>0 and trim(Msn,char(32,9,10,13))<>'') or (instr(A.ICQ,ICQ)>0 and trim(ICQ,char(32,9,10,13))<>'') or (instr(A.AIM,AIM)>0 and trim(AIM,char(32,9,10,13))<>'') or "
           "(instr(A.TFax,TFax)>0 and trim(TFax,char(32,9,10,13))<>'')) "
           "And IDs<>A.IDs)";
}

void TestDuplicates::conditionText()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, useAnd);
    QFETCH(QString, condition);
    QCOMPARE(duplicateCondition(fieldsOf(entries), useAnd), condition);
}

void TestDuplicates::entries()
{
    QCOMPARE(duplicateEntries(),
        (QStringList{"Name", "Company Name", "Company Address", "Tel", "Fax", "Email", "MSN", "ICQ", "AIM"}));
    // Going from entry to field to list position has to lead back to the same entry. That ties the
    // enum values to the list order, on which describe() relies.
    for (const QString& e : duplicateEntries())
        QCOMPARE(duplicateEntries().at(int(*duplicateFieldForEntry(e))), e);
    // Letter case is ignored when an entry is looked up, but a trailing blank is not trimmed away,
    // and a text outside the list gives no field.
    QVERIFY(!duplicateFieldForEntry("Web Site"));
    QVERIFY(!duplicateFieldForEntry("Name "));
}

// The two cards have equal names, so an empty result comes from the missing fields and not from
// the data. AND is the telling case for the finder: "all of no fields agree" would be true for any
// pair.
void TestDuplicates::noFieldChosen()
{
    TestDb t;
    addCard(t.db(), 1, {{"TName", "Ann"}});
    addCard(t.db(), 2, {{"TName", "Ann"}});
    QVERIFY(duplicateCondition({}, false).isEmpty());
    QCOMPARE(listedByFinder(t.db(), {}, true), QList<qint64>{});
}

void TestDuplicates::listedCards_data()
{
    // Card i of the list gets card number i + 1. Every row is checked through the SQL
    // condition and through the fast finder.
    QTest::addColumn<QVariantList>("cards");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("useAnd");
    QTest::addColumn<QList<int>>("listed");

    // The first two keys have to be equal or one inside the other, although the names are written
    // differently. Bob shares just the last name, which is not enough, because a whole value must
    // lie inside the other.
    const QVariantList maryAnn{card({{"TName", nameKey("Mary Ann", "Lee")}}),
        card({{"TName", nameKey("Mary-Ann", "Lee")}}), card({{"TName", nameKey("Bob", "Lee")}})};
    QTest::newRow("Mary Ann and Mary-Ann") << maryAnn << QStringList{"Name"} << false << QList<int>{1, 2};

    // "5550100" is the start of "55501001234", so both are listed. "5559999" has only the first
    // digits in common with them, and the last card has no number.
    const QVariantList tels{
        card({{"TTel", "5550100"}}), card({{"TTel", "55501001234"}}), card({{"TTel", "5559999"}}), card({})};
    QTest::newRow("telephone inside another") << tels << QStringList{"Tel"} << false << QList<int>{1, 2};

    const QVariantList sameName{
        card({{"TName", "AnnLee"}, {"TTel", "5550100"}}), card({{"TName", "AnnLee"}, {"TTel", "5559999"}})};
    QTest::newRow("AND: same name, other telephone") << sameName << QStringList{"Name", "Tel"} << true << QList<int>{};
    QTest::newRow("OR: same name, other telephone")
        << sameName << QStringList{"Name", "Tel"} << false << QList<int>{1, 2};

    // Ann lies inside AnnLee, but 5550100123 holds 5550100, so the name points from card 1 to card
    // 2 and the telephone the other way. Neither half of the condition finds both fields matching
    // in one direction.
    const QVariantList crossed{
        card({{"TName", "Ann"}, {"TTel", "5550100123"}}), card({{"TName", "AnnLee"}, {"TTel", "5550100"}})};
    QTest::newRow("AND: containment going both ways is no double")
        << crossed << QStringList{"Name", "Tel"} << true << QList<int>{};
    // Card 3 holds card 1 (Ann in AnnLeeX, equal telephone) and card 2 (AnnLee in AnnLeeX, 5550100
    // in 5550100123). Cards 1 and 2 are therefore listed through the first half and card 3 through
    // the second, though 1 and 2 still do not match each other.
    QVariantList crossedAndHeld = crossed;
    crossedAndHeld << card({{"TName", "AnnLeeX"}, {"TTel", "5550100123"}});
    QTest::newRow("AND: a third card holding both")
        << crossedAndHeld << QStringList{"Tel", "Name"} << true << QList<int>{1, 2, 3};

    // Card 3 has no telephone. instr with a null gives null, which counts as no match, so AND
    // drops the card while OR still finds it through the name.
    const QVariantList equalCards{
        card({{"TName", "Ann"}, {"TTel", "1"}}), card({{"TName", "Ann"}, {"TTel", "1"}}), card({{"TName", "Ann"}})};
    QTest::newRow("AND: equal cards, a null never matches")
        << equalCards << QStringList{"Name", "Tel"} << true << QList<int>{1, 2};
    QTest::newRow("OR: the null field is skipped")
        << equalCards << QStringList{"Name", "Tel"} << false << QList<int>{1, 2, 3};

    // Cards 1 and 2 share the name A, cards 2 and 3 the telephone 2. Card 2 links them, yet each
    // card needs just one partner to be listed, and no groups are formed. Card 4 has none.
    const QVariantList chain{card({{"TName", "A"}, {"TTel", "1"}}), card({{"TName", "A"}, {"TTel", "2"}}),
        card({{"TName", "B"}, {"TTel", "2"}}), card({{"TName", "C"}, {"TTel", "3"}})};
    QTest::newRow("OR: partners through different fields")
        << chain << QStringList{"Name", "Tel"} << false << QList<int>{1, 2, 3};
    QTest::newRow("AND: no card agrees in both") << chain << QStringList{"Name", "Tel"} << true << QList<int>{};

    const QVariantList single{card({{"TName", "Ann"}, {"TTel", "1"}})};
    QTest::newRow("a card is never its own double") << single << QStringList{"Name", "Tel"} << false << QList<int>{};
    const QVariantList nulls{card({}), card({}), card({{"TName", "x"}})};
    QTest::newRow("null keys never match") << nulls << QStringList{"Name"} << false << QList<int>{};
    // instr finds the empty text inside every text; an empty or blank value is still no value.
    const QVariantList emptyText{card({{"TTel", ""}}), card({{"TTel", "123"}}), card({}), card({{"TTel", ""}})};
    QTest::newRow("an empty text is never a double") << emptyText << QStringList{"Tel"} << false << QList<int>{};
    // Without the trim test, the blank of card 1 would be found inside "bob x". Cards 4 and 5
    // serve the AND row: their names agree, and the empty Msn of card 5 would be found inside
    // "ann" and complete the pair.
    const QVariantList blankMsn{card({{"Msn", " "}}), card({{"Msn", "bob x"}}), card({{"Msn", " \t"}}),
        card({{"Msn", "ann"}, {"TName", "Ann"}}), card({{"Msn", ""}, {"TName", "Ann"}})};
    QTest::newRow("a blank value is never a double")
        << blankMsn << QStringList{"MSN"} << false << QList<int>{};
    QTest::newRow("AND: a blank value does not make a pair")
        << blankMsn << QStringList{"MSN", "Name"} << true << QList<int>{};
    const QVariantList letterCase{card({{"TCname", "ACME"}}), card({{"TCname", "acme"}})};
    QTest::newRow("letter case is kept") << letterCase << QStringList{"Company Name"} << false << QList<int>{};

    // Card 1 is listed only because of card 2, whose RecState is -1, and cards 3 and 4 both have
    // that state. Filtering on RecState on either side of the comparison would shorten the list.
    const QVariantList trash{card({{"TEmail", "ab"}}), card({{"TEmail", "xaby"}, {"RecState", -1}, {"Pid", 2}}),
        card({{"TEmail", "q"}, {"RecState", -1}}), card({{"TEmail", "q"}, {"RecState", -1}}), card({{"TEmail", "z"}})};
    QTest::newRow("trash box cards take part on both sides")
        << trash << QStringList{"Email"} << false << QList<int>{1, 2, 3, 4};

    // Card 4 gets its ICQ as a number, and 2345 must still be found inside the text 12345. Cards 1
    // and 2 pair through Msn, cards 3 and 4 through ICQ.
    const QVariantList messaging{card({{"Msn", "bob@msn"}}), card({{"Msn", "bob@msn"}}), card({{"ICQ", "12345"}}),
        card({{"ICQ", 2345}}), card({{"ICQ", "99"}})};
    QTest::newRow("MSN and ICQ as stored") << messaging << QStringList{"MSN", "ICQ"} << false << QList<int>{1, 2, 3, 4};
    // Cards 1 and 3 share the web site and have different AIM values, so comparing the wrong
    // column would list 1 and 3 instead of 1 and 2.
    const QVariantList aim{card({{"AIM", "annie"}, {"Twebsite", "x"}}), card({{"AIM", "annie7"}, {"Twebsite", "y"}}),
        card({{"AIM", "z"}, {"Twebsite", "x"}})};
    QTest::newRow("AIM compares AIM, not the web site") << aim << QStringList{"AIM"} << false << QList<int>{1, 2};

    // é is C3 A9 and © is C2 A9: a byte-wise search must not find one inside the other.
    const QVariantList unicode{card({{"TName", "Zoë"}}), card({{"TName", "Zoëlle"}}), card({{"TName", "©"}}),
        card({{"TName", "é"}}), card({{"TName", "a😀b"}}), card({{"TName", "😀"}})};
    QTest::newRow("characters beyond ASCII") << unicode << QStringList{"Name"} << false << QList<int>{1, 2, 5, 6};

    // Text that is not UTF-8: a value starting with a continuation byte counts only as a prefix.
    const QVariantList notUtf8{card({{"Msn", QByteArray("\xA9")}}), card({{"Msn", QByteArray("\xC3\xA9")}}),
        card({{"Msn", QByteArray("\xA9x")}})};
    // The byte A9 starts the value of card 3, so cards 1 and 3 pair. In card 2 it is the second
    // byte of a character, and the search does not stop at such a position.
    QTest::newRow("bytes that are not UTF-8") << notUtf8 << QStringList{"MSN"} << false << QList<int>{1, 3};
    // The ICQ values agree in the same direction for card 1 with either other card ("1" in "1" and
    // in "21"), so the result rests on Msn alone. There A9 stands behind another byte in both
    // other cards and is not found.
    const QVariantList notUtf8And{card({{"Msn", QByteArray("\xA9")}, {"ICQ", "1"}}),
        card({{"Msn", QByteArray("\xC3\xA9")}, {"ICQ", "1"}}), card({{"Msn", QByteArray("x\xA9")}, {"ICQ", "21"}})};
    QTest::newRow("bytes that are not UTF-8, AND") << notUtf8And << QStringList{"MSN", "ICQ"} << true << QList<int>{};
}

void TestDuplicates::listedCards()
{
    QFETCH(QVariantList, cards);
    QFETCH(QStringList, entries);
    QFETCH(bool, useAnd);
    QFETCH(QList<int>, listed);
    TestDb t;
    Database& db = t.db();
    // The inserts share one transaction, committed before either search reads the cards.
    Transaction transaction(db);
    for (int i = 0; i < cards.size(); ++i)
        addCard(db, i + 1, cards.at(i).toMap());
    transaction.commit();
    const DuplicateFields fields = fieldsOf(entries);
    // Both ways are held against the expected list and not just against each other, so an error
    // they had in common would show as well.
    QCOMPARE(cardNumbers(db, listedBySql(db, fields, useAnd)), listed);
    QCOMPARE(cardNumbers(db, listedByFinder(db, fields, useAnd)), listed);
}

namespace {

// Short values over a small alphabet with letters of both cases, digits and characters of two,
// three and four bytes, so that values are often equal to or inside one another.
class RandomCards {
public:
    // Empty texts and very short values are found inside most values, so only some seeds
    // make them, to leave the others with unlisted cards.
    explicit RandomCards(quint32 seed)
        : m_rng(seed)
        , m_emptyTextPercent(seed % 3 == 0 ? 3 : 0)
        , m_shortTextPercent(seed % 2 == 0 ? 10 : 0)
    {
    }

    // Stores count cards numbered from 1. The random numbers all come from one generator, so a
    // seed always gives the same cards; adding, removing or reordering a draw changes everything
    // made after it.
    void fill(Database& db, int count)
    {
        Transaction transaction(db);
        QList<QVariantMap> made;
        for (int i = 0; i < count; ++i) {
            QVariantMap c;
            // About a third of the cards are derived from an earlier one. The first card has
            // nothing to derive from, and picking from the empty list has to be avoided.
            const bool derived = !made.isEmpty() && m_rng.bounded(100) < 35;
            const QVariantMap base = derived ? made.at(m_rng.bounded(int(made.size()))) : QVariantMap{};
            // A derived card takes all its fields from the same base card. That makes pairs
            // agreeing in several fields likely enough for the AND checks to find something.
            for (DuplicateField f : kAll) {
                const QString column = duplicateColumn(f);
                const QVariant v = derived ? derivedValue(base.value(column)) : freshValue(made, column);
                if (!v.isNull())
                    c.insert(column, v);
            }
            // Of the ten outcomes two give -1, six give 0 and two leave the column unset.
            const int state = m_rng.bounded(10);
            if (state < 2)
                c.insert("RecState", -1);
            else if (state < 8)
                c.insert("RecState", 0);
            // The card is kept as made, with its ICQ still a text, and storable() changes only the
            // copy that goes into the database.
            made << c;
            addCard(db, i + 1, storable(c));
        }
        transaction.commit();
    }

    static inline const DuplicateFields kAll{DuplicateField::Name, DuplicateField::CompanyName,
        DuplicateField::CompanyAddress, DuplicateField::Tel, DuplicateField::Fax, DuplicateField::Email,
        DuplicateField::Msn, DuplicateField::Icq, DuplicateField::Aim};

private:
    QString randomText(int minLength, int maxLength)
    {
        // A list of strings and not of characters, because 😀 takes two QChars.
        static const QStringList alphabet{"a", "b", "A", "1", "é", "€", "😀"};
        QString s;
        // The upper bound of bounded() is exclusive, hence the + 1 to make maxLength possible.
        const int n = m_rng.bounded(minLength, maxLength + 1);
        for (int i = 0; i < n; ++i)
            s += alphabet.at(m_rng.bounded(int(alphabet.size())));
        return s;
    }

    // On seeds with empty texts, picks 0 to 24 give null, 25 to 27 an empty or blank text and 28
    // and 29 a copy of an earlier card's value. On the other seeds the copies take 25 to 29. A
    // copy is null when that card lacks the column.
    QVariant freshValue(const QList<QVariantMap>& made, const QString& column)
    {
        const int pick = m_rng.bounded(100);
        if (pick < 25)
            return {};
        if (pick < 25 + m_emptyTextPercent)
            return QString(m_rng.bounded(2) ? "" : " ");
        if (pick < 30 && !made.isEmpty())
            return made.at(m_rng.bounded(int(made.size()))).value(column);
        return m_rng.bounded(100) < m_shortTextPercent ? randomText(1, 2) : randomText(3, 6);
    }

    // The same value, a longer one holding it, a shorter one inside it, or something else.
    QVariant derivedValue(const QVariant& base)
    {
        // For a base with a value, the picks mean: below 35 the same value, 35 to 64 a longer one,
        // 65 to 84 a part of it, 85 to 91 null, and from 92 a new text. A null base stays null up
        // to 91.
        const int pick = m_rng.bounded(100);
        if (base.isNull() || pick >= 85)
            return pick < 92 ? QVariant() : QVariant(randomText(1, 4));
        const QString s = base.toString();
        if (pick < 35)
            return s;
        if (pick < 65)
            return m_rng.bounded(2) ? randomText(1, 2) + s : s + randomText(1, 2);
        // An empty text has no position to cut at, so it has to be returned before one is drawn.
        if (s.isEmpty())
            return s;
        // The part is never empty and ends within s: for "ab1" and from = 1 the length is 1 or 2,
        // giving "b" or "b1".
        const int from = m_rng.bounded(int(s.size()));
        return s.mid(from, m_rng.bounded(1, int(s.size()) - from + 1));
    }

    // Digits alone go in as numbers now and then: the column stores them as text.
    QVariantMap storable(QVariantMap c)
    {
        const QString icq = c.value("ICQ").toString();
        bool isNumber = false;
        const qint64 n = icq.toLongLong(&isNumber);
        // A leading zero would be lost in a number and change the stored value, so such texts stay
        // as they are. An empty text or one too long for 64 bits does not convert and stays a text
        // too.
        if (isNumber && !icq.startsWith('0') && m_rng.bounded(2))
            c.insert("ICQ", n);
        return c;
    }

    QRandomGenerator m_rng;
    int m_emptyTextPercent;
    int m_shortTextPercent;
};

} // namespace

void TestDuplicates::finderMatchesConditionOnRandomCards()
{
    // Of these seeds 3 and 21 make empty texts, 2, 8 and 34 make more of the very short ones, and
    // the other five make neither.
    const QList<quint32> seeds{1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    QList<DuplicateFields> fieldSets;
    for (DuplicateField f : RandomCards::kAll)
        fieldSets << DuplicateFields{f};
    // Name and Tel are there in both orders because the order of the fields must not change which
    // cards are listed.
    fieldSets << DuplicateFields{DuplicateField::Name, DuplicateField::Tel}
              << DuplicateFields{DuplicateField::Tel, DuplicateField::Name}
              << DuplicateFields{DuplicateField::Name, DuplicateField::CompanyName, DuplicateField::Email}
              << DuplicateFields{DuplicateField::Tel, DuplicateField::Fax, DuplicateField::CompanyAddress}
              << DuplicateFields{DuplicateField::Msn, DuplicateField::Icq, DuplicateField::Aim} << RandomCards::kAll;

    int listedSomewhere = 0;
    for (quint32 seed : seeds) {
        TestDb t;
        Database& db = t.db();
        RandomCards(seed).fill(db, 60);
        for (const DuplicateFields& fields : fieldSets) {
            for (bool useAnd : {false, true}) {
                const QList<qint64> bySql = listedBySql(db, fields, useAnd);
                const QList<qint64> byFinder = listedByFinder(db, fields, useAnd);
                if (bySql != byFinder)
                    QFAIL(qPrintable(
                        QString("seed %1, fields %2, %3: condition lists %4, finder lists %5")
                            .arg(seed)
                            .arg(describe(fields), useAnd ? "AND" : "OR", describe(bySql), describe(byFinder))));
                // Counts the comparisons in which cards were listed. There are 10 seeds with 15
                // field sets, each for AND and OR, so 300 in all, and the check at the end asks
                // for more than 150.
                listedSomewhere += bySql.isEmpty() ? 0 : 1;
            }
        }
    }
    // The data must actually overlap, or the comparison proves little.
    QVERIFY2(listedSomewhere > seeds.size() * fieldSets.size(), qPrintable(QString::number(listedSomewhere)));
}

void TestDuplicates::handOverToCardList()
{
    TestDb t;
    Database& db = t.db();
    // Odd cards share "555", while even ones get 9992, 9994 and 9996, none of which lies inside
    // another.
    for (int i = 1; i <= 6; ++i)
        addCard(db, i, {{"TTel", i % 2 ? "555" : QString("999%1").arg(i)}, {"Firstname", QString("n%1").arg(i)}});
    const DuplicateFields tel{DuplicateField::Tel};
    const QList<qint64> found = listedByFinder(db, tel, false);
    QCOMPARE(cardNumbers(db, found), (QList<int>{1, 3, 5}));

    // Written by listIds on every call, so it has to be read after the call it is meant for.
    int fieldCount = 0;
    auto listIds = [&](const QString& condition) {
        DataSet list(db);
        list.setSql(CardList::selectAll() + " where " + condition);
        list.open();
        fieldCount = list.fieldCount();
        QList<qint64> ids;
        for (int r = 0; r < list.recordCount(); ++r)
            ids << list.valueAt(r, list.fieldIndex("Ids")).toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    QCOMPARE(listIds(duplicateListCondition(db, found)), found);
    // The condition handed over must not bring extra columns into the card list, which shows
    // exactly those of the table.
    QCOMPARE(fieldCount, db.tableColumns("BusinessCard").size());
    // A later check replaces the earlier list, also by an empty one.
    const QList<qint64> two{found.first(), found.last()};
    QCOMPARE(listIds(duplicateListCondition(db, two)), two);
    QCOMPARE(listIds(duplicateListCondition(db, {})), QList<qint64>{});
}

void TestDuplicates::progressAndCancel()
{
    TestDb t;
    Database& db = t.db();
    // Seed 7 makes neither empty nor extra short texts. The larger number of cards gives the
    // finder enough work for several reports.
    RandomCards(7).fill(db, 400);
    const DuplicateFields fields{DuplicateField::Name, DuplicateField::Tel};

    for (bool useAnd : {false, true}) {
        QList<std::pair<int, int>> calls;
        const auto all = findCardsWithDoubles(db, fields, useAnd, [&](int done, int total) {
            calls.append({done, total});
            return true;
        });
        QVERIFY(all.has_value());
        QCOMPARE(*all, listedBySql(db, fields, useAnd));
        // More than three reports make the stops below, at the first, second and last one, three
        // different moments.
        QVERIFY(calls.size() > 3);
        for (int i = 0; i < calls.size(); ++i) {
            // The total stays fixed for the whole run, and the done count never falls and ends at
            // the total, so a progress bar can use the pairs directly.
            QCOMPARE(calls[i].second, calls.first().second);
            QVERIFY(calls[i].first <= calls[i].second);
            if (i > 0)
                QVERIFY(calls[i].first >= calls[i - 1].first);
        }
        QCOMPARE(calls.last().first, calls.last().second);

        // Cancelling at any report ends the check without a result.
        for (int stopAt : {1, 2, int(calls.size())}) {
            int seen = 0;
            // The callback returns false at report number stopAt: with 1 already the first gives 1
            // < 1. With calls.size() it refuses the final report, where done equals total, and
            // even then no result may be returned.
            const auto cancelled = findCardsWithDoubles(db, fields, useAnd, [&](int, int) { return ++seen < stopAt; });
            QVERIFY(!cancelled.has_value());
            // After a refusal the finder must not call again. The last stopAt also relies on a
            // repeated run over the same cards making as many reports as the full one.
            QCOMPARE(seen, stopAt);
        }
    }
}

// Runs the tests with a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
