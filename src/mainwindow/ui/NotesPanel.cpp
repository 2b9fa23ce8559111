#include "mainwindow/ui/NotesPanel.h"

#include "foundation/ui/PanelParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

NotesPanel::NotesPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_RightBottomLeft"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_ActiveList = makeHeading(QStringLiteral("Lbl_ActiveList"), QStringLiteral("Contact Note List"),
                                 this, &strip, &row);
    Btn_Contact = makeIconButton(QStringLiteral("Btn_Contact"), QStringLiteral("contact_notes"),
                                 QString(), strip);
    Btn_Contact->setEnabled(false); // opens the note editor, which comes later
    row->addWidget(Btn_Contact);
    layout->addWidget(strip);

    GD_ActiveList = new QTableView(this);
    GD_ActiveList->setObjectName(QStringLiteral("GD_ActiveList"));
    GD_ActiveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_ActiveList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_ActiveList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(GD_ActiveList, 1);
}

} // namespace vlm
