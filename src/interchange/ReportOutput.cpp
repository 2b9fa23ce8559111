/*
 * Writes a prepared report to disk, as one PDF or as one JPEG file per page. Both exports clear
 * the error text first, take the pages in order, save through QSaveFile and call the progress
 * callback after each page. They differ when stopped: the PDF is dropped as a whole, while JPEG
 * pages already saved stay and are returned.
 */
#include "interchange/ReportOutput.h"

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"
#include "interchange/ReportRenderer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace vlm {

namespace {

QPageLayout pageLayoutFor(const QSizeF& mm)
{
    // Paper sizes are named upright; the orientation turns them.
    const bool landscape = mm.width() > mm.height();
    // A page of 297 x 210 mm is passed on as 210 x 297 with landscape orientation; a square page
    // counts as portrait. Without the swap the orientation would turn the page a second time.
    const QSizeF upright = landscape ? mm.transposed() : mm;
    // ExactMatch keeps the given size instead of snapping to a similar standard one. Zero margins
    // put the painter's origin at the corner of the paper.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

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
        // The inner block ends the painter and destroys the writer before commit(), so the PDF's
        // closing part has reached the file by then.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Velmora"));
        writer.setTitle(report.reportTemplate().name);
        // The first page takes its layout when the painter begins, so it must be set before that;
        // later pages set theirs just before newPage().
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
            // Converts dots per inch to dots per millimetre: 1200 / 25.4 is about 47.2.
            const double dotsPerMm = writer.resolution() / 25.4;
            renderer.drawPage(painter, page, dotsPerMm);
            // A stop after the last page still discards the PDF, unlike in exportReportJpeg.
            if (progress && !progress(page + 1, count)) {
                painter.end();
                file.cancelWriting();
                setError(error, QStringLiteral("Stopped; %1 was not written.").arg(path));
                return false;
            }
        }
        painter.end();
    }
    // Write errors met while drawing also surface here, because QSaveFile refuses to commit after
    // a failed write.
    if (!file.commit()) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QStringList reportJpegFileNames(const QString& path, int pageCount)
{
    // A single page keeps the path as given, and no pages give no names. Three pages of
    // "cards.jpg" become "cards_1.jpg" to "cards_3.jpg"; without a suffix "jpg" is added.
    if (pageCount <= 1)
        return pageCount == 1 ? QStringList{path} : QStringList();
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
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
        const QByteArray jpeg = encodeJpeg(Bitmap24::fromImage(renderReportPage(report, page, dpi)), quality, &why);
        QSaveFile file(names[page]);
        // The order matters: the file is opened only when there is a picture, and committed only
        // after a full write. Leaving before commit() discards the temporary file.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
            setError(error, QStringLiteral("%1 cannot be written: %2")
                                .arg(names[page], why.isEmpty() ? file.errorString() : why));
            return written;
        }
        written << names[page];
        if (progress && !progress(page + 1, int(names.size()))) {
            // A stop after the last page sets no error, since every page has been written.
            if (page + 1 < names.size())
                setError(error, QStringLiteral("Stopped after %1 of %2 pages.").arg(page + 1).arg(names.size()));
            return written;
        }
    }
    return written;
}

} // namespace vlm
