/*
 * Works out where the bands of a report page lie and how many data rows fit, in millimetres from
 * the paper's top left corner. Header and footer heights reduce the room for data, and an absent
 * band counts as zero height.
 */
#include "interchange/ReportTemplate.h"

#include <algorithm>
#include <cmath>

namespace vlm {

namespace {
constexpr double kFitTolerance = 1e-6; // mm: a band that fits exactly is not pushed over
}

double ReportPage::effectiveColumnWidth() const
{
    // A set width wins; otherwise the gaps are taken off first. 190 mm in 3 columns with gaps of 5
    // gives (190 - 10) / 3 = 60.
    if (columnWidth > 0)
        return columnWidth;
    const int n = std::max(1, columns);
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
    // The last row needs no gap after it, so one gap is added to the room: 100 mm with rows of 30
    // and gaps of 5 gives 105 / 35 = 3. A band too tall for the room still counts as one row.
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
        // This is the first row of the first column only.
        return QRectF(leftMargin, topMargin + (header ? header->height : 0), effectiveColumnWidth(), b->height);
    case ReportBandKind::PageFooter:
        return QRectF(leftMargin, height - bottomMargin - b->height, printableWidth(), b->height);
    }
    return QRectF();
}

} // namespace vlm
