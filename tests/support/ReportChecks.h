#pragma once
// What tests read out of reports: the texts a prepared report shows, and the objects of a
// template.

#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include <QStringList>

#include <optional>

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

// The first object of that name in a template.
inline std::optional<ReportObject> objectNamed(const ReportTemplate& t, const QString& name)
{
    for (const ReportPage& p : t.pages)
        for (const ReportBand& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (o.name == name)
                    return o;
    return std::nullopt;
}

} // namespace vlm::test
