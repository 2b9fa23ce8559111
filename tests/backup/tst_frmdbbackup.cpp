// The backup program's window in this process: its two pages and their texts, the word box that
// writes in capitals, where the file dialogs start, the backup chosen with Open, and closing.
// What the commands do to files and programs is tested end to end in tst_basekeep.

#include "backup/DatabaseBackup.h"
#include "backup/ui/FrmBackupKey.h"
#include "backup/ui/FrmDBBackup.h"
#include "foundation/Database.h"
#include "foundation/Deployment.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/ui/TextFields.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include "TestPaths.h"

using namespace vlm;

namespace {

// The texts a page shows, in alphabetical order.
QStringList labelTexts(QWidget* page)
{
    // findChildren walks the whole widget tree below the page, so labels nested in frames or group
    // boxes count too. Hidden ones count as well: the result tells what the page holds, not what
    // is on screen.
    QStringList out;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    // The order of findChildren follows how the widgets were built. Sorting makes the result
    // independent of it, while duplicates stay: a page with two bullets yields two bullets.
    out.sort();
    return out;
}

// Takes the list by value so that a braced list can be passed directly. It sorts as labelTexts
// does, so expected and actual texts line up in whatever order a test spells them.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The key of this installation in these tests. The deploy.ini written by a test and the databases
// made by makeCards must carry the same key, otherwise the window could not open its own database.
const QString kKey = QStringLiteral("window-test-key");

// Succeeds only if the file opens and takes every byte. Missing parent folders are not created, so
// a caller writing into a subfolder runs mkpath first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A database of this program holding cards with the given last names.
void makeCards(const QString& path, const QStringList& cards, const QString& key = kKey)
{
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(path, key, res + "schema.sql", res + "seed.sql");
    Database db;
    db.open(path, key);
    // Card_ID counts up from 1 in list order, and cardsOf sorts by Card_ID, so {"Xu", "Yates"}
    // comes back as exactly that list.
    int number = 1;
    for (const QString& name : cards)
        db.exec("insert into BusinessCard (Card_ID, LastName, Pid) values (@n, @name, 1)",
                {{"n", number++}, {"name", name}});
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing
// contents therefore detects a lost file only if it held something before.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs action on the key window as soon as it is shown (it runs its own event loop). The
// watching ends with the returned object.
std::unique_ptr<QObject> onKeyWindow(const std::function<void(TFrm_BackupKey*)>& action)
{
    // The timer is a child of this object, so destroying the object deletes the timer and ends the
    // polling. A caller that drops the returned pointer at once would watch nothing.
    auto owner = std::make_unique<QObject>();
    auto* poll = new QTimer(owner.get());
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        // qobject_cast gives null for a modal widget of another type and for no modal widget at
        // all, so the poll simply goes on until the key window is the one in front.
        if (auto* w = qobject_cast<TFrm_BackupKey*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before the action, not after it: the action clicks in the window and may let
            // events run, and another timeout would then start the action a second time.
            poll->stop();
            action(w);
        }
    });
    // Nothing fires until an event loop runs. The caller sets this up first and then makes the
    // click that opens the key window, whose own loop delivers the timeouts.
    poll->start(10);
    return owner;
}

// With the default key this checks more than the names: the database must also open with this
// installation's key, which is how the restore tests see that a foreign backup was given the new
// key.
QStringList cardsOf(const QString& path, const QString& key = kKey)
{
    Database db;
    db.open(path, key);
    QStringList out;
    Statement st(db, "select LastName from BusinessCard order by Card_ID");
    while (st.step())
        out << st.value(0).toString();
    return out;
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so a row
// starts with an empty program folder and with no queued answers or recorded messages from the row
// before.
class TestFrmDBBackup : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    // Plays the program folder: the windows are given its path, and deploy.ini, VLMDB.vlm, Backup
    // and Resource are laid out in it as a test needs them.
    std::optional<QTemporaryDir> m_folder;
    // Valid only between init and cleanup, since the optional is empty outside them. Tests queue
    // file names and answers here and read back what was shown.
    test::ScriptedPrompts& prompts() { return *m_services->prompts; }

private Q_SLOTS:
    void init()
    {
        m_services.emplace();
        m_folder.emplace();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init, so the services are still there while the
        // folder is removed.
        m_folder.reset();
        m_services.reset();
    }

    void firstPageThenSections()
    {
        TFrm_DBBackup w(m_folder->path());
        QCOMPARE(w.windowTitle(), QString("Velmora Backup/Restore Database"));
        // Checked between construction and show: building the window must leave the disk alone,
        // and the folder appears with the first show.
        QVERIFY(!QFile::exists(m_folder->filePath("Backup")));
        w.show();
        QVERIFY(QFileInfo(m_folder->filePath("Backup")).isDir()); // made for the dialogs
        QVERIFY(w.firstPageShown());
        QVERIFY(w.Btn_Next->isVisible());
        QVERIFY(!w.Btn_Restore->isVisible());
        QCOMPARE(w.Btn_Next->text(), QString("&Next"));
        QCOMPARE(w.Btn_Close->text(), QString("&Close"));
        QCOMPARE(labelTexts(w.Pnl_First),
                 sorted({"Velmora", "Note:", "\u2022", "Backup Database", "Backup Database Need Close  Velmora.",
                              "\u2022", "Restore Database", "Restore Database Need Close  Velmora. ",
                              "Once Restore Database,  All the Data will be Restored, and Velmora",
                              " will be Restarted.",
                              "If You Confirm to Backup Database/Restore Database, Please Press Button \"Next\" ."}));

        // No main program runs for this folder: no question, straight to the sections.
        w.Btn_Next->click();
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(!w.firstPageShown());
        QVERIFY(!w.Btn_Next->isVisible());
        QVERIFY(w.Btn_Restore->isVisible());
        QCOMPARE(w.Btn_Restore->text(), QString("&Restore"));
        QCOMPARE(labelTexts(w.Pnl_Sections),
                 sorted({"Backup Database", "Backup Database  Files Path", "Restore Database",
                              "Restore Database Files Path", "If you are sure to Restore database , ",
                              "Please type the word 'OK'  in the  text box", "and then press the button 'Restore'.",
                              "Note:", " Once Restore Database,  all the Data will be Restored, ",
                              "and Velmora will be Restarted.",
                              "A backup opens only with the database key of this installation, kept in deploy.ini. "
                              "To restore it on another computer or after reinstalling Velmora you need that key: "
                              "save a copy of it and keep it apart from the backups."}));
        QCOMPARE(w.Btn_Save->text(), QString("Backup"));
        QCOMPARE(w.Btn_SaveKey->text(), QString("Save &Key..."));
        QCOMPARE(w.Btn_Open->text(), QString("Open"));
        // Both path boxes are read-only, so a path gets into them through the file dialogs and not
        // by typing.
        QVERIFY(w.Edt_Backup->isReadOnly());
        QVERIFY(w.Edt_Restore->isReadOnly());
        // The window keeps the size of its contents.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }

    void wordBoxWritesCapitals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small letters") << "ok" << "OK";
        QTest::newRow("mixed") << "oK" << "OK";
        // The typed text has 14 characters. The box stops taking keys after ten, which leaves
        // "restore it" and shows "RESTORE IT".
        QTest::newRow("at most ten") << "restore it now" << "RESTORE IT";
        QTest::newRow("digits stay") << "ok1" << "OK1";
    }
    void wordBoxWritesCapitals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFrm_DBBackup w(m_folder->path());
        w.show();
        // The text goes in as single key events, the way a user enters it, so the length limit and
        // the change to capitals are exercised at each letter.
        QTest::keyClicks(w.Edt_OK, typed);
        QCOMPARE(w.Edt_OK->text(), shown);
    }

    void dialogsStartInBackupAndOpenKeepsTheLastChoice()
    {
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        // No file of this name is created. Open takes the choice without looking for the file;
        // that it exists is checked when the restore starts, as the "file missing" row of
        // oneEnterRestoresOnce shows.
        const QString first = m_folder->filePath("first.vlm");
        // Answers for the two Open dialogs in order; the empty name stands for a dialog that was
        // cancelled.
        prompts().fileNames << first << QString();
        w.Btn_Open->click();
        QCOMPARE(w.restoreFile(), first);
        w.Btn_Open->click(); // given up: the earlier choice stays
        QCOMPARE(w.restoreFile(), first);
        // The box shows the path with the platform's separators, while restoreFile() gives it back
        // as the dialog delivered it.
        QCOMPARE(w.Edt_Restore->text(), QDir::toNativeSeparators(first));
        w.Btn_Save->click(); // given up: nothing copied, nothing said
        // The expected folder ends in a slash because the recorded start folder is compared as
        // plain text. The three entries belong to two Open dialogs and one Save dialog, cancelled
        // ones included.
        const QString backupDir = QDir(m_folder->path()).filePath("Backup") + "/";
        QCOMPARE(prompts().fileDialogDirs, QStringList({backupDir, backupDir, backupDir}));
        QCOMPARE(prompts().fileDialogCaptions,
                 QStringList({"Restore Database File", "Restore Database File", "Backup Database File"}));
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(w.Edt_Backup->text().isEmpty());
    }

    void restoreWithoutAChosenFileDoesNothing()
    {
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        // The right word is typed, so the missing file is the one thing that holds the restore
        // back. The window then stays open without a message.
        QTest::keyClicks(w.Edt_OK, "ok");
        w.Btn_Restore->click();
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(w.isVisible());
    }

    // Enter in the word box and the window's default button are one way to restore, not two.
    void oneEnterRestoresOnce_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("file"); // "good" or "missing"
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("word missing") << "" << "good" << QStringList{"Please type the word \"OK\" in the text box."};
        QTest::newRow("file missing") << "ok" << "missing" << QStringList{"The File(<file>) isn't existent."};
        QTest::newRow("restored, launch cancelled")
            << "ok" << "good"
            << QStringList{"Do you Confirm to Restore the Database File?",
                           "Restore Database successful,Do you Confirm to Launch Velmora?"};
    }
    void oneEnterRestoresOnce()
    {
        QFETCH(QString, word);
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        QVERIFY(writeFile(m_folder->filePath("deploy.ini"), "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n"));
        // The installed database holds Ames and the backup holds Xu, so a single name tells which
        // of the two is in place at the end.
        makeCards(m_folder->filePath("VLMDB.vlm"), {"Ames"});
        const QString backup = m_folder->filePath("Backup/March.vlm");
        if (file == "good") {
            QVERIFY(QDir().mkpath(m_folder->filePath("Backup")));
            makeCards(backup, {"Xu"});
        }
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        // In the "missing" row this path is still chosen in the dialog, although nothing was
        // written there.
        prompts().fileNames << backup;
        w.Btn_Open->click();
        prompts().answers << MsgOk << MsgCancel; // restore: yes; start Velmora: no
        w.Edt_OK->setFocus();
        QTest::keyClicks(w.Edt_OK, word);
        // QLineEdit signals Return and also lets the key travel on to the dialog, which clicks its
        // default button. If both led to a restore, the messages would appear a second time and
        // the comparison of texts would fail.
        QTest::keyClick(w.Edt_OK, Qt::Key_Return);
        QCOMPARE(prompts().texts(), messages.replaceInStrings("<file>", QDir::toNativeSeparators(backup)));
        QVERIFY(w.isVisible());
        // Two messages mean the restore was confirmed and done, so Xu is expected. One message
        // means it was turned down before the question, and Ames must still be there.
        QCOMPARE(cardsOf(m_folder->filePath("VLMDB.vlm")),
                 QStringList{messages.size() == 2 ? "Xu" : "Ames"});
    }

    // The program's own files are never replaced, by a backup or a saved key, whatever path
    // names them.
    void ownFilesAreRefused_data()
    {
        QTest::addColumn<QString>("command"); // "backup" or "key"
        QTest::addColumn<QString>("target");  // relative to the program folder
        QTest::addColumn<QString>("own");     // the own file it names; empty: not refused
        // Each target is tried with both commands: 2 commands times 11 targets make 22 rows.
        // Backing up and saving the key are separate ways to write a file, and both must refuse.
        for (const char* command : {"backup", "key"}) {
            const QString c = QString::fromLatin1(command);
            QTest::addRow("%s over deploy.ini", command) << c << "deploy.ini" << "deploy.ini";
            QTest::addRow("%s over VLMDB.vlm", command) << c << "VLMDB.vlm" << "VLMDB.vlm";
            QTest::addRow("%s over VLM.ini", command) << c << "VLM.ini" << "VLM.ini";
            QTest::addRow("%s over vlm", command) << c << "vlm" << "vlm";
            QTest::addRow("%s over basekeep", command) << c << "basekeep" << "basekeep";
            QTest::addRow("%s over the shipped deploy.ini", command)
                << c << "Resource/deploy.shipped.ini" << "Resource/deploy.shipped.ini";
            // As text this path differs from Resource/deploy.shipped.ini, yet it names the same
            // file. Comparing the paths as strings would let it through.
            QTest::addRow("%s over the shipped deploy.ini through a roundabout path", command)
                << c << "Backup/../Resource/deploy.shipped.ini" << "Resource/deploy.shipped.ini";
            QTest::addRow("%s over deploy.ini through a roundabout path", command)
                << c << "Backup/../deploy.ini" << "deploy.ini";
            // Backup/linked is a symbolic link to the program folder, so this target leads to
            // deploy.ini only once the link is followed.
            QTest::addRow("%s over deploy.ini through a linked folder", command)
                << c << "Backup/linked/deploy.ini" << "deploy.ini";
            // A hard link is a full second name with no link to follow, so even the resolved path
            // differs from deploy.ini. The two can be matched only by the identity of the file
            // itself.
            QTest::addRow("%s over a second name of deploy.ini", command) << c << "Backup/hard.ini" << "deploy.ini";
            // The counterpart to the refusals: a new name in the Backup folder must go through,
            // which shows that the check does not turn down everything inside the program folder.
            QTest::addRow("%s to a new file", command) << c << "Backup/new.vlm" << "";
        }
    }
    void ownFilesAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(QString, own);
        const QString folder = m_folder->path();
        QVERIFY(writeFile(m_folder->filePath("deploy.ini"), "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n"));
        makeCards(m_folder->filePath("VLMDB.vlm"), {"Ames"});
        QVERIFY(QDir().mkpath(m_folder->filePath("Resource")));
        // Each file holds its own name, so the comparison at the end also notices one of them
        // being overwritten with another.
        for (const char* name : {"VLM.ini", "vlm", "basekeep", "Resource/deploy.shipped.ini"})
            QVERIFY(writeFile(m_folder->filePath(name), QByteArray("own file ") + name));
        QVERIFY(QDir().mkpath(m_folder->filePath("Backup")));
        QVERIFY(QFile::link(folder, m_folder->filePath("Backup/linked")));
        // ::link gives 0 on success and needs both names in the file system's encoding, which
        // encodeName supplies. deploy.ini must already exist, and so must the Backup folder.
        QVERIFY(::link(QFile::encodeName(m_folder->filePath("deploy.ini")).constData(),
                       QFile::encodeName(m_folder->filePath("Backup/hard.ini")).constData())
                == 0);
        // Taken when all files and links are in place but before the window exists, so a change
        // made by showing the window or by the command counts as a difference.
        QMap<QString, QByteArray> before;
        for (const char* name : {"deploy.ini", "VLMDB.vlm", "VLM.ini", "vlm", "basekeep", "Resource/deploy.shipped.ini"})
            before[name] = readAll(m_folder->filePath(name));
        // QDir::filePath joins without tidying up, so "Backup/../deploy.ini" reaches the window
        // with its ".." still in it.
        const QString path = QDir(folder).filePath(target);

        TFrm_DBBackup w(folder);
        w.show();
        w.Btn_Next->click();
        prompts().fileNames << path;
        (command == "backup" ? w.Btn_Save : w.Btn_SaveKey)->click();
        // The message names the path as it was chosen and then the own file it hits: for
        // "Backup/hard.ini" it shows that path and "deploy.ini".
        if (!own.isEmpty()) {
            QCOMPARE(prompts().texts(),
                     QStringList{QString("%1 is Velmora's own file %2 and must not be replaced. Please choose another "
                                         "file.").arg(QDir::toNativeSeparators(path), own)});
            QVERIFY(w.Edt_Backup->text().isEmpty());
            // The backup function is also called without the window. It has to refuse by itself
            // and name the file in its reason, so that callers other than this window are held to
            // the same rule.
            if (command == "backup") {
                QString why;
                QVERIFY(!backupDatabase(folder, path, &why));
                QVERIFY2(why.contains(own), qPrintable(why));
            }
        } else {
            QCOMPARE(prompts().shown.size(), 1);
            QVERIFY(QFileInfo::exists(path));
        }
        // Runs for the refused rows and for the new file alike: writing an allowed target must not
        // touch the program's files either. Each of them had content before, so a deleted file
        // shows up as a difference.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(readAll(m_folder->filePath(it.key())) == it.value(), qPrintable(it.key()));
    }

    // The key a backup needs elsewhere, saved to a file of the user's choice that only the user
    // can read, in the form the restore reads it back from.
    void keyIsSavedForTheOwnerOnly()
    {
        QVERIFY(writeFile(m_folder->filePath("deploy.ini"), "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n"));
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        const QString file = m_folder->filePath("Backup/our key.ini");
        prompts().fileNames << file;
        w.Btn_SaveKey->click();
        QCOMPARE(prompts().fileDialogCaptions, QStringList{"Save Database Key"});
        // Unlike the backup dialogs, this one is given a folder together with a suggested file
        // name.
        QCOMPARE(prompts().fileDialogDirs, QStringList{w.backupFolder() + "Velmora database key.ini"});
        QCOMPARE(prompts().shown.size(), 1);
        QVERIFY2(prompts().lastText().startsWith("The database key was saved to " + QDir::toNativeSeparators(file)),
                 qPrintable(prompts().lastText()));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // The mask 07777 drops the file type and keeps the permission bits. 0600 is read and write
        // for the owner; a file created in the plain way under a umask of 022 would have 0644 and
        // fail here.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        // A missing entry turns into an empty string, which cannot equal kKey, so the check fails
        // instead of reading an empty optional.
        QCOMPARE(readDeployValue(file, kDeploySection, kPasswordKey).value_or(QString()), kKey);
    }

    // The shipped key is read from the program folder when asked for; a folder without it (or
    // with a copy that cannot be read) has no shipped key, and no error.
    void shippedKeyComesFromTheProgramFolder_data()
    {
        QTest::addColumn<QByteArray>("ini"); // Resource/deploy.shipped.ini; null: missing
        QTest::addColumn<QVariant>("key");   // null: no shipped key
        // The value runs from the first "=" to the end of the line: "abc=d " keeps its second "="
        // and its trailing space. A key trimmed or cut there would no longer open the database.
        QTest::newRow("shipped deploy.ini") << QByteArray("; shipped\n[Deployment]\nDatabasePassword=abc=d \nKeyOrigin=shipped\n")
                                            << QVariant("abc=d ");
        QTest::newRow("file missing") << QByteArray() << QVariant();
        QTest::newRow("no key") << QByteArray("[Deployment]\nKeyOrigin=shipped\n") << QVariant();
        QTest::newRow("empty key") << QByteArray("[Deployment]\nDatabasePassword=\n") << QVariant();
        QTest::newRow("key of another section") << QByteArray("[Other]\nDatabasePassword=x\n") << QVariant();
        // The byte C3 opens a two-byte UTF-8 character and needs a byte from 80 to BF after it. 28
        // is "(", so the value is not valid text and counts as no key.
        QTest::newRow("not text") << QByteArray("[Deployment]\nDatabasePassword=\xC3\x28\n") << QVariant();
    }
    void shippedKeyComesFromTheProgramFolder()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QVariant, key);
        // This installation's own key never stands in for the shipped one.
        QVERIFY(writeFile(m_folder->filePath("deploy.ini"), "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n"));
        // isNull, not isEmpty: a null array means the file is not written at all, while an empty
        // one would still create an empty file.
        if (!ini.isNull()) {
            QVERIFY(QDir().mkpath(m_folder->filePath("Resource")));
            QVERIFY(writeFile(shippedDeployFile(m_folder->path()), ini));
        }
        QCOMPARE(shippedDeployFile(m_folder->path()), m_folder->filePath("Resource/deploy.shipped.ini"));
        const std::optional<QString> shipped = shippedDatabaseKey(m_folder->path());
        QCOMPARE(shipped.has_value(), key.isValid());
        if (shipped)
            QCOMPARE(*shipped, key.toString());
    }

    // A backup of another installation: this installation's key and the shipped one (from
    // Resource/deploy.shipped.ini) are tried, then the key is asked for (typed, or read from that installation's deploy.ini or a saved
    // key file) and the restored database gets this installation's key.
    void restoreOfAnotherInstallationsBackup_data()
    {
        // "this", "shipped", "shipped, no file" (Resource/deploy.shipped.ini missing), "other", "text"
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("how");    // how the key is given when asked
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("restored");
        const QStringList done{"Do you Confirm to Restore the Database File?",
                               "Restore Database successful,Do you Confirm to Launch Velmora?"};
        const QString wrong = "This key does not open the backup <file>.";
        QTest::newRow("this installation's key") << "this" << "none" << done << true;
        QTest::newRow("the shipped key") << "shipped" << "none" << done << true;
        // The backup carries the shipped key, but Resource/deploy.shipped.ini is not laid out.
        // Neither known key opens it, so the same key has to be typed.
        QTest::newRow("the shipped key, its file missing: typed") << "shipped, no file" << "typed" << done << true;
        QTest::newRow("typed, Enter") << "other" << "typed" << done << true;
        QTest::newRow("read from its deploy.ini") << "other" << "deploy.ini" << done << true;
        QTest::newRow("read from a saved key file") << "other" << "key file" << done << true;
        QTest::newRow("a wrong key, then the right one") << "other" << "wrong first" << (QStringList{wrong} + done)
                                                         << true;
        QTest::newRow("a deploy.ini without a key, then given up")
            << "other" << "empty deploy.ini"
            << QStringList{"The file <ini> holds no database key (DatabasePassword in section [Deployment])."}
            << false;
        QTest::newRow("given up") << "other" << "cancel" << QStringList{} << false;
        // A file that is no database is turned down before any key is asked for; "none" makes the
        // test fail if the key window appears.
        QTest::newRow("not a database: not asked") << "text" << "none"
                                                   << QStringList{"This File isn't Velmora's Database Backup file, "
                                                                  "Restore Abort!"}
                                                   << false;
    }
    void restoreOfAnotherInstallationsBackup()
    {
        QFETCH(QString, backup);
        QFETCH(QString, how);
        QFETCH(QStringList, messages);
        QFETCH(bool, restored);
        QVERIFY(writeFile(m_folder->filePath("deploy.ini"), "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n"));
        makeCards(m_folder->filePath("VLMDB.vlm"), {"Ames"});
        QTemporaryDir other; // the installation that made the backup
        const QString otherKey = "key-of-the-other-installation";
        QVERIFY(writeFile(other.filePath("deploy.ini"), "; theirs\n[Deployment]\nDatabasePassword=" + otherKey.toUtf8()
                                                            + "\nKeyOrigin=installation\n"));
        const QString file = other.filePath("cards.vlm");
        // The shipped key as the shipped deploy.ini has it, laid out in the program folder as the
        // build does.
        const QString shippedSource = vlm::test::sourceDir() + QStringLiteral("/resources/deploy/deploy.ini");
        // Read from the source tree so that the test does not repeat the value. The check below
        // stops the test if the entry is missing, since the shipped rows would otherwise run with
        // an empty key.
        const QString shipped = readDeployValue(shippedSource, kDeploySection, kPasswordKey).value_or(QString());
        QVERIFY(!shipped.isEmpty());
        if (backup != "shipped, no file") {
            QVERIFY(QDir().mkpath(m_folder->filePath("Resource")));
            QVERIFY(QFile::copy(shippedSource, shippedDeployFile(m_folder->path())));
            QCOMPARE(shippedDatabaseKey(m_folder->path()), std::optional<QString>(shipped));
        }
        // startsWith covers both "shipped" rows. For "text" the choice has no effect, because no
        // database is made there.
        const QString backupKey = backup == "this" ? kKey : backup.startsWith("shipped") ? shipped : otherKey;
        if (backup == "text")
            QVERIFY(writeFile(file, QByteArray("Ames;Bode\n").repeated(800)));
        else
            makeCards(file, {"Xu", "Yates"}, backupKey);
        // Kept for the comparison at the end: the restored database gets another key, but the
        // chosen backup itself must stay as it was, byte for byte.
        const QByteArray backupBytes = readAll(file);
        const QString keyFile = other.filePath("saved key.ini");
        QVERIFY(saveDatabaseKey(other.path(), keyFile));
        const QString emptyIni = other.filePath("empty.ini");
        QVERIFY(writeFile(emptyIni, "[Deployment]\nKeyOrigin=installation\n"));

        bool asked = false;
        // The object must live until the Restore click below returns, because the key window opens
        // and closes inside that click. The lambda refers to locals of this function, which
        // outlive it.
        const auto watching = onKeyWindow([&](TFrm_BackupKey* k) {
            asked = true;
            if (how == "typed") {
                QTest::keyClicks(k->Edt_Key, backupKey);
                QTest::keyClick(k->Edt_Key, Qt::Key_Return);
            } else if (how == "deploy.ini" || how == "key file") {
                // The name is queued before the click, since the click opens the file dialog. No
                // click on Btn_Ok follows: a key read from a file that fits is accepted at once.
                prompts().fileNames << (how == "deploy.ini" ? other.filePath("deploy.ini") : keyFile);
                k->Btn_FromFile->click();
            } else if (how == "wrong first") {
                QTest::keyClicks(k->Edt_Key, "not the key");
                QTest::keyClick(k->Edt_Key, Qt::Key_Return);
                QVERIFY(k->isVisible());
                k->Chk_ShowKey->click();
                QCOMPARE(k->Edt_Key->echoMode(), QLineEdit::Normal);
                // keyClicks adds to what is in the box, so a wrong key left there would become
                // part of the second try.
                k->Edt_Key->clear();
                QTest::keyClicks(k->Edt_Key, otherKey);
                k->Btn_Ok->click();
            } else if (how == "empty deploy.ini") {
                prompts().fileNames << emptyIni;
                k->Btn_FromFile->click();
                QVERIFY(k->isVisible());
                k->Btn_Cancel->click();
            } else {
                // Also reached if the window opens in a "none" row. Cancelling lets the Restore
                // click return, and the test then fails on the asked flag instead of waiting
                // forever.
                k->Btn_Cancel->click();
            }
        });
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        prompts().fileNames << file;
        w.Btn_Open->click();
        // Answers are used up in the order the messages appear. The wrong key is reported before
        // the restore question, so its answer has to be queued ahead of the other two.
        if (how == "wrong first")
            prompts().answers << MsgOk; // the wrong key's message
        prompts().answers << MsgOk << MsgCancel; // restore: yes; start Velmora: no
        QTest::keyClicks(w.Edt_OK, "ok");
        w.Btn_Restore->click();
        QCOMPARE(asked, how != "none");
        QCOMPARE(prompts().texts(), messages.replaceInStrings("<file>", QDir::toNativeSeparators(file))
                                        .replaceInStrings("<ini>", QDir::toNativeSeparators(emptyIni)));
        // Opened with kKey whatever key the backup had, so the restored rows pass only if the
        // database now carries this installation's key.
        QCOMPARE(cardsOf(m_folder->filePath("VLMDB.vlm")), restored ? QStringList({"Xu", "Yates"}) : QStringList{"Ames"});
        QCOMPARE(readAll(file), backupBytes);
        // The staging file must be gone after every outcome, whether restored, given up or
        // refused.
        QVERIFY(!QFile::exists(restoreStagingFile(m_folder->path())));
    }

    void closeEndsTheWindow_data()
    {
        QTest::addColumn<bool>("onFirstPage");
        QTest::newRow("first page") << true;
        QTest::newRow("sections") << false;
    }
    void closeEndsTheWindow()
    {
        QFETCH(bool, onFirstPage);
        TFrm_DBBackup w(m_folder->path());
        // finished is emitted when a dialog is done, not when it is merely hidden. Watching it
        // together with isVisible tells a real close from a hidden window, and the count shows
        // that it happened once.
        QSignalSpy finished(&w, &QDialog::finished);
        w.show();
        if (!onFirstPage)
            w.Btn_Next->click();
        w.Btn_Close->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!w.isVisible());
    }
};

// The test class is declared in this source file, so the moc output for it has to be included
// here, after the class.
QTEST_MAIN(TestFrmDBBackup)
#include "tst_frmdbbackup.moc"
