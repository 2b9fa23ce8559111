// The report designer as the main window opens it: the three design entries of the Tools menu
// open their templates over the card list, the card preview's design button opens the preview's
// template, a template saved there is drawn at once, a missing template opens untitled and is
// saved where the print command finds it, and the print preview's Design button shows the saved
// change when the designer closes.

#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "reports/ReportEngine.h"
#include "reports/ReportXml.h"
#include "reports/ui/FrmReportDesigner.h"
#include "reports/ui/FrmReportPreview.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerProperties.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "support/ModalWindow.h"
#include "support/ReportChecks.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>
#include "TestPaths.h"

using namespace vlm;
using vlm::test::allTexts;
using vlm::test::objectNamed;

// Each test drives the main window as a user would, by menu actions and buttons, and makes its
// checks while the modal designer or preview is open. Cards in the fixture's database supply the
// data, and templates in a temporary folder supply the layout. A test changes a template through
// the designer's document, saves it, closes the window, then looks at the file on disk or at the
// report another window draws from it. Dialog answers are queued in the scripted prompts before
// the command that asks for them. Everything is built anew for each test, so a template edited or
// removed in one is intact in the next.
class TestReportDesignerMenu : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Holds the template files the tests overwrite and delete. It has to outlive the main window,
    // which is why cleanup() resets it after m_w.
    std::optional<QTemporaryDir> m_folder;
    std::optional<TFrm_Main> m_w;

    Database& db() { return m_app->db(); }
    TFrm_Main& w() { return *m_w; }
    PreviewPanel& panel() { return *w().previewPanel; }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    // Ends in a slash, so a file name can be appended directly. QTemporaryDir::path() has none at
    // its end, hence the slash at the start of the literal.
    QString templates() const { return m_folder->path() + QStringLiteral("/Resource/Fr/"); }

    void addCard(int cardId, const QString& name, const QString& company)
    {
        db().exec("insert into BusinessCard (Card_ID, FullName, CompanyName1, Pid, RecState) values (@i, @n, @c, 1, 0)",
                  {{"i", cardId}, {"n", name}, {"c", company}});
    }

    // Runs a command that opens a modal window of a kind and hands the window to a check; the
    // check closes it.
    template <typename Window> void withModal(const std::function<void()>& command, const std::function<void(Window*)>& check)
    {
        test::withModal<Window>(this, command, check);
    }
    // Makes the designer's report italic throughout its first text or field and saves it.
    static void italicAndSave(TFrm_ReportDesigner* d, const QString& object)
    {
        // Picks the object by name, since its place among the items differs from template to
        // template. The size check then stops the helper unless exactly one object is selected.
        ReportDesignDocument* doc = d->document();
        for (const ReportItemRef& ref : doc->items())
            if (ref.isObject() && doc->object(ref).name == object)
                doc->setSelection({ref});
        QCOMPARE(doc->selectedObjects().size(), 1);
        // A click toggles the box, so it gives italic only when the object was upright before;
        // both callers check that first. A failed check in this helper returns from the helper
        // alone, and the caller still goes on to close the designer.
        d->Pnl_Properties->Chk_Italic->click();
        QVERIFY(d->Act_SaveClick());
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because addCard() reaches the database through it, and both
        // cards are in place before the main window is built.
        m_app.emplace();
        m_folder.emplace();
        QDir folder(m_folder->path());
        QVERIFY(test::makeTemplateFolders(folder.path()));
        addCard(1, "Anna Åberg", "Alpha AB");
        addCard(2, "Bruno Brandt", "Beta GmbH");
        m_w.emplace();
        // Both settings end in a slash like templates(), and they point into the temporary folder
        // before the window is shown.
        shared().AppFolder = folder.path() + QLatin1Char('/');
        shared().TempFolder = folder.filePath("tmp") + QLatin1Char('/');
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }

    void cleanup()
    {
        // The reverse of init(): the window goes while the folder and the database it works on
        // still exist.
        m_w.reset();
        m_folder.reset();
        m_app.reset();
    }

    void toolsEntriesOpenTheirTemplatesOverTheCardList_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names"); // the card names the live preview shows
        // The business card is expected to show the first card, the two list formats both cards.
        // The test looks for the names given and does not check that others are absent.
        QTest::newRow("business card") << "BusinessCardPrintFormatSetup1" << "VLM_Card1.fr3"
                                       << QStringList{"Anna Åberg"};
        QTest::newRow("air mail") << "NO71" << "VLM_AirMail1.fr3" << QStringList{"Anna Åberg", "Bruno Brandt"};
        QTest::newRow("label") << "LABEL12" << "VLM_Label1.fr3" << QStringList{"Anna Åberg", "Bruno Brandt"};
    }

    void toolsEntriesOpenTheirTemplatesOverTheCardList()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QAction* action = w().findChild<QAction*>(entry);
        QVERIFY(action && action->isEnabled());
        withModal<TFrm_ReportDesigner>([action] { action->trigger(); }, [&](TFrm_ReportDesigner* d) {
            QCOMPARE(d->document()->fileName(), templates() + file);
            // The open document must equal the file read afresh, so opening a template in the
            // designer may not alter it.
            QCOMPARE(d->document()->report(), loadReportFile(templates() + file));
            QCOMPARE(d->templatesFolder(), templates());
            // The texts are joined before the search so that a name also counts as part of a
            // longer text. QStringList::contains() would accept it only as a whole entry.
            const QStringList texts = allTexts(*d->previewReport());
            for (const QString& name : names)
                QVERIFY2(texts.join("\n").contains(name), qPrintable(name));
            // The field lists offer the card list's columns.
            QVERIFY(d->Pnl_Properties->fieldNamesOf(listedCardsDataSetName()).contains("CompanyADD0"));
            d->close();
        });
        // Opening and closing an unchanged template must raise neither an error nor a question
        // about saving.
        QVERIFY(prompts().shown.isEmpty());
    }

    void theCardPreviewShowsATemplateSavedInTheDesigner()
    {
        panel().CB_BCTemplet->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand. Index 2 is the third entry and leads to
        // VLM_MainBC3.fr3.
        Q_EMIT panel().CB_BCTemplet->activated(2);
        const QString path = templates() + "VLM_MainBC3.fr3";
        QCOMPARE(panel().previewTemplatePath(), path);
        // Makes sure the name starts upright; otherwise the click on the italic box would switch
        // it off and the later checks would prove nothing.
        QVERIFY(!objectNamed(panel().previewReport()->reportTemplate(), "FullName")->font.italic);
        QVERIFY(panel().SpeedButton9->isEnabled());
        withModal<TFrm_ReportDesigner>([this] { panel().SpeedButton9->click(); }, [&](TFrm_ReportDesigner* d) {
            QCOMPARE(d->document()->fileName(), path);
            italicAndSave(d, "FullName");
            d->close();
        });
        // The card drawn stays as it was until a click in the card list draws it again, with
        // the saved template.
        QVERIFY(!objectNamed(panel().previewReport()->reportTemplate(), "FullName")->font.italic);
        QTableView* grid = w().cardListPanel->Grid_BCList;
        const QModelIndex first = grid->model()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QTRY_VERIFY(objectNamed(panel().previewReport()->reportTemplate(), "FullName")->font.italic);
        QVERIFY(allTexts(*panel().previewReport()).contains("Anna Åberg"));
        // Reads the file itself, which shows that the italic was written to disk and not just kept
        // in memory.
        QVERIFY(objectNamed(loadReportFile(path), "FullName")->font.italic);
    }

    void aTemplateSavedElsewhereLeavesTheCardPreview()
    {
        // Holding the old report keeps its address in use, so the pointer comparison at the end
        // can only succeed if the preview still has the very same object and was not drawn again.
        const std::shared_ptr<const PreparedReport> before = panel().previewReport();
        withModal<TFrm_ReportDesigner>([this] { panel().SpeedButton9->click(); }, [&](TFrm_ReportDesigner* d) {
            prompts().fileNames << templates() + "Other.fr3";
            ReportDesignDocument* doc = d->document();
            doc->setSelection({doc->items().at(1)});
            d->Pnl_Properties->Chk_Italic->click();
            QVERIFY(d->Act_SaveAsClick());
            d->close();
        });
        QCOMPARE(panel().previewReport(), before);
        QVERIFY(QFile::exists(templates() + "Other.fr3"));
    }

    void aMissingTemplateOpensUntitledAndIsSavedForThePrintCommand()
    {
        const QString path = templates() + "VLM_AirMail1.fr3";
        QVERIFY(QFile::remove(path));
        withModal<TFrm_ReportDesigner>([this] { w().findChild<QAction*>("NO71")->trigger(); },
                                       [&](TFrm_ReportDesigner* d) {
            // With no file name in the document, Act_SaveClick() has to ask for one, which is why
            // the path is queued before it is called.
            QVERIFY(d->document()->fileName().isEmpty());
            QVERIFY(d->windowTitle().contains("Untitled"));
            ReportDesignDocument* doc = d->document();
            ReportObject text;
            text.kind = ReportObjectKind::Field;
            text.field = "FullName";
            text.geometry = QRectF(10, 10, 80, 8);
            doc->insertObject(0, text);
            // Binds the first band to the listed cards. Through that binding the single FullName
            // field comes out once for each card, "Anna Åberg" and "Bruno Brandt".
            doc->change("Every listed card", [](ReportTemplate& t) {
                t.pages.front().bands.front().dataSet = listedCardsDataSetName();
            });
            prompts().fileNames << path;
            QVERIFY(d->Act_SaveClick());
            d->close();
        });
        // The save dialog opened in the templates folder, on the template's own name.
        QCOMPARE(prompts().fileDialogDirs, QStringList{path});
        QVERIFY(prompts().shown.isEmpty());
        // The print command reads what was saved: a page for each listed card.
        withModal<TFrm_ReportPreview>([this] { w().findChild<QAction*>("Enveinop1")->trigger(); },
                                      [&](TFrm_ReportPreview* preview) {
            // Both cards are expected on the same page, the band being repeated down it.
            QCOMPARE(preview->report()->pageCount(), 1);
            const QStringList texts = allTexts(*preview->report());
            QVERIFY(texts.contains("Anna Åberg") && texts.contains("Bruno Brandt"));
            preview->close();
        });
    }

    void thePrintPreviewsDesignButtonShowsTheSavedChange()
    {
        const QString path = templates() + "VLM_Card1.fr3";
        withModal<TFrm_ReportPreview>([this] { w().findChild<QAction*>("PrintBusinessCard1")->trigger(); },
                                      [&](TFrm_ReportPreview* preview) {
            QVERIFY(preview->Btn_Design->isEnabled());
            QVERIFY(!objectNamed(preview->report()->reportTemplate(), "Tel0")->font.italic);
            // The designer opens on top of the preview, so one modal check runs inside the other.
            // The inner call comes back once the designer is closed, and the preview is still open
            // for the check that follows.
            withModal<TFrm_ReportDesigner>([preview] { preview->Btn_Design->click(); }, [&](TFrm_ReportDesigner* d) {
                QCOMPARE(d->document()->fileName(), path);
                italicAndSave(d, "Tel0");
                d->close();
            });
            // Unlike the card preview in the main window, this one must show the saved template as
            // soon as the designer closes, with no further click.
            QVERIFY(objectNamed(preview->report()->reportTemplate(), "Tel0")->font.italic);
            preview->close();
        });
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// below it; without that include the test does not link.
QTEST_MAIN(TestReportDesignerMenu)
#include "tst_reportdesignermenu.moc"
