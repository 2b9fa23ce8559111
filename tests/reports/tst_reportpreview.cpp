// The print preview window: moving between pages, zooming (steps, whole page, page width,
// percentages, Ctrl with the wheel), finding text, printing through the print dialog (to a
// PDF file here), page setup, saving as PDF, exporting JPEG pictures with a progress window,
// and what a missing or unreadable template shows.

#include "cards/JpegCodec.h"
#include "reports/ReportData.h"
#include "reports/ReportEngine.h"
#include "reports/ReportXml.h"
#include "reports/ui/FrmReportPreview.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPrinting.h"
#include "reports/ui/ReportView.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <optional>
#include "TestPaths.h"

using namespace vlm;

namespace {

// Print dialogs that answer as told and send the printing to a PDF file.
class ScriptedPrintDialogs : public ReportPrintDialogs {
public:
    // Counts the call and notes what was offered before looking at the answer, so a cancelled
    // dialog is recorded too. When accepted, it turns the printer into a PDF writer, which lets
    // the tests inspect the result without a real printer. The current page is handed over counted
    // from 0.
    bool choosePrinter(QWidget*, QPrinter& printer, int pageCount, int currentPage) override
    {
        ++printCalls;
        offeredPages = pageCount;
        offeredCurrent = currentPage;
        if (!answer)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        printer.setPrintRange(range);
        // The tests fill from and to whatever the range, so they are passed on only when a page
        // range is chosen. Qt counts these pages from 1, both ends included.
        if (range == QPrinter::PageRange)
            printer.setFromTo(from, to);
        return true;
    }
    // Records the full paper size in millimetres that the printer was set to when the dialog was
    // asked for, and accepts without changing anything.
    bool pageSetup(QWidget*, QPrinter& printer) override
    {
        ++setupCalls;
        setupPageSize = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        return true;
    }
    bool answer = true;
    QString outputFile;
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0;
    int to = 0;
    int printCalls = 0;
    int setupCalls = 0;
    // -1 tells "never offered" apart from a report with 0 pages or a current page of 0.
    int offeredPages = -1;
    int offeredCurrent = -1;
    QSizeF setupPageSize;
};

// Counts the progress windows that appear.
class ProgressWatcher : public QObject {
public:
    // A filter on the application object sees the events of every widget, so progress windows
    // created deep inside an export are noticed without a pointer to them.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    // Counts Show events, checking both the object name and the class so that other windows are
    // left out. It returns false so that every event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ReportProgress")
            && qobject_cast<QProgressDialog*>(watched))
            ++shown;
        return false;
    }
};

// The order matters: listOf() fills each row by position, so a field added or moved here needs the
// same change there.
const QStringList kFields = {"Card_ID", "FullName", "CompanyName1", "CompanyADD0", "Zipcode0"};

// Builds n numbered cards: card 30 is "Person 30" of "Company 30" with the postcode 10030. The
// numbers let a test tell from a name which page it is looking at. The current card's data set
// gets just the first row, and is empty when n is 0.
ReportData listOf(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{i, QStringLiteral("Person %1").arg(i), QStringLiteral("Company %1").arg(i),
                             QStringLiteral("Street %1\nTown").arg(i), QStringLiteral("%1").arg(10000 + i)};
    ReportData data;
    data.add(listedCardsDataSetName(), std::make_shared<ReportTableSource>(kFields, rows));
    data.add(currentCardDataSetName(), std::make_shared<ReportTableSource>(kFields, rows.mid(0, 1)));
    return data;
}

// The label template takes 24 cards to a page, and many numbers below rest on that: 60 cards give
// 24 + 24 + 12 on three pages, 30 give two pages and 5 give one. Changing the template's grid
// would shift them all.
std::shared_ptr<const PreparedReport> labels(int n)
{
    return std::make_shared<const PreparedReport>(
        loadReportFile(vlm::test::sourceDir() + QStringLiteral("/resources/Fr/VLM_Label1.fr3")), listOf(n));
}

// Extracts the text with the pdftotext program, which must be on the path; the last argument "-"
// sends the text to standard output. If the program cannot be started the result is empty, so a
// check for a name then fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The most memory the process has held since the last reset, in KB; -1 when unknown.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line looks like "VmHWM:   123456 kB". Cutting the six characters of the label,
        // trimming and taking the part before the space leaves 123456.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts measuring the peak afresh (Linux: writing 5 to clear_refs resets it).
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A page of the given size with a red square in its far corner and a blue one in its middle.
std::shared_ptr<const PreparedReport> markedPage(double width, double height)
{
    // Each arg() fills the lowest marker left, so the values must follow in the order %1 to %6.
    // For an A4 page of 210 by 297 the red square runs from 205 to 209 across and 292 to 296 down,
    // the blue one from 103 to 107 and 146.5 to 150.5. The band needs no data set, so an empty
    // ReportData is enough.
    const QString xml = QStringLiteral(
        "<velmora-report version=\"1\"><page width=\"%1\" height=\"%2\" left-margin=\"0\" top-margin=\"0\" "
        "right-margin=\"0\" bottom-margin=\"0\"><band kind=\"background\">"
        "<rect x=\"%3\" y=\"%4\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>"
        "<rect x=\"%5\" y=\"%6\" width=\"4\" height=\"4\" fill=\"#0000ff\"/>"
        "</band></page></velmora-report>")
                            .arg(width)
                            .arg(height)
                            .arg(width - 5)
                            .arg(height - 5)
                            .arg(width / 2 - 2)
                            .arg(height / 2 - 2);
    return std::make_shared<const PreparedReport>(readReportXml(xml.toUtf8()), ReportData());
}

// Reads the count from the "Pages:" line that pdfinfo prints. Without such a line, as when the
// program or the PDF is missing, the result is -1, which no test expects.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace

// Each test opens a preview on a report of known contents, works it through its buttons, keys or
// slots, and compares the window's state or the files written. init() puts scripted prompts and
// print dialogs in place of the real ones and makes an empty folder for the output; cleanup() puts
// the old dialogs back.
class TestReportPreview : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    // Does not own the dialogs: install() has taken them over. The pointer is good from init()
    // until cleanup() installs the former ones.
    ScriptedPrintDialogs* m_dialogs = nullptr;
    std::unique_ptr<ReportPrintDialogs> m_oldDialogs;
    std::optional<QTemporaryDir> m_dir;

    // The caller owns the window and keeps it in a unique_ptr, so deletion on close is turned off;
    // otherwise closing it would leave that pointer to delete it a second time. The fixed size
    // gives the zoom checks a known viewport. QVERIFY cannot be used here because it returns
    // without a value, hence the warning.
    TFrm_ReportPreview* open(std::shared_ptr<const PreparedReport> report, const QString& error = QString())
    {
        auto* w = new TFrm_ReportPreview;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(900, 700);
        w->setReport(std::move(report), error);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("preview not exposed");
        return w;
    }

private Q_SLOTS:
    void init()
    {
        m_services.emplace();
        auto dialogs = std::make_unique<ScriptedPrintDialogs>();
        // The raw pointer has to be taken before the move, which empties the unique_ptr.
        m_dialogs = dialogs.get();
        m_oldDialogs = ReportPrintDialogs::install(std::move(dialogs));
        m_dir.emplace();
        m_dialogs->outputFile = m_dir->filePath(QStringLiteral("printed.pdf"));
    }
    void cleanup()
    {
        // The old dialogs go back first, before the folder that the scripted ones write into is
        // removed.
        ReportPrintDialogs::install(std::move(m_oldDialogs));
        m_dir.reset();
        m_services.reset();
    }

    void movesBetweenPages()
    {
        // Sixty labels make three pages. The view counts pages from 0 while the page box and the
        // status line count from 1, so one step forward shows as currentPage() 1 and as 2 in the
        // box.
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(60)));
        QCOMPARE(w->Lbl_PageCount->text(), QStringLiteral("of 3"));
        QCOMPARE(w->Edt_Page->value(), 1);
        QVERIFY(w->Lbl_Status->text().startsWith(QStringLiteral("Page 1 of 3")));
        w->Btn_Next->click();
        QCOMPARE(w->frxPreview->currentPage(), 1);
        QCOMPARE(w->Edt_Page->value(), 2);
        w->Btn_Last->click();
        QCOMPARE(w->frxPreview->currentPage(), 2);
        w->Btn_Next->click(); // nothing after the last page
        QCOMPARE(w->frxPreview->currentPage(), 2);
        w->Btn_Prior->click();
        QCOMPARE(w->frxPreview->currentPage(), 1);
        w->Btn_First->click();
        QCOMPARE(w->Edt_Page->value(), 1);
        // Setting the number in the box has to move the view too, not only the other way round: 3
        // there is page index 2.
        w->Edt_Page->setValue(3);
        QCOMPARE(w->frxPreview->currentPage(), 2);
        QVERIFY(w->Lbl_Status->text().startsWith(QStringLiteral("Page 3 of 3")));
        // The page in sight is the page that is current.
        QVERIFY(w->frxPreview->pageRect(2).top() <= 20);
        QTest::keyClick(w->frxPreview, Qt::Key_Home);
        QCOMPARE(w->frxPreview->currentPage(), 0);
    }

    void zooms()
    {
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(60)));
        ReportView* view = w->frxPreview;
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(w->Cb_Zoom->currentText(), QStringLiteral("100%"));
        w->Btn_ZoomIn->click();
        QCOMPARE(view->zoom(), 1.2);
        QCOMPARE(w->Cb_Zoom->currentText(), QStringLiteral("120%"));
        w->Btn_ZoomOut->click();
        QCOMPARE(view->zoom(), 1.0);

        w->zoomChosen(QStringLiteral("Whole page"));
        QCOMPARE(view->zoomMode(), ReportView::ZoomWholePage);
        const QRect area = view->viewport()->rect();
        QVERIFY(area.contains(view->pageRect(0)));
        const QRect whole = view->pageRect(0);
        // Height is what limits an upright A4 page here, so it must come within 40 pixels of the
        // viewport's height. Without this check a page drawn far too small would also pass as
        // being inside the area.
        QVERIFY(whole.height() > area.height() - 40); // an A4 page is taller than wide

        w->zoomChosen(QStringLiteral("Page width"));
        QCOMPARE(view->zoomMode(), ReportView::ZoomPageWidth);
        // The page is to be 27 pixels narrower than the viewport; two pixels either way are
        // allowed for rounding.
        QVERIFY(std::abs(view->pageRect(0).width() - (area.width() - 27)) <= 2);
        // The fit follows the window's size.
        const int before = view->pageRect(0).width();
        // The window loses 200 pixels and the page must lose more than 150. The check is retried
        // because the new layout may arrive only after events have been handled.
        w->resize(w->width() - 200, w->height());
        QTRY_VERIFY(view->pageRect(0).width() < before - 150);

        w->zoomChosen(QStringLiteral("50%"));
        // Choosing a percentage leaves the fitting modes, so the zoom no longer follows the
        // window's size.
        QCOMPARE(view->zoomMode(), ReportView::ZoomDefault);
        QCOMPARE(view->zoom(), 0.5);
        // Text that is no zoom must leave the last value, 0.5, in force.
        w->zoomChosen(QStringLiteral("rubbish"));
        QCOMPARE(view->zoom(), 0.5);

        // Ctrl with the wheel zooms; the wheel alone scrolls.
        const QPoint at = view->viewport()->rect().center();
        // An angle of 120 is one notch of an ordinary wheel. With Ctrl held, one notch takes the
        // zoom from 0.5 to 0.55; the comparison allows for floating-point rounding.
        QWheelEvent zoomIn(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &zoomIn);
        QVERIFY(std::abs(view->zoom() - 0.55) < 1e-9);
        // Taken after the zoom, which can move the scroll bar itself, so the later difference
        // comes from the plain wheel turn alone.
        const int scrolled = view->verticalScrollBar()->value();
        QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &down);
        QVERIFY(std::abs(view->zoom() - 0.55) < 1e-9);
        QVERIFY(view->verticalScrollBar()->value() > scrolled);
    }

    void findsTextAndMarksIt()
    {
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(60)));
        QVERIFY(!w->Pnl_Find->isVisible());
        w->Btn_Find->click();
        QVERIFY(w->Pnl_Find->isVisible());
        QVERIFY(w->Edt_FindText->hasFocus());
        // Typed in lower case, yet it must find "Person 30", as case is ignored until the box is
        // ticked. Card 30 comes after the first 24, so the hit lies on page index 1.
        QTest::keyClicks(w->Edt_FindText, QStringLiteral("person 30"));
        QTest::keyClick(w->Edt_FindText, Qt::Key_Return);
        QVERIFY(w->frxPreview->hit());
        QCOMPARE(w->frxPreview->hit()->page, 1);
        QCOMPARE(w->frxPreview->currentPage(), 1);
        QCOMPARE(w->Edt_Page->value(), 2);
        // Only once in the report: finding again goes round to the same place.
        QVERIFY(w->Btn_FindNextClick());
        QCOMPARE(w->frxPreview->hit()->page, 1);

        // With case respected, "person 30" occurs nowhere. The search must fail, drop the earlier
        // hit and say so in the status line.
        w->Chk_MatchCase->setChecked(true);
        QVERIFY(!w->Btn_FindNextClick());
        QVERIFY(!w->frxPreview->hit());
        QVERIFY2(w->Lbl_Status->text().contains(QStringLiteral("\"person 30\" was not found.")),
                 qPrintable(w->Lbl_Status->text()));
    }

    void printsThroughTheDialog_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<QString>("lacks");
        // The rows follow from 24 cards a page: page 2 holds cards 25 to 48, so printing it alone
        // must show 25 and not 24, and pages 1 to 2 stop before 49. An empty last column means
        // that no name is checked as absent.
        QTest::newRow("all pages") << int(QPrinter::AllPages) << 3 << "Person 60" << "";
        QTest::newRow("current page") << int(QPrinter::CurrentPage) << 1 << "Person 25" << "Person 24";
        QTest::newRow("page range") << int(QPrinter::PageRange) << 2 << "Person 1" << "Person 49";
    }
    void printsThroughTheDialog()
    {
        QFETCH(int, range);
        QFETCH(int, pages);
        QFETCH(QString, holds);
        QFETCH(QString, lacks);
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(60)));
        // Moves to the second page, so that the current page offered to the dialog is 1 and cannot
        // be mistaken for the default first page.
        w->Btn_Next->click();
        m_dialogs->range = QPrinter::PrintRange(range);
        m_dialogs->from = 1;
        m_dialogs->to = 2;
        w->Btn_PrintClick();
        QCOMPARE(m_dialogs->printCalls, 1);
        QCOMPARE(m_dialogs->offeredPages, 3);
        QCOMPARE(m_dialogs->offeredCurrent, 1);
        QCOMPARE(pdfPages(m_dialogs->outputFile), pages);
        const QString text = pdfText(m_dialogs->outputFile);
        QVERIFY2(text.contains(holds), qPrintable(text.left(300)));
        if (!lacks.isEmpty())
            QVERIFY(!text.contains(lacks));
        QVERIFY(m_services->prompts->shown.isEmpty());
    }

    void printingCanBeCancelledAndPageSetupOffersTheReportsPaper()
    {
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(5)));
        // The dialog is still opened and counted, but refusing it must leave no file behind. The
        // shortcut is used here, so the key is tested along with the button.
        m_dialogs->answer = false;
        QTest::keySequence(w.get(), QKeySequence::Print);
        QCOMPARE(m_dialogs->printCalls, 1);
        QVERIFY(!QFile::exists(m_dialogs->outputFile));

        w->Btn_PageSetup->click();
        QCOMPARE(m_dialogs->setupCalls, 1);
        // The printer must already carry the report's own paper, A4, when the setup dialog opens.
        // toSize() rounds away small differences from unit conversion.
        QCOMPARE(m_dialogs->setupPageSize.toSize(), QSize(210, 297));
    }

    void savesPdfAndExportsJpegWithProgress()
    {
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(30)));
        const QString pdf = m_dir->filePath(QStringLiteral("labels.pdf"));
        const QString jpeg = m_dir->filePath(QStringLiteral("labels.jpg"));
        // One entry is used up by each file dialog, in this order: the PDF, the JPEG, and finally
        // a dialog that is given up.
        m_services->prompts->fileNames << pdf << jpeg << QString();
        ProgressWatcher progress;

        w->Btn_SavePdf->click();
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Person 30")));

        w->Btn_ExportJpeg->click();
        // The watcher has been running since before the PDF was saved, so the two exports together
        // must have shown at least two progress windows.
        QVERIFY(progress.shown >= 2);
        // Two pages are written as two numbered files made from the chosen name. Decoding them
        // proves that they hold pictures and not merely that they exist.
        for (const QString& name : {QStringLiteral("labels_1.jpg"), QStringLiteral("labels_2.jpg")}) {
            QFile f(m_dir->filePath(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(decodeJpeg(f.readAll()));
        }
        QCOMPARE(m_services->prompts->fileDialogCaptions,
                 QStringList({QStringLiteral("Save as PDF"), QStringLiteral("Export to JPEG")}));

        // Giving up the dialog writes nothing.
        const auto before = QDir(m_dir->path()).entryList(QDir::Files);
        w->Btn_SavePdf->click();
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
        QVERIFY(m_services->prompts->shown.isEmpty());
    }

    // Zooming far in, or a page as large as paper comes, draws only the tiles in sight: memory
    // stays what the view shows, and what it shows is the right part of the page.
    void highZoomAndLargePagesDrawOnlyWhatIsInSight_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<double>("zoom");
        QTest::newRow("A4 at 2000%") << QSizeF(210, 297) << 20.0;
        QTest::newRow("the largest paper at 100%") << QSizeF(1200, 1200) << 1.0;
        QTest::newRow("the largest paper at 2000%") << QSizeF(1200, 1200) << 20.0;
    }
    void highZoomAndLargePagesDrawOnlyWhatIsInSight()
    {
        QFETCH(QSizeF, page);
        QFETCH(double, zoom);
        std::unique_ptr<TFrm_ReportPreview> w(open(markedPage(page.width(), page.height())));
        ReportView* view = w->frxPreview;
        // The peak is reset just before zooming, so that memory used by earlier tests does not
        // hide what this drawing takes. Where the reset does not work, the memory check at the end
        // is left out.
        const bool measured = resetPeakMemory();
        const qint64 before = peakMemoryKb();
        view->setZoom(zoom);
        QCOMPARE(view->zoom(), zoom);
        // The middle, then the far corner, as a user scrolls there.
        const QRect whole = view->pageRect(0).translated(view->horizontalScrollBar()->value(),
                                                         view->verticalScrollBar()->value());
        // Pixels per millimetre are taken from the page as drawn, so the test holds for any screen
        // resolution.
        const double ppm = whole.width() / page.width();
        // Scrolls a point of the page, given in millimetres, to the middle of the viewport and
        // returns the colour shown there. The grabbed picture is in device pixels, so the position
        // is multiplied by the pixel ratio before reading.
        auto lookAt = [&](double xMm, double yMm) {
            view->horizontalScrollBar()->setValue(whole.left() + int(xMm * ppm) - view->viewport()->width() / 2);
            view->verticalScrollBar()->setValue(whole.top() + int(yMm * ppm) - view->viewport()->height() / 2);
            const QImage shown = view->viewport()->grab().toImage();
            // Asked again after scrolling, because near the page's edge the scroll bars stop at
            // their limits and the point ends up away from the middle.
            const QRect r = view->pageRect(0);
            const QPoint at(r.left() + int(xMm * ppm), r.top() + int(yMm * ppm));
            const qreal dpr = shown.devicePixelRatio();
            return QColor(shown.pixel(int(at.x() * dpr), int(at.y() * dpr)));
        };
        QCOMPARE(lookAt(page.width() / 2, page.height() / 2), QColor(0, 0, 255));
        // On the 1200 page the red square covers 1195 to 1199, so 1197 is its centre and 1190,
        // tested next, is blank paper. A tile drawn in the wrong place would show the wrong colour
        // at one of these points.
        QCOMPARE(lookAt(page.width() - 3, page.height() - 3), QColor(255, 0, 0));
        QCOMPARE(lookAt(page.width() - 10, page.height() - 10), QColor(Qt::white));
        QVERIFY(view->tileCacheKb() <= ReportView::kTileCacheKb);
        if (measured && before > 0) {
            const qint64 grown = peakMemoryKb() - before;
            // The limit is 150 MB. At 96 pixels an inch, a whole A4 page at 2000% would be about
            // 15,874 by 22,450 pixels, or some 1.4 GB at four bytes each, so drawing it in one
            // piece could not pass.
            QVERIFY2(grown < 150 * 1024, qPrintable(QStringLiteral("memory grew by %1 MB").arg(grown / 1024)));
        }
    }

    // A report of several pages is exported to name_1.jpg, name_2.jpg, ...: the file dialog
    // asked about none of them, so the export asks once when any of them is there.
    void jpegExportAsksOnceBeforeReplacingFiles_data()
    {
        QTest::addColumn<int>("cards"); // 30 make two pages, 5 one
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("written");
        QTest::newRow("none there") << 30 << QStringList() << int(MsgYes) << 0 << true;
        QTest::newRow("one there, replaced") << 30 << QStringList{"labels_2.jpg"} << int(MsgYes) << 1 << true;
        QTest::newRow("both there, replaced") << 30 << QStringList{"labels_1.jpg", "labels_2.jpg"} << int(MsgYes) << 1
                                              << true;
        QTest::newRow("one there, kept") << 30 << QStringList{"labels_1.jpg"} << int(MsgNo) << 1 << false;
        // Thirty cards write labels_1.jpg and labels_2.jpg, so neither file present here is in the
        // way. The answer No is queued on purpose: a needless question would then show up in the
        // count and stop the files from being written.
        QTest::newRow("other names do not count") << 30 << QStringList{"labels.jpg", "labels_3.jpg"} << int(MsgNo) << 0
                                                  << true;
        // A single page is saved under the chosen name itself, which the file dialog has already
        // asked about, so the export must not ask again.
        QTest::newRow("one page: the file dialog asked") << 5 << QStringList{"labels.jpg"} << int(MsgNo) << 0 << true;
    }
    void jpegExportAsksOnceBeforeReplacingFiles()
    {
        QFETCH(int, cards);
        QFETCH(QStringList, existing);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, written);
        for (const QString& name : existing) {
            QFile f(m_dir->filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // This content marks the files that were there before; afterwards it tells a file that
            // was kept from one that was replaced.
            f.write("old");
        }
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(cards)));
        m_services->prompts->fileNames << m_dir->filePath(QStringLiteral("labels.jpg"));
        m_services->prompts->answers << answer;
        w->Btn_ExportJpeg->click();
        QCOMPARE(m_services->prompts->shown.size(), questions);
        if (questions > 0) {
            QCOMPARE(m_services->prompts->shown.front().kind, MsgKind::YesNo);
            // The one question must name every file that would be replaced, not just the first.
            for (const QString& name : existing)
                QVERIFY2(m_services->prompts->lastText().contains(name), qPrintable(m_services->prompts->lastText()));
        }
        const QStringList names = cards > 24 ? QStringList{"labels_1.jpg", "labels_2.jpg"} : QStringList{"labels.jpg"};
        for (const QString& name : names) {
            QFile f(m_dir->filePath(name));
            // Answering No stops the whole export: labels_1.jpg keeps its old content, and
            // labels_2.jpg, which was not in the way, is not written either.
            if (!written) {
                if (existing.contains(name)) {
                    QVERIFY(f.open(QIODevice::ReadOnly));
                    QCOMPARE(f.readAll(), QByteArray("old"));
                } else {
                    QVERIFY2(!f.exists(), qPrintable(name));
                }
                continue;
            }
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(decodeJpeg(f.readAll()));
        }
    }

    void failedSaveIsReported()
    {
        std::unique_ptr<TFrm_ReportPreview> w(open(labels(3)));
        // The folder does not exist, so the PDF cannot be created. The user must get exactly one
        // error message, and it must name the file.
        m_services->prompts->fileNames << m_dir->filePath(QStringLiteral("missing/folder/x.pdf"));
        w->Btn_SavePdf->click();
        QCOMPARE(m_services->prompts->shown.size(), 1);
        QCOMPARE(m_services->prompts->shown.front().kind, MsgKind::Error);
        QVERIFY(m_services->prompts->lastText().contains(QStringLiteral("x.pdf")));
    }

    void missingAndUnreadableTemplates_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("message");
        // A missing file leaves the preview without a message, whereas a file that cannot be read
        // gives its reason or at least its name.
        QTest::newRow("missing") << QByteArray() << "";
        QTest::newRow("unreadable") << QByteArray("<velmora-report version=\"1\"><page><band kind=\"data\"/></page></velmora-report>")
                                    << "needs the attribute \"data-set\"";
        QTest::newRow("not a template") << QByteArray("\x89PNG\r\n", 6) << "VLM_Test.fr3";
    }
    void missingAndUnreadableTemplates()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(QStringLiteral("VLM_Test.fr3"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        bool seen = false;
        // showReportPreview() does not return until the preview is closed, so the check is queued
        // beforehand and runs from the preview's own event loop. The flag proves that it ran,
        // since a failed check inside the lambda leaves only the lambda.
        QTimer::singleShot(0, this, [&] {
            auto* preview = qobject_cast<TFrm_ReportPreview*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            seen = true;
            // In all three cases the window still opens, but without pages and with printing and
            // saving switched off.
            QCOMPARE(preview->frxPreview->pageCount(), 0);
            QVERIFY(!preview->Btn_Print->isEnabled());
            QVERIFY(!preview->Btn_SavePdf->isEnabled());
            if (message.isEmpty())
                QVERIFY(preview->frxPreview->message().isEmpty());
            else
                QVERIFY2(preview->frxPreview->message().contains(message), qPrintable(preview->frxPreview->message()));
            preview->close();
        });
        showReportPreview(nullptr, path, listOf(3));
        QVERIFY(seen);
        // The problem is shown inside the preview itself; no separate message box may appear.
        QVERIFY(m_services->prompts->shown.isEmpty());
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
