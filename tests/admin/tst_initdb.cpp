// Database initialisation: the statements for the ticked parts and the order they run in, one
// transaction that a refused statement leaves undone, the backup copy offered first, the window
// with its typed word and ticks, and the main window read again afterwards.

#include "admin/DatabaseInit.h"
#include "admin/ui/FrmInitDB.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/MergeTables.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "merge/CardMerge.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

// The order is the one in which the tables must be emptied, and runsInOrder() compares against it.
// CardType has to stay last: clearsTickedParts() takes the first five as the tables that can
// become completely empty.
const QStringList kClearedTables{"GroupSendMail", "AlertList", "ActiveList", "BcImage", "BusinessCard", "CardType"};
// No combination of ticks may remove rows from these.
const QStringList kKeptTables{"TitleType", "ImpLevel", "InfoFromType", "ActionType", "ImportOption", "Greeting"};

// "10100": items 0 and 2 ticked.
InitParts partsFrom(const QString& mask)
{
    InitParts parts{};
    // The mask needs one character for each part, counted from the left: 0 categories, 1 cards
    // with their images, 2 contact notes, 3 reminders, 4 group mail.
    for (int i = 0; i < kInitPartCount; ++i)
        parts[size_t(i)] = mask.at(i) == QLatin1Char('1');
    return parts;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing backup differs from the
    // bytes of a real database.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestInitDb : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_dir;
    // Turns null when the window deletes itself, so cleanup() cannot delete it twice and a test
    // can wait for it to go.
    QPointer<TFrm_InitDB> m_form;

    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    // Replaces the queued replies, so leftovers from an earlier run cannot answer the next
    // question. The prompts take them in the order given.
    void answers(std::initializer_list<int> list)
    {
        prompts().answers.clear();
        for (int a : list)
            prompts().answers.enqueue(a);
    }

    // Two user categories (one below the other), three cards with images and notes, reminders
    // and group mail.
    void fillDatabase()
    {
        // Category 10 hangs below the root, whose id is 1, and 11 below 10. These two are the only
        // rows of CardType that initialisation may delete.
        db().exec("insert into CardType (id, pid, caption, NoteType, Memo) values (10, 1, 'Clients', 0, '')");
        db().exec("insert into CardType (id, pid, caption, NoteType, Memo) values (11, 10, 'Local', 0, '')");
        for (int n = 1; n <= 3; ++n) {
            // Card 1 goes into the root and cards 2 and 3 into category 11. Selecting that
            // category therefore lists two cards, and the root lists all three.
            db().exec("insert into BusinessCard (Card_ID, LastName, Pid, Birthday) values (@n, @l, @p, '1980-06-20 00:00:00')",
                      {{"n", n}, {"l", QStringLiteral("Person %1").arg(n)}, {"p", n == 1 ? 1 : 11}});
            // Read straight after the card's insert, because the image and the note inserted next
            // change the last id.
            const qint64 card = db().lastInsertId();
            db().exec("insert into BcImage (BC_IDs, BcImage) values (@c, x'ffd8ffd9')", {{"c", card}});
            db().exec("insert into ActiveList (CustId, ActiveMemo, ActiveDate) values (@c, 'met', '2026-06-01 10:00:00')",
                      {{"c", card}});
        }
        db().exec("insert into AlertList (AlertDate, AlertMemo, NeedAlertFlag, Finishflag, Passflag) "
                  "values ('2026-06-20 10:00:00', 'call back', 1, 0, 0)");
        db().exec("insert into AlertList (AlertDate, AlertMemo) values ('2026-06-25 10:00:00', 'send offer')");
        db().exec("insert into GroupSendMail (BC_IDs, MailTo) values (1, 'a@example.com')");
    }
    QMap<QString, int> counts()
    {
        QMap<QString, int> out;
        for (const QString& t : kClearedTables + kKeptTables)
            out.insert(t, db().scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt());
        return out;
    }
    TFrm_InitDB& open()
    {
        // Made on the heap without a parent, because the window deletes itself when closed;
        // otherwise cleanup() does it.
        m_form = new TFrm_InitDB;
        m_form->show();
        return *m_form;
    }
    static QString ticks(const TFrm_InitDB& w)
    {
        // Builds the same kind of mask that partsFrom() reads, item 0 on the left.
        QString mask;
        for (int i = 0; i < w.Chk_ListBox->count(); ++i)
            mask += w.Chk_ListBox->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
        return mask;
    }
    static void setTicks(TFrm_InitDB& w, const QString& mask)
    {
        // Going upwards matters: ticking item 0 also ticks 1 and 2, and the later steps then set
        // those two as the mask says. For "10000" they are ticked by the first step and unticked
        // by the next two. Downwards, the result would be "11100".
        for (int i = 0; i < kInitPartCount; ++i)
            w.Chk_ListBox->item(i)->setCheckState(mask.at(i) == u'1' ? Qt::Checked : Qt::Unchecked);
    }
    // The rows each table lost against before.
    QMap<QString, int> lost(const QMap<QString, int>& before)
    {
        // Tables with an unchanged count are left out, so comparing the whole map also proves that
        // nothing else lost rows.
        QMap<QString, int> out;
        const QMap<QString, int> now = counts();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (now.value(it.key()) != it.value())
                out.insert(it.key(), it.value() - now.value(it.key()));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
        // The program adds names directly to this folder, so the path ends with a slash.
        shared().AppFolder = m_dir->path() + QLatin1Char('/');
        fillDatabase();
    }
    void cleanup()
    {
        // The window goes before the database it works on. Deleting is harmless when it has
        // already closed, as the pointer is null then.
        delete m_form.data();
        m_dir.reset();
        m_app.reset();
    }

    // -----------------------------------------------------------------------------------------
    // Without the window

    void statements_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QStringList>("statements");
        const QString mail = "Delete from GroupSendMail", reminders = "Delete from AlertList",
                      notes = "Delete from ActiveList", images = "Delete from BcImage", cards = "Delete from BusinessCard",
                      types = "Delete from CardType where NoteType=0";
        // The statements do not follow the order of the ticks: group mail, the last item, comes
        // first and the categories, the first item, come last. The cards' tick yields two
        // statements, images before cards.
        QTest::newRow("everything") << "11111" << QStringList{mail, reminders, notes, images, cards, types};
        QTest::newRow("nothing") << "00000" << QStringList{};
        QTest::newRow("categories only") << "10000" << QStringList{types};
        // Items 1 and 3 are ticked: the reminders come first although their item is further down,
        // then the two statements for the cards.
        QTest::newRow("cards and reminders") << "01010" << QStringList{reminders, images, cards};
        QTest::newRow("group mail and categories") << "10001" << QStringList{mail, types};
    }
    void statements()
    {
        QFETCH(QString, ticked);
        QFETCH(QStringList, statements);
        QCOMPARE(initStatements(partsFrom(ticked)), statements);
    }

    // The order in which the engine really deleted the rows, seen by triggers.
    void runsInOrder()
    {
        // The growing number n records the order of the deletions across all tables.
        QStringList triggers{"CREATE TABLE DeleteLog (n INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT);"};
        // A trigger fires once for each deleted row, so a table with several rows leaves several
        // numbers in the log.
        for (const QString& t : kClearedTables)
            triggers << QStringLiteral("CREATE TRIGGER log_%1 AFTER DELETE ON %1 BEGIN INSERT INTO DeleteLog (tbl) VALUES ('%1'); END;").arg(t);
        db().execScript(triggers.join(u'\n'));
        initializeDatabase(db(), partsFrom("11111"));
        DataSet log(db());
        // For each table, f is the number of its first deleted row and l that of its last. If
        // group mail logs 1 and the reminders 2 and 3, the check below compares 2 with 1: the
        // second table began after the first had ended.
        log.setSql("select tbl, min(n) as f, max(n) as l from DeleteLog group by tbl order by f");
        log.open();
        QStringList order;
        for (int r = 0; r < log.recordCount(); ++r) {
            order << log.textAt(r, 0);
            if (r > 0) // one statement a table, each finished before the next began
                QVERIFY(log.valueAt(r, 1).toInt() > log.valueAt(r - 1, 2).toInt());
        }
        QCOMPARE(order, kClearedTables);
    }

    void clearsTickedParts_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("everything") << "11111" << QStringList{"GroupSendMail", "AlertList", "ActiveList", "BcImage", "BusinessCard"};
        QTest::newRow("nothing") << "00000" << QStringList{};
        // The list of emptied tables stays blank here because CardType never becomes empty; the
        // test checks it separately.
        QTest::newRow("categories keep the cards") << "10000" << QStringList{};
        QTest::newRow("reminders") << "00010" << QStringList{"AlertList"};
    }
    void clearsTickedParts()
    {
        QFETCH(QString, ticked);
        QFETCH(QStringList, emptied);
        const QMap<QString, int> before = counts();
        initializeDatabase(db(), partsFrom(ticked));
        const QMap<QString, int> after = counts();
        // The first five tables are either emptied or untouched, and the kept ones must be
        // untouched in every row. CardType is left out because some of its rows always remain.
        for (const QString& t : kClearedTables.mid(0, 5) + kKeptTables)
            QCOMPARE(after.value(t), emptied.contains(t) ? 0 : before.value(t));
        // Only the user's categories go; the root and the trash box stay as they were.
        const bool types = ticked.at(0) == u'1';
        QCOMPARE(after.value("CardType"), types ? 2 : before.value("CardType"));
        // The count alone could be right with the wrong rows left, so the root and the trash box
        // are looked up by id and text.
        QCOMPARE(db().scalar("select count(*) from CardType where (id=1 and Memo='All') or (id=2 and Memo='TrashBox')").toInt(), 2);
    }

    // Merge records keep whole copies of cards: clearing the cards clears them too, and the
    // pairs kept separate with them; clearing anything else leaves them.
    void clearingCardsClearsMergeRecords_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cards") << "01000" << true;
        QTest::newRow("everything") << "11111" << true;
        // Everything except the cards is ticked, so a deletion tied to any other part would show
        // here.
        QTest::newRow("notes, reminders, group mail, categories") << "10111" << false;
    }
    void clearingCardsClearsMergeRecords()
    {
        QFETCH(QString, ticked);
        QFETCH(bool, cleared);
        // Merging works with the key Ids, which the database assigns, so it is looked up by the
        // card number the test gave.
        const QList<qint64> cards{db().scalar("select Ids from BusinessCard where Card_ID=1").toLongLong(),
                                  db().scalar("select Ids from BusinessCard where Card_ID=2").toLongLong()};
        mergeCards(db(), MergePlan::propose(db(), cards));
        const qint64 third = db().scalar("select Ids from BusinessCard where Card_ID=3").toLongLong();
        // The third card is paired with both cards of the merge, so there are pairs to lose when
        // the cards are cleared.
        keepSeparate(db(), {cards.first(), third});
        keepSeparate(db(), {cards.last(), third});
        QMap<QString, int> before;
        for (const QString& t : mergeTableNames())
            before.insert(t, db().scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt());
        // Makes sure there is something to clear: with empty tables the comparison with 0 below
        // would pass without proving anything.
        QVERIFY(before.value("MergeRecord") == 1 && before.value("MergedCard") > 0 && before.value("KeptSeparate") > 0);
        initializeDatabase(db(), partsFrom(ticked));
        for (const QString& t : mergeTableNames())
            QCOMPARE(db().scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt(), cleared ? 0 : before.value(t));
    }

    // A statement the engine refuses leaves every table as it was, whichever statement it is.
    void refusedStatementChangesNothing_data()
    {
        // The position decides how much must be restored: nothing has been deleted when
        // GroupSendMail refuses, while five statements have already run when CardType does.
        QTest::addColumn<QString>("table");
        QTest::newRow("the first") << "GroupSendMail";
        QTest::newRow("one in the middle") << "BusinessCard";
        QTest::newRow("the last") << "CardType";
    }
    void refusedStatementChangesNothing()
    {
        QFETCH(QString, table);
        // In SQLite, ABORT undoes only the refused statement and keeps the earlier changes of the
        // transaction. The counts can match afterwards only if initializeDatabase() rolls the
        // whole transaction back.
        db().execScript(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kept by rule'); END;").arg(table));
        const QMap<QString, int> before = counts();
        // Stays empty when nothing is thrown, so the check for the rule's text also catches a run
        // that ignored the refusal.
        QString message;
        try {
            initializeDatabase(db(), partsFrom("11111"));
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY(message.contains(QStringLiteral("kept by rule")));
        QCOMPARE(counts(), before);
        // No transaction is left open: the next change stands on its own.
        db().exec("insert into AlertList (AlertMemo) values ('later')");
        QCOMPARE(counts().value("AlertList"), before.value("AlertList") + 1);
    }

    void backupCopy()
    {
        const QString target = m_dir->filePath("copy.vlm");
        QString error;
        QVERIFY2(backupOpenDatabase(db(), target, &error), qPrintable(error));
        QCOMPARE(fileBytes(target), fileBytes(db().path()));
        Database copy;
        // Equal bytes are not the whole point: the copy must also open as a database with the same
        // key and hold the three cards.
        copy.open(target, test::kTestKey);
        QCOMPARE(copy.scalar("select count(*) from BusinessCard").toInt(), 3);
    }

    void backupRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("a transaction is open") << "transaction";
        QTest::newRow("the database itself") << "itself";
        QTest::newRow("the database by another spelling") << "spelling";
    }
    void backupRefused()
    {
        QFETCH(QString, why);
        const QByteArray original = fileBytes(db().path());
        // The open transaction alone has to cause the refusal in the first row, so its target is
        // an ordinary new file. The other two rows replace it.
        QString target = m_dir->filePath("copy.vlm");
        if (why == "itself")
            target = db().path();
        else if (why == "spelling")
            target = QFileInfo(db().path()).absolutePath() + QStringLiteral("/./sub/../VLMDB.vlm");
        // The optional keeps the transaction open during the backup call and allows ending it
        // before the checks that follow.
        std::optional<Transaction> transaction;
        if (why == "transaction") {
            transaction.emplace(db());
            // An uncommitted change that a copy must not catch halfway; the count of 3 at the end
            // shows that it was rolled back.
            db().exec("delete from BusinessCard");
        }
        QString error;
        QVERIFY(!backupOpenDatabase(db(), target, &error));
        QVERIFY(!error.isEmpty());
        transaction.reset(); // rolled back
        QCOMPARE(fileBytes(db().path()), original);
        // In the other two rows the target is the database itself, which naturally still exists.
        if (why == "transaction")
            QVERIFY(!QFile::exists(target));
        QCOMPARE(db().scalar("select count(*) from BusinessCard").toInt(), 3);
    }

    // -----------------------------------------------------------------------------------------
    // The window

    void opens()
    {
        TFrm_InitDB& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Initialize Database"));
        QCOMPARE(w.Lbl_Header->text(), QStringLiteral("Initialize Database"));
        QStringList items;
        for (int i = 0; i < w.Chk_ListBox->count(); ++i)
            items << w.Chk_ListBox->item(i)->text();
        QCOMPARE(items, (QStringList{"Clear Business Card Types", "Clear Business Card Records and Images",
                                     "Clear History Contact Records", "Clear Reminder Records",
                                     "Clear Group E-mail  Records"}));
        QCOMPARE(ticks(w), QStringLiteral("11111"));
        QVERIFY(w.Edt_OK->text().isEmpty());
        QCOMPARE(w.Edt_OK->maxLength(), 10);
        QCOMPARE(w.BitBtn2->text(), QStringLiteral("Initialize"));
        QVERIFY(w.BitBtn2->isDefault());
        QCOMPARE(w.BitBtn1->text(), QStringLiteral("Close"));
        QCOMPARE(w.BitBtn3->text(), QStringLiteral("Select all"));
        // These labels are found by their text and not through members. The comparison is exact,
        // so the leading blank and the double blank after 'OK' belong to the expected texts.
        for (const char* text : {"Initialize Database will clear all business card records.",
                                 " You may choose the operation following :", "If you are sure to initialize the database,",
                                 "Please type the word 'OK'  in the text box", "And then press the button 'Initialize'."}) {
            bool found = false;
            for (const QLabel* l : w.findChildren<QLabel*>())
                found = found || l->text() == QLatin1String(text);
            QVERIFY2(found, text);
        }
    }

    void ticking_data()
    {
        QTest::addColumn<QStringList>("steps"); // "none", "all", "+i", "-i", "space" (on item 0)
        QTest::addColumn<QString>("expected");
        QTest::newRow("ticking 0 ticks 1 and 2") << QStringList{"none", "+0"} << "11100";
        // The window opens with everything ticked, so unticking item 0 leaves "01111". The link
        // works only when ticking, not when unticking.
        QTest::newRow("unticking 0 changes nothing else") << QStringList{"-0"} << "01111";
        // Items 1 and 2 follow item 0 only at the moment it is ticked and are free again
        // afterwards.
        QTest::newRow("1 and 2 can be unticked afterwards") << QStringList{"none", "+0", "-1", "-2"} << "10000";
        QTest::newRow("ticking another item ticks no other") << QStringList{"none", "+3", "+1"} << "01010";
        QTest::newRow("select all") << QStringList{"none", "all"} << "11111";
        QTest::newRow("space ticks the current item") << QStringList{"none", "space"} << "11100";
    }
    void ticking()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        TFrm_InitDB& w = open();
        // The space key reaches the list only when the window is active and can hold the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // In a step such as "+3" the sign says whether to tick and the digit names the item,
        // counted from 0.
        for (const QString& step : steps) {
            if (step == "none")
                setTicks(w, "00000");
            else if (step == "all")
                QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
            else if (step == "space") {
                w.Chk_ListBox->setFocus();
                // The key acts on the current item, so row 0 has to be made current first.
                w.Chk_ListBox->setCurrentRow(0);
                QTest::keyClick(w.Chk_ListBox, Qt::Key_Space);
            } else
                w.Chk_ListBox->item(step.mid(1).toInt())->setCheckState(step.at(0) == u'+' ? Qt::Checked : Qt::Unchecked);
        }
        QCOMPARE(ticks(w), expected);
    }

    // Only the word OK starts the run; the box turns letters into capitals, so "ok" is OK.
    void typedWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("runs");
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("small letters") << "ok" << true;
        QTest::newRow("mixed") << "oK" << true;
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("another word") << "okay" << false;
        // The blank is not trimmed away, so the word does not match.
        QTest::newRow("with a space") << "ok " << false;
        QTest::newRow("half") << "o" << false;
    }
    void typedWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, runs);
        const QMap<QString, int> before = counts();
        TFrm_InitDB& w = open();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy reloads(&w, &TFrm_InitDB::databaseInitialized);
        QTest::keyClicks(w.Edt_OK, typed);
        // The capitals must be visible in the box at once, not only applied when the word is
        // compared.
        QCOMPARE(w.Edt_OK->text(), typed.toUpper());
        // Takes the focus away from the box, so that finding it there after a wrong word proves
        // the window put it back.
        w.BitBtn3->setFocus();
        // The first reply declines the backup and the second closes the final message. After a
        // wrong word only one message appears and the second reply is left over.
        answers({MsgNo, MsgOk}); // no backup
        w.BitBtn2->click();
        if (runs) {
            QCOMPARE(prompts().texts().last(), QStringLiteral("Initialize Finished!"));
            QCOMPARE(reloads.size(), 1);
            QCOMPARE(counts().value("BusinessCard"), 0);
        } else {
            // The whole list is compared: the word is checked before the backup is offered, so no
            // other question may appear.
            QCOMPARE(prompts().texts(), QStringList{"Please type the word \"OK\" in the text box."});
            QCOMPARE(prompts().shown.last().caption, QStringLiteral("Information"));
            QCOMPARE(prompts().shown.last().kind, MsgKind::Ok);
            QCOMPARE(QApplication::focusWidget(), w.Edt_OK);
            QCOMPARE(reloads.size(), 0);
            QCOMPARE(counts(), before);
        }
        QVERIFY(w.isVisible()); // the window stays open either way
    }

    void typedWordIsCappedAtTenLetters()
    {
        TFrm_InitDB& w = open();
        // Thirteen letters are typed; the last three are dropped and the rest appear as capitals.
        QTest::keyClicks(w.Edt_OK, QStringLiteral("abcdefghijklm"));
        QCOMPARE(w.Edt_OK->text(), QStringLiteral("ABCDEFGHIJ"));
    }

    // With nothing ticked nothing is deleted, yet the lists are read again and the run is
    // reported finished.
    void runs_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("nothing ticked") << "00000" << QStringList{};
        QTest::newRow("everything") << "11111" << QStringList{"GroupSendMail", "AlertList", "ActiveList", "BcImage", "BusinessCard"};
        QTest::newRow("notes and group mail") << "00101" << QStringList{"GroupSendMail", "ActiveList"};
    }
    void runs()
    {
        QFETCH(QString, ticked);
        QFETCH(QStringList, emptied);
        const QMap<QString, int> before = counts();
        TFrm_InitDB& w = open();
        QSignalSpy reloads(&w, &TFrm_InitDB::databaseInitialized);
        setTicks(w, ticked);
        // Set directly, without key presses; how typing behaves is the subject of typedWord().
        w.Edt_OK->setText(QStringLiteral("OK"));
        answers({MsgNo, MsgOk});
        w.BitBtn2->click();
        QCOMPARE(prompts().texts(), (QStringList{
                                        "Do you want to make a backup copy of the database before it is initialized?",
                                        "Initialize Finished!"}));
        QCOMPARE(prompts().shown.first().kind, MsgKind::YesNo);
        // With the backup declined, no file dialog may open.
        QVERIFY(prompts().fileDialogCaptions.isEmpty());
        QCOMPARE(reloads.size(), 1);
        QMap<QString, int> expectedLost;
        for (const QString& t : emptied)
            expectedLost.insert(t, before.value(t));
        // Only the two user categories count as lost; the root and the trash box remain.
        if (ticked.at(0) == u'1')
            expectedLost.insert("CardType", 2);
        // Comparing whole maps also covers the tables that were not ticked: a loss in one of them
        // would add an entry. With nothing ticked both maps are empty.
        QCOMPARE(lost(before), expectedLost);
        // Ticks and word stay; the window runs again.
        QCOMPARE(ticks(w), ticked);
        QCOMPARE(w.Edt_OK->text(), QStringLiteral("OK"));
        // The second run asks about the backup again and therefore needs its own pair of replies.
        answers({MsgNo, MsgOk});
        w.BitBtn2->click();
        QCOMPARE(reloads.size(), 2);
    }

    void enterPressesInitialize()
    {
        TFrm_InitDB& w = open();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Edt_OK->setFocus();
        QTest::keyClicks(w.Edt_OK, QStringLiteral("ok"));
        answers({MsgNo, MsgOk});
        // The focus is still in the text box; Return presses Initialize because it is the default
        // button.
        QTest::keyClick(w.Edt_OK, Qt::Key_Return);
        // The second prompt, after the backup question. value() gives an empty text instead of
        // failing when there was only one.
        QCOMPARE(prompts().texts().value(1), QStringLiteral("Initialize Finished!"));
        QCOMPARE(counts().value("BusinessCard"), 0);
        QTest::keyClick(w.Edt_OK, Qt::Key_Escape);
        // The window may be deleted only once the event loop runs again, so the check waits for
        // the pointer to turn null.
        QTRY_VERIFY(!m_form);
    }

    // A refused statement: the engine's text, every table as it was, no reload, no "finished".
    void refusedRunShowsTheEngineText()
    {
        // The images are the fourth of six statements, so group mail, reminders and notes have
        // already been deleted when the refusal comes and must return.
        db().execScript("CREATE TRIGGER refuse BEFORE DELETE ON BcImage BEGIN SELECT RAISE(ABORT, 'images are kept'); END;");
        const QMap<QString, int> before = counts();
        TFrm_InitDB& w = open();
        QSignalSpy reloads(&w, &TFrm_InitDB::databaseInitialized);
        w.Edt_OK->setText(QStringLiteral("OK"));
        // One reply for the backup question; the second message is the error itself.
        answers({MsgNo});
        w.BitBtn2->click();
        QCOMPARE(prompts().shown.size(), 2);
        QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
        QVERIFY(prompts().lastText().contains(QStringLiteral("images are kept")));
        QVERIFY(!prompts().texts().contains(QStringLiteral("Initialize Finished!")));
        QCOMPARE(reloads.size(), 0);
        QCOMPARE(counts(), before);
    }

    // The backup offered before the run: declined, made, given up, or failed.
    void backupFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen"); // the file named in the dialog; "db" for the database itself
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("copied");
        QTest::newRow("declined") << int(MsgNo) << "" << true << false;
        QTest::newRow("made") << int(MsgYes) << "Backup/mine.vlm" << true << true;
        QTest::newRow("over an older backup") << int(MsgYes) << "old.vlm" << true << true;
        // A file dialog given up returns an empty name. The user asked for a backup and has none,
        // so the run must not go on.
        QTest::newRow("file dialog given up") << int(MsgYes) << "" << false << false;
        QTest::newRow("onto the database itself") << int(MsgYes) << "db" << false << false;
        QTest::newRow("into a missing folder") << int(MsgYes) << "nowhere/x.vlm" << false << false;
    }
    void backupFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(bool, cleared);
        QFETCH(bool, copied);
        // Read before the run, because the database changes once it is cleared; the backup has to
        // match the state before that.
        const QByteArray original = fileBytes(db().path());
        QString target;
        if (chosen == "db")
            target = db().path();
        else if (!chosen.isEmpty())
            target = m_dir->filePath(chosen);
        if (chosen == "old.vlm") {
            // The old contents differ from any database, so equal bytes at the end prove that the
            // file was replaced.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        // The folder must not exist yet, or finding it later would not show that the window made
        // it.
        QVERIFY(!QDir(m_dir->filePath("Backup")).exists());
        TFrm_InitDB& w = open();
        QSignalSpy reloads(&w, &TFrm_InitDB::databaseInitialized);
        w.Edt_OK->setText(QStringLiteral("OK"));
        // One reply for the backup question and enough for the messages that may follow; not every
        // row uses all of them.
        answers({answer, MsgOk, MsgOk});
        // Without a file dialog the name would stay in the queue unused.
        if (answer == MsgYes)
            prompts().fileNames.enqueue(target);
        w.BitBtn2->click();

        if (answer == MsgYes) {
            // The dialog starts in the program folder's Backup folder, made for it.
            QCOMPARE(prompts().fileDialogCaptions, QStringList{"Backup Database File"});
            QVERIFY(QDir(m_dir->filePath("Backup")).exists());
            QCOMPARE(QFileInfo(prompts().fileDialogDirs.first()).absolutePath(), m_dir->filePath("Backup"));
            QVERIFY(prompts().fileDialogDirs.first().endsWith(".vlm"));
        } else {
            QVERIFY(prompts().fileDialogCaptions.isEmpty());
        }
        // Without the backup that was asked for, all three cards stay; declining it or completing
        // it lets the run go on.
        QCOMPARE(counts().value("BusinessCard"), cleared ? 0 : 3);
        QCOMPARE(reloads.size(), cleared ? 1 : 0);
        QCOMPARE(prompts().texts().contains("Initialize Finished!"), cleared);
        if (copied) {
            QCOMPARE(fileBytes(target), original);
        } else if (chosen == "db") {
            QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
            QVERIFY(prompts().lastText().contains("nothing was cleared"));
            // The refused copy must not have damaged the database by writing onto it.
            QCOMPARE(fileBytes(db().path()), original);
        } else if (!chosen.isEmpty()) {
            QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
            // A failed copy leaves no file behind that could be mistaken for a backup.
            QVERIFY(!QFile::exists(target));
        }
    }

    // -----------------------------------------------------------------------------------------
    // The main window

    // File > "Initialize Database" opens the window over the main window; a run reads the
    // tree, the card list with its notes and the reminders again.
    void mainWindowReloads_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::newRow("everything") << "11111";
        QTest::newRow("reminders only") << "00010";
        QTest::newRow("categories only") << "10000";
    }
    void mainWindowReloads()
    {
        QFETCH(QString, ticked);
        TFrm_Main main;
        main.show();
        QCOMPARE(main.cardListPanel->Ads_BCardList->recordCount(), 3);
        QVERIFY(main.Ads_ActiveList->isOpen());
        main.SBtn_AllClick();
        const int watched = main.AlertRecCount();
        QVERIFY(watched > 0);
        QCOMPARE(main.Ads_AlertList->recordCount(), 2);
        // Category 11 holds cards 2 and 3. It is a category that initialisation deletes, so the
        // selection has to move in the rows that clear categories.
        QVERIFY(main.cardTypePanel->selectItem(11));
        const int cardsShown = main.cardListPanel->Ads_BCardList->recordCount();
        QCOMPARE(cardsShown, 2);

        QAction* entry = main.findChild<QAction*>(QStringLiteral("Initialize1"));
        QVERIFY(entry->isEnabled());
        bool ran = false;
        // trigger() opens the window modally and returns only after it closes, so the work on it
        // is queued beforehand and runs inside its event loop.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TFrm_InitDB*>(QApplication::activeModalWidget());
            // If another window or none is open, ran stays false and the test fails below.
            if (!w)
                return;
            QCOMPARE(w->parentWidget(), &main);
            setTicks(*w, ticked);
            w->Edt_OK->setText(QStringLiteral("OK"));
            answers({MsgNo, MsgOk});
            w->BitBtn2->click();
            ran = prompts().texts().contains(QStringLiteral("Initialize Finished!"));
            // Closing the window ends its event loop and lets trigger() return.
            w->BitBtn1->click();
        });
        entry->trigger();
        QVERIFY(ran);

        QStandardItemModel* tree = main.cardTypePanel->treeModel();
        int items = 0;
        // A std::function, so that the lambda can call itself by name; it counts the items on
        // every level of the tree.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < tree->rowCount(parent); ++r) {
                ++items;
                walk(tree->index(r, 0, parent));
            }
        };
        walk({});
        const bool types = ticked.at(0) == u'1', cards = ticked.at(1) == u'1', reminders = ticked.at(3) == u'1';
        // Four items are the root, the trash box and the two user categories; clearing the
        // categories leaves two.
        QCOMPARE(items, types ? 2 : 4);
        // A category that is gone gives way to the root; the list follows the tree.
        QCOMPARE(main.cardTypePanel->selectedId(), types ? 1 : 11);
        const int listed = main.cardListPanel->Ads_BCardList->recordCount();
        // Cleared cards give 0. If only the categories go, the selection falls back to the root,
        // which lists all 3 cards; with the reminders alone, category 11 still shows its 2.
        QCOMPARE(listed, cards ? 0 : (types ? 3 : cardsShown));
        // The notes belong to the current card, so they are open only while the list has one. Each
        // card was given exactly one note.
        QCOMPARE(main.Ads_ActiveList->isOpen(), listed > 0);
        if (listed > 0)
            QCOMPARE(main.Ads_ActiveList->recordCount(), 1);
        QCOMPARE(main.Ads_AlertList->recordCount(), reminders ? 0 : 2);
        // The number of reminders being watched has to follow the table, or alerts would remain
        // for deleted rows.
        QCOMPARE(main.AlertRecCount(), reminders ? 0 : watched);
    }
};

QTEST_MAIN(TestInitDb)
#include "tst_initdb.moc"
