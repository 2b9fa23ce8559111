#pragma once
// The report designer's drawing area: the page at its real size (at 100 % a millimetre on the
// page is a millimetre on the screen), with rulers in millimetres along the top and the left,
// a grid, the bands as tinted strips with their labels to the left of the paper, and the
// objects drawn by the same renderer as the print, showing their field names and expressions.
//
// Mouse: click selects (Shift or Ctrl adds and removes), dragging from an empty place selects
// the objects inside the rubber band, dragging objects moves them (onto another band when
// their middle lands there), the handles of a single object resize it, the lower edge of a
// band changes its height; Alt while dragging turns snapping off. Ctrl with the wheel zooms.
// Keys: arrows move the selection, Shift+arrows resize it, Ctrl with either takes a tenth of
// a millimetre; Tab and Shift+Tab go through the bands and objects; Esc drops the tool or the
// selection; Enter places an armed tool's object in the selected band.

#include "reports/ReportDesignDocument.h"
#include "reports/ReportEngine.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QTabBar;

namespace vlm {

class ReportDesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesignerCanvas(ReportDesignDocument* doc, QWidget* parent = nullptr);
    ~ReportDesignerCanvas() override;

    void setScrollArea(QScrollArea* area) { m_scroll = area; }
    ReportDesignDocument* document() const { return m_doc; }

    // Zoom: 1 is the real size. Limited to kMinZoom .. kMaxZoom.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which the whole page, or the page's width, fits the visible area.
    double wholePageZoom() const;
    double pageWidthZoom() const;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 8.0;

    // Grid: its step in mm, whether it is drawn, and whether moves and sizes snap to it.
    double gridStep() const { return m_gridStep; }
    void setGridStep(double mm);
    bool gridShown() const { return m_gridShown; }
    void setGridShown(bool shown);
    bool snapping() const { return m_snap; }
    void setSnapping(bool snap) { m_snap = snap; }

    // The folder relative picture files are looked for in while the report has no file.
    void setPictureFolder(const QString& folder);

    // The insert tool armed, or none (selecting).
    std::optional<ReportObjectKind> tool() const { return m_tool; }
    void setTool(std::optional<ReportObjectKind> tool);

    // Screen geometry: pixels in a millimetre, and page millimetres to widget pixels and back.
    double pixelsPerMm() const;
    QPointF toPixels(const QPointF& mm) const;
    QRectF toPixels(const QRectF& mm) const;
    QPointF toMm(const QPointF& px) const;
    // The label strip of a band to the left of the paper, in widget pixels.
    QRectF bandLabelRect(int band) const;
    // The selection handles of the single selected object, in widget pixels (8 for a box
    // clockwise from the top left corner, 2 for a line: its start and its end).
    QList<QRectF> handleRects() const;

    // The step of an arrow key press along an axis for an anchor at position mm: to the next
    // grid line while snapping, else 1 mm; with fine a tenth of a millimetre.
    double keyStep(double mm, int sign, bool fine) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void zoomChanged(double zoom);
    // The view moved or changed scale: rulers follow.
    void viewChanged();
    void cursorMoved(const QPointF& mm, bool onPage);
    void statusMessage(const QString& text);
    // An armed tool was used: place an object of the kind on the band, in the band's
    // coordinates; sized is false when the user only clicked (the object takes its usual size).
    void placeRequested(ReportObjectKind kind, int band, const QRectF& geometry, bool sized);
    // A double click on an object asks to edit its content.
    void editRequested(const ReportItemRef& ref);
    // Esc dropped the armed tool.
    void toolDropped();
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { None, Pending, Move, Resize, BandResize, Rubber, Create };

    void documentChanged();
    void updateSize();
    QPointF paperOrigin() const;
    std::shared_ptr<const PreparedReport> displayReport();
    ReportTemplate displayTemplate() const;
    void applyDrag(ReportTemplate& report) const;
    QRectF resizedGeometry() const;
    double snapped(double mm) const;
    QPointF dragDelta() const;
    int bandEdgeAt(const QPointF& px) const;
    int bandLabelAt(const QPointF& px) const;
    int handleAt(const QPointF& px) const;
    void finishDrag();
    void cycleSelection(bool forward);
    void ensureVisible(const QRectF& mm);

    void paintDesk(QPainter& p);
    void paintGrid(QPainter& p);
    void paintBands(QPainter& p);
    void paintObjectsOutlines(QPainter& p, const ReportTemplate& shown);
    void paintSelection(QPainter& p, const ReportTemplate& shown);

    ReportDesignDocument* m_doc;
    QPointer<QScrollArea> m_scroll;
    double m_zoom = 1.0;
    double m_gridStep = 1.0;
    bool m_gridShown = true;
    bool m_snap = true;
    QString m_pictureFolder;
    std::optional<ReportObjectKind> m_tool;

    // The page as drawn, rebuilt when the report changes or a drag is under way.
    std::shared_ptr<const PreparedReport> m_display;
    bool m_displayDirty = true;

    Drag m_drag = Drag::None;
    QPointF m_pressPx;
    QPointF m_pressMm;
    QPointF m_currentMm;
    bool m_noSnap = false; // Alt held during the drag
    bool m_additive = false;
    bool m_moved = false; // the mouse went further than a click's wobble
    ReportItemRef m_anchor; // the object pressed
    int m_handle = -1;
    int m_band = -1; // the band whose edge is dragged
};

// A ruler in millimetres along the top or the left of the canvas; the selection's extent is
// marked on it.
class ReportDesignerRuler : public QWidget {
    Q_OBJECT
public:
    ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas* canvas, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static constexpr int kThickness = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    ReportDesignerCanvas* m_canvas;
};

// The canvas in its scroll area with the two rulers and the tabs of the report's pages.
class ReportDesignerView : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesignerView(ReportDesignDocument* doc, QWidget* parent = nullptr);
    ReportDesignerCanvas* canvas() const { return m_canvas; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QTabBar* pageTabs() const { return m_tabs; }

private:
    void updateTabs();

    ReportDesignDocument* m_doc;
    QTabBar* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportDesignerCanvas* m_canvas = nullptr;
    ReportDesignerRuler* m_top = nullptr;
    ReportDesignerRuler* m_left = nullptr;
};

} // namespace vlm
