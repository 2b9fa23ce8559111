// The merge window over a small card collection with two groups of duplicates: the proposal it
// opens with, choosing values, merging, taking a card out, keeping cards separate, taking a merge
// back, driving it by keyboard alone, and its fit on a small screen.

#include "cards/SearchKeys.h"
#include "foundation/DataSet.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "merge/ui/FrmMergeCards.h"
#include "search/ui/FrmTautology.h"
#include "support/ModalWindow.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QAction>
#include <QItemSelectionModel>

#include <optional>

using namespace vlm;

namespace {

// The values for one BusinessCard row. The number goes into Card_ID, the number shown to the user,
// and is not the row's key Ids, which addCard returns. A text left as {} stays empty and is stored
// as null.
struct Card {
    int number = 0;
    QString first, last, company, tel, email, website, memo;
};

// Turns an empty text into an invalid QVariant, which is bound as SQL null. A field left out of a
// Card is thus a missing value in the database and not an empty text. The undo tests rely on the
// same idea when they compare a cleared column with QVariant().
QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// A window of the test: it releases itself when it closes, as in the program; what is left
// goes at the end of the test.
class Opened {
public:
    // Takes ownership of the window. The QPointer goes null by itself when the window is destroyed
    // elsewhere, so every access through this class needs a check once the window may have closed.
    explicit Opened(TFrm_MergeCards* w) : m_w(w) {}
    // The source is set to null, so that its destructor has nothing to delete. Without this,
    // handing a window over would destroy it while the new owner still points to it.
    Opened(Opened&& other) noexcept : m_w(other.m_w) { other.m_w = nullptr; }
    // If closing already destroyed the window, the pointer is null here and the delete does
    // nothing. A window still alive, such as one left open by a failed check, is destroyed with
    // its owner.
    ~Opened() { delete m_w.data(); }
    TFrm_MergeCards* get() const { return m_w.data(); }
    TFrm_MergeCards* operator->() const { return m_w.data(); }
    TFrm_MergeCards& operator*() const { return *m_w; }
    // False for a window that never opened and also for one that has destroyed itself since. Tests
    // that close the window therefore ask for "!w || !w->isVisible()", in that order, so that
    // isVisible is not called through a null pointer.
    explicit operator bool() const { return !m_w.isNull(); }

private:
    QPointer<TFrm_MergeCards> m_w;
};

} // namespace

// Qt Test runs init and cleanup around every test function, and for a data-driven test around
// every row, so each run starts with a new fixture and the same six cards. The members a1 to c1
// hold the Ids that init received from addCard. The helpers above the slots either read the
// database directly or act on the window's widgets, which lets a test compare what is shown with
// what is stored.
class TestFrmMergeCards : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Two groups by name: Anna (cards a1, a2) and Ben (b1, b2, b3); Chloé has no double.
    qint64 a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0, c1 = 0;

    // Valid only between init and cleanup: outside them m_app is empty and must not be
    // dereferenced. The same holds for prompts().
    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // Inserts one card together with its search key columns and returns the new row's Ids. The
    // keys are computed from the same texts that are stored, so the two agree. A new field in Card
    // has to be added to the column list, the value list and the parameters, and to the key source
    // if keys are made from it.
    qint64 addCard(const Card& c)
    {
        SearchKeySource source;
        source.firstName = c.first;
        source.lastName = c.last;
        source.companyName0 = c.company;
        source.tel0 = c.tel;
        source.email0 = c.email;
        source.website = c.website;
        QString columns = QStringLiteral("Card_ID, Firstname, LastName, CompanyName0, Tel0, Email0, Website, Memo, Pid, RecState");
        QString values = QStringLiteral("@n, @f, @l, @c, @t, @e, @w, @m, 1, 0");
        QVariantMap params{{"n", c.number}, {"f", orNull(c.first)}, {"l", orNull(c.last)}, {"c", orNull(c.company)},
                           {"t", orNull(c.tel)}, {"e", orNull(c.email)}, {"w", orNull(c.website)}, {"m", orNull(c.memo)}};
        // Each key column's name serves three times: as the column, as the placeholder with an @
        // in front, and as the parameter's name. It must differ from the one-letter parameters
        // above, because inserting an existing name into the map would replace that value.
        for (const auto& [column, value] : searchKeyColumnValues(source)) {
            columns += QStringLiteral(", ") + column;
            values += QStringLiteral(", @") + column;
            params.insert(column, value);
        }
        // Both lists are passed to one arg call, which fills %1 and %2 in a single pass. Only
        // column names and placeholders are put into the text; the card's values are bound.
        db().exec(QStringLiteral("insert into BusinessCard (%1) values (%2)").arg(columns, values), params);
        return db().lastInsertId();
    }

    // Searches the database anew on each call, so cards added, merged or marked since the last
    // call count. A search without a result object gives an empty list, which then shows up as a
    // wrong group count in the test.
    QList<MergeGroup> groups()
    {
        const auto found = findMergeGroups(db(), {DuplicateField::Name}, false);
        return found ? *found : QList<MergeGroup>{};
    }

    // A window over the groups the name check finds, on the screen.
    Opened openWindow()
    {
        // The groups are set before the window is shown, so it is exposed with its first group
        // already in place. On the early return below, the local owner destroys the window.
        Opened w(new TFrm_MergeCards);
        w->setGroups(groups());
        w->show();
        // QVERIFY cannot be used here, since it returns without a value and this function has one
        // to return. An empty Opened reports the failure instead, and the caller has to check it
        // with QVERIFY(w) before using the window.
        if (!QTest::qWaitForWindowExposed(w.get()))
            return Opened(nullptr);
        return w;
    }

    // The column name is placed in the SQL text because a name cannot be bound as a parameter, so
    // it must be a literal from the test. The card is looked up by Ids and not by its card number.
    QVariant cardValue(qint64 ids, const QString& column)
    {
        return db().scalar(QStringLiteral("select %1 from BusinessCard where Ids=@i").arg(column), {{"i", ids}});
    }
    bool cardExists(qint64 ids)
    {
        return db().scalar(QStringLiteral("select count(*) from BusinessCard where Ids=@i"), {{"i", ids}}).toInt() == 1;
    }
    // Shows the group holding the card.
    static void showGroupOf(TFrm_MergeCards& w, qint64 ids)
    {
        // Selects one row after the other, as a user would, and looks at the plan the window then
        // shows. A group that is not opened has no plan and is passed over. The row that matched
        // stays current; if none matches, the last row does.
        for (int i = 0; i < w.Lb_Groups->count(); ++i) {
            w.Lb_Groups->setCurrentRow(i);
            if (w.currentPlan() && w.currentPlan()->cards().contains(ids))
                return;
        }
        QFAIL("no group holds the card");
    }

private Q_SLOTS:
    // The Anna cards differ in company and telephone, only a1 has an email and a website, and only
    // a2 has a memo. A merge of them thus has a value to choose, a second number to place, gaps to
    // fill and a text to carry over. Card numbers 1 to 6 follow the order of a1 to c1.
    void init()
    {
        m_app.emplace();
        a1 = addCard({1, "Anna", "Lindqvist", "Nordwave", "+49 30 1234567", "anna@nordwave.se", "nordwave.se", {}});
        a2 = addCard({2, "Anna", "Lindqvist", "Nordwave AB", "+49 30 7654321", {}, {}, "Met at the fair"});
        b1 = addCard({3, "Ben", "Okafor", "Brightpath", "+44 20 5550100", {}, {}, {}});
        b2 = addCard({4, "Ben", "Okafor", "Brightpath Ltd", "020 555 0199", {}, {}, {}});
        b3 = addCard({5, "Ben", "Okafor", {}, {}, "ben@brightpath.co.uk", {}, {}});
        c1 = addCard({6, "Chloé", "Martin", "Atelier Lune", {}, {}, {}, {}});
    }
    // The windows are locals of the test functions and are gone by now, so none of them outlives
    // the database it works on.
    void cleanup() { m_app.reset(); }

    void opensOnTheGroupsWithTheProposedCardToKeep()
    {
        auto w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Merge Cards"));
        QCOMPARE(w->groupCount(), 2);
        QCOMPARE(w->Lb_Groups->count(), 2);
        QVERIFY2(w->Lb_Groups->item(0)->text().contains(QStringLiteral("matched: Name")),
                 qPrintable(w->Lb_Groups->item(0)->text()));
        QVERIFY(w->Lb_Groups->item(1)->text().startsWith(QStringLiteral("3 cards: ")));
        // The expected card to keep is computed by MergePlan::propose from the same cards, so the
        // loop checks that the window shows that proposal. Which card the proposal picks for the
        // Ben group is fixed separately after the loop.
        for (qint64 card : {a1, b1}) {
            showGroupOf(*w, card);
            const MergePlan proposed = MergePlan::propose(db(), w->currentPlan()->cards());
            QCOMPARE(w->Cb_Survivor->currentData().toLongLong(), proposed.survivor());
            // One column per card and the merged card's column, which is shown first so that it
            // stays in sight however many cards follow.
            QCOMPARE(w->mergedColumn(), int(proposed.cards().size()));
            QCOMPARE(w->Grid_Fields->horizontalHeaderItem(w->mergedColumn())->text(), QStringLiteral("Merged"));
            QCOMPARE(w->Grid_Fields->horizontalHeader()->visualIndex(w->mergedColumn()), 0);
            // Moving the merged column to the front pushes every card one place to the right. With
            // the three Ben cards the merged column has logical index 3 and visual index 0, and
            // the last card, logical index 2, is seen at position 3.
            QCOMPARE(w->Grid_Fields->horizontalHeader()->visualIndex(w->columnOfCard(proposed.cards().last())),
                     w->mergedColumn());
        }
        QCOMPARE(w->currentPlan()->survivor(), b1); // the most complete of the Ben cards
        // Rows no card fills are left out; the memo lines say what goes to the memo.
        QCOMPARE(w->rowOfField(QStringLiteral("QQ")), -1);
        QVERIFY(w->rowOfField(QStringLiteral("CompanyName0")) >= 0);
    }

    // A group too large to compare side by side (a check whose fields link nearly every card)
    // is listed but not opened: the user is told how to get smaller groups, and nothing in the
    // window can act on it.
    void aGroupTooLargeToCompareIsNotOpened()
    {
        // Built by hand and not taken from groups(), so the test decides its size and its place in
        // the list. The cards get numbers 100 to 150, clear of the six from init.
        MergeGroup large;
        for (int n = 0; n < 51; ++n)
            large.cards << addCard({100 + n, "Dana", "Okoye", {}, {}, {}, {}, {}});
        large.matched = {DuplicateField::Name};
        Opened w(new TFrm_MergeCards);
        // The large group comes first, so the window meets it as soon as it opens and the message
        // is there without a selection. The second one is the pair of Anna cards, as the size
        // check at the end confirms.
        w->setGroups({large, groups().first()});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY2(prompts().lastText().contains(QStringLiteral("This group holds 51 cards")), qPrintable(prompts().lastText()));
        QVERIFY(!w->currentPlan());
        QVERIFY(!w->Btn_Merge->isEnabled());
        QVERIFY(!w->Btn_KeepSeparate->isEnabled());
        // Neither a merge nor a mark was possible, and no mark was written on the side either.
        QCOMPARE(db().scalar("select count(*) from KeptSeparate").toInt(), 0);
        // The other groups open as before.
        w->Lb_Groups->setCurrentRow(1);
        QVERIFY(w->currentPlan());
        QCOMPARE(w->currentPlan()->cards().size(), 2);
    }

    // However the user picks a value, the merged column and the memo lines follow at once, and
    // nothing is written.
    void choosingAValueChangesTheMergedCard_data()
    {
        // The value only selects the way of input. All three ways start from the same proposal and
        // must end in the same state, which is checked once after the branches.
        QTest::addColumn<QString>("how");
        QTest::newRow("drop-down") << "drop-down";
        QTest::newRow("Space on the card's value") << "space";
        QTest::newRow("double-click on the card's value") << "double-click";
    }
    void choosingAValueChangesTheMergedCard()
    {
        QFETCH(QString, how);
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        const QString key = QStringLiteral("CompanyName0");
        QCOMPARE(w->mergedText(key), QStringLiteral("Nordwave"));
        const int row = w->rowOfField(key);
        // The box is fetched before the choice and read again after it, so the grid must keep this
        // same widget alive while it updates the merged column.
        QComboBox* box = w->choiceBox(key);
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("Nordwave"));
        if (how == QLatin1String("drop-down")) {
            box->setFocus();
            // One step down is enough because the proposed value "Nordwave" is current and
            // "Nordwave AB" is the entry after it.
            QTest::keyClick(box, Qt::Key_Down);
        } else {
            w->Grid_Fields->setFocus();
            // Space works on the current cell, so the cell in the other card's column has to be
            // made current first.
            w->Grid_Fields->setCurrentCell(row, w->columnOfCard(a2));
            if (how == QLatin1String("space")) {
                QTest::keyClick(w->Grid_Fields, Qt::Key_Space);
            } else {
                // visualItemRect gives coordinates of the viewport, so the mouse events go to the
                // viewport. Sent to the table itself, the point would be off by the size of the
                // headers.
                const QRect cell = w->Grid_Fields->visualItemRect(w->Grid_Fields->item(row, w->columnOfCard(a2)));
                QTest::mouseClick(w->Grid_Fields->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(w->Grid_Fields->viewport(), Qt::LeftButton, {}, cell.center());
            }
        }
        // The plan's text, the grid cell and the drop-down must agree, whichever of them the
        // choice came through.
        QCOMPARE(w->mergedText(key), QStringLiteral("Nordwave AB"));
        QCOMPARE(w->Grid_Fields->item(row, w->mergedColumn())->text(), QStringLiteral("Nordwave AB"));
        QCOMPARE(box->currentText(), QStringLiteral("Nordwave AB"));
        QStringList lines;
        for (int i = 0; i < w->Lb_MemoLines->count(); ++i)
            lines << w->Lb_MemoLines->item(i)->text();
        // The value that lost is not dropped: it becomes a line for the memo under its field's
        // caption.
        QVERIFY2(lines.contains(QStringLiteral("Company: Nordwave")), qPrintable(lines.join(u'|')));
        QCOMPARE(cardValue(a1, "CompanyName0").toString(), QStringLiteral("Nordwave")); // nothing written
        QVERIFY(cardExists(a2));
    }

    // Every card's picture shows "Yes": the drop-down names whose picture the kept card takes,
    // and looking at the choices leaves the plan as it was.
    void choosingThePictureByItsCard()
    {
        // BC_IDs ties a picture to its card by Ids. Both cards get the same bytes, so only the
        // card a picture comes from tells the two apart.
        for (qint64 card : {a1, a2})
            db().exec(QStringLiteral("insert into BcImage (BC_IDs, BcImage) values (@c, x'ffd8ffd9')"), {{"c", card}});
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        QCOMPARE(w->currentPlan()->pictureFrom(), a1);
        QCOMPARE(w->mergedText(QStringLiteral("Picture")), QStringLiteral("Yes"));
        QComboBox* box = w->choiceBox(QStringLiteral("Picture"));
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), QStringLiteral("Picture of 1 Anna Lindqvist"));
        w->Grid_Fields->setFocus();
        w->Grid_Fields->setCurrentCell(w->rowOfField(QStringLiteral("Picture")), w->columnOfCard(a2));
        // The choice goes through the grid and not through the box, so the box must follow. The
        // merged text names the source only now: a plain "Yes" stands for the kept card's own
        // picture, as seen above.
        QTest::keyClick(w->Grid_Fields, Qt::Key_Space);
        QCOMPARE(box->currentText(), QStringLiteral("Picture of 2 Anna Lindqvist"));
        QCOMPARE(w->currentPlan()->pictureFrom(), a2);
        QCOMPARE(w->mergedText(QStringLiteral("Picture")), QStringLiteral("Yes, from 2 Anna Lindqvist"));
    }

    void mergeWritesAndShowsTheNextGroup()
    {
        auto w = openWindow();
        QVERIFY(w);
        // Connected before the merge, so that exactly one signal is counted for it.
        QSignalSpy changed(w.get(), &TFrm_MergeCards::cardsChanged);
        showGroupOf(*w, a1);
        // Index 0 is the proposed "Nordwave" of a1 and index 1 the "Nordwave AB" of a2. Giving up
        // the first is what puts "Company: Nordwave" into the memo below.
        w->choiceBox(QStringLiteral("CompanyName0"))->setCurrentIndex(1);
        w->Btn_Merge->click();
        QVERIFY2(prompts().lastText().startsWith(QStringLiteral("Merge 1 card into 1 Anna Lindqvist?")),
                 qPrintable(prompts().lastText()));
        QVERIFY(!cardExists(a2));
        QCOMPARE(cardValue(a1, "CompanyName0").toString(), QStringLiteral("Nordwave AB"));
        // A field with several places takes both values: the kept card's number stays in Tel0 and
        // the other card's number goes to the free Tel1.
        QCOMPARE(cardValue(a1, "Tel0").toString(), QStringLiteral("+49 30 1234567"));
        QCOMPARE(cardValue(a1, "Tel1").toString(), QStringLiteral("+49 30 7654321"));
        const QString memo = cardValue(a1, "Memo").toString();
        QVERIFY2(memo.contains(QStringLiteral("Met at the fair")) && memo.contains(QStringLiteral("Company: Nordwave")),
                 qPrintable(memo));
        QCOMPARE(changed.count(), 1);
        // The group left the list and the next one is shown; the merge can be taken back.
        QCOMPARE(w->groupCount(), 1);
        QVERIFY(w->currentPlan()->cards().contains(b1));
        QCOMPARE(w->Lv_PastMerges->topLevelItemCount(), 1);
        QVERIFY(w->Lv_PastMerges->topLevelItem(0)->text(2).contains(QStringLiteral("2 Anna Lindqvist")));
        // Merging nothing more closes without a question.
        const int asked = int(prompts().shown.size());
        // The Ben group is still listed, but no choice was changed in it, so closing has nothing
        // to ask. The count of prompts before and after shows that.
        QVERIFY(w->close());
        QCOMPARE(int(prompts().shown.size()), asked);
    }

    void mergeRefusedLeavesEverything()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        // The queued answer serves one question. The second click further down finds the queue
        // empty, and the merge then goes ahead without being cancelled.
        prompts().answers.enqueue(MsgCancel);
        w->Btn_Merge->click();
        QVERIFY(cardExists(a2));
        QCOMPARE(w->groupCount(), 2);
        // A card deleted meanwhile: the merge fails with a message, and nothing is written.
        db().exec(QStringLiteral("delete from BusinessCard where Ids=@i"), {{"i", a2}});
        w->Btn_Merge->click();
        QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
        QVERIFY2(prompts().lastText().contains(QStringLiteral("nothing was changed")), qPrintable(prompts().lastText()));
        // The memo would have received a2's text and the replaced company, so a null here shows
        // that a1 was not written before the failure. The group stays listed and no past merge is
        // recorded.
        QCOMPARE(cardValue(a1, "Memo"), QVariant());
        QCOMPARE(w->groupCount(), 2);
        QCOMPARE(w->Lv_PastMerges->topLevelItemCount(), 0);
    }

    void takingACardOut()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, b1);
        // Not the kept card: its column leaves the button disabled.
        w->Grid_Fields->setCurrentCell(0, w->columnOfCard(b1));
        QVERIFY(!w->Btn_TakeOut->isEnabled());
        w->Grid_Fields->setCurrentCell(0, w->columnOfCard(b3));
        QVERIFY(w->Btn_TakeOut->isEnabled());
        w->Btn_TakeOut->click();
        QCOMPARE(w->currentPlan()->cards(), QList<qint64>({b1, b2}));
        QCOMPARE(w->columnOfCard(b3), -1);
        // Two cards and the merged column. The plan, the grid, the list of cards to keep and the
        // caption of the group must all have shrunk together.
        QCOMPARE(w->Grid_Fields->columnCount(), 3);
        QCOMPARE(w->Cb_Survivor->count(), 2);
        QVERIFY(w->Lb_Groups->currentItem()->text().startsWith(QStringLiteral("2 cards: ")));
        // Two cards are the least a group has.
        w->Grid_Fields->setCurrentCell(0, w->columnOfCard(b2));
        QVERIFY(!w->Btn_TakeOut->isEnabled());
        w->Btn_Merge->click();
        // Only b2 went into b1. A card taken out of the group is left as it was by the merge.
        QVERIFY(!cardExists(b2));
        QVERIFY(cardExists(b3));
    }

    void changingTheCardToKeep()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        // One press of the Down key must reach a2, so it has to be the entry right after the
        // current one.
        QCOMPARE(w->Cb_Survivor->findData(a2), w->Cb_Survivor->currentIndex() + 1);
        w->Cb_Survivor->setFocus();
        QTest::keyClick(w->Cb_Survivor, Qt::Key_Down);
        QCOMPARE(w->currentPlan()->survivor(), a2);
        // The new card to keep brings its own values, so the company changes without a choice by
        // the user. The email checked at the end takes the other way: a2 has none and receives
        // a1's.
        QCOMPARE(w->mergedText(QStringLiteral("CompanyName0")), QStringLiteral("Nordwave AB"));
        QVERIFY(w->Grid_Fields->horizontalHeaderItem(w->columnOfCard(a2))->text().endsWith(QStringLiteral("(kept)")));
        w->Btn_Merge->click();
        QVERIFY(!cardExists(a1));
        QCOMPARE(cardValue(a2, "Email0").toString(), QStringLiteral("anna@nordwave.se"));
    }

    void keepSeparateStaysAwayUntilTheMarkIsRemoved()
    {
        {
            // The inner block ends this window before the next search. What the second window
            // knows of the mark can then only have come from the database.
            auto w = openWindow();
            QVERIFY(w);
            showGroupOf(*w, a1);
            w->Btn_KeepSeparate->click();
            QCOMPARE(w->groupCount(), 1);
            QVERIFY(!w->currentPlan()->cards().contains(a1));
            QCOMPARE(w->Lv_KeptSeparate->topLevelItemCount(), 1);
            QVERIFY(cardExists(a1) && cardExists(a2));
        }
        auto again = openWindow();
        QVERIFY(again);
        QCOMPARE(again->groupCount(), 1);
        QCOMPARE(again->Lv_KeptSeparate->topLevelItemCount(), 1);
        QCOMPARE(again->Lv_KeptSeparate->topLevelItem(0)->text(0), QStringLiteral("1 Anna Lindqvist"));
        QCOMPARE(again->Lv_KeptSeparate->topLevelItem(0)->text(1), QStringLiteral("2 Anna Lindqvist"));
        // The page is brought to the front first, as a user would have to do before selecting the
        // mark and pressing its button.
        again->PG_Merge->setCurrentWidget(again->Tab_KeptSeparate);
        again->Lv_KeptSeparate->topLevelItem(0)->setSelected(true);
        again->Btn_RemoveMark->click();
        QCOMPARE(again->Lv_KeptSeparate->topLevelItemCount(), 0);
        // Removing a mark does not have to bring the group back into the open window. A new search
        // finds the pair again, so the third window shows two groups.
        auto third = openWindow();
        QVERIFY(third);
        QCOMPARE(third->groupCount(), 2);
    }

    void undoFromPastMergesRestoresTheCards()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        w->Btn_Merge->click();
        QVERIFY(!cardExists(a2));
        // Connected after the merge, so the count at the end covers the undo alone.
        QSignalSpy changed(w.get(), &TFrm_MergeCards::cardsChanged);
        w->PG_Merge->setCurrentWidget(w->Tab_PastMerges);
        QCOMPARE(w->Lv_PastMerges->topLevelItemCount(), 1);
        QVERIFY(w->Btn_UndoMerge->isEnabled()); // the newest merge is chosen
        // The merge has already asked its own question, so the prompts of the undo are found by
        // their position after this count.
        const int before = int(prompts().shown.size());
        w->Btn_UndoMerge->click();
        QCOMPARE(int(prompts().shown.size()), before + 2); // the question, then what was done
        QVERIFY2(prompts().shown[before].text.contains(QStringLiteral("2 Anna Lindqvist")),
                 qPrintable(prompts().shown[before].text));
        QVERIFY(prompts().lastText().contains(QStringLiteral("was undone")));
        QVERIFY(cardExists(a2));
        QCOMPARE(cardValue(a2, "CompanyName0").toString(), QStringLiteral("Nordwave AB"));
        QCOMPARE(cardValue(a2, "Card_ID").toInt(), 2);
        // Tel1 and the memo were empty before the merge and are null again, so the undo takes back
        // what was written to the kept card besides restoring the other one.
        QCOMPARE(cardValue(a1, "Tel1"), QVariant());
        QCOMPARE(cardValue(a1, "Memo"), QVariant());
        QCOMPARE(w->Lv_PastMerges->topLevelItemCount(), 0);
        QCOMPARE(changed.count(), 1);
    }

    void undoAsksFirstAndTellsWhatItKept()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, a1);
        w->Btn_Merge->click();
        // Written straight to the database, this stands for an edit made after the merge. The undo
        // must not overwrite it and has to name the field in its report.
        db().exec(QStringLiteral("update BusinessCard set CompanyName1='Nordwave Group' where Ids=@i"), {{"i", a1}});
        // The merged card's number went to another card meanwhile.
        db().exec(QStringLiteral("update BusinessCard set Card_ID=2 where Ids=@i"), {{"i", c1}});
        w->Lv_PastMerges->setCurrentItem(w->Lv_PastMerges->topLevelItem(0));
        // Cancel answers the first click only. The second click asks again, finds no queued answer
        // and carries the undo out.
        prompts().answers.enqueue(MsgCancel);
        w->Btn_UndoMerge->click();
        QVERIFY(!cardExists(a2));
        w->Btn_UndoMerge->click();
        QVERIFY(cardExists(a2));
        QVERIFY2(prompts().lastText().contains(QStringLiteral("later values were kept on it: Company Full Name")),
                 qPrintable(prompts().lastText()));
        QCOMPARE(cardValue(a1, "CompanyName1").toString(), QStringLiteral("Nordwave Group"));
        // The new number is read from the database and not assumed. It must differ from the 2 that
        // c1 now has, and the report must name the same number.
        const int number = cardValue(a2, "Card_ID").toInt();
        QVERIFY(number != 2);
        QVERIFY2(prompts().lastText().contains(
                     QStringLiteral("Card number 2 had been given to another card since: the card came back as number %1.")
                         .arg(number)),
                 qPrintable(prompts().lastText()));
    }

    // Tab goes through every control in reading order, the drop-downs of the merged column
    // right after the grid.
    void tabReachesEveryControl()
    {
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, b1);
        // A disabled button is skipped by Tab, so a card other than the kept one has to be current
        // for Btn_TakeOut to be visited.
        w->Grid_Fields->setCurrentCell(0, w->columnOfCard(b3)); // the take-out button works here
        // Focus and Tab work only in the active window, and until it is active focusWidget() may
        // belong to none.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->Lb_Groups->setFocus();
        QList<QWidget*> visited;
        // Ends when the focus returns to a control already visited, which closes the circle. The
        // limit of 40 steps ends the loop if that does not happen.
        for (int i = 0; i < 40 && !visited.contains(QApplication::focusWidget()); ++i) {
            visited << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QList<QWidget*> expected{w->Lb_Groups, w->Cb_Survivor, w->Btn_TakeOut, w->Grid_Fields};
        // The drop-downs are found by the prefix of their object names, because there is one for
        // each field with a choice and not a fixed set. Those out of sight are left out, since Tab
        // cannot reach them.
        for (QComboBox* box : w->findChildren<QComboBox*>()) {
            if (box->objectName().startsWith(QStringLiteral("Cb_Choice_")) && box->isVisibleTo(w.get()))
                expected << box;
        }
        // Four fixed controls stand before the drop-downs, so five means that at least one
        // drop-down was found. Without this check the test could pass with none.
        QVERIFY(expected.size() >= 5); // the company names differ
        expected << w->Lb_MemoLines << w->Btn_Merge << w->Btn_KeepSeparate << w->Btn_Close;
        int last = -1;
        for (QWidget* want : expected) {
            // Each control must come later than the one before it, while others may lie between
            // them. A control never visited has index -1, which is not greater than any value last
            // can have, so it fails here as well.
            const int at = int(visited.indexOf(want));
            QVERIFY2(at > last, qPrintable(want->objectName()));
            last = at;
        }
        QVERIFY(visited.contains(w->PG_Merge->tabBar()) || visited.contains(w->PG_Merge));
    }

    void accessKeysLeadToTheirControls_data()
    {
        // The target is an object name. A name beginning with "Tab_" means a page that must come
        // to the front, and any other name a control that must get the focus.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("target");
        QTest::newRow("Alt+F groups") << int(Qt::Key_F) << "Lb_Groups";
        QTest::newRow("Alt+K keep card") << int(Qt::Key_K) << "Cb_Survivor";
        QTest::newRow("Alt+V card values") << int(Qt::Key_V) << "Grid_Fields";
        QTest::newRow("Alt+L memo lines") << int(Qt::Key_L) << "Lb_MemoLines";
        QTest::newRow("Alt+P past merges") << int(Qt::Key_P) << "Tab_PastMerges";
        QTest::newRow("Alt+N not duplicates") << int(Qt::Key_N) << "Tab_KeptSeparate";
    }
    void accessKeysLeadToTheirControls()
    {
        QFETCH(int, key);
        QFETCH(QString, target);
        auto w = openWindow();
        QVERIFY(w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The focus starts on a control that is no target in the table, so a key that does nothing
        // cannot pass by chance.
        w->Btn_Close->setFocus();
        QTest::keyClick(w.get(), Qt::Key(key), Qt::AltModifier);
        if (target.startsWith(QLatin1String("Tab_")))
            QCOMPARE(w->PG_Merge->currentWidget()->objectName(), target);
        else
            QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), target);
    }

    void accessKeysPressTheButtons()
    {
        auto w = openWindow();
        QVERIFY(w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        showGroupOf(*w, a1);
        // A button's access key clicks it a moment later, as the button is drawn pressed.
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier); // Keep Separate
        QTRY_COMPARE(w->groupCount(), 1);
        QTest::keyClick(w.get(), Qt::Key_M, Qt::AltModifier); // Merge, after its question
        // After the Anna group is gone the Ben group is shown. Of its three cards one is kept, so
        // the question speaks of two.
        QTRY_VERIFY(prompts().lastText().startsWith(QStringLiteral("Merge 2 cards into")));
        QVERIFY(!cardExists(b2) && !cardExists(b3));
        QCOMPARE(w->groupCount(), 0);
        QVERIFY(!w->Btn_Merge->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier); // Close
        // Closing may already have destroyed the window, so the pointer is tested before the
        // visibility on each try.
        QTRY_VERIFY(!w || !w->isVisible());
    }

    // Esc closes the window; with choices not merged it asks first, and only Cancel keeps it
    // open. Save merges the changed group.
    void escAsksAboutChoicesNotMerged_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("merged");
        // Cancel is queued although no question is expected. If one came up after all, the window
        // would stay open and the row would fail.
        QTest::newRow("nothing changed") << false << int(MsgCancel) << false << true << false;
        QTest::newRow("changed, Cancel") << true << int(MsgCancel) << true << false << false;
        QTest::newRow("changed, Discard") << true << int(MsgNo) << true << true << false;
        QTest::newRow("changed, Save merges") << true << int(MsgYes) << true << true << true;
    }
    void escAsksAboutChoicesNotMerged()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, merged);
        auto w = openWindow();
        QVERIFY(w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        showGroupOf(*w, a1);
        // Index 1 is "Nordwave AB", a value other than the proposed one, which makes the group
        // count as changed.
        if (change)
            w->choiceBox(QStringLiteral("CompanyName0"))->setCurrentIndex(1);
        // Another group shown meanwhile keeps the choices made in the first.
        showGroupOf(*w, b1);
        prompts().answers.enqueue(answer);
        w->Lb_Groups->setFocus();
        QTest::keyClick(w->Lb_Groups, Qt::Key_Escape);
        // The fixture is new for each row and nothing before the Esc key asks a question, so an
        // empty list means that closing did not ask.
        QCOMPARE(!prompts().shown.isEmpty(), asked);
        if (asked)
            QCOMPARE(prompts().shown.first().kind, MsgKind::SaveDiscardCancel);
        QCOMPARE(!w || !w->isVisible(), closed);
        QCOMPARE(!cardExists(a2), merged);
        if (merged)
            QCOMPARE(cardValue(a1, "CompanyName0").toString(), QStringLiteral("Nordwave AB"));
        QVERIFY(cardExists(b2)); // the unchanged group is never merged by closing
    }

    // ---------------------------------------------------------------------------------------
    // The main window's commands

    // The card numbers the main window's list shows, first to last.
    static QStringList listed(TFrm_Main& main)
    {
        // Reads the data behind the list and not the painted grid, so rows scrolled out of sight
        // are included.
        QStringList out;
        DataSet* ds = main.cardListPanel->Ads_BCardList;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->textAt(r, ds->fieldIndex("Card_ID"));
        return out;
    }
    static void selectCards(TFrm_Main& main, const QList<qint64>& cards)
    {
        // Replaces the selection by the rows of the given cards. A card's place in listedIds() is
        // taken as its row in the grid, so each card must be in the list at that moment: for a
        // missing one indexOf gives -1 and nothing is selected.
        QTableView* grid = main.cardListPanel->Grid_BCList;
        grid->clearSelection();
        const QList<qint64> all = main.cardListPanel->listedIds();
        for (qint64 ids : cards)
            grid->selectionModel()->select(grid->model()->index(int(all.indexOf(ids)), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // With two or more cards selected in the list, they are the one group, whatever a check
    // would find; the list and its counts follow the merge.
    void mergeCommandOnTheSelectedCards()
    {
        TFrm_Main main;
        main.show();
        QCOMPARE(listed(main), QStringList({"1", "2", "3", "4", "5", "6"}));
        // The cards are given in the order c1, a1, while the plan below is expected as a1, c1, so
        // the order of picking does not carry over.
        selectCards(main, {c1, a1}); // not doubles by any field
        QAction* command = main.findChild<QAction*>(QStringLiteral("MergeCards1"));
        QVERIFY(command && command->isEnabled());
        // The command does not return until the window closes. The checks therefore run in the
        // second function while the window is open, and that function has to close it.
        test::withModal<TFrm_MergeCards>(this, [&] { command->trigger(); }, [&](TFrm_MergeCards* w) {
            QCOMPARE(w->groupCount(), 1);
            QCOMPARE(w->currentPlan()->cards(), QList<qint64>({a1, c1}));
            QVERIFY(w->Lb_Groups->item(0)->text().contains(QStringLiteral("picked in the card list")));
            w->Btn_Merge->click();
            QCOMPARE(listed(main), QStringList({"1", "2", "3", "4", "5"})); // refreshed behind the window
            w->close();
        });
        QVERIFY(!cardExists(c1));
        QVERIFY2(main.statusPanelText(1).contains(QStringLiteral("Cards: 5")), qPrintable(main.statusPanelText(1)));
    }

    // Otherwise the groups of the last duplicate check, with its fields and linker; before any
    // check the check window asks for them first.
    void mergeCommandAfterADuplicateCheck_data()
    {
        QTest::addColumn<bool>("checkedBefore");
        QTest::newRow("after a check") << true;
        QTest::newRow("no check yet") << false;
    }
    void mergeCommandAfterADuplicateCheck()
    {
        QFETCH(bool, checkedBefore);
        TFrm_Main main;
        main.show();
        // One selected card is not enough to form a group, so the command has to turn to the
        // duplicate check.
        selectCards(main, {a1});
        const auto chooseNameAndOr = [](TFrm_Tautology* check) {
            QCOMPARE(check->conditionEntries(), QStringList({"Name"}));
            check->RG_LinkOr->setChecked(true);
            check->BitBtn5Click();
        };
        if (checkedBefore)
            test::withModal<TFrm_Tautology>(this, [&] { main.Btn_RepetitionClick(); }, chooseNameAndOr);
        // Stays at -1 if the merge window was never looked at, which differs from a window that
        // opened with 0 groups.
        int groupsShown = -1;
        QAction* command = main.findChild<QAction*>(QStringLiteral("MergeCards1"));
        const auto lookAtTheMergeWindow = [&] {
            auto* w = qobject_cast<TFrm_MergeCards*>(QApplication::activeModalWidget());
            QVERIFY(w);
            groupsShown = w->groupCount();
            w->close();
        };
        if (checkedBefore) {
            // The timer is started before the trigger, because trigger() returns only after the
            // window has closed. The timer fires inside the window's own event loop, and the
            // locals it refers to are still alive then.
            QTimer::singleShot(0, this, lookAtTheMergeWindow);
        } else {
            QTimer::singleShot(0, this, [&] {
                auto* check = qobject_cast<TFrm_Tautology*>(QApplication::activeModalWidget());
                QVERIFY(check);
                // The second timer has to be set before the check is confirmed. The merge window
                // opens later within the same command, and nothing else would then be waiting to
                // read and close it.
                QTimer::singleShot(0, this, lookAtTheMergeWindow);
                chooseNameAndOr(check);
            });
        }
        command->trigger();
        QCOMPARE(groupsShown, 2);
        // The list shows the cards that have a double, as after the check.
        QCOMPARE(listed(main), QStringList({"1", "2", "3", "4", "5"}));
    }

    // The search for the groups shows its progress and can be cancelled; nothing opens then.
    void cancellingTheGroupSearchOpensNothing()
    {
        TFrm_Main main;
        main.show();
        // A check is run first, so the command has its fields and goes straight to the search for
        // groups.
        test::withModal<TFrm_Tautology>(this, [&] { main.Btn_RepetitionClick(); },
                                        [](TFrm_Tautology* check) { check->BitBtn5Click(); });
        // With no delay the progress window appears even though a search over six cards ends
        // almost at once.
        main.tautologyWindow()->progressDelayMs = 0;
        bool cancelled = false;
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            if (auto* progress = main.findChild<QProgressDialog*>(QStringLiteral("Dlg_MergeProgress"))) {
                QVERIFY(progress->isVisible());
                progress->cancel();
                cancelled = true;
            }
            // If the merge window opened in spite of the cancelling, it is closed here. Otherwise
            // trigger() would not return, and the test would hang where it should report a
            // failure.
            if (auto* w = qobject_cast<TFrm_MergeCards*>(QApplication::activeModalWidget())) {
                opened = true;
                w->close();
            }
        });
        main.findChild<QAction*>(QStringLiteral("MergeCards1"))->trigger();
        QVERIFY(cancelled);
        QVERIFY(!opened);
        QVERIFY(!main.findChild<QProgressDialog*>(QStringLiteral("Dlg_MergeProgress")));
    }

    void undoMergeCommand()
    {
        TFrm_Main main;
        main.show();
        QAction* undo = main.findChild<QAction*>(QStringLiteral("UndoMerge1"));
        // The command is enabled even when no merge exists; it answers with a message then.
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        QCOMPARE(prompts().lastText(), QStringLiteral("There is no merge to undo."));

        // The Ben pair is merged first and the Anna pair second, so the undo has to start with
        // Anna. These calls go past the windows, so the list learns of them only by the refresh
        // that follows. Cards 2 and 4 are then gone, which leaves 1, 3, 5 and 6.
        mergeCards(db(), MergePlan::propose(db(), {b1, b2}));
        mergeCards(db(), MergePlan::propose(db(), {a1, a2}));
        main.Tbn_RefreshClick();
        QCOMPARE(listed(main), QStringList({"1", "3", "5", "6"}));
        // The newest merge is named in the question; Cancel leaves it.
        prompts().answers.enqueue(MsgCancel);
        undo->trigger();
        QVERIFY2(prompts().lastText().contains(QStringLiteral("Merged into it: 2 Anna Lindqvist")),
                 qPrintable(prompts().lastText()));
        QVERIFY(!cardExists(a2));
        // The card that came back is in the list by the time the user reads the report.
        QStringList listedWhileReported;
        // Called while a message is up, so the list is read at that moment and not after the
        // command has ended. The function stays set for the later undo as well and refers to
        // locals of this test.
        prompts().whileShown = [&](const test::ShownMessage& m) {
            if (m.text.contains(QStringLiteral("was undone")))
                listedWhileReported = listed(main);
        };
        undo->trigger();
        QVERIFY(prompts().lastText().contains(QStringLiteral("was undone")));
        QCOMPARE(listedWhileReported, QStringList({"1", "2", "3", "5", "6"}));
        QCOMPARE(listed(main), QStringList({"1", "2", "3", "5", "6"}));
        // With the Anna merge taken back, the Ben merge is the newest one left, and card 4
        // returns.
        undo->trigger();
        QCOMPARE(listed(main), QStringList({"1", "2", "3", "4", "5", "6"}));
        undo->trigger();
        QCOMPARE(prompts().lastText(), QStringLiteral("There is no merge to undo."));
    }

    // On a 1366 x 768 screen (less a title bar and a panel) and on the test screen, the window
    // is wholly on the screen and no caption, heading or button text is cut.
    void fitsASmallScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 x 768") << QSize(1366, 768 - 60);
        // An empty size stands for the window's own least size, which is known only once the
        // window exists.
        QTest::newRow("its least size") << QSize(0, 0);
    }
    void fitsASmallScreen()
    {
        QFETCH(QSize, size);
        auto w = openWindow();
        QVERIFY(w);
        showGroupOf(*w, b1);
        const QRect area = w->screen()->availableGeometry();
        QVERIFY2(area.contains(w->frameGeometry()), "the window leaves the screen");
        // The larger of the layout's least size and the one set on the window, taken separately
        // for width and height. It may be at most 1266 x 668, which leaves a margin of 100 on a
        // 1366 x 768 screen.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(least.width() <= 1366 - 100 && least.height() <= 768 - 100,
                 qPrintable(QStringLiteral("least size %1 x %2").arg(least.width()).arg(least.height())));
        w->resize(size.isEmpty() ? least : size);
        // Lets the layout follow the new size before widths are measured. The same is needed after
        // each change of page.
        QCoreApplication::processEvents();
        for (int page = 0; page < w->PG_Merge->count(); ++page) {
            w->PG_Merge->setCurrentIndex(page);
            QCoreApplication::processEvents();
            for (QWidget* c : w->findChildren<QWidget*>()) {
                // Controls on the pages behind are not shown and have no reliable size yet. Each
                // is measured when the outer loop brings its page to the front.
                if (!c->isVisibleTo(w.get()))
                    continue;
                // A label with word wrap may be narrower than its size hint without losing text,
                // so only labels of a single line are measured.
                if (auto* label = qobject_cast<QLabel*>(c); label && !label->wordWrap()) {
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
                }
                if (auto* b = qobject_cast<QPushButton*>(c)) {
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
                }
            }
            QTabBar* tabs = w->PG_Merge->tabBar();
            // The "&" marks the access key and is not drawn, so it is removed before the caption
            // is measured. The tab must be at least as wide as the text that remains.
            for (int i = 0; i < tabs->count(); ++i)
                QVERIFY2(tabs->tabRect(i).width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(i).remove(u'&')),
                         qPrintable(tabs->tabText(i)));
        }
        // The column headings of the cards and the field names are shown whole.
        QHeaderView* heads = w->Grid_Fields->horizontalHeader();
        for (int c = 0; c < w->Grid_Fields->columnCount(); ++c)
            QVERIFY2(heads->sectionSize(c) >= heads->sectionSizeHint(c),
                     qPrintable(w->Grid_Fields->horizontalHeaderItem(c)->text()));
        // All rows share the width of this header, so the longest field name decides whether it is
        // wide enough.
        QHeaderView* rows = w->Grid_Fields->verticalHeader();
        for (int r = 0; r < w->Grid_Fields->rowCount(); ++r)
            QVERIFY2(rows->width() >= rows->fontMetrics().horizontalAdvance(w->Grid_Fields->verticalHeaderItem(r)->text()),
                     qPrintable(w->Grid_Fields->verticalHeaderItem(r)->text()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmMergeCards)
#include "tst_frmmergecards.moc"
