// The contact note editor and the reminder editor over a real database, driven through their
// controls: modes and the controls each allows, the values a new row starts with, attaching,
// replacing, removing and restoring files, saving them out and opening them, the size texts,
// the default sounds, Play and Stop, and what each window hands back when it closes.

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/DateTimeField.h"
#include "notes/ContactNotes.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/FrmAlertManage.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

// Fills n bytes with a repeatable pattern, so a test can build the expected bytes again instead of
// keeping them. With the default seed the first three are 7, 138 and 13 (2 * 131 + 7 = 269, less
// 256). 131 is odd, so the pattern repeats only after 256 bytes, and seeds such as 1, 2 and 3 give
// data that differs at each position.
QByteArray bytesOf(int n, int seed = 7)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + seed) % 256);
    return b;
}

// Replaces whatever the file held. QVERIFY returns from this helper only, so after a failed open
// the failure is recorded but the calling test carries on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file that cannot be opened reads as empty, so this alone cannot tell a missing file from a
// zero-byte one. The zero-byte test therefore checks existence and size instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the enabled controls in the order of names, so an expected list has to follow that same
// order to compare equal. A name that is not found ends the search and yields a single "missing
// ..." entry, which makes the failed comparison say which control is gone. isEnabled() also
// reports false for a control inside a disabled parent.
QStringList enabledOf(QWidget* w, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        QWidget* c = w->findChild<QWidget*>(n);
        if (!c)
            return {"missing " + n};
        if (c->isEnabled())
            out << n;
    }
    return out;
}

// The order matters: the expected lists of noteModesAndControls_data are subsequences of this one.
// A control added here must also go into the lists of the modes that enable it, at the same
// relative place.
const QStringList kNoteControls{"Cb_Type", "Dt_Time", "Btn_AddFile", "Btn_ClearFile", "Btn_Save", "Btn_Cancel",
                                "Btn_New", "Btn_Edit", "Btn_del", "Btn_Close", "Nav", "Sbtn_SaveAs"};
// Same ordering rule as for the note editor. Play and Stop belong to both the viewing and the
// editing list, which is why they sit between groups that switch with the mode.
const QStringList kReminderControls{"Btn_New", "Btn_Edit", "Btn_Del", "Btn_Close", "Nav", "Btn_Save",
                                    "Btn_Cancel", "Btn_Browse", "Btn_music", "Btn_Play", "Btn_Stop",
                                    "Chk_Finished", "Chk_AlertFlag"};

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), so rows
// share neither database content, files, queued answers nor windows. A test opens a window through
// openNotes() or openReminders(), queues the replies its prompts will need, clicks the real
// buttons and then checks both the controls and the stored row.
class TestNoteEditors : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Serves as the application folder and also holds the files the tests attach, save out and
    // play. Removing it in cleanup() takes all of them away.
    std::optional<QTemporaryDir> m_dir;
    // A QPointer becomes null when its window is destroyed, by a test or by other means, so the
    // delete in cleanup() cannot hit the same window twice.
    QPointer<TFrm_ActiveList> m_notes;
    QPointer<TFrm_AlertManage> m_alerts;

    // The three accessors reach into the fixture and are valid only between init() and cleanup(),
    // while m_app holds a value.
    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    test::ScriptedSound& sound() { return *m_app->services.sound; }
    // Writes data into the temporary folder and returns the full path, the form in which the
    // editors show and store the name of an attachment.
    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir->filePath(name);
        writeFile(path, data);
        return path;
    }
    // Inserts a note straight into the table, past the editor, and returns its ids. Whether there
    // is an attachment hangs on bytes being a valid QVariant, not on its length: the default gives
    // flag 0, size 0 and NULL, while an empty QByteArray would give flag 1 and size 0. An empty
    // name is stored as NULL.
    qint64 addNote(qint64 card, const char* memo, const QVariant& bytes = {}, const QString& name = {})
    {
        db().exec("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo, AFName, AFileFlag, "
                  "ActiveFileSize, ActiveFile) values (@c, '2024-01-02 10:00:00', 'Visit', @m, @n, @f, @s, @b)",
                  {{"c", card}, {"m", QString::fromLatin1(memo)}, {"n", name.isEmpty() ? QVariant() : name},
                   {"f", bytes.isValid() ? 1 : 0}, {"s", bytes.isValid() ? bytes.toByteArray().size() : 0},
                   {"b", bytes}});
        return db().lastInsertId();
    }
    // The column text is pasted into the statement, so it may be an SQL expression as well as a
    // name; the tests pass typeof(ActiveFile) to tell NULL from an empty blob. Only ids is bound
    // as a parameter.
    QVariant note(qint64 ids, const char* column)
    {
        return db().scalar(QStringLiteral("select %1 from ActiveList where ids=@i").arg(QLatin1String(column)),
                           {{"i", ids}});
    }
    // Sets the inputs before show(), so they are in place when the window opens. The window writes
    // through recno on closing, so the caller's variable has to live until then; the tests that
    // pass one click Btn_Close themselves. m_notes follows a single window: delete the first
    // before opening a second, or cleanup() will miss it.
    TFrm_ActiveList& openNotes(qint64 card, qint32 actionId = 0, int add = 0, qint32* recno = nullptr)
    {
        m_notes = new TFrm_ActiveList;
        m_notes->PubCustID = card;
        m_notes->PubActionID = actionId;
        m_notes->Pub_AddRecord = add;
        m_notes->PubActiveRecno = recno;
        m_notes->show();
        return *m_notes;
    }
    qint64 addReminder(const char* date, const char* memo)
    {
        db().exec("insert into AlertList (AlertDate, AlertMemo) values (@d, @m)",
                  {{"d", QString::fromLatin1(date)}, {"m", QString::fromLatin1(memo)}});
        return db().lastInsertId();
    }
    // Counterpart of openNotes() for reminders, with the same rule that recno must outlive the
    // closing of the window. An alertId of 0 asks for no particular reminder.
    TFrm_AlertManage& openReminders(qint32 alertId = 0, qint32* recno = nullptr)
    {
        m_alerts = new TFrm_AlertManage;
        m_alerts->PubAlertID = alertId;
        m_alerts->PubAlertManageRecno = recno;
        m_alerts->show();
        return *m_alerts;
    }

private Q_SLOTS:
    // Runs before each data row too. The fixture is built first because the clock set below
    // belongs to its services.
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
        // The trailing slash lets a relative path be appended directly. defaultMusic() relies on
        // the result having the same text as m_dir->filePath().
        shared().AppFolder = m_dir->path() + "/";
        // A fixed clock makes the date of a new row predictable. The odd 12 seconds show that the
        // editors keep seconds rather than rounding to the minute.
        m_app->services.clock->fixedNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0, 12));
    }
    // Also runs after a failed test. The windows go first, since their data sets work on the
    // database that m_app owns; resetting the fixture before them would leave live windows over a
    // closed database.
    void cleanup()
    {
        delete m_notes.data();
        delete m_alerts.data();
        m_dir.reset();
        m_app.reset();
    }

    // --- Contact note editor --------------------------------------------------------------

    void noteModesAndControls_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("enabled");
        // Sbtn_SaveAs stands in both lists: saving an attachment out is allowed in each mode.
        const QStringList viewing{"Btn_New", "Btn_Edit", "Btn_del", "Btn_Close", "Nav", "Sbtn_SaveAs"};
        const QStringList editing{"Cb_Type", "Dt_Time", "Btn_AddFile", "Btn_ClearFile", "Btn_Save", "Btn_Cancel",
                                  "Sbtn_SaveAs"};
        QTest::newRow("viewing") << "view" << viewing;
        QTest::newRow("adding") << "new" << editing;
        QTest::newRow("editing") << "edit" << editing;
        QTest::newRow("saved") << "save" << viewing;
        QTest::newRow("cancelled") << "cancel" << viewing;
    }
    // Each step is a path through the buttons: "save" goes through New and "cancel" through Edit,
    // so the two ways into editing are each also left once. "view" clicks nothing and checks the
    // state right after opening.
    void noteModesAndControls()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, enabled);
        addNote(1, "first");
        TFrm_ActiveList& w = openNotes(1);
        if (step == "new" || step == "save")
            w.Btn_New->click();
        if (step == "edit" || step == "cancel")
            w.Btn_Edit->click();
        if (step == "save")
            w.Btn_Save->click();
        if (step == "cancel")
            w.Btn_Cancel->click();
        QCOMPARE(enabledOf(&w, kNoteControls), enabled);
        // The memo is read-only rather than disabled while viewing, so it is checked here and not
        // through the list of enabled controls.
        QCOMPARE(w.Edt_Memo->isReadOnly(), !enabled.contains("Btn_Save"));
        // Together with the next two checks this pins all three flags. For "cancel", Addflag and
        // Editflag must both be 0, so a sum of 1 forces ViewFlag to be 1.
        QCOMPARE(w.ViewFlag + w.Addflag + w.Editflag, 1);
        QCOMPARE(w.Addflag, step == "new" ? 1 : 0);
        QCOMPARE(w.Editflag, step == "edit" ? 1 : 0);
    }

    void newNoteDefaults_data()
    {
        QTest::addColumn<bool>("meetingListed");
        QTest::newRow("Meeting in the type list") << true;
        QTest::newRow("no Meeting in the type list") << false;
    }
    // A new note gets the type Meeting whether or not the list offers it. Without the entry the
    // combo box shows nothing, yet the record keeps Meeting, and saving must not overwrite it with
    // the empty text of the box.
    void newNoteDefaults()
    {
        QFETCH(bool, meetingListed);
        // Removed before the window opens, so that the editor never sees a type list with Meeting
        // in it.
        if (!meetingListed)
            db().exec("delete from ActionType where Action_Name='Meeting'");
        TFrm_ActiveList& w = openNotes(42, 0, 1);
        QCOMPARE(w.Addflag, 1);
        QCOMPARE(w.Ads_ActiveList->state(), DataSet::Insert);
        QCOMPARE(w.Ads_ActiveList->text("ActiveType"), QString("Meeting"));
        QCOMPARE(w.Dt_Time->dateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 0, 12)));
        QCOMPARE(w.Cb_Type->currentText(), meetingListed ? QString("Meeting") : QString());
        QCOMPARE(w.Lbl_FileInfo->text(), QString("File Size: 0 Byte"));
        w.Btn_Save->click();
        const qint64 ids = db().scalar("select max(ids) from ActiveList").toLongLong();
        QCOMPARE(note(ids, "CustId").toLongLong(), qint64(42));
        QCOMPARE(note(ids, "ActiveType").toString(), QString("Meeting"));
        QCOMPARE(note(ids, "ActiveDate").toString(), QString("2026-06-15 10:00:12"));
        QCOMPARE(note(ids, "AFileFlag").toInt(), 0);
        // Reading the column as bytes would give an empty array for NULL and for an empty blob
        // alike; typeof shows that no attachment is stored as NULL.
        QCOMPARE(note(ids, "typeof(ActiveFile)").toString(), QString("null"));
    }

    void notesOfACardOnly_positionAndCounter()
    {
        addNote(1, "a");
        const qint64 b = addNote(1, "b");
        addNote(2, "other card");
        // No row has a negative ids, so a leftover -5 would show that closing wrote nothing back.
        qint32 recno = -5;
        TFrm_ActiveList& w = openNotes(1, qint32(b), 0, &recno);
        // Three notes exist but only the two of card 1 are listed. The window was asked for note
        // b, the second of them, hence the counter "2 / 2" below.
        QCOMPARE(w.Ads_ActiveList->recordCount(), 2);
        QCOMPARE(w.Edt_Memo->toPlainText(), QString("b"));
        QCOMPARE(w.recordCounterText(), QString("Records:  2 / 2"));
        QCOMPARE(w.Pub_ActiveListWhere, QString(" where custid=1"));
        w.Nav_Prior->click();
        QCOMPARE(w.Edt_Memo->toPlainText(), QString("a"));
        w.Btn_Close->click();
        // After Prior the current note is a, inserted directly before b, so its ids is b - 1. The
        // window hands back the note current at closing, not the one it was opened on.
        QCOMPARE(recno, qint32(b - 1));
    }

    // Covers two fallbacks: an ids that is not in the list leaves the first note current, and a
    // card without notes leaves the caller's variable as it was.
    void aNoteNotListedLeavesTheFirstAndAnEmptyListHandsNothingBack()
    {
        const qint64 a = addNote(1, "a");
        TFrm_ActiveList& w = openNotes(1, 9999);
        QCOMPARE(w.Ads_ActiveList->value("ids").toLongLong(), a);
        // The first window has to go before openNotes() points m_notes at another one. The
        // reference w must not be used from here on.
        delete m_notes.data();

        qint32 recno = 77;
        TFrm_ActiveList& empty = openNotes(3, 0, 0, &recno);
        // With no current note, Edit must not leave viewing mode and Delete must not even ask, so
        // no answer is queued for either click.
        empty.Btn_Edit->click();
        empty.Btn_del->click();
        QCOMPARE(empty.ViewFlag, 1);
        QVERIFY(prompts().shown.isEmpty());
        empty.Btn_Close->click();
        QCOMPARE(recno, 77);
    }

    void deletingAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("OK") << int(MsgOk) << 0;
        QTest::newRow("Cancel") << int(MsgCancel) << 1;
    }
    // Only OK removes the row; Cancel leaves it. The text and the caption of the question are
    // checked for both answers.
    void deletingAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        addNote(1, "a");
        TFrm_ActiveList& w = openNotes(1);
        // Answers are queued before the click, because the prompt takes its reply while click() is
        // still running.
        prompts().answers.enqueue(answer);
        w.Btn_del->click();
        QCOMPARE(prompts().lastText(), QString("Do you Confirm to Delete Current Record?"));
        QCOMPARE(prompts().shown.last().caption, QString("Information"));
        QCOMPARE(db().scalar("select count(*) from ActiveList").toInt(), left);
    }

    void attachReplaceRemoveAndCancel_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("saveOrCancel");
        // Names the attachment expected in the row at the end: "old" is the one inserted with the
        // note, "new" and "second" are the two files on disk, and "none" means no attachment.
        QTest::addColumn<QString>("stored"); // "old", "new", "second", "none"
        QTest::newRow("attach and save") << QStringList{"attach"} << "save" << "new";
        QTest::newRow("attach twice: the second wins") << QStringList{"attach", "attach2"} << "save" << "second";
        QTest::newRow("remove and save") << QStringList{"remove"} << "save" << "none";
        QTest::newRow("remove then cancel restores") << QStringList{"remove"} << "cancel" << "old";
        QTest::newRow("replace then cancel restores") << QStringList{"attach"} << "cancel" << "old";
        QTest::newRow("cancelled dialog keeps the earlier attach") << QStringList{"attach", "giveup"} << "save" << "new";
        QTest::newRow("remove answered Cancel") << QStringList{"keep"} << "save" << "old";
    }
    // Plays a list of attachment steps in edit mode, then saves or cancels, and checks that bytes,
    // name, flag, size and labels all agree. For "attach", "giveup", save: the first click takes
    // new.doc, the second finds no queued name and changes nothing, so the row ends with the 2500
    // bytes of new.doc.
    void attachReplaceRemoveAndCancel()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, saveOrCancel);
        QFETCH(QString, stored);
        // Sizes and seeds all differ, so bytes of one file stored with the size or name of another
        // cannot pass.
        const QByteArray oldBytes = bytesOf(1000, 1), newBytes = bytesOf(2500, 2), secondBytes = bytesOf(40, 3);
        const QString newPath = file("new.doc", newBytes), secondPath = file("second.zip", secondBytes);
        const qint64 ids = addNote(1, "n", oldBytes, "/old/place/old.xls");
        TFrm_ActiveList& w = openNotes(1);
        w.Btn_Edit->click();
        for (const QString& step : steps) {
            if (step == "attach" || step == "attach2") {
                prompts().fileNames.enqueue(step == "attach" ? newPath : secondPath);
                w.Btn_AddFile->click();
            } else if (step == "giveup") {
                // Nothing is queued here, which the scripted file dialog reports as given up by
                // the user.
                w.Btn_AddFile->click();
            } else {
                // Both "remove" and "keep" click the same button and get the same question; only
                // the answer differs.
                prompts().answers.enqueue(step == "keep" ? MsgCancel : MsgOk);
                w.Btn_ClearFile->click();
                QCOMPARE(prompts().lastText(), QString("Do you Confirm to Delete the Attached File?"));
            }
        }
        (saveOrCancel == "save" ? w.Btn_Save : w.Btn_Cancel)->click();

        const QByteArray expected = stored == "old" ? oldBytes : stored == "new" ? newBytes
                                  : stored == "second"                         ? secondBytes
                                                                               : QByteArray();
        const QString name = stored == "old" ? "/old/place/old.xls" : stored == "new" ? newPath
                           : stored == "second"                               ? secondPath
                                                                              : QString();
        // Tells a removed attachment from an empty one, which the byte comparison on the next line
        // cannot do.
        QCOMPARE(note(ids, "typeof(ActiveFile)").toString(), stored == "none" ? QString("null") : QString("blob"));
        QCOMPARE(note(ids, "ActiveFile").toByteArray(), expected);
        QCOMPARE(note(ids, "AFName").toString(), name);
        QCOMPARE(note(ids, "AFileFlag").toInt(), stored == "none" ? 0 : 1);
        QCOMPARE(note(ids, "ActiveFileSize").toInt(), int(expected.size()));
        // The window must agree with the row after Cancel as well as after Save. For "none" the
        // name is empty and the size text is that of 0 bytes.
        QCOMPARE(w.Edt_AttachFile->text(), name);
        QCOMPARE(w.Lbl_FileInfo->text(), "File Size: " + ContactNotes::sizeText(expected.size()));
    }

    // The label starts with "File info:" while a chosen file is not yet saved and with "File
    // Size:" once it is stored, with the same number after it.
    void attachShowsFileInfoThenFileSize()
    {
        const QString path = file("big.bin", bytesOf(1234567));
        // The digit grouping follows the default locale, so it is fixed here; otherwise the
        // expected commas would depend on the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TFrm_ActiveList& w = openNotes(1, 0, 1);
        prompts().fileNames.enqueue(path);
        w.Btn_AddFile->click();
        QCOMPARE(w.Lbl_FileInfo->text(), QString("File info: 1,234,567 Byte"));
        QCOMPARE(w.Edt_AttachFile->text(), path);
        QCOMPARE(prompts().fileDialogCaptions.last(), QString("Add a File..."));
        w.Btn_Save->click();
        QCOMPARE(w.Lbl_FileInfo->text(), QString("File Size: 1,234,567 Byte"));
        // The default locale is process-wide, so the comma grouping would otherwise carry over
        // into the tests that run after this one.
        QLocale::setDefault(QLocale::c());
    }

    // An empty file is still an attachment: flag 1 and an empty blob instead of NULL. That
    // difference is what lets it be saved out again as a file of 0 bytes.
    void aZeroByteFileIsAnAttachment()
    {
        const QString empty = file("empty.txt", QByteArray());
        TFrm_ActiveList& w = openNotes(1, 0, 1);
        prompts().fileNames.enqueue(empty);
        w.Btn_AddFile->click();
        QCOMPARE(w.Lbl_FileInfo->text(), QString("File info: 0 Byte"));
        w.Btn_Save->click();
        const qint64 ids = db().scalar("select max(ids) from ActiveList").toLongLong();
        QCOMPARE(note(ids, "AFileFlag").toInt(), 1);
        QCOMPARE(note(ids, "typeof(ActiveFile)").toString(), QString("blob"));
        const QString out = m_dir->filePath("out.txt");
        // The target starts with 13 bytes, so a size of 0 at the end proves that saving out really
        // replaced the content and did not skip an empty attachment.
        writeFile(out, "something old");
        prompts().fileNames.enqueue(out);
        w.Sbtn_SaveAs->click();
        QVERIFY(QFile::exists(out));
        QCOMPARE(QFileInfo(out).size(), qint64(0));
    }

    void filesThatCannotBeAttached_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
    }
    // Choosing a path that is missing or is a folder must name that path in a message and leave
    // the earlier attachment alone, both in the window and after a later Save.
    void filesThatCannotBeAttached()
    {
        QFETCH(QString, kind);
        const QString path = m_dir->filePath("nothing");
        if (kind == "folder")
            QVERIFY(QDir(m_dir->path()).mkdir("nothing"));
        const qint64 ids = addNote(1, "n", bytesOf(10), "/keep.bin");
        TFrm_ActiveList& w = openNotes(1);
        w.Btn_Edit->click();
        prompts().fileNames.enqueue(path);
        w.Btn_AddFile->click();
        // The message shows the path with the platform's own separators, so the expected text is
        // converted the same way.
        QVERIFY2(prompts().lastText().contains(QDir::toNativeSeparators(path)), qPrintable(prompts().lastText()));
        QCOMPARE(w.Edt_AttachFile->text(), QString("/keep.bin"));
        w.Btn_Save->click();
        QCOMPARE(note(ids, "ActiveFile").toByteArray(), bytesOf(10));
        QCOMPARE(note(ids, "AFName").toString(), QString("/keep.bin"));
    }

    // Goes through three outcomes in turn on one note: dialog given up, file written, and target
    // not writable. The order matters, because the check that no prompt was shown holds only
    // before the failing attempt.
    void savingOutWritesTheStoredBytes()
    {
        const QByteArray stored = bytesOf(300000, 9);
        addNote(1, "n", stored, "/somewhere/report.pdf");
        TFrm_ActiveList& w = openNotes(1);
        // Given up: nothing is written although the name was offered.
        w.Sbtn_SaveAs->click();
        QCOMPARE(prompts().fileDialogCaptions.last(), QString("Attach File Save As ..."));
        // The stored name, folder included, is offered as the starting point, even though that
        // folder need not exist on this machine.
        QCOMPARE(prompts().fileDialogDirs.last(), QString("/somewhere/report.pdf"));
        const QString out = m_dir->filePath("copy.pdf");
        prompts().fileNames.enqueue(out);
        w.Sbtn_SaveAs->click();
        QCOMPARE(readFile(out), stored);
        QVERIFY(prompts().shown.isEmpty());
        // A place that cannot be written to is reported.
        prompts().fileNames.enqueue(m_dir->filePath("no/such/folder/x.pdf"));
        w.Sbtn_SaveAs->click();
        QCOMPARE(prompts().lastText(), QString("This File Can not be Saved!"));
    }

    // The desktop receives a copy that carries only the last part of the stored name. The name
    // here uses backslashes, so plan.xls must be cut out of it on systems where a backslash is no
    // separator too.
    void openingHandsATemporaryCopyToTheDesktop()
    {
        const QByteArray stored = bytesOf(5000, 4);
        addNote(1, "n", stored, "C:\\Docs\\plan.xls");
        addNote(1, "without file");
        TFrm_ActiveList& w = openNotes(1);
        w.Sbtn_Open->click();
        QCOMPARE(m_app->services.desktop->files.size(), 1);
        const QString copy = m_app->services.desktop->files.first();
        QCOMPARE(QFileInfo(copy).fileName(), QString("plan.xls"));
        QCOMPARE(readFile(copy), stored);
        w.Nav_Next->click();
        w.Sbtn_Open->click();
        // The second note has no attachment, so Open does nothing and the count stays at the one
        // file handed over before.
        QCOMPARE(m_app->services.desktop->files.size(), 1);
    }

    void closingWithTypingAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("notes");
        QTest::newRow("Save") << int(MsgYes) << true << 1;
        QTest::newRow("Discard") << int(MsgNo) << true << 0;
        QTest::newRow("Cancel") << int(MsgCancel) << false << 0;
    }
    // Closing a new note with unsaved typing asks exactly once. Yes stores the note and closes, No
    // closes without storing, and Cancel makes close() return false with the window still open and
    // nothing stored.
    void closingWithTypingAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, notes);
        TFrm_ActiveList& w = openNotes(1, 0, 1);
        w.Edt_Memo->setPlainText("typed");
        prompts().answers.enqueue(answer);
        QCOMPARE(w.close(), closed);
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(db().scalar("select count(*) from ActiveList where ActiveMemo='typed'").toInt(), notes);
    }

    // The disk fills up while the note's file is stored: nothing is written, and the window
    // stays as the user left it (typing, chosen file, mode) with the engine's message, so that
    // Save can be tried again once there is room.
    void aFileThatCannotBeStoredKeepsTheTyping_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new note") << true;
        QTest::newRow("edited note") << false;
    }
    // Caps the size of the database to make storing the file fail, checks that neither window nor
    // table changed, then lifts the cap and saves again without retyping. The second Save succeeds
    // only if the first left the typed text, the chosen file and the mode intact.
    void aFileThatCannotBeStoredKeepsTheTyping()
    {
        QFETCH(bool, adding);
        const qint64 old = addNote(1, "as stored");
        const QString path = file("big.bin", bytesOf(600 * 1024, 5));
        TFrm_ActiveList& w = openNotes(1, qint32(old));
        (adding ? w.Btn_New : w.Btn_Edit)->click();
        w.Edt_Memo->setPlainText("typed before the disk filled");
        prompts().fileNames.enqueue(path);
        w.Btn_AddFile->click();
        // Room for the note's row, none for its file.
        const int pages = db().scalar("pragma page_count").toInt();
        // Two spare pages cannot hold the 614400 bytes of the file: even with SQLite's largest
        // page of 65536 bytes it needs more than nine. The count is read just before Save, so
        // nothing done earlier eats into the allowance.
        db().exec(QStringLiteral("pragma max_page_count=%1").arg(pages + 2));
        w.Btn_Save->click();

        QCOMPARE(prompts().shown.size(), 1);
        // SQLite reports this condition as "database or disk is full"; only the word "full" is
        // required, so the text around it may change.
        QVERIFY2(prompts().lastText().contains("full"), qPrintable(prompts().lastText()));
        QCOMPARE(w.Addflag, adding ? 1 : 0);
        QCOMPARE(w.Editflag, adding ? 0 : 1);
        QVERIFY(w.Btn_Save->isEnabled());
        QCOMPARE(w.Edt_Memo->toPlainText(), QString("typed before the disk filled"));
        QCOMPARE(w.Edt_AttachFile->text(), path);
        // A new note must not remain as a row without its file, so the count is still the one note
        // from the start, and that note keeps its old memo.
        QCOMPARE(db().scalar("select count(*) from ActiveList").toInt(), 1);
        QCOMPARE(note(old, "ActiveMemo").toString(), QString("as stored"));

        // Raises the page limit far above the current size, like room appearing on the disk.
        db().exec("pragma max_page_count=1073741823");
        w.Btn_Save->click();
        QCOMPARE(w.ViewFlag, 1);
        const qint64 saved = adding ? db().scalar("select max(ids) from ActiveList").toLongLong() : old;
        // The retry adds exactly one row for a new note and none for an edited one, so the failed
        // attempt left no duplicate behind.
        QCOMPARE(db().scalar("select count(*) from ActiveList").toInt(), adding ? 2 : 1);
        QCOMPARE(note(saved, "ActiveMemo").toString(), QString("typed before the disk filled"));
        QCOMPARE(note(saved, "ActiveFile").toByteArray(), bytesOf(600 * 1024, 5));
        QCOMPARE(note(saved, "AFName").toString(), path);
        QCOMPARE(note(saved, "CustId").toLongLong(), qint64(1));
    }

    // --- The date-and-time field of both editors -----------------------------------------

    void emptyDatesShowEmpty_data()
    {
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("note without a date") << false << QVariant() << "";
        QTest::newRow("note with a date") << false << QVariant("2024-01-02 10:00:00") << "2024-01-02 10:00:00";
        QTest::newRow("reminder without a date") << true << QVariant() << "";
        QTest::newRow("reminder with a date") << true << QVariant("2024-01-02 10:00:00") << "2024-01-02 10:00:00";
    }
    // A NULL date has to appear as an empty field and not as some default or minimum date. Both
    // editors are tested with the same stored values.
    void emptyDatesShowEmpty()
    {
        QFETCH(bool, reminders);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QDateTimeEdit* field = nullptr;
        if (reminders) {
            const qint64 r = addReminder("2024-01-02 10:00:00", "r");
            // No where clause is needed, as the table holds only the row just added. The update
            // comes before the window opens, so the editor loads the changed value.
            db().exec("update AlertList set AlertDate=@d", {{"d", stored}});
            field = openReminders(qint32(r)).Dt_AlertTime;
        } else {
            const qint64 n = addNote(1, "n");
            db().exec("update ActiveList set ActiveDate=@d", {{"d", stored}});
            field = openNotes(1, qint32(n)).Dt_Time;
        }
        // Trimming lets a field that shows only blanks count as empty.
        QCOMPARE(field->text().trimmed(), shown);
    }

    void tabLeavesTheDateInOneStep_data()
    {
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<QString>("next");
        QTest::newRow("note editor") << false << "Edt_Memo";
        QTest::newRow("reminder editor") << true << "Chk_AlertFlag";
    }
    // A plain QDateTimeEdit uses Tab to move between its sections, from year to month and so on.
    // Here a single Tab must reach the next control, so the focused object name is compared after
    // one key press. Both windows are put into adding mode first, since the note's date field is
    // disabled while viewing.
    void tabLeavesTheDateInOneStep()
    {
        QFETCH(bool, reminders);
        QFETCH(QString, next);
        QWidget* window = nullptr;
        QWidget* field = nullptr;
        if (reminders) {
            TFrm_AlertManage& w = openReminders();
            w.Btn_New->click();
            window = &w;
            field = w.Dt_AlertTime;
        } else {
            TFrm_ActiveList& w = openNotes(1, 0, 1);
            window = &w;
            field = w.Dt_Time;
        }
        // hasFocus() is true only inside the active window, so the window is activated and waited
        // for before focus is set.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        field->setFocus();
        QVERIFY(field->hasFocus());
        // The key goes to whichever widget holds the focus, as a real key press would, and not
        // straight to field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }

    // --- Reminder editor ------------------------------------------------------------------

    void newReminderDefaults()
    {
        TFrm_AlertManage& w = openReminders();
        w.Btn_New->click();
        QCOMPARE(w.Addflag, 1);
        QCOMPARE(w.Dt_AlertTime->dateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 0, 12)));
        QCOMPARE(w.Edt_PlayTimes->value(), 2);
        QVERIFY(w.Chk_AlertFlag->isChecked());
        QVERIFY(!w.Chk_Finished->isChecked());
        for (QSpinBox* lead : {w.Edt_Hour, w.Edt_Minute, w.Edt_Second})
            QCOMPARE(lead->value(), 0);
        w.Edt_Content->setPlainText("call back");
        w.Btn_Save->click();
        // Joins the row into one string so that a single comparison covers it: "100" is
        // NeedAlertFlag 1, Finishflag 0 and Passflag 0. In SQL, joining with NULL gives NULL, so
        // PlayPath goes through ifnull, and an unexpected NULL in another column would empty the
        // whole result.
        QCOMPARE(db().scalar("select AlertDate || '|' || PlayTimes || '|' || NeedAlertFlag || Finishflag || Passflag "
                             "|| '|' || AlertMemo || '|' || ifnull(PlayPath, 'null') from AlertList")
                     .toString(),
                 QString("2026-06-15 10:00:12|2|100|call back|null"));
    }

    void leadTimeRanges_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("hours") << "Edt_Hour" << 0 << 71;
        QTest::newRow("minutes") << "Edt_Minute" << 0 << 23;
        QTest::newRow("seconds") << "Edt_Second" << 0 << 59;
        // QSpinBox defaults to 0 to 99, so the full int range holds only if the editor sets it
        // explicitly.
        QTest::newRow("play times") << "Edt_PlayTimes" << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
    }
    // The limits are the same in each mode; what changes with New is whether the fields can be
    // typed into.
    void leadTimeRanges()
    {
        QFETCH(QString, editor);
        QFETCH(int, low);
        QFETCH(int, high);
        TFrm_AlertManage& w = openReminders();
        auto* spin = w.findChild<QSpinBox*>(editor);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), low);
        QCOMPARE(spin->maximum(), high);
        QVERIFY(spin->isReadOnly()); // viewing: typing is swallowed
        w.Btn_New->click();
        QVERIFY(!spin->isReadOnly());
    }

    void defaultMusic_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("present");
        QTest::newRow("music 1 present") << 1 << true;
        QTest::newRow("music 6 present") << 6 << true;
        QTest::newRow("music 9 missing") << 9 << false;
    }
    // A menu entry fills in the path only if its file exists under the application folder.
    // Otherwise the path stays empty, a message names the number, and saving still works with no
    // sound set.
    void defaultMusic()
    {
        QFETCH(int, n);
        QFETCH(bool, present);
        QVERIFY(QDir(m_dir->path()).mkpath("Resource/Music"));
        const QString path = m_dir->filePath(QStringLiteral("Resource/Music/VLQR_%1.mp3").arg(n));
        if (present)
            writeFile(path, "ID3");
        addReminder("2026-07-01 09:00:00", "r");
        TFrm_AlertManage& w = openReminders();
        w.Btn_Edit->click();
        // Indexed by n - 1. The sixth action has an object name unlike the others, Action11, which
        // is why 6 is among the tested numbers; its text is still "Music 6".
        const QStringList names{"Music11", "Music21", "Music31", "Music41", "Music51", "Action11", "Music71", "Music81", "Music91"};
        QAction* item = w.PMnu_Music->findChild<QAction*>(names[n - 1]);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Music %1").arg(n));
        item->trigger();
        QCOMPARE(w.Edt_FilePath->text(), present ? path : QString());
        if (!present)
            QCOMPARE(prompts().lastText(), QStringLiteral("Sorry, The Default Music File %1 Can not be Found!").arg(n));
        w.Btn_Save->click();
        QCOMPARE(db().scalar("select PlayPath from AlertList").toString(), present ? path : QString());
    }

    void browsingSetsThePathOnlyWhenConfirmed()
    {
        addReminder("2026-07-01 09:00:00", "r");
        TFrm_AlertManage& w = openReminders();
        w.Btn_Edit->click();
        // One name is queued for two clicks, so the second dialog is given up and must leave the
        // path alone. The file does not exist: browsing accepts the name without checking it.
        prompts().fileNames.enqueue("/sounds/a.wav");
        w.Btn_Browse->click();
        w.Btn_Browse->click(); // given up
        QCOMPARE(w.Edt_FilePath->text(), QString("/sounds/a.wav"));
        QCOMPARE(prompts().fileDialogCaptions.last(), QString("Selected Music File"));
    }

    void play_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for a playable file, "!" for a broken one
        QTest::addColumn<QString>("message");
        QTest::newRow("empty path") << "" << "The File() isn't existent";
        QTest::newRow("no such file") << "/no/such.mp3" << "The File(/no/such.mp3) isn't existent";
        QTest::newRow("cannot be played") << "!" << "This File can not be Played!";
        QTest::newRow("plays") << "@" << "";
    }
    // The expected message doubles as the expected outcome: an empty one means that no prompt
    // appeared, Playflag is set and a sound is playing; any other text means that none of this
    // happened.
    void play()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The real path is known only once the temporary folder exists, so the data rows use marks
        // that are swapped here for a written file. For "!" the file exists too, but the scripted
        // sound refuses it, which separates "not found" from "cannot be played".
        if (path == "@" || path == "!") {
            const QString real = file(path == "@" ? "good.wav" : "bad.wav", "RIFF");
            if (path == "!")
                sound().unplayable.insert(real);
            path = real;
        }
        db().exec("insert into AlertList (AlertDate, PlayPath) values ('2026-07-01 09:00:00', @p)",
                  {{"p", path.isEmpty() ? QVariant() : path}});
        TFrm_AlertManage& w = openReminders();
        w.Act_Play->trigger();
        QCOMPARE(prompts().lastText(), message);
        QCOMPARE(w.Playflag, message.isEmpty());
        QCOMPARE(sound().playing() != nullptr, message.isEmpty());
    }

    // Follows one sound through the conditions for Stop: ignored before anything was played,
    // effective after Play, and ignored again once the path is empty. Closing the window must then
    // end the sound that was left playing.
    void stopRules()
    {
        const QString wav = file("s.wav", "RIFF");
        db().exec("insert into AlertList (AlertDate, PlayPath) values ('2026-07-01 09:00:00', @p)", {{"p", wav}});
        TFrm_AlertManage& w = openReminders();
        w.Act_Stop->trigger(); // nothing started: nothing to stop
        QCOMPARE(sound().log, QStringList());
        w.Btn_Play->click();
        w.Btn_Stop->click();
        // The exact log shows that the earlier Stop reached the sound service not at all and that
        // Play opens the file before starting it.
        QCOMPARE(sound().log, (QStringList{"open " + wav, "play", "stop"}));
        // Play again, then empty the path: Stop does nothing while the sound goes on.
        w.Act_Play->trigger();
        w.Btn_Edit->click();
        w.Edt_FilePath->clear();
        w.Act_Stop->trigger();
        QVERIFY(sound().playing());
        // Closing ends it.
        w.Btn_Cancel->click();
        // Btn_Close is disabled while editing, and click() on a disabled button does nothing, so
        // Cancel has to bring the window back to viewing first.
        w.Btn_Close->click();
        QVERIFY(!sound().playing());
    }

    void closingHandsBackTheCurrentReminder_data()
    {
        QTest::addColumn<int>("reminders");
        QTest::newRow("empty list") << 0;
        QTest::newRow("two reminders") << 2;
    }
    // With two reminders the window opens on the last one and hands its key back. With none, last
    // stays 0 and the variable must change from -1 to 0, unlike the note editor, which leaves it
    // untouched for an empty list.
    void closingHandsBackTheCurrentReminder()
    {
        QFETCH(int, reminders);
        qint64 last = 0;
        for (int i = 0; i < reminders; ++i)
            last = addReminder("2026-07-01 09:00:00", "r");
        qint32 recno = -1;
        TFrm_AlertManage& w = openReminders(qint32(last), &recno);
        // The same number fits both places because the current reminder is the last one: "2 / 2"
        // with two rows and "0 / 0" with none.
        QCOMPARE(w.recordCounterText(), QStringLiteral("Records:  %1 / %2").arg(reminders).arg(reminders));
        w.Btn_Close->click();
        QCOMPARE(recno, qint32(last));
    }

    void reminderModesAndControls_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("viewing") << "view"
                                 << QStringList{"Btn_New", "Btn_Edit", "Btn_Del", "Btn_Close", "Nav", "Btn_Play", "Btn_Stop"};
        QTest::newRow("editing") << "edit"
                                 << QStringList{"Btn_Save", "Btn_Cancel", "Btn_Browse", "Btn_music", "Btn_Play", "Btn_Stop",
                                                "Chk_Finished", "Chk_AlertFlag"};
    }
    // Play and Stop stay enabled in both modes, so a sound can be tried out while its reminder is
    // being edited. The content field turns read-only in viewing mode instead of being disabled,
    // hence its separate check.
    void reminderModesAndControls()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, enabled);
        addReminder("2026-07-01 09:00:00", "r");
        TFrm_AlertManage& w = openReminders();
        if (step == "edit")
            w.Btn_Edit->click();
        QCOMPARE(enabledOf(&w, kReminderControls), enabled);
        QCOMPARE(w.Edt_Content->isReadOnly(), step == "view");
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// include has to follow because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestNoteEditors)
#include "tst_noteeditors.moc"
