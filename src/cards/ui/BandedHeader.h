#pragma once
// A grid header of two rows: bands spanning groups of columns above the column captions.

#include <QHeaderView>
#include <QList>

namespace vlm {

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    struct Band {
        QString caption; // empty: the band has no caption of its own
        int firstColumn;
        int lastColumn;
    };

    explicit BandedHeader(QWidget* parent = nullptr);
    void setBands(const QList<Band>& bands);
    QList<Band> bands() const { return m_bands; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int rowHeight() const;
    QList<Band> m_bands;
};

} // namespace vlm
