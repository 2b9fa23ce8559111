// The card list's queries and operations on a real database: listing, quick find, counts,
// the letter filter, trash box moves, deleting for good, and the category checks.

#include "foundation/DataSet.h"
#include "foundation/LikeFunction.h"
#include "foundation/LikeIndex.h"
#include "cards/CardEditing.h"
#include "cards/CardList.h"
#include "support/TestDb.h"

#include <QScopeGuard>
#include <QTest>

using namespace vlm;
using vlm::test::TestDb;

namespace {
// Returns the row id that SQLite assigned, which the tests use as Ids and which differs from
// Card_ID. Deleting, moving, notes and images go by that id, while cardIds lists Card_ID. recState
// is a QVariant so that an empty one can store NULL.
qint64 addCard(Database& db, int cardId, const QVariantMap& fields, int pid = 1, const QVariant& recState = 0)
{
    QStringList cols{"Card_ID", "Pid", "RecState"};
    QStringList vals{"@Card_ID", "@Pid", "@RecState"};
    QVariantMap params{{"Card_ID", cardId}, {"Pid", pid}, {"RecState", recState}};
    // Column names become part of the statement and values are bound. {"LastName", "O'Hara"} adds
    // the column LastName and the parameter @LastName, so the quote needs no escaping, but a key
    // must be a real column name.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        cols << it.key();
        vals << "@" + it.key();
        params.insert(it.key(), it.value());
    }
    db.exec(QString("insert into BusinessCard (%1) values (%2)").arg(cols.join(','), vals.join(',')), params);
    return db.lastInsertId();
}

// Runs the query through DataSet and keeps its row order, so the expected lists check the sorting
// as well as the selection. A NULL Card_ID would show up as an extra entry.
QStringList cardIds(Database& db, const CardQuery& q)
{
    DataSet ds(db);
    ds.setSql(q.sql());
    ds.setParams(q.params);
    ds.open();
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.textAt(r, ds.fieldIndex("Card_ID"));
    return out;
}

// Writes the category row directly, with a caption of the test's choice. CardList::addCategory is
// a different function, tested in categoryRefusals, which names its category "New Item".
int addCategory(Database& db, int pid, const QString& caption)
{
    db.exec("insert into CardType (pid, caption, NoteType, Memo) values (@p, @c, 0, '')", {{"p", pid}, {"c", caption}});
    return int(db.lastInsertId());
}
} // namespace

// There is no shared fixture: each test builds its own TestDb, so cards, triggers and changes of
// one test or data row do not reach the next.
class TestCardList : public QObject {
    Q_OBJECT
private slots:
    void listsRootTrashAndCategory();
    void quickFind_data();
    void quickFind();
    void quickFindHardCases_data();
    void quickFindHardCases();
    void quickFindListOpensInTheEditor();
    void quickFindAtEveryPlace_data();
    void quickFindAtEveryPlace();
    void foldingTwiceChangesNothing();
    void countsLine_data();
    void countsLine();
    void letterFilter_data();
    void letterFilter();
    void deleteForGoodTakesNotesAndImage();
    void deleteForGoodIsAllOrNothing();
    void emptyTrashAndMoves();
    void categoryRefusals();
};

void TestCardList::listsRootTrashAndCategory()
{
    TestDb t;
    Database& db = t.db();
    const int cat = addCategory(db, 1, "Friends");
    // The cards go in as 3, 1, 2, 4, so a list in insertion order would not pass. The root item
    // lists 1, 3 and 4, taking in the cards filed under a category but not the one in the trash
    // box.
    addCard(db, 3, {{"Firstname", "A"}}, 1, 0);
    addCard(db, 1, {{"Firstname", "B"}}, cat, QVariant()); // empty state counts as live
    addCard(db, 2, {{"Firstname", "C"}}, kTrashBoxId, -1);
    addCard(db, 4, {{"Firstname", "D"}}, cat, 0);
    QCOMPARE(cardIds(db, CardList::forItem(kRootItemId)), QStringList({"1", "3", "4"}));
    QCOMPARE(cardIds(db, CardList::forItem(kTrashBoxId)), QStringList({"2"}));
    QCOMPARE(cardIds(db, CardList::forItem(cat)), QStringList({"1", "4"}));
    // The list selects every column in table order under the alias a.
    QVERIFY(CardList::selectAll().startsWith("select a.Ids, a.Card_ID, a.CardtypeID, a.NickName"));
    QVERIFY(CardList::selectAll().endsWith("a.Zipcode1 from BusinessCard a"));
}

void TestCardList::quickFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The order is by number: as text, 112 would come before 12 and 5 would be last.
    QTest::newRow("empty finds every card, trash box too") << "" << QStringList{"5", "12", "112", "1203"};
    // The number is searched like any other text, at any position: "12" is the start of 1203 and
    // the end of 112.
    QTest::newRow("card number as text") << "12" << QStringList{"12", "112", "1203"};
    QTest::newRow("quote") << "O'Ha" << QStringList{"5"};
    QTest::newRow("non-ASCII letter case") << "müller" << QStringList{"112"};
    // The underscore stands for one character, here the Ü of MÜLLER, which takes two bytes in
    // UTF-8.
    QTest::newRow("underscore wildcard") << "M_ller" << QStringList{"112"};
    QTest::newRow("percent wildcard") << "acme%ltd" << QStringList{"1203"};
    QTest::newRow("other and QQ columns") << "qq-77" << QStringList{"12"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void TestCardList::quickFind()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDb t;
    Database& db = t.db();
    addCard(db, 1203, {{"CompanyName1", "ACME Trading Ltd"}});
    addCard(db, 112, {{"LastName", "MÜLLER"}}, kTrashBoxId, -1);
    addCard(db, 12, {{"QQ", "QQ-77"}});
    addCard(db, 5, {{"LastName", "O'Hara"}});
    QCOMPARE(cardIds(db, CardList::quickFind(text)), found);
    // The one-call form lists exactly what the column-by-column form lists.
    CardQuery spelledOut = CardList::quickFind(text);
    // Only the condition is exchanged. The text parameter stays, so both forms search for the same
    // thing and a difference comes from the matching alone.
    spelledOut.condition = CardList::quickFindOrCondition();
    QCOMPARE(cardIds(db, spelledOut), found);
}

// The fast search and the column-by-column LIKE list the same cards, whatever the text and
// whatever happened to the cards since the search was first used.
void TestCardList::quickFindHardCases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("change"); // made after a first search
    QTest::addColumn<QStringList>("found");
    // The capital and the small sharp s must fold to the same letter. Turning either into "ss" is
    // not involved: one character stays one character.
    QTest::newRow("capital sharp s") << QString::fromUtf8("STRAẞE") << "" << QStringList{"1"};
    QTest::newRow("title-case letter") << QString::fromUtf8("ǆemal") << "" << QStringList{"1"};
    // Sigma has three forms: the capital, the small one and the one used at the end of a word. The
    // typed text ends in the final form and the stored one in a capital, so all three have to fold
    // alike.
    QTest::newRow("greek final sigma") << QString::fromUtf8("σίσυφος") << "" << QStringList{"2"};
    QTest::newRow("kelvin sign folds to k") << "kelvin" << "" << QStringList{"7"};
    QTest::newRow("percent typed") << "100%sure" << "" << QStringList{"3"};
    // "0", then anything, then "e": card 3 fits through the "e" of "sure" and card 6 through "20
    // e". The typed percent sign is a wildcard and not the character itself.
    QTest::newRow("percent typed finds more") << "0%e" << "" << QStringList{"3", "6"};
    QTest::newRow("underscore typed") << "sure_thing" << "" << QStringList{"3"};
    // The ß is two bytes but one character, so the underscore has to step over characters, not
    // bytes.
    QTest::newRow("underscore for a non-ASCII letter") << "stra_e" << "" << QStringList{"1"};
    // Needs two characters in a single field. Card 4 has an empty Email0 and a one-digit number,
    // which must not be added up across fields.
    QTest::newRow("only wildcards: two characters in one field") << "_%_" << "" << QStringList{"1", "2", "3", "5", "6", "7"};
    QTest::newRow("empty finds empty fields, not nulls") << "" << "" << QStringList{"1", "2", "3", "4", "5", "6", "7"};
    // "Trashy" is in card 5 and "sure" in card 3. The percent sign must not carry a match from the
    // text of one field into that of another.
    QTest::newRow("across two fields finds nothing") << "trashy%sure" << "" << QStringList{};
    QTest::newRow("trash box") << "trashy" << "" << QStringList{"5"};
    QTest::newRow("edited card") << "vandelay" << "edit" << QStringList{"3"};
    QTest::newRow("edited card's old text") << "sure" << "edit" << QStringList{};
    QTest::newRow("added card") << "vandelay" << "add" << QStringList{"8"};
    QTest::newRow("deleted card") << "sure" << "delete" << QStringList{};
    QTest::newRow("moved to the trash box") << "sure" << "trash" << QStringList{"3"};
    QTest::newRow("emptied table") << "" << "delete all" << QStringList{};
    QTest::newRow("second connection") << "vandelay" << "second connection" << QStringList{"4"};
    QTest::newRow("rolled back") << "vandelay" << "rolled back" << QStringList{};
    // Each card gets a website with the word in it, so the expected list is all seven numbered
    // cards. The row without a Card_ID is left out by the update.
    QTest::newRow("many edits") << "vandelay" << "many edits" << QStringList{"1", "2", "3", "4", "5", "6", "7"};
}

void TestCardList::quickFindHardCases()
{
    QFETCH(QString, text);
    QFETCH(QString, change);
    QFETCH(QStringList, found);
    TestDb t;
    Database& db = t.db();
    addCard(db, 1, {{"LastName", QString::fromUtf8("Straße")}, {"FirstName", QString::fromUtf8("ǅemal")}});
    addCard(db, 2, {{"CompanyName1", QString::fromUtf8("ΣΊΣΥΦΟΣ")}});
    addCard(db, 3, {{"Memo", "100% sure_thing"}});
    addCard(db, 4, {{"Email0", ""}});
    addCard(db, 5, {{"LastName", "Trashy"}}, kTrashBoxId, -1);
    addCard(db, 6, {{"Tel0", "20 e"}});
    addCard(db, 7, {{"Other", QString::fromUtf8("\u212Aelvin")}});
    // Card 9 has no searched column at all: not even the empty text finds it.
    db.exec("insert into BusinessCard (Card_ID) values (NULL)");
    // This search has to come before the change. Otherwise the fast search would first be set up
    // on the changed cards, and the rows below would not show whether it keeps up with later
    // changes.
    QCOMPARE(cardIds(db, CardList::quickFind(QStringLiteral("zzz"))), QStringList{}); // the copy is made

    if (change == "edit") {
        db.exec("update BusinessCard set Memo='now Vandelay' where Card_ID=3");
    } else if (change == "add") {
        addCard(db, 8, {{"CompanyName0", "VANDELAY Industries"}});
    } else if (change == "delete") {
        // deleteForGood goes by the row id, so Ids is looked up from the card number first.
        CardList::deleteForGood(db, db.scalar("select Ids from BusinessCard where Card_ID=3").toLongLong());
    } else if (change == "trash") {
        CardList::moveToTrash(db, db.scalar("select Ids from BusinessCard where Card_ID=3").toLongLong(), kTrashBoxId);
    } else if (change == "delete all") {
        // A copy kept up to date from row reports alone would still hold the old cards here, so
        // the emptied table has to be noticed in another way.
        db.exec("Delete from BusinessCard"); // emptied at once, without a row-by-row report
    } else if (change == "second connection") {
        // The first connection gets no row report for a change made through another one. The
        // second connection is closed at the end of this branch, before the search below runs.
        Database other;
        other.open(t.path(), vlm::test::kTestKey);
        other.exec("update BusinessCard set Email0='art@vandelay.example' where Card_ID=4");
    } else if (change == "rolled back") {
        // The search has to follow the open transaction and then go back with it. Text taken over
        // inside must not survive the rollback, so the final result is empty.
        db.begin();
        db.exec("update BusinessCard set Memo='vandelay' where Card_ID=3");
        QCOMPARE(cardIds(db, CardList::quickFind(text)), QStringList{"3"}); // seen inside
        db.rollback();
    } else if (change == "many edits") {
        // Enough rewrites that the copy is packed again on the way.
        for (int round = 0; round < 30; ++round) {
            // 30 rounds over 7 cards make 210 rewritten rows. Searching after each round would
            // catch a card that is lost or listed twice at any stage, not just at the end.
            db.exec("update BusinessCard set Website=@w where Card_ID between 1 and 7",
                    {{"w", QStringLiteral("www.vandelay-%1.example").arg(round)}});
            QCOMPARE(cardIds(db, CardList::quickFind(text)).size(), 7);
        }
    }
    // The fast form is checked against the fixed list first and the LIKE form afterwards, so a
    // failure tells which of the two is off.
    QCOMPARE(cardIds(db, CardList::quickFind(text)), found);
    CardQuery spelledOut = CardList::quickFind(text);
    spelledOut.condition = CardList::quickFindOrCondition();
    QCOMPARE(cardIds(db, spelledOut), found);
}

// The card editor opens on the cards of the list, quick find's included, with its own column
// list, and saves a card through it.
void TestCardList::quickFindListOpensInTheEditor()
{
    TestDb t;
    Database& db = t.db();
    addCard(db, 7, {{"LastName", QString::fromUtf8("Müller")}});
    addCard(db, 3, {{"CompanyName0", QString::fromUtf8("MÜLLER & Söhne")}});
    addCard(db, 5, {{"LastName", "Other"}});
    DataSet ds(db);
    // Combines the condition and parameters of quick find with the editor's column list. The
    // dataset must still be able to write back a single card from that combination.
    CardList::applyQuery(ds, CardList::quickFind(QString::fromUtf8("müller")), CardEditing::cardQuery());
    ds.open();
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.textAt(0, ds.fieldIndex("Card_ID")), QStringLiteral("3"));
    QCOMPARE(ds.textAt(1, ds.fieldIndex("Card_ID")), QStringLiteral("7"));
    // Positions count from 0, so 1 is the second card, number 7. edit, setValue and post must
    // follow in this order; the change reaches the table with post.
    ds.moveTo(1);
    ds.edit();
    ds.setValue(QStringLiteral("Memo"), QStringLiteral("called"));
    ds.post();
    QCOMPARE(db.scalar("select Memo from BusinessCard where Card_ID=7").toString(), QStringLiteral("called"));
    // addCard left Memo NULL in all three cards, so a count of 1 shows that the save changed this
    // card and no other.
    QCOMPARE(db.scalar("select count(*) from BusinessCard where Memo is not null").toInt(), 1);
}

// The byte search tries 16 or 32 places at once: a word is found at every distance from the
// start of the copy and up to its very last byte, and near misses that share its first and
// last letters are not taken for it, in both step widths.
void TestCardList::quickFindAtEveryPlace_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("16-byte steps") << false;
    QTest::newRow("32-byte steps") << true;
}

void TestCardList::quickFindAtEveryPlace()
{
    QFETCH(bool, wide);
    // The call returns the width actually in use. Asking for wide steps on a processor without
    // them gives false, and the row is skipped instead of testing the narrow steps twice.
    if (useWideSearch(wide) != wide)
        QSKIP("This processor has no 32-byte steps.");
    // The width is a setting outside this object, so it would stay in force for later tests. The
    // guard sets it back on every way out from here, including the early return of a failed
    // comparison.
    const auto restore = qScopeGuard([] { useWideSearch(true); });
    TestDb t;
    Database& db = t.db();
    QStringList expected;
    // The filler grows by one character per card, so the word starts after 1 to 70 other
    // characters. That is more than two full 32-byte steps and covers each position within a step.
    for (int i = 1; i <= 70; ++i) {
        // "v...y" fillers put the first and last letters of the word everywhere around it.
        const QString filler = QString(i, QLatin1Char(i % 3 == 0 ? 'v' : 'y'));
        // Even cards hold the word and odd ones differ from it in the last letter. Card 2 is
        // "yyVanDelay" and is found; card 3 is "vvvvandelax" and is not.
        const QString word = i % 2 == 0 ? QStringLiteral("VanDelay") : QStringLiteral("vandelax");
        addCard(db, i, {{"Memo", filler + word}});
        if (i % 2 == 0)
            expected.append(QString::number(i));
    }
    // The last byte of the copy ends the word.
    addCard(db, 71, {{"Other", QStringLiteral("vandelay")}});
    expected.append(QStringLiteral("71"));
    QCOMPARE(cardIds(db, CardList::quickFind(QStringLiteral("vandelay"))), expected);
    CardQuery spelledOut = CardList::quickFind(QStringLiteral("vandelay"));
    spelledOut.condition = CardList::quickFindOrCondition();
    QCOMPARE(cardIds(db, spelledOut), expected);
}

// The fast search matches folded texts with a pattern that is folded again: that is the same
// as matching the texts only when folding a folded character leaves it as it is.
void TestCardList::foldingTwiceChangesNothing()
{
    QByteArray all;
    // Builds one text of every Unicode character from 1 up. D800 to DFFF are left out because they
    // are surrogates, which have no UTF-8 form of their own.
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all += QString::fromUcs4(&c, 1).toUtf8();
    const QByteArray once = foldForLike(all);
    QCOMPARE(foldForLike(once), once);
    // A malformed byte is one character either way.
    QCOMPARE(foldForLike("a\xC3(b\xFF"), QByteArray("a\xEF\xBF\xBD(b\xEF\xBF\xBD"));
    // Each underscore has to take exactly one malformed byte, or the "(" and "B" after them would
    // no longer line up.
    QVERIFY(likeMatch("a_(b_", "A\xC3(B\xFF"));
}

void TestCardList::countsLine_data()
{
    QTest::addColumn<bool>("withCards");
    QTest::addColumn<bool>("categoriesOpen");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty tables") << false << true << true << "Business Card: Type: 0 Cards: 0 Deleted: 0";
    // Card 1 is live, card 2 has a NULL state and counts as live too, and card 3 is in the trash
    // box: two cards and one deleted.
    QTest::newRow("cards") << true << true << true << "Business Card: Type: 1 Cards: 2 Deleted: 1";
    // With the categories closed the type part drops out but the space around it stays, which
    // gives the two spaces after the colon. With the list closed, the card part goes together with
    // its space.
    QTest::newRow("categories closed") << true << false << true << "Business Card:  Cards: 2 Deleted: 1";
    QTest::newRow("list closed") << true << true << false << "Business Card: Type: 1 Deleted: 1";
}

void TestCardList::countsLine()
{
    QFETCH(bool, withCards);
    QFETCH(bool, categoriesOpen);
    QFETCH(bool, listOpen);
    QFETCH(QString, line);
    TestDb t;
    if (withCards) {
        addCategory(t.db(), 1, "Work");
        addCard(t.db(), 1, {});
        addCard(t.db(), 2, {}, 1, QVariant());
        addCard(t.db(), 3, {}, kTrashBoxId, -1);
    }
    QCOMPARE(CardList::countsLine(t.db(), categoriesOpen, listOpen), line);
}

void TestCardList::letterFilter_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("kept");
    // Tags 1 to 26 stand for A to Z and 0 for the digits. "acme" and "Alpha" both pass, but
    // "Ängel" does not count as A.
    QTest::newRow("A either case") << "CompanyName1" << 1 << QStringList{"1", "2"};
    QTest::newRow("digits") << "CompanyName1" << 0 << QStringList{"3"};
    QTest::newRow("Z none") << "CompanyName1" << 26 << QStringList{};
    QTest::newRow("other column") << "LastName" << 2 << QStringList{"3"};
}

void TestCardList::letterFilter()
{
    QFETCH(QString, column);
    QFETCH(int, tag);
    QFETCH(QStringList, kept);
    TestDb t;
    addCard(t.db(), 1, {{"CompanyName1", "acme"}, {"LastName", "x"}});
    addCard(t.db(), 2, {{"CompanyName1", "Alpha"}});
    addCard(t.db(), 3, {{"CompanyName1", "3M"}, {"LastName", "Brown"}});
    addCard(t.db(), 4, {{"CompanyName1", "Ängel"}});
    DataSet ds(t.db());
    const CardQuery q = CardList::rootItem();
    ds.setSql(q.sql());
    ds.open();
    // The filter is built from the dataset and set once it is open. It works on the rows already
    // loaded: clearFilter brings back all four cards without a new query.
    ds.setFilter(CardList::letterFilter(ds, column, tag));
    QStringList ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        ids << ds.textAt(r, ds.fieldIndex("Card_ID"));
    QCOMPARE(ids, kept);
    ds.clearFilter();
    QCOMPARE(ds.recordCount(), 4);
}

void TestCardList::deleteForGoodTakesNotesAndImage()
{
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {}, kTrashBoxId, -1);
    const qint64 b = addCard(db, 2, {});
    // Both cards get a note and an image. Card b is the one that stays, so deleting by anything
    // broader than a's id would show in the remaining counts.
    for (qint64 id : {a, b}) {
        db.exec("insert into ActiveList (CustId, ActiveMemo) values (@c, 'n')", {{"c", id}});
        db.exec("insert into BcImage (BC_IDs, BcImage) values (@c, x'FFD8')", {{"c", id}});
    }
    CardList::deleteForGood(db, a);
    QCOMPARE(db.scalar("select count(*) from BusinessCard").toInt(), 1);
    QCOMPARE(db.scalar("select count(*) from ActiveList where CustId=@c", {{"c", a}}).toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from BcImage where BC_IDs=@c", {{"c", a}}).toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from ActiveList").toInt(), 1);
}

void TestCardList::deleteForGoodIsAllOrNothing()
{
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {}, kTrashBoxId, -1);
    db.exec("insert into ActiveList (CustId, ActiveMemo) values (@c, 'n')", {{"c", a}});
    // A card row that cannot be deleted makes the whole deletion fail.
    db.execScript("create trigger refuse before delete on BusinessCard begin select raise(abort, 'refused'); end");
    // The trigger lets the note be deleted but stops the card row. The note can still be counted
    // afterwards only if the whole deletion runs in one transaction that is undone on the error.
    QVERIFY_THROWS_EXCEPTION(DbError, CardList::deleteForGood(db, a));
    QCOMPARE(db.scalar("select count(*) from ActiveList").toInt(), 1);
    QCOMPARE(db.scalar("select count(*) from BusinessCard").toInt(), 1);
}

void TestCardList::emptyTrashAndMoves()
{
    TestDb t;
    Database& db = t.db();
    const int cat = addCategory(db, 1, "Work");
    const qint64 a = addCard(db, 1, {}, cat);
    const qint64 b = addCard(db, 2, {}, cat);
    const qint64 c = addCard(db, 3, {}, cat);
    const int trash = CardList::trashBoxItemId(db);
    QCOMPARE(trash, kTrashBoxId);
    CardList::moveToTrash(db, a, trash);
    // moveCards returns how many cards it moved. The last argument is true for a move into the
    // trash box and false for a move out of it.
    QCOMPARE(CardList::moveCards(db, {b, c}, trash, true), 2);
    QCOMPARE(cardIds(db, CardList::trashBox()), QStringList({"1", "2", "3"}));
    QCOMPARE(CardList::moveCards(db, {c}, cat, false), 1); // restored from the trash box
    // Card 3 is listed under its category again, so the move must have reset its deleted state as
    // well as its category.
    QCOMPARE(cardIds(db, CardList::category(cat)), QStringList({"3"}));
    QCOMPARE(CardList::dragCondition({4, 17}), QString("((Ids=4) or (Ids=17))"));
    db.exec("insert into ActiveList (CustId) values (@c)", {{"c", a}});
    // Cards 1 and 2 are still in the trash box and card 3 was moved out before, hence 2. The note
    // of card 1 has to go along with it.
    QCOMPARE(CardList::emptyTrash(db), 2);
    QCOMPARE(db.scalar("select count(*) from ActiveList").toInt(), 0);
    QCOMPARE(cardIds(db, CardList::rootItem()), QStringList({"3"}));
}

void TestCardList::categoryRefusals()
{
    TestDb t;
    Database& db = t.db();
    // The refuse functions return the message to show, and an empty string means the action is
    // allowed.
    QCOMPARE(CardList::refuseNewItem(true), QString("Can not Add the Root Item."));
    QVERIFY(CardList::refuseNewItem(false).isEmpty());
    QCOMPARE(CardList::refuseNewSubitem("TrashBox"), QString("Can not Add  Subitem under the Item."));
    QVERIFY(CardList::refuseNewSubitem("All").isEmpty());
    QCOMPARE(CardList::refuseEdit(true), QString("Can not Edit the Root Item."));
    QCOMPARE(CardList::refuseDelete(db, 1, 0, true), QString("Can not delete the Root Item!"));

    const int parent = CardList::addCategory(db, kRootItemId);
    QCOMPARE(db.scalar("select caption from CardType where id=@i", {{"i", parent}}).toString(), QString("New Item"));
    const int child = CardList::addCategory(db, parent);
    // The parent holds a category but no cards, so it is the subitem message that appears. The
    // child below is the reverse case, with a card but no category.
    QCOMPARE(CardList::refuseDelete(db, parent, 1, false),
             QString("Please Clear/Move out these Sub Item in this Type at first."));
    const qint64 card = addCard(db, 1, {}, child);
    QCOMPARE(CardList::refuseDelete(db, child, parent, false),
             QString("Please Clear/Move out these records in this Type at first."));
    CardList::moveToTrash(db, card, kTrashBoxId);
    // moveToTrash changed the category too, so it is set back here while the card keeps its
    // deleted state. Only live cards may block the deletion. The update needs no condition, as
    // this is the one card in the table.
    db.exec("update BusinessCard set Pid=@p", {{"p", child}}); // trashed but still filed here
    QVERIFY(CardList::refuseDelete(db, child, parent, false).isEmpty());
}

QTEST_MAIN(TestCardList)
#include "tst_cardlist.moc"
