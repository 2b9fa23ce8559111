// How often the main window reads its card list: once for each thing the user does, start-up
// and the close of a card editor included. Counted at the database, from the statements run.

#include "cards/CardList.h"
#include "cards/ui/FrmBCard.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <sqlcipher/sqlite3.h>

using namespace vlm;

namespace {

// Counts the card list reads (the list's key queries) run on a connection while it lives.
class ListReadCounter {
public:
    // A connection has one trace callback, so a second counter on the same database would take
    // over from the first. SQLite keeps the raw this pointer, which the destructor has to
    // withdraw.
    explicit ListReadCounter(Database& db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &ListReadCounter::onStatement, this);
    }
    ~ListReadCounter() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }
    int reads() const { return m_reads; }
    // Drops the reads made while a test sets up its starting point.
    void reset() { m_reads = 0; }

private:
    // Static, because SQLite calls it through a plain C function pointer; the counter comes back
    // through the context argument. For a statement event the last argument is the SQL text.
    static int onStatement(unsigned, void* self, void*, void* text)
    {
        const QByteArray sql(static_cast<const char*>(text));
        // Recognises the list by the exact start of its key query. If that query is reworded, this
        // prefix has to follow, or the counts stay at 0.
        if (sql.startsWith("select a.Ids from BusinessCard a"))
            ++static_cast<ListReadCounter*>(self)->m_reads;
        return 0;
    }
    Database& m_db;
    int m_reads = 0;
};

} // namespace

// Each test places a ListReadCounter around the action it measures, so where the counter is
// created, or reset, decides which reads count.
class TestListLoads : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    Database& db() { return m_app->db(); }

    void addCard(int cardId, int pid = kRootItemId)
    {
        db().exec("insert into BusinessCard (Card_ID, CompanyName1, Pid, RecState) values (@i, 'Acme', @p, 0)",
                  {{"i", cardId}, {"p", pid}});
    }

private slots:
    // Five cards under the root item, the one selected at start, so that a full list is known by
    // its count of 5.
    void init()
    {
        m_app.emplace();
        for (int i = 1; i <= 5; ++i)
            addCard(i);
    }
    void cleanup() { m_app.reset(); }

    void startUpReadsTheListOnce()
    {
        // Created before the window, so that reads made by the constructor are counted as well as
        // those made by show().
        ListReadCounter counter(db());
        TFrm_Main w;
        w.show();
        QCOMPARE(w.cardListPanel->Ads_BCardList->recordCount(), 5);
        QCOMPARE(counter.reads(), 1);
    }

    // Each command reads the list once; a card editor reads its own cards once, and its close
    // reads the main list once.
    void oneReadPerAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("reads");
        QTest::newRow("card editor opened and closed") << "editor" << 2;
        QTest::newRow("another tree item selected") << "select" << 1;
        QTest::newRow("a category added") << "add category" << 1;
        QTest::newRow("a category deleted") << "delete category" << 1;
        QTest::newRow("refresh") << "refresh" << 1;
    }
    void oneReadPerAction()
    {
        QFETCH(QString, action);
        QFETCH(int, reads);
        // Inserted before the window is built, so that the category is already in the tree for the
        // delete case to select.
        db().exec("insert into CardType (pid, caption, NoteType, Memo) values (1, 'Empty', 0, '')");
        const int empty = int(db().lastInsertId());
        TFrm_Main w;
        w.show();
        // Moves off the first row, so that a list falling back to its first card after the reload
        // would be noticed.
        w.cardListPanel->Ads_BCardList->moveTo(2);
        const qint64 current = w.cardListPanel->currentIds();
        // Created only now, which leaves the start-up read out of the count.
        ListReadCounter counter(db());
        if (action == "editor") {
            // Queued first, because the trigger returns only once the modal editor has closed.
            QTimer::singleShot(0, this, [] {
                if (auto* editor = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget()))
                    editor->close();
            });
            w.findChild<QAction*>("ViewBusinessCard1")->trigger();
            QCOMPARE(w.cardListPanel->currentIds(), current); // back on the same card
        } else if (action == "select") {
            QVERIFY(w.cardTypePanel->selectItem(kTrashBoxId));
        } else if (action == "add category") {
            w.cardTypePanel->Btn_NewChildNode->click();
        } else if (action == "delete category") {
            QVERIFY(w.cardTypePanel->selectItem(empty));
            // Selecting the category has itself read the list once; without this reset the count
            // would be 2 instead of 1.
            counter.reset();
            w.cardTypePanel->Btn_DelNode->click();
            // Deleting the selected category moves the selection to the root, and that move and
            // the deletion together may cost only one read.
            QCOMPARE(w.cardTypePanel->selectedId(), kRootItemId);
            QCOMPARE(w.cardListPanel->Ads_BCardList->recordCount(), 5);
        } else if (action == "refresh") {
            w.Tbn_Refresh->click();
        }
        QCOMPARE(counter.reads(), reads);
    }
};

QTEST_MAIN(TestListLoads)
#include "tst_listloads.moc"
