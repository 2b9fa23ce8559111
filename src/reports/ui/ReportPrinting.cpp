/*
 * Turns a prepared report into a print job. preparePrinter sets full-page mode and the first
 * page's paper and has to run before printReport, which touches the layout only where the page
 * size changes. printReportWithDialog lets the installed dialogs fill in a QPrinter and passes the
 * same object on to printReport, which reads the chosen range back from it. One painter and one
 * renderer serve the whole job.
 */
#include "reports/ui/ReportPrinting.h"

#include "foundation/PubUnit.h"
#include "reports/ReportRenderer.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace vlm {

namespace {

class SystemPrintDialogs : public ReportPrintDialogs {
public:
    bool choosePrinter(QWidget* parent, QPrinter& printer, int pageCount, int currentPage) override
    {
        Q_UNUSED(currentPage);
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        dialog.setMinMax(1, std::max(1, pageCount));
        return dialog.exec() == QDialog::Accepted;
    }

    bool pageSetup(QWidget* parent, QPrinter& printer) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

std::unique_ptr<ReportPrintDialogs>& installed()
{
    static std::unique_ptr<ReportPrintDialogs> dialogs;
    return dialogs;
}

QPageLayout layoutForPage(const QSizeF& mm)
{
    // Paper is described upright and the orientation carries the turn: 297 x 210 mm becomes 210 x
    // 297 in landscape, while a square page stays portrait.
    const bool landscape = mm.width() > mm.height();
    const QSizeF upright = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

ReportPrintDialogs& ReportPrintDialogs::current()
{
    if (!installed())
        installed() = std::make_unique<SystemPrintDialogs>();
    return *installed();
}

std::unique_ptr<ReportPrintDialogs> ReportPrintDialogs::install(std::unique_ptr<ReportPrintDialogs> dialogs)
{
    // Moved out first, as assigning to the slot would destroy the old dialogs. After null is
    // installed, the next current() creates the system's again.
    std::unique_ptr<ReportPrintDialogs> old = std::move(installed());
    installed() = std::move(dialogs);
    return old;
}

void preparePrinter(QPrinter& printer, const PreparedReport& report)
{
    printer.setFullPage(true);
    const QString name = report.reportTemplate().name;
    printer.setDocName(name.isEmpty() ? QStringLiteral("Velmora") : name);
    if (!report.isEmpty())
        printer.setPageLayout(layoutForPage(report.pageSize(0)));
}

bool printReport(const PreparedReport& report, QPrinter& printer, int currentPage, QWidget* progressParent,
                 QString* error)
{
    setError(error, QString());
    const int count = report.pageCount();
    int from = 0;
    int to = count - 1;
    // The printer counts pages from 1, the report from 0. For 10 pages, a range of 3 to 99 gives
    // from 2 and to 9; 12 to 15 gives from 11 and to 9, which is refused below.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count) - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = std::clamp(currentPage, 0, count - 1);
    }
    if (count == 0 || from > to) {
        setError(error, QStringLiteral("There are no pages to print."));
        return false;
    }
    std::unique_ptr<ReportProgressWindow> progress;
    if (progressParent && to > from)
        progress = std::make_unique<ReportProgressWindow>(progressParent, QStringLiteral("Print"),
                                                          QStringLiteral("Printing page"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("The printer %1 cannot be started.").arg(printer.printerName()));
        return false;
    }
    const ReportRenderer renderer(report);
    for (int page = from; page <= to; ++page) {
        // begin() has already opened the first sheet, so newPage() here would put out a blank one.
        if (page > from) {
            // A report whose pages differ in size (a card, then labels) feeds each its paper.
            const QSizeF size = report.pageSize(page);
            // The layout has to change before newPage(), because it applies to the sheet that
            // starts next.
            if (size != report.pageSize(page - 1))
                printer.setPageLayout(layoutForPage(size));
            printer.newPage();
        }
        // Dots per inch become dots per millimetre: 600 dpi gives about 23.6.
        renderer.drawPage(painter, page, printer.resolution() / 25.4);
        // The count is relative to the range, and Cancel takes effect only after the page is
        // drawn.
        if (progress && !progress->step(page - from + 1, to - from + 1)) {
            printer.abort();
            painter.end();
            setError(error, QStringLiteral("Printing was stopped."));
            return false;
        }
    }
    painter.end();
    return true;
}

// An empty report or a dismissed dialog returns false silently; a failed or stopped job also shows
// a message.
bool printReportWithDialog(QWidget* parent, const PreparedReport& report, QPrinter& printer, int currentPage)
{
    if (report.isEmpty())
        return false;
    if (!ReportPrintDialogs::current().choosePrinter(parent, printer, report.pageCount(), currentPage))
        return false;
    QString error;
    if (!printReport(report, printer, currentPage, parent, &error)) {
        ShowMsg(error, QStringLiteral("Information"), QStringLiteral("error"));
        return false;
    }
    return true;
}

ReportProgressWindow::ReportProgressWindow(QWidget* parent, const QString& caption, const QString& what)
    : m_dialog(std::make_unique<QProgressDialog>(parent))
    , m_what(what)
{
    m_dialog->setObjectName(QStringLiteral("ReportProgress"));
    m_dialog->setWindowTitle(caption);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
    m_dialog->setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching the maximum.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(320);
}

// Defined here because deleting the dialog needs the full QProgressDialog type, which the header
// only declares.
ReportProgressWindow::~ReportProgressWindow() = default;

bool ReportProgressWindow::step(int done, int total)
{
    m_dialog->setMaximum(total);
    m_dialog->setLabelText(QStringLiteral("%1 %2 of %3").arg(m_what).arg(done).arg(total));
    // On a modal dialog setValue() processes pending events, so a click on Cancel arrives here and
    // wasCanceled() has to be asked afterwards.
    m_dialog->setValue(done);
    return !m_dialog->wasCanceled();
}

} // namespace vlm
