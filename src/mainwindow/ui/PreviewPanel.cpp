#include "mainwindow/ui/PreviewPanel.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace vlm {

PreviewPanel::PreviewPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_RightBottomRight"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    PG_Card = new QTabWidget(this);
    PG_Card->setObjectName(QStringLiteral("PG_Card"));
    TabSheet1 = new QWidget(PG_Card);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    new QVBoxLayout(TabSheet1);
    TabSheet2 = new QWidget(PG_Card);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    new QVBoxLayout(TabSheet2);
    PG_Card->addTab(TabSheet1, QStringLiteral("Card Info"));
    PG_Card->addTab(TabSheet2, QStringLiteral("Card Image"));
    layout->addWidget(PG_Card);
}

} // namespace vlm
