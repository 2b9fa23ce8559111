/*
 * Turns a report template and its data into numbered print pages, and answers for a page what
 * stands where and which text or picture each object shows. The constructor does the work that
 * depends on template and data alone: it counts the print pages of each template page, then
 * compiles texts and field references into parts. Layout, text, picture and search calls
 * afterwards only combine those results with a page number and a placed band. The compiled texts
 * are found by the address of the object, so callers must pass objects taken from this report's
 * own layout, not copies.
 */
#include "reports/ReportEngine.h"

#include "cards/JpegCodec.h"
#include "foundation/Services.h"
#include "reports/ReportXml.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vlm {

namespace {

// The picture in the bytes; a null image when they hold none this program reads, or one too
// large to hold (its size is read from the header before anything is decoded).
QImage imageFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow. A format that does not
    // tell its size up front gives an invalid size and passes on to the checks after decoding.
    if (size.isValid() && qint64(size.width()) * size.height() > kReportMaxPicturePixels)
        return QImage();
    // FF D8 opens every JPEG, and these go to the program's own decoder instead of Qt's. The casts
    // matter: where char is signed, a plain comparison of the byte with 0xFF would never be true.
    if (bytes.size() > 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) {
        const std::optional<Bitmap24> b = decodeJpeg(bytes);
        if (!b || qint64(b->width) * b->height > kReportMaxPicturePixels)
            return QImage();
        return b->toImage();
    }
    // The limit is in megabytes, counted at 4 bytes a pixel; the 1 makes up for the division
    // rounding down. A maximum of 50,000,000 pixels, say, would be 200,000,000 bytes, 190 whole
    // megabytes, so a limit of 191.
    reader.setAllocationLimit(int(kReportMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (qint64(image.width()) * image.height() > kReportMaxPicturePixels)
        return QImage();
    return image;
}

} // namespace

// One piece of a compiled text. The kind decides which members count: a literal uses only its
// string, a field uses source, field and bandRecord, and the others take their value from the page
// or the report when resolved.
struct PreparedReport::Part {
    enum Kind { Literal, Field, PageNumber, TotalPages, Today };
    Kind kind = Literal;
    QString literal;
    const ReportDataSource* source = nullptr;
    // Stays -1 when the source lacks the field; such a part prints nothing.
    int field = -1;
    bool bandRecord = false; // read from the band's record, else from the source's first
};

// The parts in printing order: "Page [Page#] of [TotalPages#]" becomes a literal, the page number,
// a literal and the total.
struct PreparedReport::CompiledText {
    std::vector<Part> parts;
};

// Holds an empty template rather than a null pointer, so the methods that read m_template need no
// check of their own.
PreparedReport::PreparedReport()
    : m_template(std::make_shared<ReportTemplate>())
{
    m_fileImages.setMaxCost(kReportPictureCacheKb);
}

// The template must be in its final place before compile() takes the addresses of its objects.
// compile() runs last because it also removes the duplicates among the problems plan() noted.
PreparedReport::PreparedReport(ReportTemplate report, ReportData data, QDate today)
    : m_template(std::make_shared<const ReportTemplate>(std::move(report)))
    , m_data(std::move(data))
    , m_today(today)
{
    m_fileImages.setMaxCost(kReportPictureCacheKb);
    plan();
    compile();
}

PreparedReport::~PreparedReport() = default;

// Gives each template page a run of consecutive print pages; firstPage is the zero-based number
// where its run starts, which planOf() searches by.
void PreparedReport::plan()
{
    int first = 0;
    for (size_t p = 0; p < m_template->pages.size(); ++p) {
        const ReportPage& page = m_template->pages[p];
        PagePlan plan;
        plan.templatePage = int(p);
        plan.firstPage = first;
        plan.dataBand = page.band(ReportBandKind::Data);
        if (plan.dataBand) {
            const ReportDataSource* source = m_data.find(plan.dataBand->dataSet);
            if (!source)
                m_problems << QStringLiteral("Unknown data set \"%1\"").arg(plan.dataBand->dataSet);
            plan.records = source ? source->recordCount() : 0;
            plan.rows = page.dataRows();
            plan.perPage = plan.rows * std::max(1, page.columns);
            // Rounds up: 25 records at 24 a page give (25 + 23) / 24 = 2 pages. Without records
            // the page still prints once, with its other bands.
            plan.pages = plan.records == 0 ? 1 : (plan.records + plan.perPage - 1) / plan.perPage;
        }
        first += plan.pages;
        m_plans.push_back(plan);
    }
    m_pageCount = first;
}

void PreparedReport::compile()
{
    for (const ReportPage& page : m_template->pages) {
        for (const ReportBand& band : page.bands) {
            for (const ReportObject& o : band.objects) {
                if (o.kind == ReportObjectKind::Text) {
                    m_texts.insert(&o, std::make_shared<const CompiledText>(compileText(o.text, band)));
                } else if (o.kind == ReportObjectKind::Field
                           || (o.kind == ReportObjectKind::Picture && !o.field.isEmpty())) {
                    // Fields and pictures are rewritten as bracket expressions so that one parser
                    // serves them all: field Name of set Cards becomes [Cards."Name"], and without
                    // a set just [Name]. The quotes are taken off again in compileText().
                    const QString expr = o.dataSet.isEmpty() ? o.field
                                                             : o.dataSet + QStringLiteral(".\"") + o.field
                                                                   + QLatin1Char('"');
                    m_texts.insert(&o, std::make_shared<const CompiledText>(
                                           compileText(QLatin1Char('[') + expr + QLatin1Char(']'), band)));
                }
            }
        }
    }
    m_problems.removeDuplicates();
}

// Splits a text at its bracket expressions, looking up sources and fields once here instead of at
// each print. Names it cannot find go to m_problems, and their parts stay in the list but print
// nothing.
PreparedReport::CompiledText PreparedReport::compileText(const QString& text, const ReportBand& band)
{
    CompiledText out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Part p;
            p.literal = literal;
            out.parts.push_back(p);
            literal.clear();
        }
    };
    // The set meant by a field without a set name: the band's own on a data band, the current card
    // elsewhere.
    const QString bandSet = band.kind == ReportBandKind::Data ? band.dataSet : currentCardDataSetName();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // A doubled bracket stands for one printed bracket, and a closing bracket outside an
        // expression is ordinary text: "A [[b] [Name]" gives the literal "A [b] " and then the
        // field.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) { // the reader refuses these; a template built in code may still hold one
            literal += text.mid(i);
            break;
        }
        const QString expr = text.mid(i + 1, end - i - 1).trimmed();
        i = end;
        // The text gathered so far must go out before the expression's part, or the two would
        // change places.
        flush();
        Part part;
        if (expr.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
            part.kind = Part::PageNumber;
        } else if (expr.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) {
            part.kind = Part::TotalPages;
        } else if (expr.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
            part.kind = Part::Today;
        } else {
            part.kind = Part::Field;
            QString setName = bandSet;
            QString field = expr;
            const qsizetype dot = expr.indexOf(QLatin1Char('.'));
            // Only the first dot separates, so Cards."First.Name" means the field First.Name. A
            // dot in first place does not separate at all.
            if (dot > 0) {
                setName = expr.left(dot).trimmed();
                field = expr.mid(dot + 1).trimmed();
                if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.mid(1, field.size() - 2);
            }
            part.source = m_data.find(setName);
            // Only a data band repeats over records, and only for its own set. A field of another
            // set reads record 0 on each label.
            part.bandRecord = band.kind == ReportBandKind::Data
                && setName.compare(band.dataSet, Qt::CaseInsensitive) == 0;
            if (!part.source) {
                m_problems << QStringLiteral("Unknown data set \"%1\"").arg(setName);
            } else {
                part.field = part.source->fieldIndex(field);
                if (part.field < 0 && part.source->fieldCount() > 0)
                    m_problems << QStringLiteral("Unknown field \"%1\" in \"%2\"").arg(field, setName);
            }
        }
        out.parts.push_back(part);
    }
    flush();
    return out;
}

// Finds the first plan that starts after the page and steps back one. With plans starting at 0, 2
// and 3, page 2 stops at the third and yields the second. The page must be from 0 to below
// m_pageCount, which callers check first; a negative one would step before the first plan.
const PreparedReport::PagePlan& PreparedReport::planOf(int page) const
{
    auto it = std::upper_bound(m_plans.begin(), m_plans.end(), page,
                               [](int p, const PagePlan& plan) { return p < plan.firstPage; });
    return *(it - 1);
}

QSizeF PreparedReport::pageSize(int page) const
{
    if (page < 0 || page >= m_pageCount)
        return QSizeF();
    const ReportPage& p = m_template->pages[size_t(planOf(page).templatePage)];
    return QSizeF(p.width, p.height);
}

// Places the bands of one print page in mm from the paper's corner. Record is -1 for bands that do
// not repeat. The order of the list also fixes the item numbers find() hands out.
ReportPageLayout PreparedReport::layout(int page) const
{
    ReportPageLayout out;
    if (page < 0 || page >= m_pageCount)
        return out;
    const PagePlan& plan = planOf(page);
    const ReportPage& p = m_template->pages[size_t(plan.templatePage)];
    out.templatePage = plan.templatePage;
    out.size = QSizeF(p.width, p.height);

    const ReportBand* background = p.band(ReportBandKind::Background);
    const ReportBand* header = p.band(ReportBandKind::PageHeader);
    const ReportBand* footer = p.band(ReportBandKind::PageFooter);
    if (background)
        out.bands.push_back({background, QPointF(0, 0), p.width, -1});
    if (header)
        out.bands.push_back({header, QPointF(p.leftMargin, p.topMargin), p.printableWidth(), -1});
    if (plan.dataBand && plan.records > 0) {
        const int local = page - plan.firstPage;
        const int from = local * plan.perPage;
        const int to = std::min(plan.records, from + plan.perPage);
        const int columns = std::max(1, p.columns);
        const double columnWidth = p.effectiveColumnWidth();
        // The labels start right below the header, or at the top margin when there is none.
        const double top = p.topMargin + (header ? header->height : 0);
        for (int r = from; r < to; ++r) {
            const int k = r - from;
            // k counts the labels on this page from 0. With 3 columns and 8 rows, k = 10 stands in
            // row 3, column 1 when filling across, but in row 2, column 1 when filling down.
            const int row = p.columnOrder == ReportColumnOrder::Across ? k / columns : k % plan.rows;
            const int col = p.columnOrder == ReportColumnOrder::Across ? k % columns : k / plan.rows;
            const QPointF origin(p.leftMargin + col * (columnWidth + p.columnGap),
                                 top + row * (plan.dataBand->height + p.rowGap));
            out.bands.push_back({plan.dataBand, origin, columnWidth, r});
        }
    }
    // The footer is placed from below, its lower edge on the bottom margin: on a 297 mm page with
    // a 10 mm margin, a 15 mm footer starts at 272.
    if (footer)
        out.bands.push_back({footer, QPointF(p.leftMargin, p.height - p.bottomMargin - footer->height),
                             p.printableWidth(), -1});
    return out;
}

QString PreparedReport::resolve(const CompiledText& compiled, const ReportPlacedBand& placed, int page) const
{
    QString out;
    for (const Part& part : compiled.parts) {
        switch (part.kind) {
        case Part::Literal:
            out += part.literal;
            break;
        case Part::Field:
            if (part.source && part.field >= 0)
                out += reportValueText(part.source->value(part.bandRecord ? placed.record : 0, part.field));
            break;
        case Part::PageNumber:
            // Pages are counted from 0 inside and printed from 1.
            out += QString::number(page + 1);
            break;
        case Part::TotalPages:
            out += QString::number(m_pageCount);
            break;
        case Part::Today:
            if (m_today.isValid())
                out += QLocale().toString(m_today, QLocale::ShortFormat);
            break;
        }
    }
    return out;
}

QString PreparedReport::textOf(const ReportObject& object, const ReportPlacedBand& placed, int page) const
{
    auto it = m_texts.constFind(&object);
    return it == m_texts.cend() ? QString() : resolve(**it, placed, page);
}

// The cache key is the name as the template or the data gives it, before a relative name is
// completed with the template's folder. A file that gives no picture is cached as a null image
// too, so it is not read again for each label while the entry lasts.
QImage PreparedReport::fileImage(const QString& file) const
{
    if (const QImage* cached = m_fileImages.object(file))
        return *cached;
    QString path = file;
    if (QFileInfo(file).isRelative() && !m_template->fileName.isEmpty())
        path = QFileInfo(m_template->fileName).dir().filePath(file);
    const QImage image = imageFromBytes(readReportInputFile(path, kReportMaxPictureBytes));
    const qint64 kb = image.sizeInBytes() / 1024;
    // The cache owns the copy, which shares its pixels with the image returned. QCache drops an
    // entry at once when its cost exceeds the whole limit, so the cost is capped there; the lower
    // bound makes null and tiny images count as well.
    m_fileImages.insert(file, new QImage(image), int(std::clamp<qint64>(kb, 1, kReportPictureCacheKb)));
    return image;
}

// A fixed file goes before a field. A field's value may be the picture's bytes, which are decoded
// on each call, or a file name, which goes through the cache of fileImage().
QImage PreparedReport::pictureOf(const ReportObject& object, const ReportPlacedBand& placed) const
{
    if (object.kind != ReportObjectKind::Picture)
        return QImage();
    if (!object.file.isEmpty())
        return fileImage(object.file);
    auto it = m_texts.constFind(&object);
    // A picture's expression must compile to exactly one part, since a picture cannot be joined
    // from several.
    if (it == m_texts.cend() || (*it)->parts.size() != 1)
        return QImage();
    const Part& part = (*it)->parts.front();
    if (!part.source || part.field < 0)
        return QImage();
    const QVariant v = part.source->value(part.bandRecord ? placed.record : 0, part.field);
    if (v.typeId() == QMetaType::QByteArray)
        return imageFromBytes(v.toByteArray());
    const QString name = v.toString();
    return name.isEmpty() ? QImage() : fileImage(name);
}

// Searches forward from just behind the given hit to the last page, without starting over at the
// front. Passing each hit back in yields the next: after page 0, item 2 comes item 3 of page 0,
// then page 1 from item 0. An item of -1 leaves nothing out on the starting page.
std::optional<ReportFindHit> PreparedReport::find(const QString& what, const ReportFindHit& after,
                                                  Qt::CaseSensitivity cs) const
{
    if (what.isEmpty())
        return std::nullopt;
    for (int page = std::max(0, after.page); page < m_pageCount; ++page) {
        const ReportPageLayout l = layout(page);
        int item = 0;
        for (const ReportPlacedBand& placed : l.bands) {
            for (const ReportObject& o : placed.band->objects) {
                if (!o.drawsText())
                    continue;
                // Counted before the match is tested, so an object's number does not depend on the
                // text searched for. Only objects that draw text take a number.
                const int index = item++;
                if (page == after.page && index <= after.item)
                    continue;
                if (textOf(o, placed, page).contains(what, cs))
                    return ReportFindHit{page, index, o.geometry.translated(placed.origin)};
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<const PreparedReport> prepareReportFile(const QString& path, const ReportData& data, QString* error)
{
    QString why;
    ReportTemplate report = loadReportFile(path, &why);
    // Written on success as well, so that no message of an earlier call is left standing.
    if (error)
        *error = why;
    // The day is read once here, so all pages carry the same date even when printing runs past
    // midnight.
    return std::make_shared<const PreparedReport>(std::move(report), data, Services::clock().now().date());
}

namespace {

// A date as the database stores it, "YYYY-MM-DD 00:00:00": a day with no time of day.
bool isStoredDay(const QString& s)
{
    // The length is tested first, which makes the fixed positions below valid to read.
    if (s.size() != 19 || !s.endsWith(QLatin1String(" 00:00:00")) || s[4] != QLatin1Char('-')
        || s[7] != QLatin1Char('-'))
        return false;
    // Only the shape is checked, not the calendar: month 13 would pass.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// The text a data value prints as, the same for fields and for values inside a text; invalid and
// null values print nothing.
QString reportValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        // Bytes are picture data and have no text form.
        return QString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide the rounding noise of binary fractions: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: {
        // Dates print as the card list shows them: the day alone where the time of day is
        // midnight, which for a birthday or a reminder's day means none was given.
        const QString s = value.toString();
        // "1990-05-04 00:00:00" prints as 1990-05-04, while "1990-05-04 08:30:00" stays whole.
        return isStoredDay(s) ? s.left(10) : s;
    }
    }
}

} // namespace vlm
