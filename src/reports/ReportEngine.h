#pragma once
// A template prepared over its data: how many pages it makes and what stands where on each.
// Bands have fixed heights, so the pages are worked out by arithmetic when made and each page
// is laid out only when it is asked for: a list of a hundred thousand labels costs no more to
// prepare than one card, and pages can be drawn and written one at a time.
//
// Expressions in texts: [Field] reads the field from the band's own data set ("frxDBDataset1",
// the current card, outside a data band); [DataSet."Field"] or [DataSet.Field] names the data
// set; [Page#] and [TotalPages#] are the page number and count, [Date] the day of printing;
// "[[" stands for "[".

#include "reports/ReportData.h"
#include "reports/ReportTemplate.h"

#include <QCache>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vlm {

// Limits of the pictures a report shows. A picture file is read only when it is a regular file
// of at most kReportMaxPictureBytes; a picture (from a file or a field) of more than
// kReportMaxPicturePixels is not drawn. Pictures read are kept up to kReportPictureCacheKb.
inline constexpr qint64 kReportMaxPictureBytes = 32 * 1024 * 1024;
inline constexpr qint64 kReportMaxPicturePixels = 40'000'000; // a 40 megapixel photograph
inline constexpr int kReportPictureCacheKb = 256 * 1024;

// A band as placed on a page.
struct ReportPlacedBand {
    const ReportBand* band = nullptr;
    QPointF origin;   // mm from the paper's top left corner
    double width = 0; // mm
    int record = -1;  // data band: the record of its data set
};

struct ReportPageLayout {
    int templatePage = -1;
    QSizeF size; // mm
    std::vector<ReportPlacedBand> bands; // in drawing order
};

// Where a text was found: the page, the text object's place in the page's drawing order, and
// its rectangle in mm on the page.
struct ReportFindHit {
    int page = -1;
    int item = -1;
    QRectF rect;
};

class PreparedReport {
public:
    // An empty report: no pages.
    PreparedReport();
    // today fills [Date].
    PreparedReport(ReportTemplate report, ReportData data, QDate today = QDate());
    ~PreparedReport();
    PreparedReport(const PreparedReport&) = delete;
    PreparedReport& operator=(const PreparedReport&) = delete;

    const ReportTemplate& reportTemplate() const { return *m_template; }
    // The data the report was prepared over.
    const ReportData& data() const { return m_data; }
    bool isEmpty() const { return m_pageCount == 0; }
    int pageCount() const { return m_pageCount; }
    QSizeF pageSize(int page) const;
    ReportPageLayout layout(int page) const;

    // The text a text or field object shows on a placed band of a page (0-based).
    QString textOf(const ReportObject& object, const ReportPlacedBand& placed, int page) const;
    // The picture a picture object shows on a placed band; a null image when there is none.
    QImage pictureOf(const ReportObject& object, const ReportPlacedBand& placed) const;

    // Data sets and fields the template names but the data does not have; they print empty.
    QStringList problems() const { return m_problems; }

    // The next text object after `after` (from the first page when after.page < 0) whose text
    // holds what; nothing when no later object does.
    std::optional<ReportFindHit> find(const QString& what, const ReportFindHit& after,
                                      Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

private:
    struct Part;
    struct CompiledText;
    struct PagePlan {
        int templatePage = 0;
        int firstPage = 0; // first page number of this template page, 0-based
        int pages = 1;
        int records = 0;
        int perPage = 0;
        int rows = 0;
        const ReportBand* dataBand = nullptr;
    };

    void plan();
    void compile();
    CompiledText compileText(const QString& text, const ReportBand& band);
    const PagePlan& planOf(int page) const;
    QString resolve(const CompiledText& compiled, const ReportPlacedBand& placed, int page) const;
    QImage fileImage(const QString& file) const;

    std::shared_ptr<const ReportTemplate> m_template;
    ReportData m_data;
    QDate m_today;
    std::vector<PagePlan> m_plans;
    int m_pageCount = 0;
    QStringList m_problems;
    QHash<const ReportObject*, std::shared_ptr<const CompiledText>> m_texts;
    // Pictures read from files by name, a null image for those that could not be read. Bounded:
    // a picture field names a file of its own for every card of a long list.
    mutable QCache<QString, QImage> m_fileImages;
};

// Reads a template file afresh and prepares it over the data, [Date] being today by the
// program's clock. A missing file gives an empty report and no error; a file that cannot be
// read gives an empty report and *error says why.
std::shared_ptr<const PreparedReport> prepareReportFile(const QString& path, const ReportData& data,
                                                        QString* error = nullptr);

// What a field value looks like in a report: text as it is, numbers without trailing zeros,
// dates as the card list shows them ("1925-06-01", the time of day only when it is not
// midnight), nothing for empty and binary values.
QString reportValueText(const QVariant& value);

} // namespace vlm
