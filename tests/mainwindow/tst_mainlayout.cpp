// The main window on a small screen and between runs: it fits 1366 x 768 with at least 15 card
// rows in view and room for the reminders and notes, the View menu marks the layout, the user's
// layout, splitter positions and window place come back at the next start,
// and dragging cards to the category tree marks the item under the pointer without selecting
// it, moving the selection only when the move is confirmed.

#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DataSet.h"
#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/WindowPlacement.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/NotesPanel.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "mainwindow/ui/ReminderPanel.h"
#include "reports/ui/ReportView.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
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

    // The rows wholly in view in a list.
    static int rowsIn(QTableView* list) { return list->viewport()->height() / list->verticalHeader()->defaultSectionSize(); }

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
        // Every view layout keeps the rows in view, and none makes the window taller than the
        // screen, whatever the font's line height.
        for (int layout = 1; layout <= TFrm_Main::kLayoutCount; ++layout) {
            w.applyLayout(layout);
            QCoreApplication::processEvents();
            QVERIFY2(rowsInView(w) >= 15, qPrintable(QString("layout %1: %2 rows").arg(layout).arg(rowsInView(w))));
            QVERIFY2(w.minimumSizeHint().height() <= size.height(),
                     qPrintable(QString("layout %1: least height %2").arg(layout).arg(w.minimumSizeHint().height())));
            QCOMPARE(w.size(), size);
        }
    }

    // The layout a screen gets the first time leaves the card list its 15 rows and gives the
    // reminders and the notes room for several rows too: beside the list where the screen is
    // short, below it where it is tall.
    void lowerPanelsHaveRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 x 768") << QSize(1366, 768 - 60);
        QTest::newRow("1280 x 1024") << QSize(1280, 1024 - 60);
        QTest::newRow("1920 x 1200") << QSize(1920, 1200 - 60);
    }
    void lowerPanelsHaveRoom()
    {
        QFETCH(QSize, size);
        TFrm_Main w;
        w.setWindowState(Qt::WindowNoState);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int layout = w.layoutFor(size.height());
        w.applyLayout(layout);
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), size);
        const QString where = QString("layout %1").arg(layout);
        QVERIFY2(rowsInView(w) >= 15, qPrintable(where + QString(": %1 card rows").arg(rowsInView(w))));
        QVERIFY2(rowsIn(w.reminderPanel->GD_AlterList) >= 6,
                 qPrintable(where + QString(": %1 reminder rows").arg(rowsIn(w.reminderPanel->GD_AlterList))));
        QVERIFY2(rowsIn(w.notesPanel->GD_ActiveList) >= 6,
                 qPrintable(where + QString(": %1 note rows").arg(rowsIn(w.notesPanel->GD_ActiveList))));
        QVERIFY2(w.previewPanel->frxPreview1->height() >= 150,
                 qPrintable(where + QString(": preview %1 high").arg(w.previewPanel->frxPreview1->height())));
        // A tall screen keeps the notes and the preview below the list.
        if (size.height() >= 1000)
            QCOMPARE(layout, 1);
    }

    // The View menu marks the layout in force, one at a time; the layout comes back at the next
    // start.
    void viewMenuMarksTheLayout_data()
    {
        QTest::addColumn<int>("layout");
        for (int layout = 1; layout <= TFrm_Main::kLayoutCount; ++layout)
            QTest::addRow("layout %d", layout) << layout;
    }
    void viewMenuMarksTheLayout()
    {
        QFETCH(int, layout);
        {
            TFrm_Main w;
            w.show();
            QAction* item = w.findChild<QAction*>(QString("View%1").arg(layout) + '1');
            QVERIFY(item);
            QCOMPARE(item->text(), QString("Layout %1").arg(layout));
            item->trigger();
            QCOMPARE(w.currentLayout(), layout);
            QStringList checked;
            for (QAction* a : w.PoP_View->actions()) {
                QVERIFY(a->isCheckable());
                if (a->isChecked())
                    checked << a->objectName();
            }
            QCOMPARE(checked, QStringList{item->objectName()});
            QCOMPARE(w.Spl_Right->orientation(), layout == 6 ? Qt::Horizontal : Qt::Vertical);
            w.close();
        }
        TFrm_Main again;
        again.showAtLastPlace();
        QCOMPARE(again.currentLayout(), layout);
        QVERIFY(again.findChild<QAction*>(QString("View%1").arg(layout) + '1')->isChecked());
    }

    // The window's own size and place come back through the window rules (tested there); here:
    // the splitters, and whether the window was maximized.
    void splittersAndPlaceComeBack_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("layout");
        QTest::newRow("normal") << false << 1;
        QTest::newRow("maximized") << true << 1;
        QTest::newRow("panels beside the list") << false << 6;
    }
    void splittersAndPlaceComeBack()
    {
        QFETCH(bool, maximized);
        QFETCH(int, layout);
        QList<int> right, left, lower;
        // The layout chosen at an earlier run, so that the window opens in it.
        IniFile(shared().SettingsFile).writeString(kPlacementSection, "Frm_Main.Layout", QString::number(layout));
        {
            TFrm_Main w;
            w.setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
            w.applyLayout(layout);
            // A size the test screen holds, so that nothing is shrunk on the way back.
            if (!maximized)
                w.resize(w.minimumSizeHint().width(), 560);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.applyLayout(layout);
            splitter(w, "Spl_Right")->setSizes({300, 250});
            splitter(w, "Spl_MainLeft")->setSizes({330, 800});
            right = splitter(w, "Spl_Right")->sizes();
            left = splitter(w, "Spl_MainLeft")->sizes();
            lower = splitter(w, "Spl_RightBottom")->sizes();
            w.close();
        }
        TFrm_Main again;
        again.showAtLastPlace();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.isMaximized(), maximized);
        QCOMPARE(again.currentLayout(), layout);
        QCOMPARE(splitter(again, "Spl_Right")->sizes(), right);
        QCOMPARE(splitter(again, "Spl_MainLeft")->sizes(), left);
        QCOMPARE(splitter(again, "Spl_RightBottom")->sizes(), lower);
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
