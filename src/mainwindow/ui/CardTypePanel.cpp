#include "mainwindow/ui/CardTypePanel.h"

#include "mainwindow/ui/PanelParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vlm {

CardTypePanel::CardTypePanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_LeftTop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_BCType = makeHeading(QStringLiteral("Lbl_BCType"), QStringLiteral("Business Card Type"),
                             this, &strip, &row);
    layout->addWidget(strip);

    Tree_Ctype = new QTreeView(this);
    Tree_Ctype->setObjectName(QStringLiteral("Tree_Ctype"));
    Tree_Ctype->setHeaderHidden(true);
    Tree_Ctype->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree_Ctype->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(Tree_Ctype, 1);

    layout->addWidget(makeItemButtons());
}

QWidget* CardTypePanel::makeItemButtons()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    auto make = [box](const char* name, const char* text) {
        auto* button = new QPushButton(QString::fromUtf8(text), box);
        button->setObjectName(QString::fromUtf8(name));
        button->setEnabled(false); // the tree's editing arrives with the tree itself
        return button;
    };
    Btn_NewNode = make("Btn_NewNode", "&New Item");
    Btn_NewChildNode = make("Btn_NewChildNode", "New &Subitem");
    Btn_EditNode = make("Btn_EditNode", "&Edit");
    Btn_DelNode = make("Btn_DelNode", "&Del");
    grid->addWidget(Btn_NewNode, 0, 0);
    grid->addWidget(Btn_NewChildNode, 0, 1);
    grid->addWidget(Btn_EditNode, 1, 0);
    grid->addWidget(Btn_DelNode, 1, 1);
    return box;
}

} // namespace vlm
