/*
 * Stacks the pages of a report in one tall column and paints the part in sight. relayout() turns
 * page sizes and zoom into m_pageTops, the content size and the scroll ranges; painting, scrolling
 * and hit placement read these, so a new report, zoom or viewport size has to run it again.
 * Painting looks up the first page in sight, and paintPage() gets its tiles from tile(), which
 * draws and caches those it lacks. Scroll bar moves reach updateCurrentPage() through
 * scrollContentsBy(), except where the bar's signals are blocked.
 */
#include "reports/ui/ReportView.h"

#include "reports/ReportRenderer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vlm {

namespace {
constexpr int kGap = 12;                   // pixels around and between pages
constexpr int kShadow = 3;                 // pixels of the pages' shadow
const QColor kDesk(0x8a, 0x90, 0x98);
const QColor kPageFrame(0x70, 0x74, 0x7a);
const QColor kActiveFrame(0x3a, 0x3d, 0x42);
} // namespace

ReportView::ReportView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    m_tiles.setMaxCost(kTileCacheKb);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
}

ReportView::~ReportView() = default;

// The cache is emptied because tiles are keyed by page, not by report. The page is reset before
// fitZoom(), which measures the current page.
void ReportView::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    m_tiles.clear();
    m_hit.reset();
    m_currentPage = 0;
    if (m_mode != ZoomDefault)
        m_zoom = fitZoom(m_mode);
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_currentPage);
}

void ReportView::setMessage(const QString& text)
{
    m_message = text;
    viewport()->update();
}

double ReportView::pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

// Example for page width at 96 dpi: a viewport 800 pixels wide leaves 800 - 24 - 3 = 773, a 210 mm
// page takes about 794 at factor 1, so the result is about 0.97. With no pages or no room the
// present zoom is returned.
double ReportView::fitZoom(ZoomMode mode) const
{
    if (!m_report || m_report->isEmpty() || mode == ZoomDefault)
        return m_zoom;
    const double dotsPerMmAtOne = logicalDpiX() / 25.4;
    const double availW = viewport()->width() - 2.0 * kGap - kShadow;
    const double availH = viewport()->height() - 2.0 * kGap - kShadow;
    if (availW <= 0 || availH <= 0)
        return m_zoom;
    if (mode == ZoomPageWidth) {
        // Only the first, last and current pages are measured, so the cost does not grow with the
        // page count.
        double widest = 0;
        const QSizeF first = m_report->pageSize(0);
        const QSizeF last = m_report->pageSize(m_report->pageCount() - 1);
        widest = std::max(first.width(), last.width());
        widest = std::max(widest, m_report->pageSize(m_currentPage).width());
        return std::clamp(availW / (widest * dotsPerMmAtOne), kMinZoom, kMaxZoom);
    }
    const QSizeF size = m_report->pageSize(std::clamp(m_currentPage, 0, m_report->pageCount() - 1));
    return std::clamp(std::min(availW / (size.width() * dotsPerMmAtOne), availH / (size.height() * dotsPerMmAtOne)),
                      kMinZoom, kMaxZoom);
}

void ReportView::setZoom(double factor)
{
    // The fit mode has to go, or the next resize would refit and discard the factor.
    m_mode = ZoomDefault;
    applyZoom(factor);
}

void ReportView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom(mode == ZoomDefault ? m_zoom : fitZoom(mode));
}

void ReportView::applyZoom(double factor)
{
    // NaN would pass through std::clamp unchanged.
    if (!std::isfinite(factor) || factor <= 0)
        return;
    factor = std::clamp(factor, kMinZoom, kMaxZoom);
    // Keep the same spot of the current page at the top of the view.
    const int page = m_currentPage;
    // Measured before m_zoom changes, since pixelsPerMm() reads it. With the page top at 412 and
    // the bar at 500, the view starts 100 pixels past the gap above the page; at 4 pixels per mm
    // that is 25 mm, and at twice the zoom it becomes 200 pixels.
    double mmIntoPage = 0;
    if (page < int(m_pageTops.size()))
        mmIntoPage = (verticalScrollBar()->value() + kGap - m_pageTops[size_t(page)]) / pixelsPerMm();
    const bool changed = factor != m_zoom;
    m_zoom = factor;
    m_tiles.clear();
    relayout();
    verticalScrollBar()->blockSignals(true);
    if (page < int(m_pageTops.size()))
        verticalScrollBar()->setValue(int(std::lround(m_pageTops[size_t(page)] - kGap + mmIntoPage * pixelsPerMm())));
    verticalScrollBar()->blockSignals(false);
    // relayout() may shrink the scroll range and so move the bar with its signals on, which can
    // change m_currentPage; the page held is put back.
    m_currentPage = page;
    viewport()->update();
    if (changed)
        emit zoomChanged(m_zoom);
}

// Two pages 100 pixels high get the tops 12 and 124 and a content height of 236. Heights are
// rounded as in pageRect(), so each page ends exactly one gap before the next.
void ReportView::relayout()
{
    m_pageTops.clear();
    m_contentWidth = 0;
    int y = kGap;
    const int count = pageCount();
    m_pageTops.reserve(size_t(count));
    const double ppm = pixelsPerMm();
    for (int i = 0; i < count; ++i) {
        const QSizeF mm = m_report->pageSize(i);
        m_pageTops.push_back(y);
        y += int(std::lround(mm.height() * ppm)) + kGap;
        m_contentWidth = std::max(m_contentWidth, int(std::lround(mm.width() * ppm)) + 2 * kGap + kShadow);
    }
    m_contentHeight = count > 0 ? y : 0;
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

QRect ReportView::pageRect(int page) const
{
    if (page < 0 || page >= int(m_pageTops.size()))
        return QRect();
    const QSizeF mm = m_report->pageSize(page);
    const double ppm = pixelsPerMm();
    const int w = int(std::lround(mm.width() * ppm));
    const int h = int(std::lround(mm.height() * ppm));
    // Centres the page in the wider of content and viewport, so narrow pages sit in the middle and
    // wide ones can be scrolled.
    const int area = std::max(m_contentWidth, viewport()->width());
    const int x = (area - w) / 2 - horizontalScrollBar()->value();
    return QRect(x, m_pageTops[size_t(page)] - verticalScrollBar()->value(), w, h);
}

void ReportView::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    const bool changed = page != m_currentPage;
    m_currentPage = page;
    // This comes before scrolling because it rebuilds m_pageTops, and after m_currentPage is set
    // because the fit measures that page.
    if (m_mode == ZoomWholePage) // pages may differ in size
        applyZoom(fitZoom(m_mode));
    // With signals on, updateCurrentPage() would choose the page anew. Near the end of the report,
    // where the bar stops short, that could be a different page from the one asked for.
    verticalScrollBar()->blockSignals(true);
    verticalScrollBar()->setValue(m_pageTops[size_t(page)] - kGap);
    verticalScrollBar()->blockSignals(false);
    viewport()->update();
    if (changed)
        emit currentPageChanged(page);
}

void ReportView::showHit(const ReportFindHit& hit)
{
    if (hit.page < 0 || hit.page >= pageCount())
        return;
    m_hit = hit;
    goToPage(hit.page);
    // Bring the found text into sight when it lies below or beside the visible part.
    const double ppm = pixelsPerMm();
    const int top = m_pageTops[size_t(hit.page)] + int(hit.rect.top() * ppm);
    const int bottom = m_pageTops[size_t(hit.page)] + int(hit.rect.bottom() * ppm);
    if (bottom > verticalScrollBar()->value() + viewport()->height())
        verticalScrollBar()->setValue(top - viewport()->height() / 3);
    const QRect page = pageRect(hit.page);
    // pageRect() is relative to the viewport; adding the scroll value gives content pixels, which
    // the bar uses.
    const int left = page.left() + horizontalScrollBar()->value() + int(hit.rect.left() * ppm);
    if (left < horizontalScrollBar()->value() || left > horizontalScrollBar()->value() + viewport()->width() - 40)
        horizontalScrollBar()->setValue(left - kGap);
    viewport()->update();
}

void ReportView::clearHit()
{
    m_hit.reset();
    viewport()->update();
}

void ReportView::updateCurrentPage()
{
    if (m_pageTops.empty())
        return;
    // The page that holds the line a third down the view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    // Finds the first page starting below y and steps back one. With tops 12 and 124, y = 130
    // gives page 1; y = 5 lies above the first page and is held at 0.
    auto it = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), y);
    const int page = std::max(0, int(it - m_pageTops.begin()) - 1);
    if (page != m_currentPage) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

void ReportView::scrollContentsBy(int, int)
{
    updateCurrentPage();
    viewport()->update();
}

QPixmap ReportView::tile(int page, int column, int row, const QSize& pagePixels, double dpr)
{
    // Page 1, row 2, column 3 gives 0x0000000100020003. The zoom is not part of the key, which is
    // why applyZoom() empties the cache.
    const quint64 key = (quint64(quint32(page)) << 32) | (quint64(quint16(row)) << 16) | quint16(column);
    if (QPixmap* cached = m_tiles.object(key))
        return *cached;
    // Tiles at the right and bottom edges are cut to the page: at 1300 pixels wide, column 2 is
    // only 276 wide.
    const QRect area = QRect(column * kTileSize, row * kTileSize, kTileSize, kTileSize)
                           .intersected(QRect(QPoint(0, 0), pagePixels));
    QPixmap pixmap(area.size());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        // The painter works in logical pixels; the tile's corner on the page in the same units.
        const QPointF corner(area.left() / dpr, area.top() / dpr);
        painter.translate(-corner);
        const double ppm = pixelsPerMm();
        const QRectF areaMm(corner.x() / ppm, corner.y() / ppm, area.width() / dpr / ppm, area.height() / dpr / ppm);
        ReportRenderer(*m_report).drawPage(painter, page, ppm, areaMm);
    }
    // At 4 bytes a pixel a full tile costs 1024 KB, so the cache holds 96 of them.
    const int costKb = std::max(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
    // The cache owns its copy and may delete it at any insert, so the caller gets the local
    // pixmap, which shares the same data.
    m_tiles.insert(key, new QPixmap(pixmap), costKb);
    return pixmap;
}

void ReportView::paintPage(QPainter& painter, int page, const QRect& r)
{
    // Only the tiles that meet the viewport are drawn.
    const QRect visible = r.intersected(viewport()->rect());
    if (visible.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pagePixels(int(std::ceil(r.width() * dpr)), int(std::ceil(r.height() * dpr)));
    const QRect inPage = visible.translated(-r.topLeft());
    const int firstColumn = int(std::floor(inPage.left() * dpr / kTileSize));
    // right() is the last pixel inside, hence the + 1. At a ratio of 2, pixels 300 to 699 cover
    // device pixels 600 to 1399, that is columns 1 and 2.
    const int lastColumn = int(std::floor((inPage.right() + 1) * dpr / kTileSize));
    const int firstRow = int(std::floor(inPage.top() * dpr / kTileSize));
    const int lastRow = int(std::floor((inPage.bottom() + 1) * dpr / kTileSize));
    painter.save();
    painter.setClipRect(r);
    for (int row = std::max(0, firstRow); row <= lastRow && row * kTileSize < pagePixels.height(); ++row) {
        for (int column = std::max(0, firstColumn); column <= lastColumn && column * kTileSize < pagePixels.width();
             ++column) {
            const QPointF at(r.left() + column * kTileSize / dpr, r.top() + row * kTileSize / dpr);
            painter.drawPixmap(at, tile(page, column, row, pagePixels, dpr));
        }
    }
    painter.restore();
}

void ReportView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kDesk);
    if (pageCount() == 0) {
        if (!m_message.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(viewport()->rect().adjusted(24, 24, -24, -24),
                             Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    auto it = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), top);
    int page = std::max(0, int(it - m_pageTops.begin()) - 1);
    const double ppm = pixelsPerMm();
    for (; page < pageCount() && m_pageTops[size_t(page)] < bottom; ++page) {
        const QRect r = pageRect(page);
        painter.fillRect(r.translated(kShadow, kShadow), QColor(0, 0, 0, 70));
        paintPage(painter, page, r);
        const bool active = page == m_currentPage;
        painter.setPen(QPen(active ? kActiveFrame : kPageFrame, active ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        // drawRect() puts its right and bottom lines one pixel past the rectangle, so moving only
        // the left and top edges sets the frame just outside the page.
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        if (m_hit && m_hit->page == page) {
            const QRectF mark(r.left() + m_hit->rect.left() * ppm, r.top() + m_hit->rect.top() * ppm,
                              m_hit->rect.width() * ppm, m_hit->rect.height() * ppm);
            painter.setPen(QPen(QColor(0xe0, 0x7b, 0x00), 1.5));
            painter.setBrush(QColor(0xff, 0xd2, 0x00, 80));
            painter.drawRect(mark);
        }
    }
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fit depends on the viewport's size; a fixed factor only needs new scroll ranges.
    if (m_mode != ZoomDefault)
        applyZoom(fitZoom(m_mode));
    else
        relayout();
}

void ReportView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120 units and scales by 1.1, so three notches give 1.331. Fractions
        // of a notch work too.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            setZoom(m_zoom * std::pow(1.1, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out so that Home on the number pad works; with Ctrl or Shift the
    // key goes to the base class.
    if (event->key() == Qt::Key_Home && !(event->modifiers() & ~Qt::KeypadModifier)) {
        goToPage(0);
        return;
    }
    if (event->key() == Qt::Key_End && !(event->modifiers() & ~Qt::KeypadModifier)) {
        goToPage(pageCount() - 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace vlm
