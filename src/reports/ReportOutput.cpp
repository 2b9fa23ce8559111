/*
 * Turns a prepared report into files by running each page through the shared renderer at a scale
 * worked out from dots per inch. The PDF path keeps one painter open over a single document, while
 * the JPEG path paints each page into an RGB bitmap, encodes it and saves it under its own name.
 * Both write through QSaveFile, so a file already at the target name is replaced only by a
 * successful commit.
 */
#include "reports/ReportOutput.h"

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"
#include "reports/ReportRenderer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vlm {

namespace {

QPageLayout pageLayoutFor(const QSizeF& mm)
{
    // Paper sizes are named upright; the orientation turns them.
    const bool landscape = mm.width() > mm.height();
    // A sheet of 297 x 210 mm becomes 210 x 297 with Landscape; passing the wide size along with
    // Landscape would turn it twice.
    const QSizeF upright = landscape ? mm.transposed() : mm;
    // ExactMatch keeps a custom size as given instead of snapping it to a nearby standard paper.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A page as the JPEG encoder takes it, drawn a strip at a time: besides the picture itself
// only one strip is held.
Bitmap24 pageBitmap(const PreparedReport& report, int page, double dpi)
{
    const QSize pixels = reportPagePixels(report.pageSize(page), dpi);
    if (pixels.isEmpty())
        return Bitmap24();
    const double dotsPerMm = dpi / 25.4;
    constexpr int kStrip = 256;
    Bitmap24 out(pixels.width(), pixels.height());
    QImage strip(pixels.width(), std::min(kStrip, pixels.height()), QImage::Format_RGB32);
    strip.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    strip.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    const ReportRenderer renderer(report);
    // A4 at 150 dpi is 1241 x 1754 pixels: six strips of 256 rows, then one of 218.
    for (int top = 0; top < pixels.height(); top += kStrip) {
        const int rows = std::min(kStrip, pixels.height() - top);
        // The strip is reused, so the previous strip's pixels must be cleared first.
        strip.fill(Qt::white);
        {
            // The painter's scope ends before the rows are read, so drawing is finished by then.
            QPainter painter(&strip);
            // After this shift the clip and the renderer work in whole-page coordinates. An object
            // crossing a strip edge is drawn in both strips, each keeping its own part.
            painter.translate(0, -top);
            painter.setClipRect(QRect(0, top, pixels.width(), rows));
            renderer.drawPage(painter, page, dotsPerMm,
                              QRectF(0, top / dotsPerMm, pixels.width() / dotsPerMm, rows / dotsPerMm));
        }
        for (int y = 0; y < rows; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
            std::uint8_t* to = out.row(top + y);
            for (int x = 0; x < pixels.width(); ++x) {
                *to++ = std::uint8_t(qRed(from[x]));
                *to++ = std::uint8_t(qGreen(from[x]));
                *to++ = std::uint8_t(qBlue(from[x]));
            }
        }
    }
    return out;
}

} // namespace

double reportJpegDpi(const QSizeF& pageMm, double dpi)
{
    const QSize pixels = reportPagePixels(pageMm, dpi);
    // Pixels grow with the square of the resolution, hence the root below. A page 2000 mm square
    // at 150 dpi would be 11812 x 11812; it gets about 76.1 dpi, which gives 5994 x 5994, just
    // under the limit.
    const double count = double(pixels.width()) * double(pixels.height());
    if (pixels.isEmpty() || count <= double(kReportJpegMaxPixels))
        return dpi;
    // A little under the exact factor, so that rounding up to whole pixels stays within.
    return dpi * std::sqrt(double(kReportJpegMaxPixels) / count) * 0.999;
}

bool writeReportPdf(const PreparedReport& report, const QString& path, QString* error, const ReportProgress& progress)
{
    setError(error, QString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    const int count = report.pageCount();
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Velmora"));
        writer.setTitle(report.reportTemplate().name);
        // The first page takes its size from the layout set before the painter begins; later pages
        // need theirs set before newPage().
        if (count > 0)
            writer.setPageLayout(pageLayoutFor(report.pageSize(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, QStringLiteral("%1 cannot be written").arg(path));
            file.cancelWriting();
            return false;
        }
        const ReportRenderer renderer(report);
        for (int page = 0; page < count; ++page) {
            if (page > 0) {
                writer.setPageLayout(pageLayoutFor(report.pageSize(page)));
                writer.newPage();
            }
            const double dotsPerMm = writer.resolution() / 25.4;
            renderer.drawPage(painter, page, dotsPerMm);
            // This is asked after the last page too, and a false answer there still discards the
            // whole document.
            if (progress && !progress(page + 1, count)) {
                painter.end();
                file.cancelWriting();
                setError(error, QStringLiteral("Stopped; %1 was not written.").arg(path));
                return false;
            }
        }
        // Ending the painter completes the PDF, so it must come before the commit. A write that
        // failed earlier makes the commit fail.
        painter.end();
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QStringList reportJpegFileNames(const QString& path, int pageCount)
{
    if (pageCount <= 1)
        return pageCount == 1 ? QStringList{path} : QStringList();
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    // For three pages "list.jpeg" gives "list_1.jpeg" to "list_3.jpeg", and "list" gives
    // "list_1.jpg" onwards; the extra 1 drops the dot.
    const QString stem = info.suffix().isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << QStringLiteral("%1_%2.%3").arg(stem).arg(i).arg(suffix);
    return names;
}

QStringList exportReportJpeg(const PreparedReport& report, const QString& path, QString* error,
                             const ReportProgress& progress, int dpi, int quality)
{
    setError(error, QString());
    const QStringList names = reportJpegFileNames(path, report.pageCount());
    QStringList written;
    for (int page = 0; page < names.size(); ++page) {
        QString why;
        const QByteArray jpeg
            = encodeJpeg(pageBitmap(report, page, reportJpegDpi(report.pageSize(page), dpi)), quality, &why);
        QSaveFile file(names[page]);
        // The order matters: a page that failed to encode never opens its file, and leaving
        // without a commit drops the partial output.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
            setError(error, QStringLiteral("%1 cannot be written: %2")
                                .arg(names[page], why.isEmpty() ? file.errorString() : why));
            return written;
        }
        written << names[page];
        if (progress && !progress(page + 1, int(names.size()))) {
            // Stopping after the last page is no error, since every file is already written.
            if (page + 1 < names.size())
                setError(error, QStringLiteral("Stopped after %1 of %2 pages.").arg(page + 1).arg(names.size()));
            return written;
        }
    }
    return written;
}

} // namespace vlm
