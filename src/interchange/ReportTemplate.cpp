#include "interchange/ReportTemplate.h"

namespace vlm {

double ReportPage::effectiveColumnWidth() const
{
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

} // namespace vlm
