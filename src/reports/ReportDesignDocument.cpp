/*
 * Holds the report template open in the designer and carries out edits, hit testing, selection,
 * undo, saving and the clipboard. An edit runs on a copy of the template; if the copy differs, a
 * ReportDesignCommand with the states before and after is pushed on the undo stack. The push calls
 * redo, which installs the new state through restore, so edits, undo and redo share one path and
 * one set of signals. Items are addressed by band and object index on the page in view, so an
 * index taken before an edit may mean something else after it.
 */
#include "reports/ReportDesignDocument.h"

#include "reports/ReportXml.h"

#include <QFileInfo>
#include <QLineF>
#include <QSaveFile>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <map>

namespace vlm {

namespace {

constexpr double kNewDataBandHeight = 30;
constexpr double kNewHeaderFooterHeight = 10;
constexpr double kPasteStep = 2;   // mm between a pasted object and the identical one below it
constexpr double kMaxLength = kReportMaxLength;
constexpr double kPaperTolerance = 0.05;

// Ranks the band kinds from the background upwards. bandsInPlaceOrder sorts by it, hit testing
// walks that order backwards, and addBand finds the place of a new band with it, so changing a
// number here also changes which band wins a click.
int kindOrder(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::Background:
        return 0;
    case ReportBandKind::PageHeader:
        return 1;
    case ReportBandKind::Data:
        return 2;
    case ReportBandKind::PageFooter:
        return 3;
    }
    return 4;
}

QRectF roundedRect(const QRectF& r)
{
    // A line keeps its direction: its corners are rounded, not its normalised box.
    return QRectF(QPointF(roundMm(r.left()), roundMm(r.top())), QPointF(roundMm(r.right()), roundMm(r.bottom())));
}

// Projects p onto the line through a and b and measures to that point. For a = (0,0), b = (10,0)
// and p = (13,4), t is 1.3, is clamped to 1, and the distance is 5, measured from the end b.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // Both ends at one point would divide by zero; t = 0 then measures the distance to that point.
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

QString namePrefix(ReportObjectKind kind)
{
    switch (kind) {
    case ReportObjectKind::Text:
        return QStringLiteral("Text");
    case ReportObjectKind::Field:
        return QStringLiteral("Field");
    case ReportObjectKind::Picture:
        return QStringLiteral("Picture");
    case ReportObjectKind::Line:
        return QStringLiteral("Line");
    case ReportObjectKind::Rect:
        return QStringLiteral("Rect");
    case ReportObjectKind::Ellipse:
        return QStringLiteral("Ellipse");
    }
    return QStringLiteral("Object");
}

// Collects the names over all pages in lower case, so a lookup must use lower case too. Objects
// without a name are left out.
QSet<QString> usedNames(const ReportTemplate& report)
{
    QSet<QString> names;
    for (const ReportPage& p : report.pages)
        for (const ReportBand& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (!o.name.isEmpty())
                    names.insert(o.name.toLower());
    return names;
}

// A field object takes its field's name when that is free, otherwise the name with a number:
// Company, then Company1, Company2. Other kinds are numbered from the start, as in Text1.
QString freeName(const ReportObject& object, const QSet<QString>& used)
{
    if (object.kind == ReportObjectKind::Field && !object.field.isEmpty() && !used.contains(object.field.toLower()))
        return object.field;
    const QString prefix = object.kind == ReportObjectKind::Field && !object.field.isEmpty() ? object.field
                                                                                            : namePrefix(object.kind);
    // Ends by itself, because used is finite and each round tries a new number.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name.toLower()))
            return name;
    }
}

// Builds an empty band with its starting height. The background gets no height here, and
// resizeSelection refuses to give it one; dataSet matters for a data band alone, where an empty
// name means the current card.
ReportBand newBand(ReportBandKind kind, const QString& dataSet)
{
    ReportBand band;
    band.kind = kind;
    switch (kind) {
    case ReportBandKind::Data:
        band.name = QStringLiteral("Data");
        band.height = kNewDataBandHeight;
        band.dataSet = dataSet.isEmpty() ? currentCardDataSetName() : dataSet;
        break;
    case ReportBandKind::PageHeader:
        band.name = QStringLiteral("PageHeader");
        band.height = kNewHeaderFooterHeight;
        break;
    case ReportBandKind::PageFooter:
        band.name = QStringLiteral("PageFooter");
        band.height = kNewHeaderFooterHeight;
        break;
    case ReportBandKind::Background:
        band.name = QStringLiteral("Background");
        break;
    }
    return band;
}

} // namespace

// -------------------------------------------------------------------------------------------
// Paper and page set-up

const QList<ReportPaperSize>& reportPaperSizes()
{
    // Every entry has its shorter side first; reportPaperName relies on that when it compares.
    static const QList<ReportPaperSize> sizes = {
        {QStringLiteral("A4"), QSizeF(210, 297)},
        {QStringLiteral("Letter"), QSizeF(215.9, 279.4)},
        {QStringLiteral("Business card"), QSizeF(54, 90)},
        {QStringLiteral("DL envelope"), QSizeF(110, 220)},
    };
    return sizes;
}

// The sides are sorted before comparing, so a landscape sheet of 297 x 210 is still found as A4. A
// size that matches no entry gives an empty name.
QString reportPaperName(const QSizeF& size)
{
    const double narrow = std::min(size.width(), size.height());
    const double wide = std::max(size.width(), size.height());
    for (const ReportPaperSize& paper : reportPaperSizes()) {
        if (std::abs(paper.size.width() - narrow) <= kPaperTolerance
            && std::abs(paper.size.height() - wide) <= kPaperTolerance)
            return paper.name;
    }
    return QString();
}

ReportPageSetup pageSetupOf(const ReportPage& page)
{
    ReportPageSetup s;
    s.width = page.width;
    s.height = page.height;
    s.leftMargin = page.leftMargin;
    s.topMargin = page.topMargin;
    s.rightMargin = page.rightMargin;
    s.bottomMargin = page.bottomMargin;
    s.columns = page.columns;
    s.columnWidth = page.columnWidth;
    s.columnGap = page.columnGap;
    s.rowGap = page.rowGap;
    s.columnOrder = page.columnOrder;
    const ReportBand* data = page.band(ReportBandKind::Data);
    // 0 stands for a page without a data band, and applyPageSetup takes it as leaving band heights
    // alone.
    s.dataBandHeight = data ? data->height : 0;
    return s;
}

// Copies the values without testing them; checkPageSetup has to come first when they were typed
// in. It also serves to try a set-up on a copy of a page, as the three functions below do.
void applyPageSetup(ReportPage& page, const ReportPageSetup& s)
{
    page.width = s.width;
    page.height = s.height;
    page.leftMargin = s.leftMargin;
    page.topMargin = s.topMargin;
    page.rightMargin = s.rightMargin;
    page.bottomMargin = s.bottomMargin;
    page.columns = s.columns;
    page.columnWidth = s.columnWidth;
    page.columnGap = s.columnGap;
    page.rowGap = s.rowGap;
    page.columnOrder = s.columnOrder;
    if (s.dataBandHeight > 0) {
        for (ReportBand& b : page.bands) {
            if (b.kind == ReportBandKind::Data)
                b.height = s.dataBandHeight;
        }
    }
}

// Returns the first complaint, or an empty string when the set-up can be used. Single values are
// tested first, so that the trial page further down gets finite lengths and at least one column.
QString checkPageSetup(const ReportPage& page, const ReportPageSetup& s)
{
    // The isfinite test turns away infinity and NaN before the range is looked at.
    auto length = [](double v, double min) { return std::isfinite(v) && v >= min && v <= kMaxLength; };
    auto paper = [](double v) { return std::isfinite(v) && v >= 1 && v <= kReportMaxPaperLength; };
    if (!paper(s.width) || !paper(s.height))
        return QStringLiteral("The paper must be 1 to %1 mm wide and high.").arg(kReportMaxPaperLength);
    if (!length(s.leftMargin, 0) || !length(s.topMargin, 0) || !length(s.rightMargin, 0)
        || !length(s.bottomMargin, 0) || !length(s.columnWidth, 0) || !length(s.columnGap, 0)
        || !length(s.rowGap, 0))
        return QStringLiteral("Margins, widths and gaps must be 0 to %1 mm.").arg(kMaxLength);
    if (s.columns < 1 || s.columns > 100)
        return QStringLiteral("A page has 1 to 100 label columns.");
    // Whether margins and gaps leave any room depends on several values together, so it is worked
    // out on a copy of the page; the real page is not touched.
    ReportPage p = page;
    applyPageSetup(p, s);
    if (p.printableWidth() <= 0 || p.printableHeight() <= 0)
        return QStringLiteral("The margins leave no room on the %1 x %2 mm paper.")
            .arg(QString::number(s.width), QString::number(s.height));
    if (p.effectiveColumnWidth() <= 0)
        return QStringLiteral("The column gaps leave no room for %1 columns.").arg(s.columns);
    // A page without a data band carries a height of 0 here, which must not count as an error.
    if (p.band(ReportBandKind::Data) && !length(s.dataBandHeight, 0.1))
        return QStringLiteral("A label must be 0.1 to %1 mm high.").arg(kMaxLength);
    return QString();
}

// Tells how many label rows the page would hold under this set-up, without changing the page; 0
// when it has no data band.
int pageSetupRows(const ReportPage& page, const ReportPageSetup& setup)
{
    ReportPage p = page;
    applyPageSetup(p, setup);
    return p.band(ReportBandKind::Data) ? p.dataRows() : 0;
}

// Finds the label height that gives exactly the wanted number of rows, or 0 when none is found. A
// gap is added to the room because n rows have n - 1 gaps: with 277 mm of room, a gap of 2 and 5
// rows, (277 + 2) / 5 - 2 = 53.8, and 5 x 53.8 + 4 x 2 is 277 again.
double dataBandHeightForRows(const ReportPage& page, const ReportPageSetup& setup, int rows)
{
    ReportPage p = page;
    applyPageSetup(p, setup);
    if (rows < 1 || !p.band(ReportBandKind::Data))
        return 0;
    // Rounded down, so that the rows still fit after rounding.
    double height = std::floor(((p.dataRoom() + p.rowGap) / rows - p.rowGap) * 100 + 1e-6) / 100;
    // The result is proved by counting the rows on a trial page. If the count is off, the height
    // goes down by 0.01 mm and is tried again, three tries in all and not below 0.1 mm.
    for (int attempt = 0; attempt < 3 && height >= 0.1; ++attempt) {
        ReportPageSetup s = setup;
        s.dataBandHeight = height;
        if (pageSetupRows(page, s) == rows)
            return height;
        height = roundMm(height - 0.01);
    }
    return 0;
}

// Brings a length to hundredths of a millimetre. Moved and resized geometry goes through it, so
// equal positions are equal numbers: change can then drop an edit that moves nothing, and paste
// can find exact overlaps by plain comparison.
double roundMm(double mm)
{
    const double r = std::round(mm * 100) / 100;
    return r == 0 ? 0 : r; // never -0
}

// With a step of 5, 7.3 is 1.46 steps, rounds to 1 and gives 5. A step that is not above 0 means
// no grid, and the value is merely rounded.
double snapToGrid(double mm, double step)
{
    if (!(step > 0))
        return roundMm(mm);
    return roundMm(std::round(mm / step) * step);
}

// Gives the next line strictly beyond mm in the direction of sign. With a step of 5, 12 goes to 15
// or 10, and 10, already on a line, goes to 15 or 5. Without a grid the step is 0.01 mm.
double nextGridLine(double mm, double step, int sign)
{
    if (!(step > 0))
        return roundMm(mm + sign * 0.01);
    // A value a hair from a line counts as on it: positions are hundredths of a millimetre.
    const double k = sign > 0 ? std::floor(mm / step + 1e-6) + 1 : std::ceil(mm / step - 1e-6) - 1;
    return roundMm(k * step);
}

// Returns indices into page.bands and leaves the bands where they are. The sort is stable, so
// bands of equal rank keep their stored order.
QList<int> bandsInPlaceOrder(const ReportPage& page)
{
    QList<int> order;
    for (int i = 0; i < int(page.bands.size()); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&page](int a, int b) {
        return kindOrder(page.bands[size_t(a)].kind) < kindOrder(page.bands[size_t(b)].kind);
    });
    return order;
}

// -------------------------------------------------------------------------------------------
// The undo step: the template before and after, with the page in view and the selection.

class ReportDesignCommand : public QUndoCommand {
public:
    // A full copy of the template, so undo and redo need no reverse operation for each sort of
    // edit. Page and selection belong with it, because the selection's indices make sense only for
    // that page of that template.
    struct State {
        ReportTemplate report;
        int page = 0;
        QList<ReportItemRef> selection;
    };

    ReportDesignCommand(ReportDesignDocument* doc, const QString& what, State before, State after, int mergeKey)
        : QUndoCommand(what)
        , m_doc(doc)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeKey(mergeKey)
    {
    }

    void undo() override { m_doc->restore(m_before.report, m_before.page, m_before.selection); }
    // QUndoStack::push calls redo as well, so this is also how a new edit first reaches the
    // document.
    void redo() override { m_doc->restore(m_after.report, m_after.page, m_after.selection); }
    // QUndoStack does not try to merge a command whose id is -1, so a step with a merge key of 0
    // stays on its own.
    int id() const override { return m_mergeKey > 0 ? m_mergeKey : -1; }

    // Joins a run of small edits into one undo step. Three nudges of 1 mm with the same key end as
    // one command that takes back 3 mm.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = dynamic_cast<const ReportDesignCommand*>(other);
        // Only a step that goes on with the same things: the same page and selection.
        if (!next || next->m_mergeKey != m_mergeKey || next->m_before.page != m_after.page
            || next->m_before.selection != m_after.selection)
            return false;
        // m_before stays as it was, so undo goes back to the state ahead of the first step of the
        // run.
        m_after = next->m_after;
        return true;
    }

private:
    // Not owned: the stack that holds the command is a child of this document.
    ReportDesignDocument* m_doc;
    State m_before;
    State m_after;
    int m_mergeKey;
};

// -------------------------------------------------------------------------------------------
// The document

ReportDesignDocument::ReportDesignDocument(QObject* parent)
    : QObject(parent)
    , m_report(newReport())
    , m_undo(new QUndoStack(this))
{
    // Undoing back to the saved step makes the stack clean again, and the document then counts as
    // unmodified.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { Q_EMIT modifiedChanged(!clean); });
}

ReportDesignDocument::~ReportDesignDocument() = default;

ReportFont ReportDesignDocument::defaultFont()
{
    ReportFont font;
    font.family = QStringLiteral("Arial");
    font.size = 13 * 72.0 / 96.0; // 13 pixels at 96 pixels to the inch, in points: 9.75
    return font;
}

// Gives the smallest report that can be edited, one page with one data band. setReport also
// borrows its page for a template that comes without any.
ReportTemplate ReportDesignDocument::newReport()
{
    ReportTemplate report;
    ReportPage page; // A4 portrait with margins of 10 mm: the defaults of a page
    page.name = QStringLiteral("Page1");
    page.bands.push_back(newBand(ReportBandKind::Data, currentCardDataSetName()));
    report.pages.push_back(page);
    return report;
}

// Replaces the template outside the undo history. The old steps hold copies of the former template
// and would bring it back, so they are dropped.
void ReportDesignDocument::setReport(ReportTemplate report)
{
    // There must be at least one page: m_page has to point at one, and std::clamp in setPageIndex
    // and restore needs an upper bound that is not below 0.
    if (report.pages.empty())
        report.pages = newReport().pages;
    m_report = std::move(report);
    m_page = 0;
    m_selection.clear();
    m_undo->clear();
    m_undo->setClean();
    Q_EMIT changed();
    Q_EMIT pageChanged();
    Q_EMIT selectionChanged();
    Q_EMIT modifiedChanged(false);
}

bool ReportDesignDocument::isModified() const { return !m_undo->isClean(); }

// Writes the template to path, and only a successful save changes the file name and the clean
// mark. On failure it returns false with the reason in error, if given; since QSaveFile replaces
// the target at commit, the old file then stays as it was.
bool ReportDesignDocument::save(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The report template %1 cannot be saved: %2").arg(path, why);
        return false;
    };
    const QByteArray xml = writeReportXml(m_report);
    // What is written must read back as it stands, or the next print would refuse the file.
    QString why;
    const ReportTemplate back = readReportXml(xml, &why);
    if (!why.isEmpty())
        return fail(why);
    // A second writing of what was read catches values that are lost or altered without a read
    // error.
    if (writeReportXml(back) != xml)
        return fail(QStringLiteral("the template does not read back as it was written"));
    // Unbuffered, a short write (a full disk) shows in what write() answers; through the
    // buffer it would be lost and a cut-off file committed over the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(xml) != xml.size() || !file.commit())
        return fail(file.errorString());
    // Set directly and not as an undo step; restore carries the name over, so undo does not bring
    // back an earlier path.
    m_report.fileName = path;
    m_undo->setClean();
    // cleanChanged comes only when the clean state flips, so this tells listeners about the save
    // of an unmodified document too.
    Q_EMIT modifiedChanged(false);
    if (error)
        error->clear();
    return true;
}

// Turns to another page without an undo step. The selection is dropped because its indices belong
// to the page being left.
void ReportDesignDocument::setPageIndex(int page)
{
    page = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    if (page == m_page)
        return;
    m_page = page;
    m_selection.clear();
    Q_EMIT pageChanged();
    Q_EMIT selectionChanged();
}

// Does no range check: ref must name an existing object on the page in view.
const ReportObject& ReportDesignDocument::object(const ReportItemRef& ref) const
{
    return band(ref.band).objects[size_t(ref.object)];
}

QPointF ReportDesignDocument::bandOrigin(int b) const { return bandRect(b).topLeft(); }

QRectF ReportDesignDocument::bandRect(int b) const
{
    if (b < 0 || b >= int(page().bands.size()))
        return QRectF();
    // The place is looked up by kind, not by index; addBand refuses a second band of a kind on the
    // same page.
    return page().bandRect(band(b).kind);
}

// Gives the item's box on the sheet, whereas objects store their geometry relative to their band.
// Normalising gives a line drawn leftwards or upwards a box with positive sides; a reference to
// nothing gives an empty rectangle.
QRectF ReportDesignDocument::itemRect(const ReportItemRef& ref) const
{
    if (ref.isBand())
        return bandRect(ref.band);
    if (!ref.isObject())
        return QRectF();
    return object(ref).geometry.normalized().translated(bandOrigin(ref.band));
}

// Lists each band directly followed by its objects, with the bands in place order and the objects
// in stacking order, lowest first.
QList<ReportItemRef> ReportDesignDocument::items() const
{
    QList<ReportItemRef> out;
    for (int b : bandsInPlaceOrder(page())) {
        out << ReportItemRef{b, -1};
        for (int o = 0; o < int(band(b).objects.size()); ++o)
            out << ReportItemRef{b, o};
    }
    return out;
}

// Walks from the highest rank down, so where bands overlap the page footer wins over the data
// band. The background is remembered and returned only if no other band holds the point; -1 means
// no band at all.
int ReportDesignDocument::bandAt(const QPointF& mm) const
{
    const QList<int> order = bandsInPlaceOrder(page());
    int background = -1;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const QRectF r = bandRect(*it);
        if (!r.contains(mm))
            continue;
        if (band(*it).kind == ReportBandKind::Background)
            background = *it;
        else
            return *it;
    }
    return background;
}

// Looks for the topmost object under the point and falls back to the band there. Objects of all
// bands are tried before any band, so one that sticks out of its band can still be picked.
ReportItemRef ReportDesignDocument::itemAt(const QPointF& mm, double tolerance) const
{
    const QList<int> order = bandsInPlaceOrder(page());
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const int b = *it;
        const QPointF origin = bandOrigin(b);
        const auto& objects = band(b).objects;
        for (int o = int(objects.size()) - 1; o >= 0; --o) {
            const ReportObject& obj = objects[size_t(o)];
            const QRectF g = obj.geometry.translated(origin);
            // A line is hit near its stroke, not anywhere in its box: with a tolerance of 1 and a
            // width of 0.5 the reach is 1.25 mm. Its corners are left unnormalised here, since
            // they are its real ends.
            const bool hit = obj.kind == ReportObjectKind::Line
                ? distanceToSegment(mm, g.topLeft(), g.bottomRight()) <= tolerance + obj.lineWidth / 2
                : g.normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(mm);
            if (hit)
                return ReportItemRef{b, o};
        }
    }
    const int b = bandAt(mm);
    return b >= 0 ? ReportItemRef{b, -1} : ReportItemRef{};
}

QList<ReportItemRef> ReportDesignDocument::objectsWithin(const QRectF& mm) const
{
    QList<ReportItemRef> out;
    const QRectF area = mm.normalized();
    for (const ReportItemRef& ref : items()) {
        if (!ref.isObject())
            continue;
        const QRectF r = itemRect(ref);
        // A flat line has no area; its ends decide.
        if (area.contains(r.topLeft()) && area.contains(r.bottomRight()))
            out << ref;
    }
    return out;
}

QList<ReportItemRef> ReportDesignDocument::selectedObjects() const
{
    QList<ReportItemRef> out;
    for (const ReportItemRef& r : m_selection)
        if (r.isObject())
            out << r;
    return out;
}

// Gives a band only when it is the whole selection; otherwise -1, which callers take as the sign
// to work on objects.
int ReportDesignDocument::selectedBand() const
{
    return m_selection.size() == 1 && m_selection.front().isBand() ? m_selection.front().band : -1;
}

// Brings a list of references into the form the document keeps: existing items, sorted, without
// repeats, and either objects or a single band. A band, its object 2 and object 2 again become
// just object 2.
QList<ReportItemRef> ReportDesignDocument::validSelection(QList<ReportItemRef> items) const
{
    const ReportPage& p = page();
    items.removeIf([&p](const ReportItemRef& r) {
        if (r.band < 0 || r.band >= int(p.bands.size()))
            return true;
        return r.object >= int(p.bands[size_t(r.band)].objects.size()) || r.object < -1;
    });
    // std::unique removes neighbours only, so equal references must first be brought together. The
    // fixed order also lets selections be compared with ==.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    const bool anyObject = std::any_of(items.cbegin(), items.cend(), [](const ReportItemRef& r) { return r.isObject(); });
    if (anyObject)
        items.removeIf([](const ReportItemRef& r) { return r.isBand(); });
    else if (items.size() > 1)
        items = items.mid(0, 1);
    return items;
}

void ReportDesignDocument::setSelection(QList<ReportItemRef> items)
{
    items = validSelection(std::move(items));
    // Choosing the same items again sends no signal, so a listener that sets the selection in
    // answer does not start a loop.
    if (items == m_selection)
        return;
    m_selection = items;
    Q_EMIT selectionChanged();
}

// Chooses the band for a new object: that of the first selected item, else the data band, else the
// first other band in place order. -1 comes back only when the page has no bands.
int ReportDesignDocument::targetBand() const
{
    if (!m_selection.isEmpty())
        return m_selection.front().band;
    const ReportPage& p = page();
    for (int b = 0; b < int(p.bands.size()); ++b)
        if (p.bands[size_t(b)].kind == ReportBandKind::Data)
            return b;
    const QList<int> order = bandsInPlaceOrder(p);
    // The background is only a last resort: it is the band most easily forgotten.
    for (int b : order)
        if (p.bands[size_t(b)].kind != ReportBandKind::Background)
            return b;
    return order.isEmpty() ? -1 : order.front();
}

// Installs a whole state for undo, redo and new edits. All members are set before the first
// signal, so a listener that reads the document sees template, page and selection that fit
// together.
void ReportDesignDocument::restore(const ReportTemplate& report, int page, const QList<ReportItemRef>& selection)
{
    // The states carry the file name of their time; the present one is kept, so undoing past a
    // save does not change where the report belongs.
    const QString file = m_report.fileName;
    const int oldPage = m_page;
    m_report = report;
    m_report.fileName = file;
    m_page = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    // Checked against the template and page just set, so the order of these lines matters.
    m_selection = validSelection(selection);
    Q_EMIT changed();
    if (m_page != oldPage)
        Q_EMIT pageChanged();
    Q_EMIT selectionChanged();
}

bool ReportDesignDocument::change(const QString& what, const std::function<void(ReportTemplate&)>& edit)
{
    return change(what, edit, m_selection);
}

// The path most edits take: edit works on a copy, and an unchanged copy leaves no undo step and
// returns false. Until the push the document still shows the old state, so edit may read positions
// from it while it writes to the copy; align and distribute depend on that.
bool ReportDesignDocument::change(const QString& what, const std::function<void(ReportTemplate&)>& edit,
                                  const QList<ReportItemRef>& selectionAfter, int mergeKey)
{
    ReportTemplate after = m_report;
    edit(after);
    if (after == m_report)
        return false;
    // selectionAfter may refer to m_selection itself, which the push overwrites through restore;
    // the command takes its copy first.
    m_undo->push(new ReportDesignCommand(this, what, {m_report, m_page, m_selection},
                                         {std::move(after), m_page, selectionAfter}, mergeKey));
    return true;
}

// Moves the selected objects by delta mm on the sheet and, with toOtherBands, hands each one to
// the band its middle lands on. It does not go through change, because the selection afterwards
// depends on where the objects end up.
bool ReportDesignDocument::moveSelection(const QPointF& delta, bool toOtherBands, int mergeKey)
{
    const QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty() || delta.isNull())
        return false;
    // Where each object goes: its band, or the band its middle is moved onto.
    std::map<ReportItemRef, int> target;
    for (const ReportItemRef& ref : selected) {
        int b = ref.band;
        if (toOtherBands) {
            // A middle that lands outside all bands gives -1, and the object keeps its band.
            const int over = bandAt(itemRect(ref).translated(delta).center());
            if (over >= 0)
                b = over;
        }
        target[ref] = b;
    }
    const int pageIndex = m_page;
    QList<ReportItemRef> after;
    auto edit = [&](ReportTemplate& t) {
        ReportPage& p = t.pages[size_t(pageIndex)];
        // Objects are sorted into those staying in a band and those coming from others, and the
        // lists are written back only after the walk. Moving them at once would shift the indices
        // that target is keyed by.
        std::vector<std::vector<ReportObject>> kept(p.bands.size());
        std::vector<std::vector<ReportObject>> arriving(p.bands.size());
        std::vector<std::vector<int>> arrivingOrder(p.bands.size());
        std::map<ReportItemRef, std::pair<int, int>> place; // selected -> (band, index among kept or arriving)
        for (int b = 0; b < int(p.bands.size()); ++b) {
            const auto& objects = p.bands[size_t(b)].objects;
            for (int o = 0; o < int(objects.size()); ++o) {
                const ReportItemRef ref{b, o};
                auto it = target.find(ref);
                if (it == target.end()) {
                    kept[size_t(b)].push_back(objects[size_t(o)]);
                    continue;
                }
                ReportObject moved = objects[size_t(o)];
                // Geometry is relative to the band, so a change of band must make up for the
                // different origins. From a band at y 20 to one at y 10 with a delta of -5 the
                // shift is 5: an object at 3 (23 on the sheet) becomes 8 (18 on the sheet).
                const QPointF shift = delta + bandOrigin(b) - bandOrigin(it->second);
                moved.geometry = roundedRect(moved.geometry.translated(shift));
                if (it->second == b) {
                    place[ref] = {b, int(kept[size_t(b)].size())};
                    kept[size_t(b)].push_back(moved);
                } else {
                    // Arrivals are noted as negative numbers, -1 for the first and -3 for the
                    // third, because their final index is unknown until all staying objects are
                    // counted.
                    place[ref] = {it->second, -1 - int(arriving[size_t(it->second)].size())};
                    arriving[size_t(it->second)].push_back(moved);
                }
            }
        }
        for (int b = 0; b < int(p.bands.size()); ++b) {
            auto& objects = p.bands[size_t(b)].objects;
            objects = kept[size_t(b)];
            objects.insert(objects.end(), arriving[size_t(b)].begin(), arriving[size_t(b)].end());
        }
        after.clear();
        for (const auto& [ref, where] : place) {
            const int b = where.first;
            // Turns the note back into an index: with 4 staying objects, -3 is arrival 2 and ends
            // at 4 + 2 = 6.
            const int index = where.second >= 0 ? where.second : int(kept[size_t(b)].size()) + (-1 - where.second);
            after << ReportItemRef{b, index};
        }
    };
    // The selection after the move is known only once the edit has run.
    ReportTemplate probe = m_report;
    edit(probe);
    // A delta that rounds away, such as 0.001 mm, leaves the template equal and adds no undo step.
    if (probe == m_report)
        return false;
    const QList<ReportItemRef> selectionAfter = after;
    m_undo->push(new ReportDesignCommand(this, QStringLiteral("Move"), {m_report, m_page, m_selection},
                                         {std::move(probe), m_page, selectionAfter}, mergeKey));
    return true;
}

// Resizes the one selected band, where only the height counts, or else all selected objects by the
// same amount. The selection stays the same, which lets repeated steps with one merge key join.
bool ReportDesignDocument::resizeSelection(const QSizeF& delta, int mergeKey)
{
    const int b = selectedBand();
    if (b >= 0) {
        if (band(b).kind == ReportBandKind::Background || delta.height() == 0)
            return false;
        const int pageIndex = m_page;
        return change(
            QStringLiteral("Resize band"),
            [&](ReportTemplate& t) {
                ReportBand& band = t.pages[size_t(pageIndex)].bands[size_t(b)];
                // A band does not shrink below 0.1 mm, the same lower limit checkPageSetup sets
                // for a label.
                band.height = std::max(0.1, roundMm(band.height + delta.height()));
            },
            m_selection, mergeKey);
    }
    const QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty())
        return false;
    const int pageIndex = m_page;
    return change(
        QStringLiteral("Resize"),
        [&](ReportTemplate& t) {
            for (const ReportItemRef& ref : selected) {
                ReportObject& o = t.pages[size_t(pageIndex)].bands[size_t(ref.band)].objects[size_t(ref.object)];
                QRectF g = o.geometry;
                if (o.kind == ReportObjectKind::Line) {
                    // For a line just the end point moves. It may pass the start, which turns the
                    // line round, so no lower limit applies as it does for the boxes below.
                    g.setBottomRight(g.bottomRight() + QPointF(delta.width(), delta.height()));
                } else {
                    g.setWidth(std::max(0.0, g.width() + delta.width()));
                    g.setHeight(std::max(0.0, g.height() + delta.height()));
                }
                o.geometry = roundedRect(g);
            }
        },
        m_selection, mergeKey);
}

// Sets an object's geometry, given relative to its band. A box is normalised, while a line keeps
// its corners in the order given, since they carry its direction.
bool ReportDesignDocument::setObjectGeometry(const ReportItemRef& ref, const QRectF& geometry)
{
    if (!ref.isObject() || ref.band >= int(page().bands.size()) || ref.object >= int(band(ref.band).objects.size()))
        return false;
    const int pageIndex = m_page;
    const bool line = object(ref).kind == ReportObjectKind::Line;
    return change(QStringLiteral("Resize"), [&](ReportTemplate& t) {
        t.pages[size_t(pageIndex)].bands[size_t(ref.band)].objects[size_t(ref.object)].geometry
            = roundedRect(line ? geometry : geometry.normalized());
    });
}

// Runs edit on every selected object as one undo step. It works on the copy made by change, so if
// nothing differs afterwards no step is added.
bool ReportDesignDocument::editObjects(const QString& what, const std::function<void(ReportObject&)>& edit,
                                       int mergeKey)
{
    const QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty())
        return false;
    const int pageIndex = m_page;
    return change(
        what,
        [&](ReportTemplate& t) {
            for (const ReportItemRef& ref : selected)
                edit(t.pages[size_t(pageIndex)].bands[size_t(ref.band)].objects[size_t(ref.object)]);
        },
        m_selection, mergeKey);
}

bool ReportDesignDocument::editBand(int b, const QString& what, const std::function<void(ReportBand&)>& edit)
{
    if (b < 0 || b >= int(page().bands.size()))
        return false;
    const int pageIndex = m_page;
    return change(what, [&](ReportTemplate& t) { edit(t.pages[size_t(pageIndex)].bands[size_t(b)]); });
}

// Adds the object on top of band b and selects it. An empty name is filled in, a given one is
// taken as it is; a band that does not exist gives an empty reference.
ReportItemRef ReportDesignDocument::insertObject(int b, ReportObject object)
{
    if (b < 0 || b >= int(page().bands.size()))
        return ReportItemRef{};
    if (object.name.isEmpty())
        object.name = uniqueName(object);
    object.geometry = roundedRect(object.kind == ReportObjectKind::Line ? object.geometry : object.geometry.normalized());
    // Worked out before the edit: the object is appended, so its index is the present number of
    // objects.
    const ReportItemRef ref{b, int(band(b).objects.size())};
    const int pageIndex = m_page;
    change(
        QStringLiteral("Insert %1").arg(namePrefix(object.kind).toLower()),
        [&](ReportTemplate& t) { t.pages[size_t(pageIndex)].bands[size_t(b)].objects.push_back(object); }, {ref});
    return ref;
}

// Deletes the selected band with all its objects, or else the selected objects, and leaves nothing
// selected.
bool ReportDesignDocument::deleteSelection()
{
    const int pageIndex = m_page;
    const int b = selectedBand();
    if (b >= 0) {
        return change(
            QStringLiteral("Delete band"),
            [&](ReportTemplate& t) {
                auto& bands = t.pages[size_t(pageIndex)].bands;
                bands.erase(bands.begin() + b);
            },
            {});
    }
    QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty())
        return false;
    std::sort(selected.begin(), selected.end());
    return change(
        QStringLiteral("Delete"),
        [&](ReportTemplate& t) {
            auto& bands = t.pages[size_t(pageIndex)].bands;
            // Erases from the highest index down. With objects 1 and 3 selected, removing 1 first
            // would move 3 to index 2 and the wrong object would go next.
            for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
                auto& objects = bands[size_t(it->band)].objects;
                objects.erase(objects.begin() + it->object);
            }
        },
        {});
}

// Lines objects up on the sheet, even across bands: with the box ending at 80, an object ending at
// 65 is shifted by 15 under Right. The shift fits the band-relative geometry as it is, because the
// band does not move.
bool ReportDesignDocument::align(ReportAlignment alignment)
{
    const QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty())
        return false;
    // A single object has nothing to line up with, so it is aligned to its band; several are
    // aligned to the box around them all.
    QRectF box;
    if (selected.size() == 1) {
        box = bandRect(selected.front().band);
    } else {
        for (const ReportItemRef& ref : selected)
            box = box.isNull() ? itemRect(ref) : box.united(itemRect(ref));
    }
    const int pageIndex = m_page;
    return change(QStringLiteral("Align"), [&](ReportTemplate& t) {
        for (const ReportItemRef& ref : selected) {
            // Read from the document, which still holds the old positions; the new ones go into
            // the copy t.
            const QRectF r = itemRect(ref);
            QPointF shift;
            switch (alignment) {
            case ReportAlignment::Left:
                shift.setX(box.left() - r.left());
                break;
            case ReportAlignment::HCenter:
                shift.setX(box.center().x() - r.center().x());
                break;
            case ReportAlignment::Right:
                shift.setX(box.right() - r.right());
                break;
            case ReportAlignment::Top:
                shift.setY(box.top() - r.top());
                break;
            case ReportAlignment::VCenter:
                shift.setY(box.center().y() - r.center().y());
                break;
            case ReportAlignment::Bottom:
                shift.setY(box.bottom() - r.bottom());
                break;
            }
            ReportObject& o = t.pages[size_t(pageIndex)].bands[size_t(ref.band)].objects[size_t(ref.object)];
            o.geometry = roundedRect(o.geometry.translated(shift));
        }
    });
}

// Spreads three or more objects with equal gaps while the first and the last keep their places.
// Widths of 10 at 0, 12 and 50 span 60, of which 30 is free, so the gap is 15 and the starts
// become 0, 25 and 50.
bool ReportDesignDocument::distribute(Qt::Orientation orientation)
{
    QList<ReportItemRef> selected = selectedObjects();
    if (selected.size() < 3)
        return false;
    const bool across = orientation == Qt::Horizontal;
    auto start = [&](const ReportItemRef& r) { return across ? itemRect(r).left() : itemRect(r).top(); };
    auto extent = [&](const ReportItemRef& r) { return across ? itemRect(r).width() : itemRect(r).height(); };
    std::stable_sort(selected.begin(), selected.end(),
                     [&](const ReportItemRef& a, const ReportItemRef& b) { return start(a) < start(b); });
    const double first = start(selected.front());
    const double last = start(selected.back()) + extent(selected.back());
    double sizes = 0;
    for (const ReportItemRef& r : selected)
        sizes += extent(r);
    // Goes negative when the objects together are longer than the span; they then overlap evenly.
    // The test for three objects above keeps the divisor at 2 or more.
    const double gap = (last - first - sizes) / (selected.size() - 1);
    const int pageIndex = m_page;
    return change(QStringLiteral("Distribute"), [&](ReportTemplate& t) {
        double at = first;
        for (const ReportItemRef& ref : selected) {
            const double shift = at - start(ref);
            ReportObject& o = t.pages[size_t(pageIndex)].bands[size_t(ref.band)].objects[size_t(ref.object)];
            o.geometry = roundedRect(o.geometry.translated(across ? QPointF(shift, 0) : QPointF(0, shift)));
            // The running position is not rounded, so the rounding of single objects does not add
            // up along the row.
            at += extent(ref) + gap;
        }
    });
}

namespace {

// Puts the chosen objects of each band at its end (front) or start (back), keeping their
// order, and tells where they went.
QList<ReportItemRef> restack(ReportPage& page, const QList<ReportItemRef>& chosen, bool front)
{
    QList<ReportItemRef> out;
    for (int b = 0; b < int(page.bands.size()); ++b) {
        auto& objects = page.bands[size_t(b)].objects;
        std::vector<ReportObject> picked;
        std::vector<ReportObject> others;
        for (int o = 0; o < int(objects.size()); ++o)
            (chosen.contains(ReportItemRef{b, o}) ? picked : others).push_back(objects[size_t(o)]);
        if (picked.empty())
            continue;
        // The picked objects end up side by side. With 0 and 2 picked out of four and front set,
        // the two others come first and the picked ones get the indices 2 and 3.
        const int firstPicked = front ? int(others.size()) : 0;
        objects = front ? others : picked;
        objects.insert(objects.end(), front ? picked.begin() : others.begin(), front ? picked.end() : others.end());
        for (int i = 0; i < int(picked.size()); ++i)
            out << ReportItemRef{b, firstPicked + i};
    }
    return out;
}

} // namespace

bool ReportDesignDocument::bringToFront()
{
    const QList<ReportItemRef> selected = selectedObjects();
    // The first restack runs on a throwaway copy just to learn the new indices, which change needs
    // before it runs the edit. The edit repeats it on the same input, so both agree.
    ReportPage probe = page();
    const QList<ReportItemRef> after = restack(probe, selected, true);
    const int pageIndex = m_page;
    return change(
        QStringLiteral("Bring to front"),
        [&](ReportTemplate& t) { restack(t.pages[size_t(pageIndex)], selected, true); }, after);
}

// Works as bringToFront does, with the picked objects put first in their band; if they lie there
// already, nothing changes and it returns false.
bool ReportDesignDocument::sendToBack()
{
    const QList<ReportItemRef> selected = selectedObjects();
    ReportPage probe = page();
    const QList<ReportItemRef> after = restack(probe, selected, false);
    const int pageIndex = m_page;
    return change(
        QStringLiteral("Send to back"),
        [&](ReportTemplate& t) { restack(t.pages[size_t(pageIndex)], selected, false); }, after);
}

// Adds an empty band and selects it. A second band of the same kind on the page is refused with
// false.
bool ReportDesignDocument::addBand(ReportBandKind kind, const QString& dataSet)
{
    if (page().band(kind))
        return false;
    // Bands are kept in the order they stand on the sheet, as a person reads the file.
    int at = 0;
    // On a page with just a data band, a page header gets place 0, ahead of it, and a page footer
    // place 1, behind it.
    while (at < int(page().bands.size()) && kindOrder(band(at).kind) < kindOrder(kind))
        ++at;
    const int pageIndex = m_page;
    return change(
        QStringLiteral("Add band"),
        [&](ReportTemplate& t) {
            auto& bands = t.pages[size_t(pageIndex)].bands;
            bands.insert(bands.begin() + at, newBand(kind, dataSet));
        },
        {ReportItemRef{at, -1}});
}

// Checks the set-up and applies it as one undo step. It also returns false when the set-up equals
// the present one, so an empty error is what tells that case from a refusal.
bool ReportDesignDocument::setPageSetup(const ReportPageSetup& setup, QString* error)
{
    const QString why = checkPageSetup(page(), setup);
    if (error)
        *error = why;
    if (!why.isEmpty())
        return false;
    const int pageIndex = m_page;
    return change(QStringLiteral("Page set-up"),
                  [&](ReportTemplate& t) { applyPageSetup(t.pages[size_t(pageIndex)], setup); });
}

// Puts a new page behind the one in view and turns to it. Paper size and margins are taken over;
// columns, gaps and bands start afresh.
bool ReportDesignDocument::addPage()
{
    ReportPage fresh;
    const ReportPage& now = page();
    fresh.width = now.width;
    fresh.height = now.height;
    fresh.leftMargin = now.leftMargin;
    fresh.topMargin = now.topMargin;
    fresh.rightMargin = now.rightMargin;
    fresh.bottomMargin = now.bottomMargin;
    fresh.name = QStringLiteral("Page%1").arg(m_report.pages.size() + 1);
    fresh.bands.push_back(newBand(ReportBandKind::Data, currentCardDataSetName()));
    ReportTemplate after = m_report;
    after.pages.insert(after.pages.begin() + m_page + 1, fresh);
    // Pushed directly, because change keeps the page index and here the step has to move it as
    // well; deletePage does the same.
    m_undo->push(new ReportDesignCommand(this, QStringLiteral("Add page"), {m_report, m_page, m_selection},
                                         {std::move(after), m_page + 1, {}}, 0));
    return true;
}

// Refuses to remove the last remaining page, since the document must have one in view.
bool ReportDesignDocument::deletePage()
{
    if (m_report.pages.size() < 2)
        return false;
    ReportTemplate after = m_report;
    after.pages.erase(after.pages.begin() + m_page);
    // The page that moves up is shown next. Deleting the last of three, index 2, leaves two pages,
    // so index 1 is shown.
    const int next = std::min(m_page, int(after.pages.size()) - 1);
    m_undo->push(new ReportDesignCommand(this, QStringLiteral("Delete page"), {m_report, m_page, m_selection},
                                         {std::move(after), next, {}}, 0));
    return true;
}

// Looks for a free name in the whole report, not just on the page in view.
QString ReportDesignDocument::uniqueName(const ReportObject& object) const
{
    return freeName(object, usedNames(m_report));
}

QString ReportDesignDocument::clipboardMimeType() { return QStringLiteral("application/x-velmora-report-objects"); }

// Packs the selected objects as report XML, so paste can use the ordinary reader. An empty result
// means no object is selected; a selected band is not copied.
QByteArray ReportDesignDocument::copySelection() const
{
    const QList<ReportItemRef> selected = selectedObjects();
    if (selected.isEmpty())
        return QByteArray();
    // The objects travel as a small template of their own: one page, one band.
    ReportTemplate clip;
    ReportPage p;
    p.width = kReportMaxPaperLength;
    p.height = kReportMaxPaperLength;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = 0;
    ReportBand b;
    b.kind = ReportBandKind::PageHeader;
    b.height = 1;
    // Geometry goes along unchanged, relative to the band each object came from, so pasting into
    // another band gives the same offset there.
    for (const ReportItemRef& ref : selected)
        b.objects.push_back(object(ref));
    p.bands.push_back(b);
    clip.pages.push_back(p);
    return writeReportXml(clip);
}

// Adds copied objects on top of band b and selects them. Data that does not read as a template
// with exactly one page and one band, the form copySelection writes, is refused before anything
// changes.
bool ReportDesignDocument::paste(const QByteArray& data, int b)
{
    if (b < 0 || b >= int(page().bands.size()) || data.isEmpty())
        return false;
    QString error;
    const ReportTemplate clip = readReportXml(data, &error);
    if (!error.isEmpty() || clip.pages.size() != 1 || clip.pages.front().bands.size() != 1)
        return false;
    std::vector<ReportObject> objects = clip.pages.front().bands.front().objects;
    if (objects.empty())
        return false;
    // Pasted over their own originals they would hide them: step aside until nothing is
    // covered exactly.
    const auto& existing = band(b).objects;
    // Compares the rounded position each object would get, as that is what is stored; an object of
    // another kind in the same place does not count.
    auto covers = [&](double shift) {
        for (const ReportObject& o : objects) {
            const QRectF g = roundedRect(o.geometry.translated(shift, shift));
            for (const ReportObject& e : existing)
                if (e.kind == o.kind && e.geometry == g)
                    return true;
        }
        return false;
    };
    double shift = 0;
    // All objects share one shift, so their distances are kept. Pasting an object from 10,10 twice
    // gives 12,12 and then 14,14. The limit of 100 steps ends the search even if every place is
    // taken.
    for (int i = 0; i < 100 && covers(shift); ++i)
        shift = roundMm(shift + kPasteStep);
    QSet<QString> used = usedNames(m_report);
    QList<ReportItemRef> pasted;
    // Taken before the edit: the pasted objects are appended, so the first gets this index.
    const int first = int(existing.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        ReportObject& o = objects[i];
        o.geometry = roundedRect(o.geometry.translated(shift, shift));
        if (o.name.isEmpty() || used.contains(o.name.toLower()))
            o.name = freeName(o, used);
        // Each name counts as used at once, so two pasted objects cannot get the same one.
        used.insert(o.name.toLower());
        pasted << ReportItemRef{b, first + int(i)};
    }
    const int pageIndex = m_page;
    return change(
        QStringLiteral("Paste"),
        [&](ReportTemplate& t) {
            auto& target = t.pages[size_t(pageIndex)].bands[size_t(b)].objects;
            target.insert(target.end(), objects.begin(), objects.end());
        },
        pasted);
}

} // namespace vlm
