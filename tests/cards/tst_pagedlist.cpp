// Card lists read page by page: the same rows, values, moves, edits and filters as a list read
// whole, with only the keys read at open and a bounded number of rows held.

#include "cards/CardList.h"
#include "cards/CardEditing.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vlm;
using vlm::test::TestDb;

namespace {

// Cards 1..n with names that spread over the alphabet, a few in the trash box and a few in a
// category, written in one transaction.
void addCards(Database& db, int n, int category)
{
    Transaction t(db);
    for (int i = 1; i <= n; ++i) {
        const bool trashed = i % 17 == 0;
        const QString company = QString(QChar(u'A' + i % 26)) + QStringLiteral("co %1").arg(i);
        db.exec(QStringLiteral("insert into BusinessCard (Card_ID, CompanyName1, Firstname, LastName, Memo, Pid, RecState) "
                               "values (@id, @c, @f, @l, @m, @p, @s)"),
                {{"id", n + 1 - i}, // list order by card number differs from key order
                 {"c", i % 5 == 0 ? company.toLower() : company},
                 {"f", i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("First%1").arg(i))},
                 {"l", QStringLiteral("Smith%1").arg(i % 3)},
                 {"m", QString(i % 11, u'x')},
                 {"p", trashed ? kTrashBoxId : (i % 4 == 0 ? category : kRootItemId)},
                 {"s", trashed ? -1 : 0}});
    }
    t.commit();
}

// Every value of every visible row, row by row, as text with nulls marked.
QStringList everything(const DataSet& ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const QVariant v = ds.valueAt(r, c);
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << row.join(u'|');
    }
    return out;
}

int categoryId(Database& db)
{
    db.exec("insert into CardType (pid, caption, NoteType, Memo) values (1, 'Work', 0, '')");
    return int(db.lastInsertId());
}

} // namespace

class TestPagedList : public QObject {
    Q_OBJECT
private slots:
    // The pages give exactly the rows and values the whole query gives, in the same order, for
    // every kind of list; opening reads no row's columns.
    void sameRowsAsTheWholeQuery_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("root item") << "root";
        QTest::newRow("trash box") << "trash";
        QTest::newRow("category") << "category";
        QTest::newRow("quick find with a bound value") << "find";
        QTest::newRow("no card matches") << "none";
        QTest::newRow("card editor columns") << "editor";
    }
    void sameRowsAsTheWholeQuery()
    {
        QFETCH(QString, kind);
        TestDb t;
        const int work = categoryId(t.db());
        addCards(t.db(), 300, work);
        CardQuery q = kind == "root" ? CardList::rootItem()
            : kind == "trash"        ? CardList::trashBox()
            : kind == "category"     ? CardList::category(work)
            : kind == "find"         ? CardList::quickFind("co 1")
                                     : CardQuery(" where 1=2 ");
        const QString select = kind == "editor" ? CardEditing::cardQuery() : CardList::selectAll();
        if (kind == "editor")
            q = CardList::rootItem();

        DataSet whole(t.db());
        whole.setSql(select + q.condition);
        whole.setParams(q.params);
        whole.open();

        DataSet paged(t.db());
        CardList::applyQuery(paged, q, select);
        paged.open();
        QVERIFY(paged.isPaged());
        QCOMPARE(paged.heldRows(), 0);
        QCOMPARE(paged.recordCount(), whole.recordCount());
        QCOMPARE(paged.fieldNames(), whole.fieldNames());
        QCOMPARE(everything(paged), everything(whole));
        if (kind == "root" || kind == "editor" || kind == "category")
            QVERIFY(whole.recordCount() > DataSet::kPageRows);
    }

    // Reading a row reads its page only; reading every row of a long list holds no more than
    // the page limit, and rows dropped on the way read the same when asked for again.
    void holdsABoundedNumberOfRows()
    {
        TestDb t;
        const int n = DataSet::kPageRows * DataSet::kMaxHeldPages + 3000;
        addCards(t.db(), n, categoryId(t.db()));
        DataSet paged(t.db());
        CardList::applyQuery(paged, CardList::quickFind(QString()));
        paged.open();
        QCOMPARE(paged.recordCount(), n);
        const int memo = paged.fieldIndex("Memo");
        const int cardId = paged.fieldIndex("Card_ID");
        QCOMPARE(paged.valueAt(100, cardId).toInt(), 101);
        QCOMPARE(paged.heldRows(), DataSet::kPageRows);
        for (int r = 0; r < n; ++r)
            QCOMPARE(paged.valueAt(r, cardId).toInt(), r + 1);
        QVERIFY(paged.heldRows() <= DataSet::kPageRows * DataSet::kMaxHeldPages);
        // Card number r + 1 is card n - r by key; its memo is (n - r) % 11 letters long.
        for (int r : {0, 63, 64, n / 2, n - 1})
            QCOMPARE(paged.valueAt(r, memo).toString().size(), (n - r) % 11);
    }

    // Moving to a card by its key, as the list does after every reload, reads no row; edits,
    // additions, deletions and a fresh read of the current row work as on a whole list.
    void locateAndEdit()
    {
        TestDb t;
        addCards(t.db(), 200, categoryId(t.db()));
        DataSet paged(t.db());
        paged.setBaseTable("BusinessCard", "Ids");
        CardList::applyQuery(paged, CardList::quickFind(QString()));
        paged.open();
        const qint64 key = t.db().scalar("select Ids from BusinessCard where Card_ID=150").toLongLong();
        QVERIFY(paged.locate("Ids", key));
        QCOMPARE(paged.recNo(), 150);
        QCOMPARE(paged.heldRows(), 0);
        QVERIFY(!paged.locate("Ids", 99999));
        QCOMPARE(paged.recNo(), 150);

        paged.edit();
        paged.setValue("CompanyName1", "Changed");
        paged.post();
        QCOMPARE(t.db().scalar("select CompanyName1 from BusinessCard where Ids=@k", {{"k", key}}).toString(),
                 QString("Changed"));
        QCOMPARE(paged.text("CompanyName1"), QString("Changed"));

        paged.append();
        paged.setValue("Card_ID", 999);
        paged.setValue("CompanyName1", "New");
        paged.post();
        QCOMPARE(paged.recordCount(), 201);
        QCOMPARE(paged.recNo(), 201);
        const qint64 added = paged.value("Ids").toLongLong();
        QCOMPARE(t.db().scalar("select CompanyName1 from BusinessCard where Ids=@k", {{"k", added}}).toString(),
                 QString("New"));
        paged.first();
        QVERIFY(paged.locate("Ids", added));
        QCOMPARE(paged.text("CompanyName1"), QString("New"));

        QVERIFY(paged.locate("Ids", key));
        paged.remove();
        QCOMPARE(paged.recordCount(), 200);
        QCOMPARE(paged.intValue("Card_ID"), 151); // the next card takes the place
        QVERIFY(!paged.locate("Ids", key));

        // Changed elsewhere: a fresh read shows it; deleted elsewhere: no fresh read, and the
        // row shows empty with its key rather than another card.
        const qint64 current = paged.value("Ids").toLongLong();
        t.db().exec("update BusinessCard set CompanyName1='Elsewhere' where Ids=@k", {{"k", current}});
        QVERIFY(paged.refreshCurrent());
        QCOMPARE(paged.text("CompanyName1"), QString("Elsewhere"));
        const qint64 far = paged.valueAt(10, paged.fieldIndex("Ids")).toLongLong(); // a page not read yet
        t.db().exec("delete from BusinessCard where Ids=@k", {{"k", far}});
        paged.moveTo(10);
        QCOMPARE(paged.value("Ids").toLongLong(), far);
        QVERIFY(paged.isNull("CompanyName1"));
        QVERIFY(!paged.refreshCurrent());
    }

    // The letter filter reads its one field for every card, not the rows; a card added while
    // the filter is on is kept when it matches; the filter stays over a new open.
    void letterFilterReadsItsFieldOnly()
    {
        TestDb t;
        addCards(t.db(), 400, categoryId(t.db()));
        DataSet whole(t.db());
        whole.setSql(CardList::rootItem().sql());
        whole.open();
        whole.setFilter(CardList::letterFilter(whole, "CompanyName1", 3));

        DataSet paged(t.db());
        paged.setBaseTable("BusinessCard", "Ids");
        CardList::applyQuery(paged, CardList::rootItem());
        paged.open();
        paged.setFilter(CardList::letterFilter(paged, "CompanyName1", 3), {"CompanyName1"});
        QVERIFY(paged.recordCount() > 0);
        QCOMPARE(paged.recordCount(), whole.recordCount());
        const int held = paged.heldRows(); // the first card, shown as the current one
        QVERIFY(held <= DataSet::kPageRows);
        QCOMPARE(everything(paged), everything(whole));

        // Another letter on the same field, and a card renamed out of the letter.
        paged.setFilter(CardList::letterFilter(paged, "CompanyName1", 1), {"CompanyName1"});
        whole.setFilter(CardList::letterFilter(whole, "CompanyName1", 1));
        QCOMPARE(everything(paged), everything(whole));
        paged.setFilter(CardList::letterFilter(paged, "CompanyName1", 3), {"CompanyName1"});
        paged.edit();
        paged.setValue("CompanyName1", "Zed");
        paged.post();
        paged.setFilter(CardList::letterFilter(paged, "CompanyName1", 3), {"CompanyName1"});
        whole.open();
        whole.setFilter(CardList::letterFilter(whole, "CompanyName1", 3));
        QCOMPARE(paged.recordCount(), whole.recordCount());
        QCOMPARE(everything(paged), everything(whole));

        paged.append();
        paged.setValue("Card_ID", 5000);
        paged.setValue("CompanyName1", "cobalt");
        paged.post();
        QCOMPARE(paged.recordCount(), whole.recordCount() + 1);
        QCOMPARE(paged.text("CompanyName1"), QString("cobalt"));
        paged.append();
        paged.setValue("Card_ID", 5001);
        paged.setValue("CompanyName1", "Delta");
        paged.post();
        QCOMPARE(paged.recordCount(), whole.recordCount() + 1);

        paged.open();
        whole.open();
        QCOMPARE(everything(paged), everything(whole));
        paged.clearFilter();
        QCOMPARE(paged.recordCount(), 400 - 400 / 17 + 2);
    }

    // A grid over a paged list asks only for the rows it shows.
    void gridReadsWhatItShows()
    {
        TestDb t;
        addCards(t.db(), 2000, categoryId(t.db()));
        DataSet paged(t.db());
        CardList::applyQuery(paged, CardList::rootItem());
        DataSetModel model(&paged);
        model.setIncremental(true);
        paged.open();
        // Every row is handed over at once (nothing is read for it), and a row far down is read
        // with its page alone.
        QCOMPARE(model.rowCount(), paged.recordCount());
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(paged.heldRows(), 0);
        QCOMPARE(model.data(model.index(1500, 0)).toString(), paged.textAt(1500, 0));
        QVERIFY(paged.heldRows() <= 2 * DataSet::kPageRows);
    }
};

QTEST_MAIN(TestPagedList)
#include "tst_pagedlist.moc"
