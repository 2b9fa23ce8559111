#pragma once
// The pages of a prepared report on screen, one below the other on a grey desk, at a zoom
// factor or fitted to the view's width or to whole pages. Pages are drawn in square tiles, and
// only the tiles in sight (kept for a while): a report of thousands of pages opens as fast as
// one of a page, and neither a high zoom nor a large page costs more memory than the view
// shows.
// Ctrl with the mouse wheel zooms; Home and End go to the first and last page.

#include "reports/ReportEngine.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>

#include <memory>
#include <optional>
#include <vector>

namespace vlm {

class ReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { ZoomDefault, ZoomWholePage, ZoomPageWidth };

    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    std::shared_ptr<const PreparedReport> report() const { return m_report; }
    int pageCount() const { return m_report ? m_report->pageCount() : 0; }

    // A message shown in place of the pages, such as why a template could not be read.
    void setMessage(const QString& text);
    QString message() const { return m_message; }

    // The factor pages are drawn at (1: their real size); in the fit modes the factor the fit
    // gives at the view's present size.
    double zoom() const { return m_zoom; }
    // Sets the factor and the default mode, in which the factor holds.
    void setZoom(double factor);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

    // The page at the top of the view (0-based), and moving to a page.
    int currentPage() const { return m_currentPage; }
    void goToPage(int page);

    // Scrolls to a found text and marks it; clearHit() takes the mark away.
    void showHit(const ReportFindHit& hit);
    void clearHit();
    std::optional<ReportFindHit> hit() const { return m_hit; }

    // The page's rectangle in the viewport's coordinates at the present zoom and scroll.
    QRect pageRect(int page) const;

    // Zoom limits of the view: zooming past them is held at them.
    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 20.0;
    // The side of a tile in device pixels, and how much of the drawn tiles is kept.
    static constexpr int kTileSize = 512;
    static constexpr int kTileCacheKb = 96 * 1024;
    // The memory the kept tiles take, in KB.
    int tileCacheKb() const { return int(m_tiles.totalCost()); }

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    double fitZoom(ZoomMode mode) const;
    void applyZoom(double factor);
    void relayout();
    void updateCurrentPage();
    QPixmap tile(int page, int column, int row, const QSize& pagePixels, double dpr);
    void paintPage(QPainter& painter, int page, const QRect& pageRect);

    std::shared_ptr<const PreparedReport> m_report;
    QString m_message;
    ZoomMode m_mode = ZoomDefault;
    double m_zoom = 1.0;
    int m_currentPage = 0;
    std::optional<ReportFindHit> m_hit;
    std::vector<int> m_pageTops; // in content pixels at the present zoom
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    QCache<quint64, QPixmap> m_tiles; // by page, tile row and tile column
};

} // namespace vlm
