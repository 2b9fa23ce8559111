/*
 * Lists a card's contact notes in a read-only grid under a heading that shows a position and a
 * count. The panel's constructor only builds the widgets; setDataSet must follow, because the slot
 * that keeps the heading and the button up to date reads the data set it stores. From then on the
 * data set's signals drive the panel, and the only thing it sends out is noteActivated on a double
 * click. The row number header and the model that turns a byte count into readable text plug into
 * the grid and keep no state of their own.
 */
#include "mainwindow/ui/NotesPanel.h"

#include "cards/ui/BCardParts.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/ui/PanelParts.h"
#include "notes/ContactNotes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

// The notes, with the stored file shown by its size (the bytes themselves are never loaded).
class NotesModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Tool tips are covered as well as cell text, so both give the same size text; other roles
        // and columns fall through to the base model.
        if (index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            && columns().value(index.column()).field == ContactNotes::kFileBytesField) {
            const QVariant bytes = dataSet()->valueAt(index.row(), fieldOfColumn(index.column()));
            // A null count gives a blank cell, which keeps a note without a count apart from one
            // whose count is 0.
            return bytes.isNull() ? QVariant() : QVariant(ContactNotes::sizeText(bytes.toLongLong()));
        }
        return DataSetModel::data(index, role);
    }
};

} // namespace

RowNumberHeader::RowNumberHeader(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("RowNumbers"));
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumWidth(kWidth);
}

QSize RowNumberHeader::sectionSizeFromContents(int logicalIndex) const
{
    // At least the design's 24 pixels; wider only when a row number needs it.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // The 6 pixels are the two side margins of 3 that paintSection takes off. Row index 99 is
    // drawn as "100"; if that measures 21 pixels, the column needs 27 and grows past its 24.
    const int text = fontMetrics().horizontalAdvance(QString::number(logicalIndex + 1)) + 6;
    size.setWidth(qMax(kWidth, text));
    return size;
}

void RowNumberHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The painter is shared with the other sections, so the black pen must not outlast this one.
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(Qt::black);
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QRect text = rect.adjusted(3, 2, -3, -2);
    painter->drawText(text, Qt::AlignCenter, QString::number(logicalIndex + 1));
    painter->restore();
}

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
    Btn_Contact->setEnabled(false); // until the list holds a card's notes
    Btn_Contact->setFocusPolicy(Qt::TabFocus);
    row->addWidget(Btn_Contact);
    layout->addWidget(strip);

    GD_ActiveList = new QTableView(this);
    GD_ActiveList->setObjectName(QStringLiteral("GD_ActiveList"));
    GD_ActiveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_ActiveList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_ActiveList->setSelectionMode(QAbstractItemView::SingleSelection);
    GD_ActiveList->setWordWrap(false);
    GD_ActiveList->setVerticalHeader(new RowNumberHeader(GD_ActiveList));
    GD_ActiveList->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(GD_ActiveList, 1);
    connect(GD_ActiveList, &QTableView::doubleClicked, this, &NotesPanel::noteActivated);
}

void NotesPanel::setDataSet(DataSet* ds)
{
    m_ds = ds;
    // Meant to be called once: each call makes another model and link and adds connections without
    // dropping earlier ones.
    m_model = new NotesModel(ds, this);
    m_model->setColumns({{QStringLiteral("ActiveMemo"), QStringLiteral("Notes")},
                         {QStringLiteral("ActiveDate"), QStringLiteral("Date")},
                         {QStringLiteral("ActiveType"), QStringLiteral("Type")},
                         {ContactNotes::kFileBytesField, QStringLiteral("File")},
                         {QStringLiteral("AFName"), QStringLiteral("FileName")}});
    GD_ActiveList->setModel(m_model);
    // Four widths for five columns: the last one, FileName, takes the rest because the header
    // stretches its last section.
    const int widths[] = {180, 150, 90, 90};
    for (int c = 0; c < 4; ++c)
        GD_ActiveList->setColumnWidth(c, widths[c]);
    m_link = new GridLink(GD_ActiveList, ds, this);
    connect(ds, &DataSet::dataChange, this, &NotesPanel::Ds_ActiveListDataChange);
    connect(ds, &DataSet::rowsReset, this, [this] { m_link->syncGrid(); });
    // The signals report only later changes, so a data set that is already open needs this first
    // call.
    Ds_ActiveListDataChange();
}

void NotesPanel::Ds_ActiveListDataChange()
{
    // The button depends on the list being open, not on its having notes, so it is also enabled
    // for an open list with no rows.
    Btn_Contact->setEnabled(m_ds->isOpen());
    if (!m_ds->isOpen()) {
        Lbl_ActiveList->setText(QStringLiteral("Contact Note List"));
        return;
    }
    // With recNo() 3 and recordCount() 12 the heading ends in "(3/12)".
    Lbl_ActiveList->setText(QStringLiteral("Contact Note List   (%1/%2)").arg(m_ds->recNo()).arg(m_ds->recordCount()));
}

} // namespace vlm
