// The backup program's window in this process: its two pages and their texts, the word box that
// writes in capitals, where the file dialogs start, the backup chosen with Open, and closing.
// What the commands do to files and programs is tested end to end in tst_basekeep.

#include "backup/ui/FrmDBBackup.h"
#include "foundation/ui/TextFields.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vlm;

namespace {

// The texts a page shows, in alphabetical order.
QStringList labelTexts(QWidget* page)
{
    QStringList out;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    out.sort();
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestFrmDBBackup : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    std::optional<QTemporaryDir> m_folder;
    test::ScriptedPrompts& prompts() { return *m_services->prompts; }

private Q_SLOTS:
    void init()
    {
        m_services.emplace();
        m_folder.emplace();
    }
    void cleanup()
    {
        m_folder.reset();
        m_services.reset();
    }

    void firstPageThenSections()
    {
        TFrm_DBBackup w(m_folder->path());
        QCOMPARE(w.windowTitle(), QString("Velmora Backup/Restore Database"));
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
                              "and Velmora will be Restarted."}));
        QCOMPARE(w.Btn_Save->text(), QString("Backup"));
        QCOMPARE(w.Btn_Open->text(), QString("Open"));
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
        QTest::newRow("at most ten") << "restore it now" << "RESTORE IT";
        QTest::newRow("digits stay") << "ok1" << "OK1";
    }
    void wordBoxWritesCapitals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TFrm_DBBackup w(m_folder->path());
        w.show();
        QTest::keyClicks(w.Edt_OK, typed);
        QCOMPARE(w.Edt_OK->text(), shown);
    }

    void dialogsStartInBackupAndOpenKeepsTheLastChoice()
    {
        TFrm_DBBackup w(m_folder->path());
        w.show();
        w.Btn_Next->click();
        const QString first = m_folder->filePath("first.vlm");
        prompts().fileNames << first << QString();
        w.Btn_Open->click();
        QCOMPARE(w.restoreFile(), first);
        w.Btn_Open->click(); // given up: the earlier choice stays
        QCOMPARE(w.restoreFile(), first);
        QCOMPARE(w.Edt_Restore->text(), QDir::toNativeSeparators(first));
        w.Btn_Save->click(); // given up: nothing copied, nothing said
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
        QTest::keyClicks(w.Edt_OK, "ok");
        w.Btn_Restore->click();
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(w.isVisible());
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
        QSignalSpy finished(&w, &QDialog::finished);
        w.show();
        if (!onFirstPage)
            w.Btn_Next->click();
        w.Btn_Close->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestFrmDBBackup)
#include "tst_frmdbbackup.moc"
