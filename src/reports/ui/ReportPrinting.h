#pragma once
// Printing a prepared report through Qt Print Support: the system's print dialog and page
// setup (CUPS printers, or a PDF file), the pages drawn one at a time at the printer's own
// resolution, and a progress window for long jobs. The dialogs are reached through a small
// replaceable service, so tests print to a PDF file without a dialog.

#include "reports/ReportEngine.h"

#include <QString>

#include <memory>

class QPrinter;
class QProgressDialog;
class QWidget;

namespace vlm {

class ReportPrintDialogs {
public:
    virtual ~ReportPrintDialogs() = default;
    // The print dialog: printer, page range and copies; false when the user gave up.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer, int pageCount, int currentPage) = 0;
    // The page setup dialog: paper, orientation, margins; false when the user gave up.
    virtual bool pageSetup(QWidget* parent, QPrinter& printer) = 0;

    // The installed dialogs; the system's own unless a test installed others.
    static ReportPrintDialogs& current();
    // Installs dialogs (nullptr: the system's own) and returns the ones installed before.
    static std::unique_ptr<ReportPrintDialogs> install(std::unique_ptr<ReportPrintDialogs> dialogs);
};

// Makes a printer ready for a report: the system's default printer, the paper of the report's
// first page, positions measured from the paper's edge, the report's name as document name.
void preparePrinter(QPrinter& printer, const PreparedReport& report);

// Prints the pages the printer's range asks for (all when none is set; the page current in the
// preview for "current page"); each page at its real size from the paper's top left corner.
// False with *error set when the printer could not be started or the user stopped the job.
bool printReport(const PreparedReport& report, QPrinter& printer, int currentPage, QWidget* progressParent,
                 QString* error = nullptr);

// Asks for a printer and prints; false when nothing was printed. Errors are shown to the user.
bool printReportWithDialog(QWidget* parent, const PreparedReport& report, QPrinter& printer, int currentPage);

// A modal progress window for page-by-page work, shown when the work takes a moment; the
// user can stop it. Returns a callback for ReportProgress.
class ReportProgressWindow {
public:
    ReportProgressWindow(QWidget* parent, const QString& caption, const QString& what);
    ~ReportProgressWindow();
    // Reports pages done; false once the user pressed Cancel.
    bool step(int done, int total);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QString m_what;
};

} // namespace vlm
