#pragma once
// Lower right corner of the main window: the page control with the card preview ("Card Info")
// and the card's scanned image ("Card Image"). The pages are empty frames that the preview and
// the image view are placed into.

#include <QWidget>

class QTabWidget;

namespace vlm {

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    QTabWidget* PG_Card = nullptr;
    QWidget* TabSheet1 = nullptr; // "Card Info"
    QWidget* TabSheet2 = nullptr; // "Card Image"
};

} // namespace vlm
