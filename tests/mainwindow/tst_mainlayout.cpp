// The main window on a small screen and between runs: it fits 1366 x 768 with at least 15 card
// rows in view, the user's splitter positions and window place come back at the next start,
// and dragging cards to the category tree marks the item under the pointer without selecting
// it, moving the selection only when the move is confirmed.

#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace vlm;

class TestMainLayout : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_settings;
    int m_work = 0;

    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    void addCards(int count, int pid)
    {
        for (int i = 1; i <= count; ++i)
            db().exec("insert into BusinessCard (Card_ID, CompanyName1, Pid, RecState) values (@i, @c, @p, 0)",
                      {{"i", i}, {"c", QString("Company %1").arg(i)}, {"p", pid}});
    }
    int addCategory(const QString& caption)
    {
        db().exec("insert into CardType (pid, caption, NoteType, Memo) values (@p, @c, 0, '')",
                  {{"p", kRootItemId}, {"c", caption}});
        return int(db().lastInsertId());
    }
    static QSplitter* splitter(TFrm_Main& w, const char* name) { return w.findChild<QSplitter*>(name); }

    // The card rows wholly in view in the card list.
    static int rowsInView(TFrm_Main& w)
    {
        QTableView* grid = w.cardListPanel->Grid_BCList;
        return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    }

    QPoint itemCentre(CardTypePanel& tree, int id)
    {
        const QModelIndexList hits = tree.treeModel()->match(tree.treeModel()->index(0, 0), Qt::DisplayRole,
                                                             tree.captionOf(id), 1, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QPoint() : tree.Tree_Ctype->visualRect(hits.first()).center();
    }

private slots:
    void init()
    {
        m_app.emplace();
        m_settings.emplace();
        shared().SettingsFile = m_settings->filePath("VLM.ini");
        m_work = addCategory("Work");
        addCards(30, kRootItemId);
    }
    void cleanup()
    {
        shared().SettingsFile.clear();
        m_settings.reset();
        m_app.reset();
    }

    // A 1366 x 768 screen less a title bar and a panel, and a larger one.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 x 768") << QSize(1366, 768 - 60);
        QTest::newRow("1600 x 1000") << QSize(1600, 1000 - 60);
    }
    void fitsTheScreen()
    {
        QFETCH(QSize, size);
        TFrm_Main w;
        w.setWindowState(Qt::WindowNoState);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.minimumSizeHint().width() <= 1366 - 200,
                 qPrintable(QString("minimum width %1").arg(w.minimumSizeHint().width())));
        QCOMPARE(w.size(), size);
        QVERIFY2(rowsInView(w) >= 15, qPrintable(QString("%1 rows").arg(rowsInView(w))));
        // Every view layout keeps the rows in view.
        for (int layout = 1; layout <= 5; ++layout) {
            w.applyLayout(layout);
            QCoreApplication::processEvents();
            QVERIFY2(rowsInView(w) >= 15, qPrintable(QString("layout %1: %2 rows").arg(layout).arg(rowsInView(w))));
        }
    }

    // The window's own size and place come back through the window rules (tested there); here:
    // the splitters, and whether the window was maximized.
    void splittersAndPlaceComeBack_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }
    void splittersAndPlaceComeBack()
    {
        QFETCH(bool, maximized);
        QList<int> right, left;
        {
            TFrm_Main w;
            w.setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
            // A size the test screen holds, so that nothing is shrunk on the way back.
            if (!maximized)
                w.resize(w.minimumSizeHint().width(), 560);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            splitter(w, "Spl_Right")->setSizes({300, 250});
            splitter(w, "Spl_MainLeft")->setSizes({330, 800});
            right = splitter(w, "Spl_Right")->sizes();
            left = splitter(w, "Spl_MainLeft")->sizes();
            w.close();
        }
        TFrm_Main again;
        again.showAtLastPlace();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.isMaximized(), maximized);
        QCOMPARE(splitter(again, "Spl_Right")->sizes(), right);
        QCOMPARE(splitter(again, "Spl_MainLeft")->sizes(), left);
    }

    void firstStartIsMaximized()
    {
        TFrm_Main w;
        w.showAtLastPlace();
        QVERIFY(w.isMaximized());
    }

    // A drag over the tree marks the item under the pointer; the selection stays until the
    // move is confirmed, and Cancel leaves the tree, the list and the cards as they were.
    void draggingCardsToTheTree_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moved");
        QTest::newRow("confirmed") << int(MsgOk) << true;
        QTest::newRow("cancelled") << int(MsgCancel) << false;
    }
    void draggingCardsToTheTree()
    {
        QFETCH(int, answer);
        QFETCH(bool, moved);
        TFrm_Main w;
        w.show();
        CardTypePanel& tree = *w.cardTypePanel;
        CardListPanel& list = *w.cardListPanel;
        QCOMPARE(tree.selectedId(), kRootItemId);
        list.Ads_BCardList->moveTo(4);
        const qint64 card = list.currentIds();
        QTableView* grid = list.Grid_BCList;
        grid->selectionModel()->select(grid->model()->index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QMimeData* mime = list.model->mimeData(grid->selectionModel()->selectedRows());
        const int listedBefore = list.Ads_BCardList->recordCount();

        QWidget* viewport = tree.Tree_Ctype->viewport();
        const QPoint over = itemCentre(tree, m_work);
        QDragEnterEvent enter(over, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(tree.dropTargetId(), m_work);
        QCOMPARE(tree.selectedId(), kRootItemId);

        // Moving on to another item moves the mark, not the selection.
        const QPoint trash = itemCentre(tree, kTrashBoxId);
        QDragMoveEvent move(trash, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QCOMPARE(tree.dropTargetId(), int(kTrashBoxId));
        QCOMPARE(tree.selectedId(), kRootItemId);
        QDragMoveEvent back(over, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &back);
        QCOMPARE(tree.dropTargetId(), m_work);

        prompts().answers << answer;
        // While the question is open the tree still shows where the user started.
        int selectedWhileAsking = -1;
        prompts().whileShown = [&](const test::ShownMessage&) { selectedWhileAsking = tree.selectedId(); };
        QDropEvent drop(over, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QCOMPARE(selectedWhileAsking, kRootItemId);
        QCOMPARE(prompts().lastText(), QString("Do you Confirm to Change Current Selected Records's Type?"));
        QCOMPARE(tree.dropTargetId(), 0);
        QCOMPARE(db().scalar("select Pid from BusinessCard where Ids=@i", {{"i", card}}).toInt(),
                 moved ? m_work : kRootItemId);
        QCOMPARE(tree.selectedId(), moved ? m_work : kRootItemId);
        if (moved) {
            QCOMPARE(list.Ads_BCardList->recordCount(), 1);
        } else {
            QCOMPARE(list.Ads_BCardList->recordCount(), listedBefore);
            QCOMPARE(list.currentIds(), card);
        }
        delete mime;
    }

    void leavingTheTreeClearsTheMark()
    {
        TFrm_Main w;
        w.show();
        CardTypePanel& tree = *w.cardTypePanel;
        QMimeData mime;
        mime.setData(CardListModel::kCardsMime, "1");
        QDragEnterEvent enter(itemCentre(tree, m_work), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.Tree_Ctype->viewport(), &enter);
        QCOMPARE(tree.dropTargetId(), m_work);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(tree.Tree_Ctype->viewport(), &leave);
        QCOMPARE(tree.dropTargetId(), 0);
    }

    // The drag shows a small picture beside the pointer, not the dragged rows over the target.
    void dragPictureIsSmallAndBesideThePointer_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one card") << 1;
        QTest::newRow("many cards") << 12345;
    }
    void dragPictureIsSmallAndBesideThePointer()
    {
        QFETCH(int, count);
        TFrm_Main w;
        QTableView* grid = w.cardListPanel->Grid_BCList;
        const QPixmap picture = cardsDragPixmap(count, grid);
        const QSize logical = picture.deviceIndependentSize().toSize();
        QVERIFY(!picture.isNull());
        QVERIFY2(logical.height() <= 2 * grid->verticalHeader()->defaultSectionSize() && logical.width() <= 160,
                 qPrintable(QString("%1x%2").arg(logical.width()).arg(logical.height())));
        // A negative hot spot puts the picture below and to the right of the pointer's tip.
        QVERIFY(cardsDragHotSpot().x() < 0 && cardsDragHotSpot().y() < 0);
    }
};

QTEST_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
