#pragma once
// Writing a prepared report to files: a PDF document, or JPEG pictures of its pages. Pages are
// drawn and written one at a time, so memory stays flat however long the report is.

#include "reports/ReportEngine.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace vlm {

// Told after each page with the pages done and the page count; answering false stops the
// writing (a PDF is then not written at all).
using ReportProgress = std::function<bool(int done, int total)>;

// Writes every page to a PDF file, each page at its own paper size. The file appears only
// when complete; false with *error set when it could not be written or the user stopped it.
bool writeReportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr,
                    const ReportProgress& progress = {});

// The JPEG quality of exported pages.
inline constexpr int kReportJpegQuality = 90;
// The resolution of exported pages, dots per inch.
inline constexpr int kReportJpegDpi = 150;

// The most pixels an exported page has. A page that would have more at the chosen resolution
// is exported at a lower one, so that memory stays bounded whatever the paper; A0 at 150 dots
// an inch still fits.
inline constexpr qint64 kReportJpegMaxPixels = 36'000'000;

// The resolution a page of this size is exported at when dpi is asked for: dpi, or less for a
// page that would have more than kReportJpegMaxPixels.
double reportJpegDpi(const QSizeF& pageMm, double dpi);

// The files a JPEG export writes: the name itself for a report of one page, else the name
// with "_1", "_2", ... before its extension, one file a page.
QStringList reportJpegFileNames(const QString& path, int pageCount);

// Writes each page as a JPEG file, replacing files of the same names (the caller asks first).
// Pages are drawn in strips straight into the picture the encoder takes. Returns
// the files written; *error is set when a page could not be written (the files before it
// stay) or the user stopped it.
QStringList exportReportJpeg(const PreparedReport& report, const QString& path, QString* error = nullptr,
                             const ReportProgress& progress = {}, int dpi = kReportJpegDpi,
                             int quality = kReportJpegQuality);

} // namespace vlm
