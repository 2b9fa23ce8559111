/*
 * Works out where a page's bands stand and how many rows of the data band a sheet holds, and reads
 * input files within a size limit. The geometry is computed from the page's members at each call
 * and nothing is cached, so a changed margin or band counts at once. Counting rows builds on the
 * room that header and footer leave, which in turn rests on looking up bands by kind. The file
 * reader is independent of the page and reports failure through its error text.
 */
#include "reports/ReportTemplate.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlm {

namespace {
constexpr double kFitTolerance = 1e-6; // mm: a band that fits exactly is not pushed over
}

double ReportPage::effectiveColumnWidth() const
{
    if (columnWidth > 0)
        return columnWidth;
    const int n = std::max(1, columns);
    // Three columns with gaps of 5 mm on a printable width of 190 mm have two gaps between them:
    // (190 - 10) / 3 = 60 mm each.
    return (printableWidth() - columnGap * (n - 1)) / n;
}

const ReportBand* ReportPage::band(ReportBandKind kind) const
{
    for (const ReportBand& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

double ReportPage::dataRoom() const
{
    const ReportBand* header = band(ReportBandKind::PageHeader);
    const ReportBand* footer = band(ReportBandKind::PageFooter);
    return printableHeight() - (header ? header->height : 0) - (footer ? footer->height : 0);
}

int ReportPage::dataRows() const
{
    const ReportBand* data = band(ReportBandKind::Data);
    if (!data)
        return 1;
    // n rows need n heights but only n - 1 gaps, so one gap is added to the room before dividing.
    // With 277 mm of room, rows of 50 mm and gaps of 5 mm this is 282 / 55, rounded down to 5
    // rows, which take 270 mm.
    const int rows = int(std::floor((dataRoom() + rowGap + kFitTolerance) / (data->height + rowGap)));
    return std::max(1, rows);
}

QRectF ReportPage::bandRect(ReportBandKind kind) const
{
    const ReportBand* b = band(kind);
    if (!b)
        return QRectF();
    const ReportBand* header = band(ReportBandKind::PageHeader);
    switch (kind) {
    case ReportBandKind::Background:
        return QRectF(0, 0, width, height);
    case ReportBandKind::PageHeader:
        return QRectF(leftMargin, topMargin, printableWidth(), b->height);
    case ReportBandKind::Data:
        return QRectF(leftMargin, topMargin + (header ? header->height : 0), effectiveColumnWidth(), b->height);
    case ReportBandKind::PageFooter:
        return QRectF(leftMargin, height - bottomMargin - b->height, printableWidth(), b->height);
    }
    return QRectF();
}

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1")
        .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray readReportInputFile(const QString& path, qint64 maxBytes, QString* error)
{
    // Cleared first because an empty file also gives an empty result: the caller can tell success
    // from failure by this text alone.
    setError(error, QString());
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file is named"));
        return QByteArray();
    }
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened, so that a device is never opened at all; looked at again
    // once open, so that a file swapped in between is caught too. O_NONBLOCK makes opening a
    // pipe that has no writer return at once instead of waiting for one.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        setError(error, systemError(errno));
        return QByteArray();
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, QStringLiteral("it is not a regular file"));
        return QByteArray();
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, systemError(errno));
        return QByteArray();
    }
    QByteArray data;
    QString problem;
    if (::fstat(fd, &info) != 0) {
        problem = systemError(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = QStringLiteral("it is not a regular file");
    } else if (info.st_size > maxBytes) {
        problem = tooLarge(maxBytes);
    } else {
        // The file may grow while it is read: one byte more than allowed is read at most.
        data.resize(qsizetype(info.st_size) + 1);
        // The buffer starts one byte longer than the size reported, so a file that has not grown
        // is read without enlarging it: the spare byte leaves room for the read that returns 0 at
        // the end.
        qsizetype used = 0;
        for (;;) {
            if (used == data.size()) {
                if (used > maxBytes)
                    break;
                data.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, used * 2 + 4096));
            }
            const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = systemError(errno);
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        data.resize(used);
        if (problem.isEmpty() && used > maxBytes)
            problem = tooLarge(maxBytes);
    }
    ::close(fd);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return QByteArray();
    }
    return data;
}

} // namespace vlm
