#pragma once
// Draws the pages of a prepared report with QPainter, for the screen, the printer, PDF and
// pictures alike. Text is laid out in a fine grid of its own (a hundredth of a millimetre,
// outlines unhinted) and only then scaled to the device, so lines break at the same words at
// every zoom and on every device: what the preview shows is what prints.

#include "reports/ReportEngine.h"

#include <QImage>

class QPainter;

namespace vlm {

class ReportRenderer {
public:
    explicit ReportRenderer(const PreparedReport& report);

    // Draws a page (0-based) with the paper's top left corner at the painter's origin;
    // dotsPerMm is the number of the painter's units in a millimetre. The paper itself is not
    // filled: the caller decides what the paper looks like.
    // areaMm, when not empty, is the part of the page (mm from the paper's corner) that is
    // wanted: objects wholly outside it are passed over, so a tile of a page costs what lies on
    // it. The caller clips to it.
    void drawPage(QPainter& painter, int page, double dotsPerMm, const QRectF& areaMm = QRectF()) const;

private:
    void drawBand(QPainter& painter, const ReportPlacedBand& placed, int page, const QRectF& areaMm) const;
    void drawObject(QPainter& painter, const ReportObject& o, const ReportPlacedBand& placed, int page) const;

    const PreparedReport& m_report;
};

// A page drawn on white paper at the given resolution (dots per inch).
QImage renderReportPage(const PreparedReport& report, int page, double dpi);

// The size in pixels of a page drawn at the given resolution.
QSize reportPagePixels(const QSizeF& pageMm, double dpi);

} // namespace vlm
