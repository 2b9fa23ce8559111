// The main window's print commands and its card preview and card image pages, over a real
// database: the three print commands and what their previews hold (a filtered list too), the
// preview templates, when the preview is drawn again, its zoom buttons and "Strecth" mode,
// printing from the panel, and the card image: shown, turned and stored, saved, viewed.

#include "cards/JpegCodec.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "reports/ReportXml.h"
#include "reports/ui/FrmReportPreview.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/ReportView.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "support/ScriptedServices.h"
#include "support/ModalWindow.h"
#include "support/ReportChecks.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include "TestPaths.h"

using namespace vlm;
using vlm::test::pageTexts;

namespace {

// The first channel grows with x and the second with y, so the picture has no symmetry and a
// turned copy differs from it. At width 40, x = 0 gives 0 and x = 39 gives 255.
Bitmap24 gradient(int w, int h)
{
    Bitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.row(y) + 3 * x;
            // The max keeps the divisor at 1 for a picture one pixel wide or high.
            p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = 90;
        }
    return b;
}

// Decodes the data instead of reading a header, so a valid size also shows that the JPEG is
// readable. Undecodable data gives an invalid QSize, which equals no expected size.
QSize jpegSize(const QByteArray& data)
{
    const std::optional<Bitmap24> b = decodeJpeg(data);
    return b ? QSize(b->width, b->height) : QSize();
}

// A file that can't be opened gives an empty array, so a missing file shows up as a failed
// comparison in the caller.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The person each card of a report is for: the first line of its name field or address block.
QStringList namesIn(const PreparedReport& r)
{
    // Walks pages, then the bands placed on each, then the objects of a band, so names come out in
    // print order. Labels with four cards on one page and envelopes with one card a page both give
    // four names.
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p) {
        const ReportPageLayout l = r.layout(p);
        for (const ReportPlacedBand& b : l.bands) {
            for (const ReportObject& o : b.band->objects) {
                // Templates hold the name in two ways: as a field object bound to FullName, or as
                // a text block whose template text starts with [FullName] and goes on with the
                // address.
                if ((o.kind == ReportObjectKind::Field && o.field == "FullName")
                    || (o.kind == ReportObjectKind::Text && o.text.startsWith("[FullName]"))) {
                    // textOf gives the filled-in text for this band on this page. An address block
                    // has several lines, and the first is the name. The break keeps it to one name
                    // per band.
                    out << r.textOf(o, b, p).section('\n', 0, 0);
                    break;
                }
            }
        }
    }
    return out;
}

// Answers the print dialogs without showing them: choosing a printer sends the output to a PDF
// file and counts the call, and page setup is declined. The file name has to be set before
// printing starts.
class PdfPrintDialogs : public ReportPrintDialogs {
public:
    bool choosePrinter(QWidget*, QPrinter& printer, int, int) override
    {
        ++calls;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // True stands for an accepted dialog, so the print job goes ahead.
        return true;
    }
    bool pageSetup(QWidget*, QPrinter&) override { return false; }
    QString file;
    int calls = 0;
};

} // namespace

// Each test gets four cards, with Anna's current and an image stored for Bruno's alone. Tests move
// through the list, press the panel's buttons and then compare the prepared report, the picture
// shown and the database.
class TestPreviewPanel : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_folder;
    // Declared after the fixture and the folder, so the window would also be destroyed before them
    // if cleanup() did not run.
    std::optional<TFrm_Main> m_w;
    // Row id of Bruno's card, which the image row refers to; it is not the Card_ID of 2.
    qint64 m_withImage = 0;

    Database& db() { return m_app->db(); }
    TFrm_Main& w() { return *m_w; }
    PreviewPanel& panel() { return *w().previewPanel; }
    DataSet& list() { return *w().cardListPanel->Ads_BCardList; }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    qint64 addCard(int cardId, const QString& name, const QString& company, const QString& address = QString())
    {
        // An address left out is a null QString and is stored as NULL, whereas an empty but
        // non-null one would be stored as text. The telephone ends in the card number, so card 2
        // has +44 20 2.
        db().exec("insert into BusinessCard (Card_ID, FullName, CompanyName1, CompanyADD0, Tel0, Pid, RecState) "
                  "values (@i, @n, @c, @a, @t, 1, 0)",
                  {{"i", cardId}, {"n", name}, {"c", company}, {"a", address.isNull() ? QVariant() : QVariant(address)},
                   {"t", QStringLiteral("+44 20 %1").arg(cardId)}});
        return db().lastInsertId();
    }
    QByteArray storedImage(qint64 ids)
    {
        return db().scalar("select BcImage from BcImage where BC_IDs=@i", {{"i", ids}}).toByteArray();
    }
    QString currentName() { return list().text("FullName"); }

    // Runs a print command and hands the modal preview it opens to check.
    void withPreview(const char* action, const std::function<void(TFrm_ReportPreview*)>& check)
    {
        // The check runs while trigger() is blocked by the modal preview. Closing the preview
        // afterwards is what lets the command, and so the test, continue.
        test::withModal<TFrm_ReportPreview>(
            this, [&] { w().findChild<QAction*>(QString::fromLatin1(action))->trigger(); },
            [&](TFrm_ReportPreview* preview) {
                check(preview);
                preview->close();
            });
    }

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
        m_folder.emplace();
        // A program folder with the shipped templates, and a temporary folder of its own.
        QDir folder(m_folder->path());
        // If the templates can't be set up, the failure in init() makes Qt Test skip the test
        // function.
        QVERIFY(test::makeTemplateFolders(folder.path()));

        // The cards are in place before the window is built, so it starts with them. Anna's
        // address has three lines, which the name lookup has to cut back to the first line of its
        // block.
        addCard(1, "Anna Åberg", "Alpha AB", "Storgatan 1\nSödermalm\n111 51 Stockholm");
        m_withImage = addCard(2, "Bruno Brandt", "Beta GmbH");
        addCard(3, "Ada Lovelace", "Analytical Engines");
        addCard(4, QString::fromUtf8("Дмитрий Жуков"), QString::fromUtf8("ООО Ромашка"));
        // The image is 40 by 20, not square, so a quarter turn shows in its size.
        db().exec("insert into BcImage (BC_IDs, BcImage) values (@i, @b)",
                  {{"i", m_withImage}, {"b", encodeJpeg(gradient(40, 20), 90)}});

        m_w.emplace();
        // Both folders end in a slash, because file names are appended to them directly, as in
        // AppFolder + "Resource/Fr/...".
        shared().AppFolder = folder.path() + QLatin1Char('/');
        shared().TempFolder = folder.filePath("tmp") + QLatin1Char('/');
        w().show();
    }
    void cleanup()
    {
        m_w.reset(); // an open image viewer belongs to the main window and goes with it
        // The temporary folder is removed once the window that works with its files is gone.
        m_folder.reset();
        m_app.reset();
    }

    void printCommandsAreOffered()
    {
        QVERIFY(w().Tbn_Print->isEnabled());
        // The tool button drops down the window's own print menu, the same object and not a copy
        // of it.
        QCOMPARE(w().Tbn_Print->menu(), w().Pop_Print);
        for (const char* name : {"PrintBusinessCard1", "Enveinop1", "EnvelopeNo71"})
            QVERIFY2(w().findChild<QAction*>(name)->isEnabled(), name);
        // The designer's entries and the panel's design button are offered too.
        for (const char* name : {"BusinessCardPrintFormatSetup1", "NO71", "LABEL12"})
            QVERIFY2(w().findChild<QAction*>(name)->isEnabled(), name);
        QVERIFY(panel().SpeedButton9->isEnabled());
        QVERIFY(!panel().SpeedButton3->isVisible());
    }

    void printCommandsPreviewTheirTemplates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("letter"); // letter filter tag, 0 for none
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names"); // the names in the report, in order
        // This command prints the current card alone, and the test has moved to Bruno, so one page
        // with one name is expected from a list of four.
        QTest::newRow("business card") << "PrintBusinessCard1" << 0 << 1 << "Business card" << QStringList{"Bruno Brandt"};
        // One envelope a page: four cards make four pages, in list order.
        QTest::newRow("air mail") << "Enveinop1" << 0 << 4 << "Air mail envelope"
                                  << QStringList{"Anna Åberg", "Bruno Brandt", "Ada Lovelace", "Дмитрий Жуков"};
        // Labels share a page, so the same four cards fit on one.
        QTest::newRow("labels") << "EnvelopeNo71" << 0 << 1 << "Address labels"
                                << QStringList{"Anna Åberg", "Bruno Brandt", "Ada Lovelace", "Дмитрий Жуков"};
        // Letter 1 is A. Alpha AB and Analytical Engines remain, which leaves Anna and Ada, still
        // in list order.
        QTest::newRow("labels of a filtered list") << "EnvelopeNo71" << 1 << 1 << "Address labels"
                                                   << QStringList{"Anna Åberg", "Ada Lovelace"};
        QTest::newRow("envelopes of a filtered list") << "Enveinop1" << 1 << 2 << "Air mail envelope"
                                                      << QStringList{"Anna Åberg", "Ada Lovelace"};
    }
    void printCommandsPreviewTheirTemplates()
    {
        QFETCH(QString, action);
        QFETCH(int, letter);
        QFETCH(int, pages);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        list().next(); // Bruno Brandt is the current card
        if (letter > 0) {
            // The letter bar on the company name: only the companies starting with A.
            w().cardListPanel->letterGroup->button(letter)->click();
            QCOMPARE(list().recordCount(), 2);
        }
        // Taken after the filter, so it is 4 or 2. The same number afterwards shows that the
        // report neither dropped the filter nor narrowed the list.
        const int before = list().recordCount();
        // A failed comparison returns from this lambda only; withPreview still closes the preview,
        // so the command isn't left blocked.
        withPreview(action.toLatin1().constData(), [&](TFrm_ReportPreview* preview) {
            const PreparedReport* r = preview->report();
            QCOMPARE(r->pageCount(), pages);
            QCOMPARE(r->reportTemplate().name, title);
            QCOMPARE(preview->frxPreview->message(), QString());
            const QStringList found = namesIn(*r);
            QCOMPARE(found, names);
        });
        // The list is read, never changed or closed.
        QVERIFY(list().isOpen());
        QCOMPARE(list().recordCount(), before);
    }

    void aMissingTemplatePreviewsEmpty()
    {
        // Checking the result of remove() makes sure the template was there, so the empty preview
        // below comes from its absence.
        QVERIFY(QFile::remove(shared().AppFolder + "Resource/Fr/VLM_Label1.fr3"));
        withPreview("EnvelopeNo71", [](TFrm_ReportPreview* preview) {
            QCOMPARE(preview->report()->pageCount(), 0);
            QVERIFY(preview->frxPreview->message().isEmpty());
        });
        // The missing file brings up no message box either: the preview opens with no pages and no
        // message.
        QVERIFY(prompts().shown.isEmpty());
    }

    void startUpDrawsTheCurrentCardWithTheFirstTemplate()
    {
        QCOMPARE(panel().CB_BCTemplet->count(), 5);
        QCOMPARE(panel().CB_BCTemplet->currentText(), QString("Templet 1"));
        QCOMPARE(panel().CB_BCTemplet->itemText(4), QString("Templet 5"));
        QVERIFY(panel().previewTemplatePath().endsWith("/Resource/Fr/VLM_MainBC1.fr3"));
        QCOMPARE(panel().frxPreview1->pageCount(), 1);
        // The list opens on its first card, so Anna is drawn before anything has been clicked.
        QVERIFY(pageTexts(*panel().previewReport(), 0).contains("Anna Åberg"));
        QCOMPARE(panel().previewReport()->pageSize(0), QSizeF(90, 55));
        QVERIFY(panel().Chk_ZoomMode->isChecked());
        // The caption is compared as it is spelled on the check box, so a change to one has to be
        // made in the other.
        QCOMPARE(panel().Chk_ZoomMode->text(), QString("Strecth"));
        // At start-up the box is checked while the view is still at the plain factor 1.0. The
        // whole-page mode comes in when the box is clicked on again, as the zoom test shows.
        QCOMPARE(panel().frxPreview1->zoomMode(), ReportView::ZoomDefault);
        QCOMPARE(panel().frxPreview1->zoom(), 1.0);
    }

    void choosingATemplateDrawsTheCurrentCardAtOnce_data()
    {
        // The choice is an index from 0 while the file names count from 1: index 2 is Templet 3
        // and VLM_MainBC3.fr3.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("file");
        QTest::newRow("Templet 3") << 2 << "VLM_MainBC3.fr3";
        QTest::newRow("Templet 5") << 4 << "VLM_MainBC5.fr3";
    }
    void choosingATemplateDrawsTheCurrentCardAtOnce()
    {
        QFETCH(int, choice);
        QFETCH(QString, file);
        // Moves off the first card, so the new drawing has to show the current card and not the
        // one from start-up.
        list().last();
        QComboBox* box = panel().CB_BCTemplet;
        box->setFocus();
        // Each key press moves one entry down, so reaching index 2 from 0 takes two presses, and
        // the change handler also sees the entry in between.
        while (box->currentIndex() < choice)
            QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(panel().previewTemplatePath().endsWith("/Resource/Fr/" + file));
        // Compares the whole template with a fresh load of the file; a changed path with an old
        // drawing would not pass.
        QCOMPARE(panel().previewReport()->reportTemplate(), loadReportFile(shared().AppFolder + "Resource/Fr/" + file));
        QVERIFY(pageTexts(*panel().previewReport(), 0).contains(QString::fromUtf8("Дмитрий Жуков")));
        // No choice: nothing happens.
        const auto before = panel().previewReport();
        // A combo box reports index -1 when nothing is selected. The report has to be the same
        // object afterwards, not an equal one drawn again.
        panel().CB_BCTempletChange(-1);
        QCOMPARE(panel().previewReport(), before);
    }

    // "Card Info" shows the list's current card whatever made it current, and nothing when the
    // list has none: a card found, edited or gone never leaves another one drawn.
    void thePreviewShowsTheCurrentCard_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown"); // the name the preview shows; empty: nothing drawn
        QTest::newRow("tool bar's Next") << "next" << "Bruno Brandt";
        QTest::newRow("a click in the list") << "click" << "Ada Lovelace";
        QTest::newRow("quick find") << "find" << "Ada Lovelace";
        QTest::newRow("the shown card edited") << "edit" << "Anna Berg";
        QTest::newRow("a letter with no card") << "letter" << "";
        QTest::newRow("database initialized") << "initialize" << "";
    }
    void thePreviewShowsTheCurrentCard()
    {
        QFETCH(QString, action);
        QFETCH(QString, shown);
        // Fixes the starting point: Anna is drawn, so a preview that fails to follow the action
        // still shows her and the test fails.
        QVERIFY(pageTexts(*panel().previewReport(), 0).contains("Anna Åberg"));
        QTableView* grid = w().cardListPanel->Grid_BCList;
        if (action == "next") {
            w().Tbn_Next->click();
        } else if (action == "click") {
            // Row 2 is the third card, Ada's. visualRect gives viewport coordinates, which is why
            // the click goes to the viewport and not to the grid itself.
            const QRect cell = grid->visualRect(grid->model()->index(2, 2));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else if (action == "find") {
            // The word occurs only in Ada's company name, so the search has a single card to land
            // on.
            w().cardListPanel->Edt_Find->setText("Analytical");
            w().cardListPanel->Btn_Find->click();
        } else if (action == "edit") {
            // What the card editor leaves behind when it closes: the card changed, the list
            // read again with the same card current.
            db().exec("update BusinessCard set FullName='Anna Berg' where Card_ID=1");
            w().Tbn_Refresh->click();
        } else if (action == "letter") {
            // The letter bar filters by the field chosen here, so the choice has to come before
            // the click. No company starts with Z, and the list ends up empty.
            w().cardListPanel->Cb_QFieldText->setCurrentIndex(4); // company full name
            w().cardListPanel->letterGroup->button(26)->click();  // Z
            QCOMPARE(list().recordCount(), 0);
        } else if (action == "initialize") {
            // The cards are deleted directly in the database, then the window is told to read
            // again, as after an initialization.
            db().exec("delete from BusinessCard");
            w().reloadAfterInitialize();
            QCOMPARE(list().recordCount(), 0);
        }
        if (shown.isEmpty()) {
            // The preview may be drawn a little after the list changes, so the page count is
            // polled until it is right or the time runs out. The view has to be empty as well, not
            // just the report.
            QTRY_COMPARE(panel().previewReport()->pageCount(), 0);
            QCOMPARE(panel().frxPreview1->pageCount(), 0);
        } else {
            // The list must already be on the expected card; only the drawing is given time to
            // follow.
            QCOMPARE(currentName(), shown);
            // The page count is tested first, so the texts of page 0 are not asked for while the
            // report has no pages.
            QTRY_VERIFY2(panel().previewReport()->pageCount() == 1
                             && pageTexts(*panel().previewReport(), 0).contains(shown),
                         qPrintable(pageTexts(*panel().previewReport(), 0).join(" | ")));
        }
    }

    // A value of a megabyte is drawn only as far as the card can show it.
    void thePreviewDrawsAtMostWhatACardShows()
    {
        // 1 << 20 is 1,048,576, so with "Ann " in front the name has 1,048,580 characters.
        const QString longName = "Ann " + QString(1 << 20, u'x');
        db().exec("update BusinessCard set FullName=@n where Card_ID=1", {{"n", longName}});
        w().Tbn_Refresh->click();
        QCOMPARE(currentName(), longName); // the card itself keeps its value
        QTRY_VERIFY(panel().previewReport()->pageCount() == 1
                    && pageTexts(*panel().previewReport(), 0).join(" ").contains("Ann x"));
        const QStringList texts = pageTexts(*panel().previewReport(), 0);
        const auto name = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains("Ann x"); });
        // The message is cut to 300 characters, as the texts on the page may be long.
        QVERIFY2(name != texts.end(), qPrintable(texts.join(" | ").left(300)));
        // The drawn name has to stay within 2100 characters, a tiny part of the stored one, and
        // end in dots to show that it was cut.
        QVERIFY2(name->size() <= 2100, qPrintable(QString::number(name->size())));
        QVERIFY(name->endsWith("..."));
    }

    void zoomButtonsAndStrecth()
    {
        ReportView* view = panel().frxPreview1;
        // Each click multiplies the factor by 1.2, so two clicks from 1.0 give 1.44.
        panel().SpeedButton1->click();
        panel().SpeedButton1->click();
        QVERIFY(qAbs(view->zoom() - 1.44) < 1e-9);
        QVERIFY(qAbs(panel().CurZoomint - 1.44) < 1e-9);
        // Zooming out multiplies by 0.8 and is not the reverse of zooming in: 1.44 becomes 1.152,
        // not 1.2. The comparisons allow for floating-point rounding.
        panel().SpeedButton2->click();
        QVERIFY(qAbs(view->zoom() - 1.152) < 1e-9);
        QCOMPARE(view->zoomMode(), ReportView::ZoomDefault);

        panel().Chk_ZoomMode->click(); // unchecked: the zoom factor holds
        QCOMPARE(view->zoomMode(), ReportView::ZoomDefault);
        QVERIFY(qAbs(view->zoom() - 1.152) < 1e-9);
        panel().Chk_ZoomMode->click(); // checked: the whole card in sight
        QCOMPARE(view->zoomMode(), ReportView::ZoomWholePage);
        QVERIFY(view->viewport()->rect().contains(view->pageRect(0)));
        // A zoom button leaves the whole-page mode for the factor it sets.
        const double fitted = view->zoom();
        // The step starts from the factor the fitted page had, not from the 1.152 set before the
        // whole-page mode.
        panel().SpeedButton2->click();
        QCOMPARE(view->zoomMode(), ReportView::ZoomDefault);
        QVERIFY(qAbs(view->zoom() - fitted * 0.8) < 1e-9);
    }

    void printsThePreview()
    {
        auto dialogs = std::make_unique<PdfPrintDialogs>();
        // Ownership moves to install() below, so this plain pointer is kept to set the file name
        // and read the call count.
        PdfPrintDialogs* d = dialogs.get();
        d->file = m_folder->filePath("card.pdf");
        // install() hands back the dialogs that were in place, and they are kept here so they can
        // be put back.
        auto old = ReportPrintDialogs::install(std::move(dialogs));
        panel().SpeedButton10->click();
        // Puts the earlier dialogs back and takes this test's object out again. Holding it in used
        // keeps d valid for the check on the next line.
        const auto used = ReportPrintDialogs::install(std::move(old));
        QCOMPARE(d->calls, 1);
        QProcess p;
        // Needs the pdftotext tool on the search path. The final dash sends the text to standard
        // output; if the program can't start, waitForFinished returns false and the test fails.
        p.start("pdftotext", {"-enc", "UTF-8", m_folder->filePath("card.pdf"), "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The name and the second address line, both with non-ASCII letters, have to come back out
        // of the PDF as text.
        QVERIFY2(text.contains("Anna Åberg") && text.contains("Södermalm"), qPrintable(text));
    }

    // ---------------------------------------------------------------------------------------
    // The card image

    void showsTheImageOfTheCurrentCard()
    {
        TCardImage* image = panel().Image1;
        QCOMPARE(image->width(), 312);
        QVERIFY(!image->hasPicture()); // Anna has no image row
        list().next();
        QVERIFY(image->hasPicture());
        QCOMPARE(image->picture().size(), QSize(40, 20));
        QVERIFY(panel().Chk_Stretch->isChecked());
        QVERIFY(image->stretch());
        panel().Chk_Stretch->click();
        QVERIFY(!image->stretch());
        // Ada has no image row, so Bruno's picture must be cleared and not left standing.
        list().next();
        QVERIFY(!image->hasPicture());

        // A row with an empty picture shows nothing either, and nothing can be done with it.
        db().exec("update BcImage set BcImage=null");
        list().prior();
        QVERIFY(!image->hasPicture());
        panel().SBtn_Rota90->click();
        panel().Sbtn_SaveImage->click();
        // No file dialog was opened, so saving stopped before asking for a name. Turning has not
        // written anything into the empty row either.
        QVERIFY(prompts().fileDialogCaptions.isEmpty());
        QVERIFY(storedImage(m_withImage).isNull());
    }

    void turningStoresTheImageEachTime()
    {
        list().next();
        const QByteArray original = storedImage(m_withImage);
        panel().SBtn_Rota90->click();
        const QByteArray once = storedImage(m_withImage);
        // A quarter turn swaps the sides, 40 by 20 becoming 20 by 40, in the stored data and in
        // the picture on the panel alike.
        QCOMPARE(jpegSize(once), QSize(20, 40));
        QCOMPARE(panel().Image1->picture().size(), QSize(20, 40));
        // The turned picture is also written to a file in the temporary folder, byte for byte what
        // the database holds.
        QCOMPARE(readFile(panel().turnedPictureFile()), once);
        QVERIFY(panel().turnedPictureFile().endsWith("/tmp/tmpscanimage.jpg"));

        panel().SBtn_Rota270->click();
        const QByteArray twice = storedImage(m_withImage);
        QCOMPARE(jpegSize(twice), QSize(40, 20));
        // The size is back to 40 by 20, but each turn encodes the JPEG again, so the bytes match
        // neither the first turn nor the original.
        QVERIFY(twice != once && twice != original);
        QCOMPARE(panel().Image1->picture().size(), QSize(40, 20));
        // Turning updates the existing row; a second row for the same card would make this 2.
        QCOMPARE(db().scalar("select count(*) from BcImage").toInt(), 1);
        // The other card's list row is untouched and the list stays on the card.
        QCOMPARE(currentName(), QString("Bruno Brandt"));
    }

    void turningFollowsTheButtonsDirection()
    {
        // A picture with a white top band and black below: turned counter-clockwise (90) the
        // white edge comes to the left; turned back clockwise (270) it is on top again.
        Bitmap24 b(40, 20);
        // Rows 0 to 7 of 20 become white. The band lies on one side only, so its place after a
        // turn gives the direction, which the size alone can't.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 8; ++y)
                std::fill_n(b.row(y) + 3 * x, 3, 255);
        // There is a single image row, so no condition is needed. It is replaced before moving to
        // Bruno's card, when the panel reads it.
        db().exec("update BcImage set BcImage=@b", {{"b", encodeJpeg(b, 90)}});
        list().next();
        panel().SBtn_Rota90->click();
        QImage shown = panel().Image1->picture();
        QCOMPARE(shown.size(), QSize(20, 40));
        // The band now fills columns 0 to 7 of 20: x = 4 is well inside it and x = 15 well
        // outside. The limits 200 and 60 leave room for JPEG losses.
        QVERIFY(qGray(shown.pixel(4, 20)) > 200 && qGray(shown.pixel(15, 20)) < 60);
        panel().SBtn_Rota270->click();
        shown = panel().Image1->picture();
        QCOMPARE(shown.size(), QSize(40, 20));
        QVERIFY(qGray(shown.pixel(20, 4)) > 200 && qGray(shown.pixel(20, 15)) < 60);
        panel().SBtn_Rota270->click();
        shown = panel().Image1->picture();
        // One more clockwise turn from the upright picture puts the band on the right, in columns
        // 12 to 19, so the light and dark samples change places.
        QVERIFY(qGray(shown.pixel(15, 20)) > 200 && qGray(shown.pixel(4, 20)) < 60);
    }

    void savesTheImage_data()
    {
        QTest::addColumn<QString>("chosen"); // below the test folder
        QTest::addColumn<QString>("written");
        // A name without an extension gets .jpg, while one that already ends in .jpeg is left as
        // it is.
        QTest::newRow("no extension") << "card" << "card.jpg";
        QTest::newRow("jpeg extension") << "card.jpeg" << "card.jpeg";
        // The full stop belongs to the folder, so the file name still counts as having no
        // extension and .jpg is added to it.
        QTest::newRow("folder with a full stop") << "my.photos/card" << "my.photos/card.jpg";
    }
    void savesTheImage()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // The folder has to exist for the third data row, since the image is written straight into
        // it.
        QDir(m_folder->path()).mkpath("my.photos");
        list().next();
        // Queues the name that the scripted file dialog will answer with; it has to be there
        // before the button is clicked.
        prompts().fileNames << m_folder->filePath(chosen);
        panel().Sbtn_SaveImage->click();
        QCOMPARE(prompts().fileDialogCaptions, QStringList{"Save Image to ..."});
        // Decoding the file under the expected name checks both the extension and that a complete
        // image was written.
        QCOMPARE(jpegSize(readFile(m_folder->filePath(written))), QSize(40, 20));
        QVERIFY(prompts().shown.isEmpty());
    }

    void cancellingTheSaveWritesNothing()
    {
        list().next();
        // One answer is queued for two saves, so the second dialog comes back without a name.
        prompts().fileNames << m_folder->filePath("first");
        panel().Sbtn_SaveImage->click();
        QVERIFY(QFile::exists(m_folder->filePath("first.jpg")));
        // Listed after the first save, so first.jpg is already in it and a new file from the
        // second click would show as a difference.
        const QStringList before = QDir(m_folder->path()).entryList(QDir::Files);
        panel().Sbtn_SaveImage->click(); // the dialog is given up
        // The dialog did open twice; nothing was written because it was given up, not because the
        // button did nothing.
        QCOMPARE(prompts().fileDialogCaptions.size(), 2);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), before);
    }

    void opensTheViewerWithoutWaiting()
    {
        list().next();
        // The click returns with the viewer still open. A modal viewer would block here, as
        // nothing has been queued to close it.
        panel().Sbtn_EditImage->click();
        TFrm_ImgView* viewer = nullptr;
        // The viewer is a window of its own, so it is looked for among the application's top-level
        // widgets; hidden ones don't count.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<TFrm_ImgView*>(top); v && v->isVisible())
                viewer = v;
        QVERIFY(viewer);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QSize(viewer->pubBMP.width, viewer->pubBMP.height), QSize(40, 20));
        // The viewer holds the very picture the panel shows, pixel for pixel and not merely in
        // size.
        QCOMPARE(viewer->pubBMP, panel().shownPicture());
    }
};

// Supplies main() with a QApplication, which the widgets need; the moc include below belongs to
// the Q_OBJECT class defined in this source.
QTEST_MAIN(TestPreviewPanel)
#include "tst_previewpanel.moc"
