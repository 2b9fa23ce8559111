/*
 * Shows one page of a report design on a zoomable canvas and turns mouse, wheel and keys into
 * changes of a shared ReportDesignDocument; two rulers and a view with page tabs stand around it.
 * The document holds the truth: edits go to it, and its signals come back to resize and repaint
 * the canvas. A drag lives in the canvas alone, as press point, current point, anchor and kind,
 * and is painted by applying it to a copy of the report; finishDrag() writes the outcome to the
 * document. Placing new objects and editing contents are requested by signals. The document
 * measures in millimetres and the screen in pixels, with toPixels() and toMm() between them.
 * Scrolling and fitting need setScrollArea() to have been called.
 */
#include "reports/ui/ReportDesignerCanvas.h"

#include "reports/ReportRenderer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vlm {

namespace {

constexpr int kDesk = 24;           // px of desk around the paper
constexpr int kGutter = 150;        // px left of the paper for the band labels
constexpr int kBackgroundStrip = 16; // px: the background band's label, at the gutter's left
constexpr double kHandle = 7;       // px: the side of a selection handle
// Divided by pixelsPerMm() where the document is asked, so the slack feels the same at any zoom.
constexpr double kGrab = 4;         // px of slack around handles, edges and thin objects
// Small labels could give a great many cells; the limit keeps each repaint short.
constexpr int kMaxGhostCells = 400; // label cells drawn beside the first one
constexpr int kClickWobble = 3;     // px a click may move and still be a click

const QColor kDeskColor(0x9a, 0xa3, 0xad);
const QColor kSelectionColor(0x1a, 0x73, 0xe8);

QColor bandColor(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::Background:
        return QColor(0xb0, 0x7d, 0x2b);
    case ReportBandKind::PageHeader:
        return QColor(0x2f, 0x6f, 0xb3);
    case ReportBandKind::Data:
        return QColor(0x2e, 0x8b, 0x57);
    case ReportBandKind::PageFooter:
        return QColor(0x8a, 0x5c, 0xb8);
    }
    return Qt::gray;
}

QString bandTitle(const ReportBand& band)
{
    switch (band.kind) {
    case ReportBandKind::Background:
        return QStringLiteral("Background");
    case ReportBandKind::PageHeader:
        return QStringLiteral("Page header");
    case ReportBandKind::Data:
        return QStringLiteral("Data:\n%1").arg(band.dataSet);
    case ReportBandKind::PageFooter:
        return QStringLiteral("Page footer");
    }
    return QString();
}

// The expression a field object stands for, as the designer shows it.
QString fieldExpression(const ReportObject& o)
{
    // For example "Cards.Name", or just "Name" when the object names no data set.
    return o.dataSet.isEmpty() ? o.field : o.dataSet + QLatin1Char('.') + o.field;
}

// Handles are numbered as handleRects() returns them: clockwise from the top left corner, 0 to 7.
// Opposite handles share a cursor. A line has just its two ends, which can go in any direction,
// hence the cross.
Qt::CursorShape handleCursor(int handle, bool line)
{
    if (line)
        return Qt::CrossCursor;
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The canvas

ReportDesignerCanvas::ReportDesignerCanvas(ReportDesignDocument* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("Canvas"));
    setFocusPolicy(Qt::StrongFocus);
    // The cursor shape and the position report need move events while no button is held.
    setMouseTracking(true);
    // paintDesk() fills the whole widget, so Qt need not clear it first. Painting that leaves gaps
    // would show rubbish.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("Arrows move, Shift+arrows resize, Ctrl for fine steps; Tab goes to the next object"));
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportDesignerCanvas::documentChanged);
    connect(m_doc, &ReportDesignDocument::pageChanged, this, &ReportDesignerCanvas::documentChanged);
    // A new selection changes no object, so the prepared picture stays valid and a repaint is
    // enough. The rulers hear of it through viewChanged, as they show the extent of the selection.
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, [this] {
        update();
        Q_EMIT viewChanged();
    });
    updateSize();
}

ReportDesignerCanvas::~ReportDesignerCanvas() = default;

// At 96 dpi and zoom 1 this is 96 / 25.4, about 3.78 pixels for a millimetre.
double ReportDesignerCanvas::pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

// The desk and the gutter keep their size at any zoom, so the paper starts at pixel (174, 24).
// Calculations that scale a position must take this offset off first.
QPointF ReportDesignerCanvas::paperOrigin() const { return QPointF(kDesk + kGutter, kDesk); }

QPointF ReportDesignerCanvas::toPixels(const QPointF& mm) const { return paperOrigin() + mm * pixelsPerMm(); }

// Converts the two corners separately, so a rectangle with negative width or height, as a line may
// have, keeps its direction.
QRectF ReportDesignerCanvas::toPixels(const QRectF& mm) const
{
    return QRectF(toPixels(mm.topLeft()), toPixels(mm.bottomRight()));
}

// Points on the desk or in the gutter give values below zero or beyond the page; callers must
// expect them.
QPointF ReportDesignerCanvas::toMm(const QPointF& px) const { return (px - paperOrigin()) / pixelsPerMm(); }

QSize ReportDesignerCanvas::sizeHint() const { return size(); }

// The canvas is as large as the scaled page with its surroundings. An A4 page at 96 dpi and zoom 1
// ends at pixel 967.7, rounded up to 968, and 24 pixels of desk make 992. The size is fixed, so
// the scroll area takes it as it is.
void ReportDesignerCanvas::updateSize()
{
    const ReportPage& page = m_doc->page();
    const QPointF end = toPixels(QPointF(page.width, page.height));
    setFixedSize(int(std::ceil(end.x())) + kDesk, int(std::ceil(end.y())) + kDesk);
    Q_EMIT viewChanged();
}

void ReportDesignerCanvas::documentChanged()
{
    // The cached picture must be dropped before the repaint, or displayReport() would return the
    // old one.
    m_displayDirty = true;
    updateSize();
    update();
}

// The value is brought into the allowed range first. If that leaves the zoom as it was, no signal
// goes out, so a control that follows zoomChanged may safely set the zoom again.
void ReportDesignerCanvas::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    // The middle of the visible part stays in the middle.
    QPointF middleMm;
    QWidget* viewport = m_scroll ? m_scroll->viewport() : nullptr;
    // Must be read before m_zoom changes, since toMm() works with the current zoom.
    if (viewport)
        middleMm = toMm(mapFrom(viewport, QPointF(viewport->width() / 2.0, viewport->height() / 2.0)));
    m_zoom = zoom;
    updateSize();
    if (viewport) {
        const QPointF px = toPixels(middleMm);
        // Comes after updateSize(), because the range of the bars follows the size of the canvas.
        // If the middle now lies at pixel 900 and the viewport is 800 wide, the bar goes to 500.
        m_scroll->horizontalScrollBar()->setValue(int(px.x() - viewport->width() / 2.0));
        m_scroll->verticalScrollBar()->setValue(int(px.y() - viewport->height() / 2.0));
    }
    update();
    Q_EMIT zoomChanged(m_zoom);
    Q_EMIT viewChanged();
}

// The zoom at which the page fits both ways; the caller has to apply it. The fixed surroundings
// are taken off before dividing. A 1000 x 700 viewport leaves 802 x 652 pixels, and an A4 page at
// 96 dpi needs about 794 x 1123, so the height decides: about 0.58.
double ReportDesignerCanvas::wholePageZoom() const
{
    if (!m_scroll)
        return m_zoom;
    const ReportPage& page = m_doc->page();
    const double perMmAtOne = logicalDpiX() / 25.4;
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kDesk + kGutter, 2 * kDesk);
    return std::clamp(std::min(room.width() / (page.width * perMmAtOne), room.height() / (page.height * perMmAtOne)),
                      kMinZoom, kMaxZoom);
}

double ReportDesignerCanvas::pageWidthZoom() const
{
    if (!m_scroll)
        return m_zoom;
    const double perMmAtOne = logicalDpiX() / 25.4;
    // Room for the vertical bar is set aside whether it is showing or not. Otherwise its
    // appearance would narrow the viewport and make the page too wide.
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    const double room = m_scroll->viewport()->width() - 2 * kDesk - kGutter - scrollBar;
    return std::clamp(room / (m_doc->page().width * perMmAtOne), kMinZoom, kMaxZoom);
}

void ReportDesignerCanvas::setGridStep(double mm)
{
    // The lower limit matters: paintGrid() doubles the step until it is wide enough to see, and
    // with a step of zero it would never end.
    m_gridStep = std::max(0.1, mm);
    update();
}

void ReportDesignerCanvas::setGridShown(bool shown)
{
    m_gridShown = shown;
    update();
}

void ReportDesignerCanvas::setPictureFolder(const QString& folder)
{
    m_pictureFolder = folder;
    // The folder decides where relative pictures are looked for, so the prepared picture is out of
    // date.
    m_displayDirty = true;
    update();
}

// No value means the pointer that selects. No signal is sent here; the Escape key, which drops the
// tool from inside the canvas, sends toolDropped itself.
void ReportDesignerCanvas::setTool(std::optional<ReportObjectKind> tool)
{
    m_tool = tool;
    setCursor(tool ? Qt::CrossCursor : Qt::ArrowCursor);
}

double ReportDesignerCanvas::snapped(double mm) const
{
    // Alt held during a mouse action sets m_noSnap and suspends the grid. Without the grid the
    // value is still rounded by roundMm().
    return m_snap && !m_noSnap ? snapToGrid(mm, m_gridStep) : roundMm(mm);
}

// How far an arrow key moves an edge that stands at mm, with the sign of the direction. A fine
// step is 0.1 mm, and a step without the grid is 1 mm. With the grid it is the distance to the
// next line, so an edge at 12.3 with the next line at 15 moves 2.7 and then stands on the grid.
double ReportDesignerCanvas::keyStep(double mm, int sign, bool fine) const
{
    if (fine)
        return sign * 0.1;
    if (m_snap)
        return roundMm(nextGridLine(mm, m_gridStep, sign) - mm);
    return sign * 1.0;
}

// ---------------------------------------------------------------------------------------------
// What is drawn

void ReportDesignerCanvas::applyDrag(ReportTemplate& report) const
{
    // The report passed in must be a fresh copy of the document. The offsets are measured from the
    // document, so applying the drag twice to one copy would move things twice.
    ReportPage& page = report.pages[size_t(m_doc->pageIndex())];
    switch (m_drag) {
    case Drag::Move: {
        const QPointF delta = dragDelta();
        for (const ReportItemRef& ref : m_doc->selectedObjects())
            page.bands[size_t(ref.band)].objects[size_t(ref.object)].geometry.translate(delta);
        break;
    }
    case Drag::Resize:
        if (m_anchor.isObject())
            page.bands[size_t(m_anchor.band)].objects[size_t(m_anchor.object)].geometry = resizedGeometry();
        break;
    case Drag::BandResize:
        if (m_band >= 0) {
            // The same calculation as in finishDrag(), so the band ends up at the height seen
            // while dragging. The least height is 0.1 mm.
            const double top = m_doc->bandRect(m_band).top();
            page.bands[size_t(m_band)].height = std::max(0.1, snapped(m_currentMm.y() - top));
        }
        break;
    default:
        break;
    }
}

// Turns a copy of the report into one that can be prepared without real data and still shows its
// expressions.
ReportTemplate ReportDesignerCanvas::displayTemplate() const
{
    ReportTemplate t = m_doc->report();
    applyDrag(t);
    // Relative picture files are found beside the template, or in the templates folder while
    // the report has no file yet.
    t.fileName = m_doc->fileName().isEmpty() ? QDir(m_pictureFolder).filePath(QStringLiteral("untitled.fr3"))
                                             : m_doc->fileName();
    // The designer shows what each object stands for: expressions and field names as written,
    // never data.
    for (ReportPage& page : t.pages) {
        for (ReportBand& band : page.bands) {
            for (ReportObject& o : band.objects) {
                if (o.kind == ReportObjectKind::Text) {
                    // Doubling the opening bracket keeps the expression from being evaluated: "No.
                    // [Code]" becomes "No. [[Code]".
                    o.text.replace(QLatin1Char('['), QStringLiteral("[["));
                } else if (o.kind == ReportObjectKind::Field) {
                    o.kind = ReportObjectKind::Text;
                    // A field is turned into a text that names it, such as "[[Cards.Name]". The
                    // same doubled bracket keeps it from being looked up.
                    o.text = QStringLiteral("[[") + fieldExpression(o) + QLatin1Char(']');
                } else if (o.kind == ReportObjectKind::Picture && !o.field.isEmpty()) {
                    o.field.clear();
                    o.dataSet.clear();
                }
            }
        }
    }
    return t;
}

// Returns the prepared picture, made anew when it is out of date. During a move or resize it is
// made for each repaint, because the geometry follows the mouse without any change in the
// document. A rubber band or a new object in progress alters nothing that is prepared, so the
// cached picture serves.
std::shared_ptr<const PreparedReport> ReportDesignerCanvas::displayReport()
{
    const bool dragging = m_drag == Drag::Move || m_drag == Drag::Resize || m_drag == Drag::BandResize;
    if (m_display && !m_displayDirty && !dragging)
        return m_display;
    ReportTemplate t = displayTemplate();
    // One empty record for every data set a data band repeats for, so that each page of the
    // template is laid out once with its data band in place.
    ReportData records;
    QStringList names{currentCardDataSetName(), listedCardsDataSetName()};
    for (const ReportPage& page : t.pages)
        for (const ReportBand& band : page.bands)
            if (band.kind == ReportBandKind::Data && !band.dataSet.isEmpty())
                names << band.dataSet;
    // The record has no columns and no values. It is there to be counted, since the display
    // template no longer refers to any field.
    for (const QString& name : names)
        records.add(name, std::make_shared<ReportTableSource>(QStringList(), QList<QVariantList>{QVariantList()}));
    m_display = std::make_shared<const PreparedReport>(std::move(t), std::move(records));
    m_displayDirty = dragging; // a drag's picture is not worth keeping
    return m_display;
}

// Paints from back to front: desk, bands, objects, grid, outlines, selection. Two versions of the
// report are in use. The display report is rewritten to need no data, while shown keeps the
// original fields; both carry the current drag, so the outlines stay on their objects.
void ReportDesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintDesk(p);
    paintBands(p);

    ReportTemplate shown = m_doc->report();
    applyDrag(shown);
    const std::shared_ptr<const PreparedReport> display = displayReport();
    p.save();
    p.translate(paperOrigin());
    // The page index of the template also serves for the prepared report, because one record for
    // each data set gives one prepared page for each template page. The renderer draws from the
    // corner of the paper, hence the translation.
    ReportRenderer(*display).drawPage(p, m_doc->pageIndex(), pixelsPerMm());
    p.restore();
    // Over the objects, faintly: a picture or fill that covers the page must not hide it.
    paintGrid(p);

    paintObjectsOutlines(p, shown);
    paintSelection(p, shown);
}

void ReportDesignerCanvas::paintDesk(QPainter& p)
{
    // Fills the whole widget, as the opaque paint attribute set in the constructor demands.
    p.fillRect(rect(), kDeskColor);
    const ReportPage& page = m_doc->page();
    const QRectF paper = toPixels(QRectF(0, 0, page.width, page.height));
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(paper, Qt::white);
    // The margins, inside which the page header, data and page footer bands stand.
    QPen margin(QColor(0x8f, 0xb3, 0xdc), 1, Qt::DashLine);
    margin.setCosmetic(true);
    p.setPen(margin);
    p.setBrush(Qt::NoBrush);
    p.drawRect(toPixels(QRectF(page.leftMargin, page.topMargin, page.printableWidth(), page.printableHeight())));
}

void ReportDesignerCanvas::paintGrid(QPainter& p)
{
    if (!m_gridShown)
        return;
    const double ppm = pixelsPerMm();
    double step = m_gridStep;
    // Lines nearer than 6 pixels would run into a grey surface. At 3.78 pixels to the millimetre a
    // 1 mm grid is drawn every 2 mm. Doubling keeps each drawn line on the real grid.
    while (step * ppm < 6)
        step *= 2;
    p.save();
    const ReportPage& page = m_doc->page();
    // The grid of each band starts at the band's corner, where its objects' positions count from;
    // where bands overlap (the background under the others) only the upper band's grid shows.
    const QList<int> order = bandsInPlaceOrder(page);
    for (qsizetype n = 0; n < order.size(); ++n) {
        const int b = order[n];
        const QRectF area = m_doc->bandRect(b);
        // The band may reach beyond the paper, so its area is cut to the page. The bands that come
        // later in the order lie above it and are taken out next.
        QRegion clip = QRegion(toPixels(area).toAlignedRect())
                           .intersected(toPixels(QRectF(0, 0, page.width, page.height)).toAlignedRect());
        for (qsizetype above = n + 1; above < order.size(); ++above)
            clip -= QRegion(toPixels(m_doc->bandRect(order[above])).toAlignedRect());
        // Replaces the clip of the band before, so each band starts from its own area.
        p.setClipRegion(clip);
        const bool background = m_doc->band(b).kind == ReportBandKind::Background;
        const QColor minor = background ? QColor(0x80, 0x78, 0x60, 24) : QColor(0x3c, 0x6e, 0xaa, 26);
        const QColor major = background ? QColor(0x80, 0x78, 0x60, 48) : QColor(0x3c, 0x6e, 0xaa, 52);
        for (int i = 0;; ++i) {
            const double x = area.left() + i * step;
            // The small allowance keeps the line on the far edge, which rounding could push just
            // past it.
            if (x > area.right() + 1e-9)
                break;
            // Every tenth millimetre from the band's corner is stronger. std::remainder gives a
            // value near zero on both sides of a multiple, so 9.9999999 counts as 10.
            const bool isMajor = std::abs(std::remainder(i * step, 10.0)) < 1e-6;
            p.setPen(isMajor ? major : minor);
            p.drawLine(toPixels(QPointF(x, area.top())), toPixels(QPointF(x, area.bottom())));
        }
        for (int i = 0;; ++i) {
            const double y = area.top() + i * step;
            if (y > area.bottom() + 1e-9)
                break;
            const bool isMajor = std::abs(std::remainder(i * step, 10.0)) < 1e-6;
            p.setPen(isMajor ? major : minor);
            p.drawLine(toPixels(QPointF(area.left(), y)), toPixels(QPointF(area.right(), y)));
        }
    }
    p.restore();
}

// Used for painting and for bandLabelAt(), so what is seen is what can be clicked. The background
// strip runs from pixel 24 to 40 and the other labels from 44 to 168. A very low band still gets a
// label one pixel high.
QRectF ReportDesignerCanvas::bandLabelRect(int b) const
{
    const QRectF r = toPixels(m_doc->bandRect(b));
    if (m_doc->band(b).kind == ReportBandKind::Background)
        return QRectF(kDesk, r.top(), kBackgroundStrip, r.height());
    const double left = kDesk + kBackgroundStrip + 4;
    return QRectF(left, r.top(), paperOrigin().x() - 6 - left, std::max(r.height(), 1.0));
}

// Draws each band with its edge, its repeated cells and its label, in place order so that upper
// bands cover lower ones. The drag is applied to a copy here too, so a band edge follows the
// mouse.
void ReportDesignerCanvas::paintBands(QPainter& p)
{
    const ReportPage& page = m_doc->page();
    ReportTemplate shown = m_doc->report();
    applyDrag(shown);
    const ReportPage& shownPage = shown.pages[size_t(m_doc->pageIndex())];
    const int selectedBand = m_doc->selectedBand();
    QFont labelFont = font();
    labelFont.setPointSizeF(std::max(7.0, labelFont.pointSizeF() - 1));
    for (int b : bandsInPlaceOrder(page)) {
        const ReportBand& band = shownPage.bands[size_t(b)];
        const QColor colour = bandColor(band.kind);
        const QRectF area = toPixels(shownPage.bandRect(band.kind));
        const bool selected = b == selectedBand;

        // The background lies under the other bands; a tint of its own would mix with theirs, so
        // it shows itself by its label alone.
        if (band.kind != ReportBandKind::Background) {
            QColor tint = colour;
            tint.setAlpha(selected ? 40 : 16);
            p.fillRect(area, tint);
            QPen edge(colour, selected ? 2 : 1, Qt::DashLine);
            edge.setCosmetic(true);
            p.setPen(edge);
            p.drawLine(area.bottomLeft(), area.bottomRight());
            if (selected) {
                p.setPen(QPen(colour, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(area);
            }
        }
        if (band.kind == ReportBandKind::Data
            && band.dataSet.compare(currentCardDataSetName(), Qt::CaseInsensitive) != 0) {
            // The other labels of a sheet, where the data band is repeated (the current card
            // is a single record: its band is never repeated).
            const int columns = std::max(1, shownPage.columns);
            const int rows = shownPage.dataRows();
            const double width = shownPage.effectiveColumnWidth();
            QPen ghost(colour, 1, Qt::DotLine);
            ghost.setCosmetic(true);
            p.setPen(ghost);
            p.setBrush(Qt::NoBrush);
            const QRectF first = shownPage.bandRect(band.kind);
            int drawn = 0;
            // Both loops watch the limit, so a sheet of tiny labels stops in the middle of a row.
            for (int r = 0; r < rows && drawn < kMaxGhostCells; ++r) {
                for (int c = 0; c < columns && drawn < kMaxGhostCells; ++c) {
                    if (r == 0 && c == 0)
                        continue;
                    // Cells repeat at width plus gap. With the first cell at 10 mm, a width of 60
                    // and a gap of 3, the third column starts at 10 + 2 * 63 = 136 mm. The first
                    // cell is the band itself and was skipped above.
                    const QRectF cell(first.left() + c * (width + shownPage.columnGap),
                                      first.top() + r * (band.height + shownPage.rowGap), width, band.height);
                    p.drawRect(toPixels(cell));
                    ++drawn;
                }
            }
        }

        // The label to the left of the paper.
        const QRectF label = bandLabelRect(b);
        QColor fill = colour;
        // Labels that are not selected are paler and carry dark text; the selected one has the
        // full colour with white text.
        if (!selected)
            fill = fill.lighter(150);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(label.adjusted(0, 1, 0, -1), 3, 3);
        p.setPen(selected ? Qt::white : QColor(0x1b, 0x1f, 0x24));
        p.setFont(labelFont);
        if (band.kind == ReportBandKind::Background) {
            p.save();
            p.translate(label.center());
            p.rotate(-90);
            // The painter is turned a quarter about the middle of the label, so width and height
            // change places: a strip of 16 x 200 is written into a box of 200 x 16.
            const QRectF turned(-label.height() / 2, -label.width() / 2, label.height(), label.width());
            p.drawText(turned, Qt::AlignCenter, bandTitle(band));
            p.restore();
        } else {
            p.save();
            // The text of a low band is taller than its label and would run into the label below.
            p.setClipRect(label);
            p.drawText(label.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       bandTitle(band) + QStringLiteral("\n%1 mm").arg(QString::number(band.height)));
            p.restore();
        }
    }
}

void ReportDesignerCanvas::paintObjectsOutlines(QPainter& p, const ReportTemplate& shown)
{
    const ReportPage& page = shown.pages[size_t(m_doc->pageIndex())];
    QPen outline(QColor(0x9a, 0xa5, 0xb1), 1, Qt::DotLine);
    outline.setCosmetic(true);
    QFont small = font();
    small.setPointSizeF(std::max(6.5, small.pointSizeF() - 2));
    for (const ReportBand& band : page.bands) {
        const QPointF origin = page.bandRect(band.kind).topLeft();
        for (const ReportObject& o : band.objects) {
            // A line is visible by itself, and a box around it would look like an object.
            if (o.kind == ReportObjectKind::Line)
                continue;
            const QRectF r = toPixels(o.geometry.normalized().translated(origin));
            // An object without a full frame is outlined faintly, so that empty ones are found.
            if (o.frame != FrameAll) {
                p.setPen(outline);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            // Tested on the report with its fields intact; in the display report the field of such
            // a picture has been cleared.
            if (o.kind == ReportObjectKind::Picture && !o.field.isEmpty()) {
                p.fillRect(r, QBrush(QColor(0xcf, 0xd8, 0xe3), Qt::BDiagPattern));
                p.setPen(QColor(0x3c, 0x4a, 0x5a));
                p.setFont(small);
                p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                           QStringLiteral("Picture\n[%1]").arg(fieldExpression(o)));
            }
        }
    }
}

// Marks the selection and, on top of it, the rubber band or the object being drawn. The places
// come from the report with the drag applied, so the marks move along with the objects.
void ReportDesignerCanvas::paintSelection(QPainter& p, const ReportTemplate& shown)
{
    const ReportPage& page = shown.pages[size_t(m_doc->pageIndex())];
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    QPen pen(kSelectionColor, 1);
    pen.setCosmetic(true);
    for (const ReportItemRef& ref : selected) {
        const ReportBand& band = page.bands[size_t(ref.band)];
        const ReportObject& o = band.objects[size_t(ref.object)];
        const QRectF g = o.geometry.translated(page.bandRect(band.kind).topLeft());
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (o.kind == ReportObjectKind::Line) {
            // A line gets a wide half-transparent stroke, since a frame would say little about a
            // slanted line.
            QPen wide(QColor(0x1a, 0x73, 0xe8, 90), 5, Qt::SolidLine, Qt::RoundCap);
            p.setPen(wide);
            p.drawLine(toPixels(g.topLeft()), toPixels(g.bottomRight()));
        } else {
            p.drawRect(toPixels(g.normalized()).adjusted(-1, -1, 1, 1));
        }
        if (selected.size() > 1) {
            // Several objects: small marks at the corners, no handles.
            p.setPen(Qt::NoPen);
            p.setBrush(kSelectionColor);
            const QRectF r = toPixels(g.normalized());
            for (const QPointF& c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                p.drawRect(QRectF(c - QPointF(2, 2), QSizeF(4, 4)));
        }
    }
    // Handles belong to a single object. They are left out during a move because handleRects()
    // takes its places from the document, where the object has not moved yet.
    if (selected.size() == 1 && m_drag != Drag::Move) {
        p.setPen(QPen(kSelectionColor, 1));
        p.setBrush(Qt::white);
        for (const QRectF& h : handleRects())
            p.drawRect(h);
    }
    if (m_drag == Drag::Rubber) {
        QColor fill = kSelectionColor;
        fill.setAlpha(40);
        p.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
        p.setBrush(fill);
        // The rubber band follows the mouse exactly; the grid plays no part in selecting.
        p.drawRect(QRectF(toPixels(m_pressMm), toPixels(m_currentMm)).normalized());
    }
    if (m_drag == Drag::Create && m_tool) {
        const QPointF a = toPixels(QPointF(snapped(m_pressMm.x()), snapped(m_pressMm.y())));
        const QPointF b = toPixels(QPointF(snapped(m_currentMm.x()), snapped(m_currentMm.y())));
        p.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        if (*m_tool == ReportObjectKind::Line)
            p.drawLine(a, b);
        else
            p.drawRect(QRectF(a, b).normalized());
    }
    if (hasFocus() && m_scroll) {
        // Where the keys go: a frame around the visible part of the drawing area.
        const QRect visible = visibleRegion().boundingRect();
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(visible).adjusted(1, 1, -1, -1));
    }
}

// The order of the result is a contract: handleAt() returns an index into it, and handleCursor()
// and resizedGeometry() give that index its meaning. The list is empty unless exactly one object
// is selected.
QList<QRectF> ReportDesignerCanvas::handleRects() const
{
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    if (selected.size() != 1)
        return {};
    const ReportItemRef ref = selected.front();
    const ReportObject& o = m_doc->object(ref);
    const QRectF g = o.geometry.translated(m_doc->bandRect(ref.band).topLeft());
    auto box = [](const QPointF& c) { return QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)); };
    // A line has two handles, its first and its second end. The geometry is not normalized, so
    // each end keeps its number whichever way the line runs.
    if (o.kind == ReportObjectKind::Line)
        return {box(toPixels(g.topLeft())), box(toPixels(g.bottomRight()))};
    const QRectF r = toPixels(g.normalized());
    const double cx = r.center().x();
    const double cy = r.center().y();
    return {box(r.topLeft()),     box(QPointF(cx, r.top())),    box(r.topRight()),
            box(QPointF(r.right(), cy)), box(r.bottomRight()), box(QPointF(cx, r.bottom())),
            box(r.bottomLeft()),  box(QPointF(r.left(), cy))};
}

// ---------------------------------------------------------------------------------------------
// Mouse

int ReportDesignerCanvas::handleAt(const QPointF& px) const
{
    // On a small object the handles overlap: the one nearest the mouse is taken.
    const QList<QRectF> handles = handleRects();
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < handles.size(); ++i) {
        // Two more pixels on each side make the 7 pixel square an 11 pixel target.
        if (!handles[i].adjusted(-2, -2, 2, 2).contains(px))
            continue;
        const double d = QLineF(handles[i].center(), px).length();
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int ReportDesignerCanvas::bandLabelAt(const QPointF& px) const
{
    const QList<int> order = bandsInPlaceOrder(m_doc->page());
    // Goes through the bands against the painting order, so the label drawn on top is found first.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (bandLabelRect(*it).contains(px))
            return *it;
    return -1;
}

// Finds the band whose lower edge is within 3 pixels of the mouse, from its label across to the
// right side of the paper. The background has no edge to drag.
int ReportDesignerCanvas::bandEdgeAt(const QPointF& px) const
{
    const ReportPage& page = m_doc->page();
    const double paperRight = toPixels(QPointF(page.width, 0)).x();
    for (int b : bandsInPlaceOrder(page)) {
        if (m_doc->band(b).kind == ReportBandKind::Background)
            continue;
        const QRectF label = bandLabelRect(b);
        const double bottom = toPixels(m_doc->bandRect(b).bottomLeft()).y();
        if (std::abs(px.y() - bottom) > kGrab / 2 + 1 || px.x() < label.left() || px.x() > paperRight)
            continue;
        // On the paper the edge gives way to an object standing there.
        if (px.x() > label.right() && m_doc->itemAt(toMm(px), kGrab / pixelsPerMm()).isObject())
            continue;
        return b;
    }
    return -1;
}

// The offset of the drag in millimetres, worked out afresh from the document each time. Take a
// band at 20, the object at 27 and a mouse movement of 4.2: the place within the band is 11.2, and
// if that snaps to 10 the offset is 10 + 20 - 27 = 3.
QPointF ReportDesignerCanvas::dragDelta() const
{
    const QPointF raw = m_currentMm - m_pressMm;
    if (!m_anchor.isObject())
        return raw;
    // The object taken hold of lands on the grid of its band; the others keep their distance.
    const QPointF at = m_doc->itemRect(m_anchor).topLeft();
    const QPointF origin = m_doc->bandRect(m_anchor.band).topLeft();
    const QPointF local = at + raw - origin;
    return QPointF(snapped(local.x()), snapped(local.y())) + origin - at;
}

// The new geometry in the coordinates of the band, made from the document's geometry and the
// current mouse place. As it does not build on the last result, pulling an edge past the opposite
// one and back again does no harm.
QRectF ReportDesignerCanvas::resizedGeometry() const
{
    const ReportObject& o = m_doc->object(m_anchor);
    const QPointF origin = m_doc->bandRect(m_anchor.band).topLeft();
    const QPointF local = m_currentMm - origin;
    const QPointF at(snapped(local.x()), snapped(local.y()));
    QRectF g = o.geometry;
    if (o.kind == ReportObjectKind::Line) {
        // The end that is not held stays put, and the result is not normalized: that would change
        // the direction of the line.
        if (m_handle == 0)
            g.setTopLeft(at);
        else
            g.setBottomRight(at);
        return g;
    }
    g = g.normalized();
    // Each side is moved by three handles. A corner appears in two of these tests and so moves two
    // sides: handle 0 moves left and top.
    if (m_handle == 0 || m_handle == 6 || m_handle == 7)
        g.setLeft(at.x());
    if (m_handle == 2 || m_handle == 3 || m_handle == 4)
        g.setRight(at.x());
    if (m_handle == 0 || m_handle == 1 || m_handle == 2)
        g.setTop(at.y());
    if (m_handle == 4 || m_handle == 5 || m_handle == 6)
        g.setBottom(at.y());
    // An edge pulled across the opposite one leaves a negative size, which is turned round here.
    return g.normalized();
}

// Decides what the press may become; the first match wins: the tool in hand, a handle, a band
// edge, a band label, an object, an empty place. The document changes at most its selection here.
// Everything else waits for the move and the release.
void ReportDesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF px = event->position();
    m_pressPx = px;
    // Both points start equal, so a drag begins with no offset.
    m_pressMm = m_currentMm = toMm(px);
    m_noSnap = event->modifiers() & Qt::AltModifier;
    m_additive = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // What is left from the last action is cleared, because finishDrag() and dragDelta() decide by
    // these members.
    m_anchor = ReportItemRef{};
    m_band = -1;
    m_handle = -1;
    m_moved = false;

    if (m_tool) {
        if (m_doc->bandAt(m_pressMm) < 0) {
            Q_EMIT statusMessage(QStringLiteral("Objects stand on bands: click inside a band."));
            return;
        }
        m_drag = Drag::Create;
        return;
    }
    // Shift and Ctrl add to the selection: handles and edges do not get in the way.
    if (const int h = m_additive ? -1 : handleAt(px); h >= 0) {
        m_drag = Drag::Resize;
        m_anchor = m_doc->selectedObjects().front();
        m_handle = h;
        return;
    }
    if (const int b = m_additive ? -1 : bandEdgeAt(px); b >= 0) {
        m_drag = Drag::BandResize;
        m_band = b;
        // An object number of -1 stands for the band itself.
        m_doc->setSelection({ReportItemRef{b, -1}});
        return;
    }
    if (const int b = bandLabelAt(px); b >= 0) {
        m_drag = Drag::None;
        m_doc->setSelection({ReportItemRef{b, -1}});
        return;
    }
    const ReportItemRef ref = m_doc->itemAt(m_pressMm, kGrab / pixelsPerMm());
    if (ref.isObject()) {
        QList<ReportItemRef> selection = m_doc->selection();
        // Shift or Ctrl switches the object in or out of the selection and starts no drag.
        if (m_additive) {
            if (selection.contains(ref))
                selection.removeAll(ref);
            else
                selection << ref;
            m_doc->setSelection(selection);
            m_drag = Drag::None;
            return;
        }
        // An object already selected leaves the selection alone, so that a whole group can be
        // dragged by one member. If the press turns out to be a click, finishDrag() reduces the
        // selection to this object.
        if (!selection.contains(ref))
            m_doc->setSelection({ref});
        m_anchor = ref;
        m_drag = Drag::Pending;
        return;
    }
    // Remembered for the release: a plain click then selects this band, or nothing when the number
    // is below zero. A movement starts a rubber band instead.
    m_band = ref.band; // an empty place on a band, or none
    m_drag = Drag::Pending;
}

// Reports the position, then either picks the cursor for what lies under the mouse or carries the
// running drag on. The document is not changed while dragging.
void ReportDesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF px = event->position();
    const QPointF mm = toMm(px);
    const ReportPage& page = m_doc->page();
    Q_EMIT cursorMoved(mm, QRectF(0, 0, page.width, page.height).contains(mm));
    // The tests follow the order of mousePressEvent(), so the cursor announces what a press would
    // do.
    if (m_drag == Drag::None) {
        if (m_tool)
            setCursor(Qt::CrossCursor);
        else if (const int h = handleAt(px); h >= 0)
            setCursor(handleCursor(h, m_doc->object(m_doc->selectedObjects().front()).kind == ReportObjectKind::Line));
        else if (bandEdgeAt(px) >= 0)
            setCursor(Qt::SplitVCursor);
        else if (m_doc->itemAt(mm, kGrab / pixelsPerMm()).isObject())
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    m_currentMm = mm;
    m_noSnap = event->modifiers() & Qt::AltModifier;
    // Stays set once reached. Someone who drags away and comes back to the start has still
    // dragged.
    if ((px - m_pressPx).manhattanLength() >= kClickWobble)
        m_moved = true;
    if (m_drag == Drag::Pending) {
        // A press that trembles by less than 3 pixels remains a click.
        if ((px - m_pressPx).manhattanLength() < kClickWobble)
            return;
        // An object under the press makes it a move, an empty place a rubber band.
        m_drag = m_anchor.isObject() ? Drag::Move : Drag::Rubber;
    }
    // Dragging towards the border scrolls the canvas along.
    if (m_scroll)
        m_scroll->ensureVisible(int(px.x()), int(px.y()), 8, 8);
    update();
    Q_EMIT viewChanged();
}

void ReportDesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release may come at a place no move event reported, so point and modifiers are read once
    // more.
    m_currentMm = toMm(event->position());
    m_noSnap = event->modifiers() & Qt::AltModifier;
    if ((event->position() - m_pressPx).manhattanLength() >= kClickWobble)
        m_moved = true;
    finishDrag();
}

// Ends the drag and writes its outcome to the document, or sends a request for a new object. The
// kind is copied and m_drag cleared first: a change in the document can lead to repaints, which
// must not apply the drag on top of it.
void ReportDesignerCanvas::finishDrag()
{
    const Drag drag = m_drag;
    // The drawing shows the document again, whatever the drag ends in.
    m_drag = Drag::None;
    m_displayDirty = true;
    switch (drag) {
    case Drag::Pending:
        if (m_anchor.isObject()) {
            // A click on one of several selected objects picks it alone.
            m_doc->setSelection({m_anchor});
        } else if (!m_additive) {
            // A plain click on an empty place selects its band, or clears the selection outside
            // the bands. With Shift or Ctrl the selection is kept.
            m_doc->setSelection(m_band >= 0 ? QList<ReportItemRef>{ReportItemRef{m_band, -1}} : QList<ReportItemRef>{});
        }
        break;
    case Drag::Move: {
        m_drag = Drag::Move; // dragDelta() reads the anchor's place before the move
        const QPointF delta = dragDelta();
        m_drag = Drag::None;
        m_doc->moveSelection(delta, true);
        break;
    }
    case Drag::Resize:
        // A click on a handle without moving changes nothing.
        if (m_moved)
            m_doc->setObjectGeometry(m_anchor, resizedGeometry());
        break;
    case Drag::BandResize: {
        // A mere click on the edge has selected the band and must not snap its height to the grid.
        if (!m_moved)
            break;
        const double top = m_doc->bandRect(m_band).top();
        const double height = std::max(0.1, snapped(m_currentMm.y() - top));
        m_doc->editBand(m_band, QStringLiteral("Resize band"), [height](ReportBand& b) { b.height = height; });
        break;
    }
    case Drag::Rubber: {
        QList<ReportItemRef> found = m_doc->objectsWithin(QRectF(m_pressMm, m_currentMm));
        // With Shift or Ctrl the objects found join those selected before.
        if (m_additive)
            found += m_doc->selectedObjects();
        m_doc->setSelection(found);
        break;
    }
    case Drag::Create: {
        // The object belongs to the band where the press was, even if the release lies in another.
        // The rectangle is given in that band's coordinates.
        const int band = m_doc->bandAt(m_pressMm);
        if (band >= 0 && m_tool) {
            const QPointF origin = m_doc->bandRect(band).topLeft();
            const QPointF a(snapped(m_pressMm.x() - origin.x()), snapped(m_pressMm.y() - origin.y()));
            const QPointF b(snapped(m_currentMm.x() - origin.x()), snapped(m_currentMm.y() - origin.y()));
            // Tells the receiver whether the rectangle has a size the user drew. A short drag
            // whose ends snap to the same point counts as a click.
            const bool sized = m_moved && a != b;
            const ReportObjectKind kind = *m_tool;
            // A line keeps its direction from press to release; other kinds get a rectangle with
            // positive sides.
            Q_EMIT placeRequested(kind, band, kind == ReportObjectKind::Line ? QRectF(a, b) : QRectF(a, b).normalized(),
                                  sized);
        }
        break;
    }
    default:
        break;
    }
    update();
    Q_EMIT viewChanged();
}

// The base class would treat the second press as an ordinary one. Here it starts no drag, so the
// release that follows finds nothing to finish.
void ReportDesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_tool)
        return;
    const ReportItemRef ref = m_doc->itemAt(toMm(event->position()), kGrab / pixelsPerMm());
    if (ref.isObject()) {
        m_doc->setSelection({ref});
        Q_EMIT editRequested(ref);
    }
}

void ReportDesignerCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_scroll) {
        event->ignore(); // the scroll area scrolls
        return;
    }
    const QPointF px = event->position();
    const QPointF mm = toMm(px);
    // Taken before zooming, because the canvas is moved under the viewport by it.
    const QPointF inViewport = m_scroll->viewport()->mapFrom(this, px);
    const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
    setZoom(m_zoom * factor);
    // The point under the mouse stays under it.
    const QPointF now = toPixels(mm);
    // Overrides the centring done in setZoom(). A point at canvas pixel 500, shown at 200 in the
    // viewport, lies at 174 + 326 * 1.2 = 565.2 after one step in, so the bar goes to 365.
    m_scroll->horizontalScrollBar()->setValue(int(now.x() - inViewport.x()));
    m_scroll->verticalScrollBar()->setValue(int(now.y() - inViewport.y()));
    event->accept();
}

void ReportDesignerCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    const ReportItemRef ref = m_doc->itemAt(toMm(event->pos()), kGrab / pixelsPerMm());
    // A press of the right button selects nothing in mousePressEvent(), so the object is picked
    // here. One that is already selected keeps the whole selection, and the menu can act on all of
    // it.
    if (ref.isObject() && !m_doc->selection().contains(ref))
        m_doc->setSelection({ref});
    Q_EMIT contextMenuRequested(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// Keys

bool ReportDesignerCanvas::event(QEvent* event)
{
    // QWidget uses Tab to pass the focus on before keyPressEvent() is called, so it has to be
    // caught here. With Ctrl or Alt it goes the usual way.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Shift+Tab may arrive as Backtab or as Tab with Shift; both go backwards.
            cycleSelection(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(event);
}

void ReportDesignerCanvas::cycleSelection(bool forward)
{
    const QList<ReportItemRef> items = m_doc->items();
    if (items.isEmpty())
        return;
    const QList<ReportItemRef> selection = m_doc->selection();
    qsizetype at = selection.isEmpty() ? -1 : items.indexOf(selection.front());
    // A starting place chosen so that the next line reaches the right end of the list. With five
    // items, forward starts at 4 and gives 0, backward starts at 0 and gives 4.
    if (at < 0)
        at = forward ? items.size() - 1 : 0;
    at = (at + (forward ? 1 : -1) + items.size()) % items.size();
    m_doc->setSelection({items[at]});
    ensureVisible(m_doc->itemRect(items[at]));
}

void ReportDesignerCanvas::ensureVisible(const QRectF& mm)
{
    if (!m_scroll)
        return;
    const QRectF px = toPixels(mm);
    // The middle of the object with half its size as margin asks for the whole object, with 16
    // pixels around it.
    m_scroll->ensureVisible(int(px.center().x()), int(px.center().y()), int(px.width() / 2) + 16,
                            int(px.height() / 2) + 16);
}

// Ctrl makes the steps fine and Shift turns moving into resizing. Keys that find nothing to do are
// mostly passed on, so the window can use them.
void ReportDesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool fine = mods & Qt::ControlModifier;
    const bool resize = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Each press of Escape undoes one thing: the drag, then the tool, then the selection. A
        // cancelled drag needs no undoing in the document, which it never reached.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            m_displayDirty = true;
            update();
        } else if (m_tool) {
            setTool(std::nullopt);
            Q_EMIT statusMessage(QString());
            Q_EMIT toolDropped();
        } else if (!m_doc->selection().isEmpty()) {
            m_doc->setSelection({});
        } else {
            event->ignore(); // the window closes
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Places an object without the mouse. The size is left empty and the last argument is
        // false, as for a click.
        if (m_tool) {
            const int band = m_doc->targetBand();
            if (band < 0) {
                Q_EMIT statusMessage(QStringLiteral("The page has no band to place the object on: add one first."));
                return;
            }
            // Below the selected object of that band, else near the band's corner.
            QPointF at(2, 2);
            const QList<ReportItemRef> objects = m_doc->selectedObjects();
            if (!objects.isEmpty() && objects.front().band == band) {
                const QRectF g = m_doc->object(objects.front()).geometry.normalized();
                // One millimetre below the first selected object, so objects placed one after
                // another form a column if each new one becomes selected.
                at = QPointF(g.left(), g.bottom() + 1);
            }
            Q_EMIT placeRequested(*m_tool, band, QRectF(QPointF(roundMm(at.x()), roundMm(at.y())), QSizeF()), false);
            return;
        }
        const QList<ReportItemRef> objects = m_doc->selectedObjects();
        if (objects.size() == 1) {
            Q_EMIT editRequested(objects.front());
            return;
        }
        event->ignore();
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & Qt::ControlModifier) {
            // Ctrl+Tab leaves the drawing area, as Tab does elsewhere.
            focusNextPrevChild(!(mods & Qt::ShiftModifier) && event->key() == Qt::Key_Tab);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int sign = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ? -1 : 1;
        const bool across = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
        const int band = m_doc->selectedBand();
        // With a band selected, Shift with Up or Down changes its height. The other arrows do
        // nothing but are not passed on, so the view does not scroll unexpectedly.
        if (band >= 0) {
            if (resize && !across)
                m_doc->resizeSelection(QSizeF(0, keyStep(m_doc->band(band).height, sign, fine)));
            return;
        }
        const QList<ReportItemRef> objects = m_doc->selectedObjects();
        if (objects.isEmpty()) {
            event->ignore();
            return;
        }
        // The first selected object sets the step for all, so they keep their distances and this
        // one lands on the grid. The reference points into the document; the step is worked out
        // before the edit, and the reference is not used afterwards.
        const ReportObject& anchor = m_doc->object(objects.front());
        if (resize) {
            // For a line the moving edge is its second end, which may lie left of or above the
            // first.
            const QRectF g = anchor.kind == ReportObjectKind::Line ? anchor.geometry : anchor.geometry.normalized();
            const double edge = across ? g.right() : g.bottom();
            const double step = keyStep(edge, sign, fine);
            m_doc->resizeSelection(across ? QSizeF(step, 0) : QSizeF(0, step));
        } else {
            const QRectF g = anchor.geometry.normalized();
            const double step = keyStep(across ? g.left() : g.top(), sign, fine);
            m_doc->moveSelection(across ? QPointF(step, 0) : QPointF(0, step));
        }
        // The selection is read again after the edit, with the object from before as fallback.
        ensureVisible(m_doc->itemRect(m_doc->selectedObjects().isEmpty() ? objects.front()
                                                                         : m_doc->selectedObjects().front()));
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Rulers

ReportDesignerRuler::ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas* canvas, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("Ruler_Top") : QStringLiteral("Ruler_Left"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    // The ruler keeps no measurements of its own. It reads zoom, page and selection from the
    // canvas at each repaint, so this signal is what keeps it up to date.
    connect(canvas, &ReportDesignerCanvas::viewChanged, this, qOverload<>(&QWidget::update));
}

QSize ReportDesignerRuler::sizeHint() const { return QSize(kThickness, kThickness); }

// Paints the paper's length in white, the extent of the selection over it, then the ticks and
// numbers. One routine serves both directions, with across choosing the axis.
void ReportDesignerRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe4, 0xe8, 0xed));
    const bool across = m_orientation == Qt::Horizontal;
    const double ppm = m_canvas->pixelsPerMm();
    // Canvas pixels to this ruler's pixels, wherever the scroll area has moved the canvas.
    auto at = [this, across](double mm) {
        const QPointF canvasPx = m_canvas->toPixels(across ? QPointF(mm, 0) : QPointF(0, mm));
        // The way through screen coordinates takes in both the scroll position and the centring of
        // a small canvas, and needs no knowledge of either.
        const QPoint here = mapFromGlobal(m_canvas->mapToGlobal(canvasPx.toPoint()));
        return across ? double(here.x()) : double(here.y());
    };
    const ReportPage& page = m_canvas->document()->page();
    const double paperLength = across ? page.width : page.height;
    const double thickness = across ? height() : width();
    auto band = [&](double from, double to, const QColor& c) {
        const double a = at(from);
        const double b = at(to);
        if (across)
            p.fillRect(QRectF(a, 0, b - a, thickness), c);
        else
            p.fillRect(QRectF(0, a, thickness, b - a), c);
    };
    band(0, paperLength, Qt::white);

    // The selection's extent.
    QRectF extent;
    for (const ReportItemRef& ref : m_canvas->document()->selection())
        extent = extent.isNull() ? m_canvas->document()->itemRect(ref) : extent.united(m_canvas->document()->itemRect(ref));
    if (!extent.isNull())
        band(across ? extent.left() : extent.top(), across ? extent.right() : extent.bottom(), QColor(0xbf, 0xd7, 0xf5));

    // Ticks: the finest that stay 5 pixels apart; numbers where they do not crowd each other.
    static const double kSteps[] = {0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    double minor = kSteps[std::size(kSteps) - 1];
    for (double s : kSteps) {
        // At 3.78 pixels to the millimetre the steps 0.5 and 1 are too close, and 2 gives 7.6
        // pixels and is taken. If no step is wide enough the largest one remains.
        if (s * ppm >= 5) {
            minor = s;
            break;
        }
    }
    double labelled = kSteps[std::size(kSteps) - 1];
    for (double s : kSteps) {
        // Numbers stand at multiples of 10 mm or more with at least 36 pixels between them. At
        // 3.78 pixels to the millimetre 10 mm gives 37.8 and just fits.
        if (s >= 10 && s * ppm >= 36) {
            labelled = s;
            break;
        }
    }
    QFont small = font();
    small.setPointSizeF(std::max(6.5, small.pointSizeF() - 2));
    p.setFont(small);
    p.setPen(QColor(0x4a, 0x55, 0x61));
    // The small allowance keeps the last tick when the division comes out a hair too low: 210 mm
    // in steps of 2 gives 105, so 106 ticks with the one at zero.
    const int ticks = int(std::floor(paperLength / minor + 1e-9));
    for (int i = 0; i <= ticks; ++i) {
        const double mm = i * minor;
        const double pos = at(mm);
        // Compared with an allowance, as the products of step and number need not be exact.
        const bool isLabel = std::abs(std::remainder(mm, labelled)) < 1e-6;
        const bool isMid = !isLabel && std::abs(std::remainder(mm, labelled / 2)) < 1e-6;
        const double tick = isLabel ? thickness * 0.6 : isMid ? thickness * 0.4 : thickness * 0.2;
        if (across) {
            p.drawLine(QPointF(pos, thickness - tick), QPointF(pos, thickness));
            if (isLabel)
                p.drawText(QPointF(pos + 2, thickness * 0.5), QString::number(mm));
        } else {
            p.drawLine(QPointF(thickness - tick, pos), QPointF(thickness, pos));
            if (isLabel) {
                p.save();
                p.translate(thickness * 0.55, pos + 2);
                // On the left ruler the numbers are turned to run downwards, since the ruler is
                // too narrow for them.
                p.rotate(90);
                p.drawText(QPointF(0, 0), QString::number(mm));
                p.restore();
            }
        }
    }
    p.setPen(QColor(0xa9, 0xb3, 0xbe));
    if (across)
        p.drawLine(QPointF(0, thickness - 0.5), QPointF(width(), thickness - 0.5));
    else
        p.drawLine(QPointF(thickness - 0.5, 0), QPointF(thickness - 0.5, height()));
}

// ---------------------------------------------------------------------------------------------
// The view

ReportDesignerView::ReportDesignerView(ReportDesignDocument* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("DesignArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("Tab_Pages"));
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_tabs);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Scroll_Canvas"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas sets its own size from page and zoom; the scroll area must not stretch it.
    m_scroll->setWidgetResizable(false);
    // The focus belongs to the canvas, which handles the arrows and Tab itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The desk goes on around the canvas when the page is smaller than the view.
    QPalette desk = m_scroll->viewport()->palette();
    desk.setColor(QPalette::Window, kDeskColor);
    m_scroll->viewport()->setPalette(desk);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_canvas = new ReportDesignerCanvas(doc, m_scroll);
    // Without this the canvas could neither fit the page nor keep a point in place while zooming.
    m_canvas->setScrollArea(m_scroll);
    m_scroll->setWidget(m_canvas);
    m_top = new ReportDesignerRuler(Qt::Horizontal, m_canvas, this);
    m_left = new ReportDesignerRuler(Qt::Vertical, m_canvas, this);
    auto* corner = new QWidget(this);
    corner->setFixedSize(ReportDesignerRuler::kThickness, ReportDesignerRuler::kThickness);
    corner->setAutoFillBackground(true);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_top, 0, 1);
    grid->addWidget(m_left, 1, 0);
    grid->addWidget(m_scroll, 1, 1);
    layout->addLayout(grid, 1);

    // Scrolling moves the canvas without a viewChanged signal, so the rulers are repainted from
    // the bars as well.
    auto rulersFollow = [this] {
        m_top->update();
        m_left->update();
    };
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, rulersFollow);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, rulersFollow);
    // A tab chosen by the user sets the page in the document, whose signal then leads back to
    // updateTabs(). An index below zero means that no tab is left.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_doc->setPageIndex(index);
    });
    connect(doc, &ReportDesignDocument::changed, this, &ReportDesignerView::updateTabs);
    connect(doc, &ReportDesignDocument::pageChanged, this, &ReportDesignerView::updateTabs);
    updateTabs();
}

// Brings the tabs in line with the pages, reusing those that exist. Surplus tabs go from the end;
// a page without a name is shown by its number, so the second is "Page 2".
void ReportDesignerView::updateTabs()
{
    // Adding, removing or choosing a tab can emit currentChanged, which would switch the page in
    // the document in the middle of the update.
    const QSignalBlocker block(m_tabs);
    const auto& pages = m_doc->report().pages;
    while (m_tabs->count() > int(pages.size()))
        m_tabs->removeTab(m_tabs->count() - 1);
    for (int i = 0; i < int(pages.size()); ++i) {
        const QString title = pages[size_t(i)].name.isEmpty() ? QStringLiteral("Page %1").arg(i + 1)
                                                              : pages[size_t(i)].name;
        if (i < m_tabs->count())
            m_tabs->setTabText(i, title);
        else
            m_tabs->addTab(title);
    }
    // Comes last, when there is a tab for each page and the index of the document can be shown.
    m_tabs->setCurrentIndex(m_doc->pageIndex());
}

} // namespace vlm
