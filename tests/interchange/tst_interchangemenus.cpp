// The main window's import and export entries: the list exports follow the grid as it stands
// (hidden and moved columns), replace the chosen extension, ask before replacing the file they
// write, ask to open the file and open it the right way, name texts cut to fit a workbook's
// cell, and import again with the shipped mapping as they were; the address-book import asks
// first and reports its count; "Excel" opens the spreadsheet import window.

#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DMVLMA.h"
#include "interchange/CardImport.h"
#include "interchange/XlsWriter.h"
#include "interchange/ui/FrmImportExcelRec.h"
#include "interchange/WorkbookReaders.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vlm;

// Triggers the main window's import and export actions by object name and checks the files
// written, the prompts shown and the resulting records. Each test starts with its own temporary
// directory, database and window, and with two cards that later counts rely on. File names and
// answers are queued before an action is triggered, and a recording desktop notes what would have
// been opened. Some tests read an exported file back through the import code, so that writer and
// reader are checked against each other.
class TestInterchangeMenus : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<TFrm_Main> m_w;
    std::optional<QTemporaryDir> m_tmp;

    Database& db() { return m_app->db(); }
    TFrm_Main& w() { return *m_w; }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    test::RecordingDesktop& desktop() { return *m_app->services.desktop; }
    // Gives null when no action has this object name. theEntriesWork() checks the names for that;
    // the other tests use the result directly.
    QAction* action(const char* name) { return w().findChild<QAction*>(QString::fromLatin1(name)); }
    QHeaderView* header() { return w().cardListPanel->Grid_BCList->horizontalHeader(); }
    // Returns the model's column number, which hiding or moving a column in the header does not
    // change; -1 means that the field is not in the list.
    int columnOf(const QString& field)
    {
        const auto columns = w().cardListPanel->model->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field == field)
                return i;
        return -1;
    }
    // trimmed() takes off the line end so that headings can be compared. A file that cannot be
    // opened gives an empty string.
    QString firstLine(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    }

private slots:
    void init()
    {
        // Replaces the directory of the previous test, which is removed with its files, so a check
        // that a file does not exist cannot be upset by an earlier export.
        m_tmp.emplace();
        m_app.emplace();
        // Inserted before the window is created, so that its list already shows both cards.
        db().exec("insert into BusinessCard (Card_ID, Firstname, LastName, NickName, Tel0, Email0, Pid) values "
                  "(1, 'Ann', 'Lee', 'Annie', '555-0100', 'ann@example.com', 1), (2, 'Bo', 'Chen', 'B', '555-0200', "
                  "'bo@example.com', 1)");
        m_w.emplace();
        w().show();
    }
    void cleanup()
    {
        // The window is destroyed before the fixture, as it uses the fixture's database and
        // services.
        m_w.reset();
        m_app.reset();
    }

    void theEntriesWork()
    {
        QVERIFY(w().Tbn_Export->isEnabled());
        // The name is checked for null before isEnabled() is called, so a missing entry fails with
        // its name as the message instead of crashing the test.
        for (const char* name : {"EXCELFile1", "TextFile1", "HTMLFile1", "VCardFile1", "VCard3File1", "ExcelFile2",
                                 "TextFile2", "HtmlFile2", "VCardFile2", "VCard3File2", "Outlook1", "Excel1"})
            QVERIFY2(action(name) && action(name)->isEnabled(), name);
    }

    void theListIsExportedAsShown()
    {
        // The nick name hidden, the telephone moved to the front.
        header()->setSectionHidden(columnOf("NickName"), true);
        // moveSection() works with positions on screen while columnOf() gives the model's number,
        // hence the conversion through visualIndex().
        header()->moveSection(header()->visualIndex(columnOf("Tel0")), 0);
        prompts().fileNames.enqueue(m_tmp->filePath("cards.doc"));
        action("TextFile2")->trigger();
        // The chosen name ended in .doc; the text export swaps that for .txt, and the path it
        // really wrote is the one to be opened.
        const QString written = m_tmp->filePath("cards.txt");
        QVERIFY(QFile::exists(written));
        QVERIFY(!QFile::exists(m_tmp->filePath("cards.doc")));
        const QStringList heading = firstLine(written).split('\t');
        // The moved telephone column leads and the remaining ones keep their order, so the export
        // follows the positions on screen, not those in the model.
        QCOMPARE(heading.mid(0, 4), QStringList({"Tel 1", "Card_ID", "First Name", "Last Name"}));
        QVERIFY(!heading.contains("Nick Name"));
        // Moving a column leaves the number of headings as it was; hiding one takes one away.
        QCOMPARE(heading.size(), 24);
        QCOMPARE(prompts().fileDialogCaptions, QStringList({"Export DB Records to ..."}));
        QCOMPARE(prompts().texts(), QStringList({"Export Finished,open it?"}));
        QCOMPARE(prompts().shown[0].caption, QString("Infomation"));
        // No answer was queued, so the question about opening counted as agreed and the desktop
        // received the path.
        QCOMPARE(desktop().files, QStringList({written}));
    }

    void eachFormatGetsItsExtensionAndIsOpened_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("inBrowser");
        QTest::newRow("excel, no extension") << "ExcelFile2" << "cards" << "cards.xls" << false;
        // What follows the last dot is taken for an extension, so "my.cards" loses "cards" and
        // becomes "my.xls". The name without a dot in the row above just gets ".xls" added.
        QTest::newRow("excel, dot in the name") << "EXCELFile1" << "my.cards" << "my.xls" << false;
        // Only the web page is expected among the desktop's URLs; the other formats are opened as
        // files.
        QTest::newRow("web page") << "HtmlFile2" << "cards.doc" << "cards.html" << true;
        QTest::newRow("vCard") << "VCardFile2" << "phone" << "phone.vcf" << false;
        QTest::newRow("vCard 3.0") << "VCard3File1" << "old.txt" << "old.vcf" << false;
    }
    void eachFormatGetsItsExtensionAndIsOpened()
    {
        QFETCH(QString, entry);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, inBrowser);
        prompts().fileNames.enqueue(m_tmp->filePath(chosen));
        action(entry.toLatin1())->trigger();
        const QString path = m_tmp->filePath(written);
        QVERIFY(QFile::exists(path));
        if (inBrowser) {
            QCOMPARE(desktop().urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
            QVERIFY(desktop().files.isEmpty());
        } else {
            QCOMPARE(desktop().files, QStringList({path}));
        }
        if (written.endsWith(".vcf")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            // One vCard for each of the two cards that init() inserts.
            QCOMPARE(text.count("BEGIN:VCARD"), 2);
            // The entry picks the version: "VCard3File1" must write 3.0 and "VCardFile2" 4.0,
            // although both files end in .vcf.
            QVERIFY(text.contains(entry.startsWith("VCard3") ? "VERSION:3.0" : "VERSION:4.0"));
        }
    }

    void theQuestionAboutReplacingNamesTheFileWritten_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions"); // the files asked about
        QTest::addColumn<bool>("replaced");
        // The typed name's own file is not the one written: nothing to ask.
        QTest::newRow("only the typed name exists") << QStringList{"rt.txt"} << QList<int>{} << QStringList{} << true;
        QTest::newRow("the file written exists, replace")
            << QStringList{"rt.txt", "rt.xls"} << QList<int>{MsgYes} << QStringList{"rt.xls"} << true;
        // No: the dialog comes again; giving it up writes nothing.
        QTest::newRow("the file written exists, keep it")
            << QStringList{"rt.xls"} << QList<int>{MsgNo} << QStringList{"rt.xls"} << false;
    }
    void theQuestionAboutReplacingNamesTheFileWritten()
    {
        QFETCH(QStringList, existing);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, replaced);
        for (const QString& name : existing) {
            QFile f(m_tmp->filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Marks the file as untouched: if "rt.xls" still reads "old" at the end, the export
            // did not replace it.
            f.write("old");
        }
        prompts().fileNames.enqueue(m_tmp->filePath("rt.txt"));
        for (int a : answers)
            prompts().answers.enqueue(a);
        prompts().answers.enqueue(MsgCancel); // do not open the file
        // In the last case the answer No brings the file dialog back. No second name is queued, so
        // it is given up, nothing is written, and the queued Cancel remains unused.
        action("EXCELFile1")->trigger();
        // The dialog itself does not ask about the typed name.
        QVERIFY(!prompts().saveDialogsConfirmingOverwrite.isEmpty());
        // The dialog knows only the typed name, here "rt.txt", and would ask about the wrong file.
        // The question has to come afterwards, when the extension has been replaced.
        QVERIFY(!prompts().saveDialogsConfirmingOverwrite.contains(true));
        QStringList asked;
        for (const test::ShownMessage& m : prompts().shown)
            if (m.text.contains("already exists"))
                asked << m.text;
        QCOMPARE(asked.size(), questions.size());
        for (int i = 0; i < questions.size(); ++i) {
            QCOMPARE(asked[i], QString("The file \"%1\" already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(m_tmp->filePath(questions[i]))));
            // Indexing the full message list by i works because the questions about replacing come
            // before the one about opening the file.
            QCOMPARE(prompts().shown[i].kind, MsgKind::YesNo);
        }
        QFile written(m_tmp->filePath("rt.xls"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll() != "old", replaced);
        QFile typed(m_tmp->filePath("rt.txt"));
        // The typed file exists only if the test made it: the export creates just "rt.xls".
        QCOMPARE(typed.exists(), existing.contains("rt.txt"));
    }

    void aTextCutToFitACellIsNamed()
    {
        // One character more than a cell can hold, the smallest text that has to be cut: 32,768
        // against a limit of 32,767.
        db().exec("update BusinessCard set Memo=@m, FullName='Bo Chen' where Card_ID=2",
                  {{"m", QString(XlsWriter::kMaxTextLength + 1, QLatin1Char('n'))}});
        // The update goes straight to the database, so the panel must load its list again before
        // the export can see the long text.
        w().cardListPanel->loadList(CardList::rootItem());
        prompts().fileNames.enqueue(m_tmp->filePath("cards"));
        action("EXCELFile1")->trigger();
        QCOMPARE(prompts().shown.size(), 2);
        // The message names the card, its number and the column by its heading: the field Memo
        // appears as "Notes".
        QVERIFY2(prompts().shown[0].text.contains("at most 32,767 characters")
                     && prompts().shown[0].text.endsWith("\n\"Bo Chen\" (card 2): Notes"),
                 qPrintable(prompts().shown[0].text));
        QCOMPARE(prompts().shown[1].text, QString("Export Finished,open it?"));
    }

    void anExportedListImportsAgainWithTheShippedMapping_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::newRow("a birthday") << "1960-12-17 00:00:00";
        // Excel's day numbers begin in 1900, so this date cannot be an ordinary date cell and has
        // to survive the trip in another form.
        QTest::newRow("a birthday before 1900") << "1890-05-01 00:00:00";
    }
    void anExportedListImportsAgainWithTheShippedMapping()
    {
        QFETCH(QString, birthday);
        // Every column of the list filled with a value of its own.
        const QList<DataSetModel::Column> columns = w().cardListPanel->model->columns();
        QStringList fields;
        QVariantMap values;
        for (const DataSetModel::Column& c : columns) {
            if (c.field == "Card_ID" || c.field == "Lastdate")
                continue; // the import gives a new number; the database keeps the edit date
            fields << c.field;
            // Each value contains its own field name, so two columns mixed up on the way would
            // show; the other characters check that text beyond ASCII survives.
            values.insert(c.field, QString::fromUtf8("%1 ü 日本").arg(c.field));
        }
        // These three fields need special values: a real date, a text with a line break inside its
        // cell, and a number.
        values["Birthday"] = birthday;
        values["Memo"] = "two\nlines";
        values["ImportanceLevel"] = "3";
        QStringList params;
        // Placeholders carry the field names, which are also the keys of the values map, so both
        // lists in the statement below stay in step.
        for (const QString& f : fields)
            params << "@" + f;
        // The two standard cards must go, so that the filled card can take number 1 and be the
        // only one exported.
        db().exec("delete from BusinessCard");
        db().exec("insert into BusinessCard (Card_ID, " + fields.join(", ") + ") values (1, " + params.join(", ") + ")",
                  values);
        w().cardListPanel->loadList(CardList::rootItem());
        prompts().fileNames.enqueue(m_tmp->filePath("round"));
        prompts().answers.enqueue(MsgCancel);
        action("EXCELFile1")->trigger();

        const Worksheet sheet = readWorkbookFile(m_tmp->filePath("round.xls"));
        ImportMapping shipped;
        shipped.load(db());
        // The mapping as shipped is matched with the headings of the exported sheet, so a heading
        // that differs from its source name would leave that field unfilled.
        const ImportOutcome out = importWorksheet(db(), sheet, resolveMapping(shipped, sheet));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.stored, 1);
        // The exported card is still there as number 1, so the imported copy is number 2.
        // Comparing it field by field shows which one was lost or changed.
        for (const QString& f : fields)
            QCOMPARE(db().scalar("select " + f + " from BusinessCard where Card_ID=2").toString(),
                     values.value(f).toString());
    }

    void answeringCancelOpensNothing()
    {
        prompts().fileNames.enqueue(m_tmp->filePath("cards"));
        prompts().answers.enqueue(MsgCancel);
        action("EXCELFile1")->trigger();
        // The question comes after the export is complete, so Cancel stops only the opening and
        // the file stays.
        QVERIFY(QFile::exists(m_tmp->filePath("cards.xls")));
        QVERIFY(desktop().files.isEmpty() && desktop().urls.isEmpty());
    }

    void givingUpTheDialogWritesNothing()
    {
        // With no file name queued the dialog counts as given up: no message follows and no file
        // is made.
        action("HTMLFile1")->trigger();
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(QDir(m_tmp->path()).entryList(QDir::Files).isEmpty());
    }

    void anEmptyListStillWritesItsHeadings()
    {
        // Neither card has been deleted, so the trash box is empty and the export has only its
        // heading row to write.
        w().cardListPanel->loadList(CardList::trashBox());
        prompts().fileNames.enqueue(m_tmp->filePath("empty"));
        action("ExcelFile2")->trigger();
        const Worksheet sheet = readWorkbookFile(m_tmp->filePath("empty.xls"));
        QCOMPARE(sheet.rowCount(), 1);
        QCOMPARE(sheet.displayText(1, 1), QString("Card_ID"));
        QCOMPARE(prompts().texts(), QStringList({"Export Finished,open it?"}));
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        // The folder does not exist and the export does not create it, so the file cannot be
        // opened for writing.
        prompts().fileNames.enqueue(m_tmp->filePath("missing folder/cards"));
        action("TextFile1")->trigger();
        // The error is the only message; a failed export must not go on to ask about opening the
        // file.
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown[0].kind, MsgKind::Error);
        QVERIFY(prompts().lastText().startsWith("The file \""));
    }

    void addressBookImport()
    {
        // Cancelling the question asks for no file.
        prompts().answers.enqueue(MsgCancel);
        action("Outlook1")->trigger();
        QVERIFY(prompts().fileDialogCaptions.isEmpty());

        const QString path = m_tmp->filePath("contacts.vcf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In a vCard the N value starts with the family name, so "Park" is expected as LastName
        // and "Kim" as the first name.
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Park;Kim;;;\r\nEMAIL:kim@example.com\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ray;Bob;;;\r\nEND:VCARD\r\n");
        f.close();
        prompts().fileNames.enqueue(path);
        action("Outlook1")->trigger();
        // The first text belongs to the cancelled attempt above, so the comparison starts with the
        // second.
        QCOMPARE(prompts().texts().mid(1), QStringList({"Do you Confirm to import Business Card Record from Outlook?",
                                                        "2 Records have been Imported from Outlook"}));
        // Two cards from init() and two from the file.
        QCOMPARE(db().scalar("select count(*) from BusinessCard").toInt(), 4);
        QCOMPARE(db().scalar("select Email0 from BusinessCard where LastName='Park'").toString(),
                 QString("kim@example.com"));

        // Group entries and values with no field of their own are counted in the closing message.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The group entry makes no card, so only Ann's counts as imported. Her birthday is free
        // text and she has three mail addresses, more than can all go into fields of their own;
        // two such values must be reported as kept in Notes.
        f.write("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Team\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nBDAY;VALUE=text:circa 1800\r\n"
                "EMAIL:a@x\r\nEMAIL:b@x\r\nEMAIL:c@x\r\nEND:VCARD\r\n");
        f.close();
        prompts().fileNames.enqueue(path);
        action("Outlook1")->trigger();
        QCOMPARE(prompts().lastText(), QString("1 Records have been Imported from Outlook\n1 group entry was skipped.\n"
                                               "2 values with no field of their own were kept in Notes."));

        // A file that is no address book is named with the reason.
        prompts().fileNames.enqueue(m_tmp->filePath("cards.txt"));
        // The name is queued before the file exists, which is fine because it is read only when
        // the action is triggered below.
        QFile other(m_tmp->filePath("cards.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("Name,Company\n");
        other.close();
        action("Outlook1")->trigger();
        QVERIFY(prompts().lastText().contains("cannot be read as an address book: the file holds no vCard"));
    }

    void excelOpensTheImportWindow()
    {
        QString title;
        // The import window is modal, so trigger() does not return until it closes. The timer, set
        // beforehand, fires inside the window's own event loop and closes it; without it the test
        // would hang.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<TFrm_ImportExcelRec*>(QApplication::activeModalWidget());
            if (window) {
                // The title has to be read before close(), since this window is deleted when it
                // closes.
                title = window->windowTitle();
                window->close();
            }
        });
        action("Excel1")->trigger();
        QCOMPARE(title, QString("Import Data From Excel"));
    }
};

// Provides the application object and runs the private slots as tests, with init() before and
// cleanup() after each one.
QTEST_MAIN(TestInterchangeMenus)
#include "tst_interchangemenus.moc"
