/*
 * Draws a grid header of double height: the base class paints the column captions in the lower
 * half, then paintEvent paints the bands over the upper half. Bands name their columns by index
 * and take their place from the current section positions, so they follow scrolling and resizing.
 */
#include "cards/ui/BandedHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace vlm {

BandedHeader::BandedHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("Grid_BCListBands"));
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void BandedHeader::setBands(const QList<Band>& bands)
{
    m_bands = bands;
    updateGeometry();
    viewport()->update();
}

// Asks the base class by name; the overridden sizeHint calls this method, so a virtual call would
// recurse without end.
int BandedHeader::rowHeight() const { return QHeaderView::sizeHint().height(); }

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(rowHeight() * 2);
    return s;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Column captions take the lower row; the bands are painted above them.
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    const int h = height() / 2;
    for (const Band& band : std::as_const(m_bands)) {
        // A band naming a column the header does not have, as before a model is set, is left out.
        if (band.firstColumn >= count() || band.lastColumn >= count())
            continue;
        const int left = sectionViewportPosition(band.firstColumn);
        const int right = sectionViewportPosition(band.lastColumn) + sectionSize(band.lastColumn);
        if (right < 0 || left > viewport()->width())
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, h);
        opt.section = band.firstColumn;
        opt.text = band.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
}

} // namespace vlm
