#pragma once
// The texts a prepared report shows, for tests that check what a template prints.

#include "reports/ReportEngine.h"

#include <QStringList>

namespace vlm::test {

// Every text a page shows, in drawing order.
inline QStringList pageTexts(const PreparedReport& r, int page)
{
    QStringList out;
    const ReportPageLayout l = r.layout(page);
    for (const ReportPlacedBand& b : l.bands)
        for (const ReportObject& o : b.band->objects)
            if (o.drawsText())
                out << r.textOf(o, b, page);
    return out;
}

// Every text of every page, page after page.
inline QStringList allTexts(const PreparedReport& r)
{
    QStringList out;
    for (int page = 0; page < r.pageCount(); ++page)
        out << pageTexts(r, page);
    return out;
}

} // namespace vlm::test
