/*
 * Relates the header texts of a workbook to the target fields of a stored mapping list, then
 * imports the sheet through that mapping. Opening a file fills m_sheet, and showWorksheet turns
 * its first row into the items of LB_Caption and the parallel hidden LB_Name. Double click, Enter
 * and both kinds of drop end in assignSelected, which writes the texts at the current list row
 * into the current grid row of Ads_AddEROption. Mapping edits survey the dates again to decide
 * whether the date order row shows. Confirming the import saves the mapping, resolves it against
 * m_sheet and runs importWorksheet.
 */
#include "interchange/ui/FrmImportExcelRec.h"

#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/PanelParts.h"
#include "interchange/TextDecoding.h"
#include "interchange/WorkbookReaders.h"
#include "interchange/ui/TransferProgress.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

const QString kWorkbookFilter = QStringLiteral(
    "Workbooks (*.xlsx *.ods *.xls *.csv);;Excel Workbook (*.xlsx);;OpenDocument Spreadsheet (*.ods);;"
    "Excel 97-2003 Workbook (*.xls);;Comma-Separated Values (*.csv);;All Files (*)");

// The folder the last workbook came from, offered again for the next one.
QString& lastFolder()
{
    // Set on the first call and shared by all windows of this kind until the program ends. The
    // reference is not const because Btn_OpenClick assigns through it.
    static QString folder = QDir::homePath();
    return folder;
}

// A null mime object counts as no field. The drag handlers below go by this format alone, so
// dragged files or plain text are refused.
bool carriesProvidedField(const QMimeData* mime) { return mime && mime->hasFormat(ProvidedFieldList::kMime); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Mapping grid model

ImportMappingModel::ImportMappingModel(ImportMapping* mapping, QObject* parent)
    : QAbstractTableModel(parent)
    , m_mapping(mapping)
{
}

// A valid parent means a cell is asked for its children; a table has none, so the answer must be
// 0.
int ImportMappingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_mapping->rowCount();
}

int ImportMappingModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant ImportMappingModel::data(const QModelIndex& index, int role) const
{
    // The tooltip role returns the same text as the display role, which lets a caption cut off by
    // its column still be read in full.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const ImportMappingRow& r = m_mapping->row(index.row());
    switch (index.column()) {
    case 0: return r.targetCaption;
    case 1: return r.targetName;
    case 2: return r.sourceCaption;
    case 3: return r.sourceName;
    default: return {};
    }
}

QVariant ImportMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall through to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* captions[] = {"Target Field", "Target Name", "Source Field(Excel Column)", "Source Name"};
    return section >= 0 && section < 4 ? QString::fromLatin1(captions[section]) : QVariant();
}

// Nothing is fetched here, since data() reads the mapping directly. The reset makes the views ask
// again for the row count, and it also drops the current index, so a caller has to select a row
// afterwards.
void ImportMappingModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Enough when the texts of an existing row changed. If rows were added or removed, reload() is
// needed instead.
void ImportMappingModel::rowChanged(int row) { emit dataChanged(index(row, 0), index(row, 3)); }

// ---------------------------------------------------------------------------------------------
// Provided fields and the grid as drop targets

ProvidedFieldList::ProvidedFieldList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // With a move as the default, Qt would remove the dragged item from the list after a
    // successful drop. Copying keeps the field available for further target rows.
    setDefaultDropAction(Qt::CopyAction);
}

QStringList ProvidedFieldList::mimeTypes() const { return {kMime}; }

// The receivers in this window check only that the format is present and take the field from the
// current row of LB_Caption, so the dragged item has to be the current one. The caller owns the
// returned object.
QMimeData* ProvidedFieldList::mimeData(const QList<QListWidgetItem*>& items) const
{
    auto* mime = new QMimeData;
    mime->setData(kMime, items.isEmpty() ? QByteArray() : items.front()->text().toUtf8());
    return mime;
}

void ProvidedFieldList::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesProvidedField(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProvidedFieldList::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesProvidedField(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called, so Qt inserts no item of its own; what the drop means is left to
// the slot connected to droppedOnItem.
void ProvidedFieldList::dropEvent(QDropEvent* event)
{
    if (!carriesProvidedField(event->mimeData())) {
        event->ignore();
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    // The action is forced to copy rather than taken from the proposal, because answering with a
    // move would tell the source to delete its item.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit droppedOnItem(at.isValid() ? at.row() : -1);
}

void ProvidedFieldList::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the number pad. Other keys go on to the
    // base class, which handles moving through the list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit assignRequested();
        return;
    }
    QListWidget::keyPressEvent(event);
}

MappingGrid::MappingGrid(QWidget* parent)
    : QTableView(parent)
{
    setAcceptDrops(true);
    // In a scroll area the drag events arrive at the viewport, so it has to accept drops as well
    // as the view.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

// Accepted without looking at the row, because Qt sends no move events after a refused enter. The
// row is judged in dragMoveEvent.
void MappingGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesProvidedField(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MappingGrid::dragMoveEvent(QDragMoveEvent* event)
{
    // rowAt takes viewport coordinates, which is what the event carries, and returns -1 below the
    // last row. Foreign data gives the same -1, so one test covers both cases.
    const int row = carriesProvidedField(event->mimeData()) ? rowAt(event->position().toPoint().y()) : -1;
    setDropRow(row);
    if (row >= 0)
        event->acceptProposedAction();
    else
        event->ignore(); // below the last row: nothing to relate to
}

void MappingGrid::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropRow(-1);
    QTableView::dragLeaveEvent(event);
}

void MappingGrid::dropEvent(QDropEvent* event)
{
    // Worked out again from the drop position instead of being read from m_dropRow.
    const int row = carriesProvidedField(event->mimeData()) ? rowAt(event->position().toPoint().y()) : -1;
    // No leave event follows a drop, so the mark has to be cleared here. Doing it before the
    // signal keeps the frame from lingering while the slots run.
    setDropRow(-1);
    if (row < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit providedFieldDropped(row);
}

void MappingGrid::setDropRow(int row)
{
    // Move events come in quick succession; repainting only on a change of row avoids needless
    // drawing.
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    viewport()->update();
}

void MappingGrid::paintEvent(QPaintEvent* event)
{
    // The cells are painted first so that the wash and frame lie on top of them.
    QTableView::paintEvent(event);
    if (m_dropRow < 0 || !model())
        return;
    // The row under the pointer, framed in the selection colour over a light wash of it.
    QRect rect;
    // Joins the cell rectangles of the shown columns into one frame across the row. Hidden columns
    // are left out.
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            rect = rect.united(visualRect(model()->index(m_dropRow, c)));
    // Stays empty when the model no longer has the marked row.
    if (rect.isEmpty())
        return;
    QPainter painter(viewport());
    QColor wash = palette().color(QPalette::Highlight);
    // 50 of 255 is about a fifth of full opacity, so the text underneath stays readable.
    wash.setAlpha(50);
    painter.fillRect(rect, wash);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // A pen two pixels wide is centred on the outline; moving the outline in by one pixel keeps it
    // inside the row.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

void MappingGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        emit emptyRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The window

TFrm_ImportExcelRec::TFrm_ImportExcelRec(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("TFrm_ImportExcelRec"));
    setWindowTitle(QStringLiteral("Import Data From Excel"));
    remembersPlacement = true;
    // Has to come before the connections, since it creates the widgets they refer to.
    buildLayout();

    connect(Btn_Open, &QPushButton::clicked, this, &TFrm_ImportExcelRec::Btn_OpenClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFrm_ImportExcelRec::Btn_OKClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFrm_ImportExcelRec::Btn_CloseClick);
    connect(Edt_Path, &QLineEdit::textChanged, this, &TFrm_ImportExcelRec::Edt_PathChange);
    // Fires for every change of the current row, by keyboard or by code as well as by mouse, which
    // keeps LB_Name in step.
    connect(LB_Caption, &QListWidget::currentRowChanged, this, &TFrm_ImportExcelRec::LB_CaptionClick);
    connect(LB_Caption, &QListWidget::itemDoubleClicked, this, &TFrm_ImportExcelRec::LB_CaptionDblClick);
    connect(LB_Caption, &ProvidedFieldList::assignRequested, this, &TFrm_ImportExcelRec::LB_CaptionDblClick);
    connect(LB_Caption, &ProvidedFieldList::droppedOnItem, this, &TFrm_ImportExcelRec::LB_CaptionDragDrop);
    connect(EH_Caption, &MappingGrid::providedFieldDropped, this, &TFrm_ImportExcelRec::EH_CaptionDragDrop);
    // activated is emitted for a choice by the user but not for setCurrentIndex, so the preset
    // made in updateDateOrderChoice is not mistaken for a choice.
    connect(Cb_DateOrder, &QComboBox::activated, this, [this] { m_dateOrderChosen = true; });
    connect(EH_Caption, &MappingGrid::emptyRequested, this, &TFrm_ImportExcelRec::Empty1Click);
    connect(Empty1, &QAction::triggered, this, &TFrm_ImportExcelRec::Empty1Click);
    // For a scroll area the position is given in viewport coordinates, so the viewport does the
    // mapping; using the grid itself would shift the menu by the size of the headers.
    connect(EH_Caption, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(EH_Caption->viewport()->mapToGlobal(pos)); });
}

// Called once, from the constructor. The widgets become children of the window, directly or
// through their parents, and Qt deletes them with it.
void TFrm_ImportExcelRec::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    QWidget* strip = nullptr;
    QHBoxLayout* stripRow = nullptr;
    makeHeading(QStringLiteral("Lbl_Title"), QStringLiteral("Import Data From Excel"), this, &strip, &stripRow);
    layout->addWidget(strip);

    auto* body = new QGridLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->setHorizontalSpacing(10);
    body->setVerticalSpacing(4);

    auto* pathRow = new QHBoxLayout;
    auto* pathLabel = new QLabel(QStringLiteral("Excel File"), this);
    pathLabel->setObjectName(QStringLiteral("Lbl_Path"));
    Edt_Path = new QLineEdit(this);
    Edt_Path->setObjectName(QStringLiteral("Edt_Path"));
    Edt_Path->setReadOnly(true); // typed keys are ignored; only Open fills it
    pathLabel->setBuddy(Edt_Path);
    Btn_Open = new QPushButton(QStringLiteral("&Open"), this);
    Btn_Open->setObjectName(QStringLiteral("Btn_Open"));
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(Edt_Path, 1);
    pathRow->addWidget(Btn_Open);
    buildEncodingChooser(pathRow);
    body->addLayout(pathRow, 0, 0, 1, 2);

    auto* relationLabel = new QLabel(QStringLiteral("Relation List"), this);
    relationLabel->setObjectName(QStringLiteral("Lbl_Relation"));
    auto* providedLabel = new QLabel(QStringLiteral("Provided Field (Excel Column)"), this);
    providedLabel->setObjectName(QStringLiteral("Lbl_Provided"));
    body->addWidget(relationLabel, 1, 0);
    body->addWidget(providedLabel, 1, 1);

    EH_Caption = new MappingGrid(this);
    EH_Caption->setObjectName(QStringLiteral("EH_Caption"));
    // The model keeps a pointer to the mapping and no copy of the rows. After an edit to
    // Ads_AddEROption the grid shows the new texts only once rowChanged or reload is called.
    Ds_AddEROption = new ImportMappingModel(&Ads_AddEROption, this);
    Ds_AddEROption->setObjectName(QStringLiteral("Ds_AddEROption"));
    EH_Caption->setModel(Ds_AddEROption);
    EH_Caption->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EH_Caption->setSelectionBehavior(QAbstractItemView::SelectRows);
    EH_Caption->setSelectionMode(QAbstractItemView::SingleSelection);
    EH_Caption->setContextMenuPolicy(Qt::CustomContextMenu);
    // The name columns stay in the model and are merely not shown, so column numbers keep counting
    // them: the source caption is column 2.
    EH_Caption->setColumnHidden(1, true);
    EH_Caption->setColumnHidden(3, true);
    EH_Caption->verticalHeader()->setDefaultSectionSize(EH_Caption->fontMetrics().height() + 6);
    // The two shown columns share the width, so neither caption is cut at any scale.
    EH_Caption->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    EH_Caption->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    EH_Caption->setMinimumSize(380, 160);
    relationLabel->setBuddy(EH_Caption);
    body->addWidget(EH_Caption, 2, 0);

    LB_Caption = new ProvidedFieldList(this);
    LB_Caption->setObjectName(QStringLiteral("LB_Caption"));
    LB_Caption->setMinimumSize(200, 160);
    providedLabel->setBuddy(LB_Caption);
    body->addWidget(LB_Caption, 2, 1);
    // Runs parallel to LB_Caption: the same index means the same field in both lists, so a change
    // to one list must be made in the other. It is in no layout and stays hidden.
    LB_Name = new QListWidget(this);
    LB_Name->setObjectName(QStringLiteral("LB_Name"));
    LB_Name->hide();

    m_dateOrderRow = new QWidget(this);
    auto* dateOrderLayout = new QHBoxLayout(m_dateOrderRow);
    dateOrderLayout->setContentsMargins(0, 0, 0, 0);
    auto* dateOrderLabel = new QLabel(QStringLiteral("Read &dates such as 01/02/1960 as"), m_dateOrderRow);
    dateOrderLabel->setObjectName(QStringLiteral("Lbl_DateOrder"));
    Cb_DateOrder = new QComboBox(m_dateOrderRow);
    Cb_DateOrder->setObjectName(QStringLiteral("Cb_DateOrder"));
    // The enum value is stored with the entry, so findData and chosenDateOrder work by value and
    // the entries may be reordered.
    Cb_DateOrder->addItem(QStringLiteral("Day/Month/Year"), int(DateOrder::DayMonthYear));
    Cb_DateOrder->addItem(QStringLiteral("Month/Day/Year"), int(DateOrder::MonthDayYear));
    dateOrderLabel->setBuddy(Cb_DateOrder);
    dateOrderLayout->addWidget(dateOrderLabel);
    dateOrderLayout->addWidget(Cb_DateOrder);
    dateOrderLayout->addStretch(1);
    // The hidden state carries meaning: chosenDateOrder reads it as automatic detection.
    m_dateOrderRow->hide();
    body->addWidget(m_dateOrderRow, 3, 0, 1, 2);
    // Extra width is shared 5 to 2 between grid and field list, while extra height goes to their
    // row alone.
    body->setColumnStretch(0, 5);
    body->setColumnStretch(1, 2);
    body->setRowStretch(2, 1);
    layout->addLayout(body, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Empty1 = PopupMenu1->addAction(QStringLiteral("Empty (Not Import)"));
    Empty1->setObjectName(QStringLiteral("Empty1"));
    // The widget context ties the shortcut to the menu that holds the action. Delete pressed in
    // the grid arrives through MappingGrid::emptyRequested instead.
    Empty1->setShortcut(QKeySequence::Delete);
    Empty1->setShortcutContext(Qt::WidgetShortcut);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 0, 10, 0);
    auto* hint = new QLabel(
        QStringLiteral("Please drag Provided Field(Excel Column) to relate Target Field,  and empty needless Target Field."),
        this);
    hint->setObjectName(QStringLiteral("Lbl_Hint"));
    hint->setWordWrap(true);
    Btn_OK = new QPushButton(QStringLiteral("Import Data"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    // Edt_PathChange enables it when a first path is shown.
    Btn_OK->setEnabled(false);
    Btn_Close = new QPushButton(QStringLiteral("&Close"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* b : {Btn_Open, Btn_OK, Btn_Close})
        b->setAutoDefault(false); // Enter in the list assigns a field; it never imports
    bottom->addWidget(hint, 1);
    bottom->addWidget(Btn_OK);
    bottom->addWidget(Btn_Close);
    layout->addLayout(bottom);

    // Each call puts the second widget right after the first, so the chain must be built from
    // front to back, after all of these widgets exist.
    setTabOrder(Edt_Path, Btn_Open);
    setTabOrder(Btn_Open, Cmb_Encoding);
    setTabOrder(Cmb_Encoding, EH_Caption);
    setTabOrder(EH_Caption, LB_Caption);
    setTabOrder(LB_Caption, Cb_DateOrder);
    setTabOrder(Cb_DateOrder, Btn_OK);
    setTabOrder(Btn_OK, Btn_Close);
    resize(760, 540);
    resetProvidedFields();
}

void TFrm_ImportExcelRec::buildEncodingChooser(QHBoxLayout* row)
{
    auto* label = new QLabel(QStringLiteral("&Encoding"), this);
    label->setObjectName(QStringLiteral("Lbl_Encoding"));
    Cmb_Encoding = new QComboBox(this);
    Cmb_Encoding->setObjectName(QStringLiteral("Cmb_Encoding"));
    Cmb_Encoding->addItems(textEncodingChoices());
    Cmb_Encoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // addItems made the first entry current. An index of -1 shows that no text encoding applies,
    // as before any file is open.
    Cmb_Encoding->setCurrentIndex(-1);
    Cmb_Encoding->setEnabled(false);
    Cmb_Encoding->setToolTip(QStringLiteral("The encoding the text file is read in. If names show wrong characters, "
                                            "choose another: the file is read again."));
    label->setBuddy(Cmb_Encoding);
    row->addWidget(label);
    row->addWidget(Cmb_Encoding);
    // Connected last, so filling the box does not call the handler.
    connect(Cmb_Encoding, &QComboBox::currentIndexChanged, this, &TFrm_ImportExcelRec::Cmb_EncodingChange);
}

void TFrm_ImportExcelRec::showEvent(QShowEvent* event)
{
    // A window can be shown more than once. Loading the mapping on the first show only keeps a
    // later one from discarding unsaved edits.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    TFrm_Base::showEvent(event);
}

void TFrm_ImportExcelRec::FormShow()
{
    // The order matters: load replaces the rows, reload tells the grid, and only then can a row be
    // made current, because the reset clears the current index.
    Ads_AddEROption.load(conn());
    Ds_AddEROption->reload();
    if (Ds_AddEROption->rowCount() > 0)
        EH_Caption->setCurrentIndex(Ds_AddEROption->index(0, 0));
    LB_Caption->setCurrentRow(0);
    LB_Name->setCurrentRow(0);
}

// Leaves a single blank field in both lists until a workbook is opened. Assigning it gives the
// target row an empty caption and name.
void TFrm_ImportExcelRec::resetProvidedFields()
{
    LB_Caption->clear();
    LB_Name->clear();
    LB_Caption->addItem(QString());
    LB_Name->addItem(QString());
}

// Gives -1 when the grid has no current cell, as with an empty mapping list; callers then do
// nothing.
int TFrm_ImportExcelRec::currentMappingRow() const
{
    const QModelIndex current = EH_Caption->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFrm_ImportExcelRec::Btn_OpenClick()
{
    const QString path = Services::prompts().openFileName(QStringLiteral("Open"), lastFolder(), kWorkbookFilter);
    if (path.isEmpty())
        return;
    // Remembered before reading, so the next dialog starts in this folder even if the file turns
    // out to be unreadable.
    lastFolder() = QFileInfo(path).absolutePath();
    // Read into a local first: if reading throws, the sheet, path and lists of the previous
    // workbook stay in place.
    std::optional<Worksheet> sheet;
    try {
        sheet = readWorkbookFile(path);
    } catch (const WorkbookError& e) {
        ShowMsg(QStringLiteral("The file \"%1\" cannot be read as a workbook: %2.")
                    .arg(QDir::toNativeSeparators(path), e.reason()),
                kInfo, QStringLiteral("ok"));
        return;
    }
    m_sheet = std::move(sheet);
    // Keeps the path as the dialog gave it, for reading the file again in another encoding;
    // Edt_Path holds a form meant for display.
    m_sheetPath = path;
    Edt_Path->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    showWorksheet();
}

void TFrm_ImportExcelRec::Cmb_EncodingChange()
{
    if (!m_sheet || Cmb_Encoding->currentIndex() < 0)
        return;
    const QString encoding = Cmb_Encoding->currentText();
    // The sheet is already read in this encoding, so a second read would change nothing.
    if (encoding == m_sheet->textEncoding())
        return;
    try {
        // m_sheet is assigned only if the read returns. After an exception it still holds the
        // former sheet, and showWorksheet below sets the box back to that sheet's encoding.
        m_sheet = readWorkbookFile(m_sheetPath, QLocale(), encoding);
    } catch (const WorkbookError& e) {
        ShowMsg(QStringLiteral("The file \"%1\" cannot be read as a workbook: %2.")
                    .arg(QDir::toNativeSeparators(m_sheetPath), e.reason()),
                kInfo, QStringLiteral("ok"));
    }
    showWorksheet();
}

void TFrm_ImportExcelRec::showWorksheet()
{
    {
        // Setting the box to match the sheet must not start Cmb_EncodingChange, which would come
        // back here. The block ends with this scope.
        const QSignalBlocker quiet(Cmb_Encoding);
        const QString encoding = m_sheet ? m_sheet->textEncoding() : QString();
        // An encoding outside the offered choices is added, so that findText below finds it. It
        // stays in the box for later files.
        if (!encoding.isEmpty() && Cmb_Encoding->findText(encoding) < 0)
            Cmb_Encoding->addItem(encoding);
        Cmb_Encoding->setCurrentIndex(encoding.isEmpty() ? -1 : Cmb_Encoding->findText(encoding));
        Cmb_Encoding->setEnabled(!encoding.isEmpty());
    }
    if (!m_sheet)
        return;
    LB_Caption->clear();
    // Cells count from 1 and row 1 is the header. Columns with an empty header are skipped, so a
    // list row is not a column number: headers "Name", "", "City" become list rows 0 and 1 for
    // columns 1 and 3.
    for (int c = 1; c <= m_sheet->columnCount(); ++c) {
        const QString header = m_sheet->valueText(1, c);
        if (!header.isEmpty())
            LB_Caption->addItem(header); // as read, blanks included
    }
    LB_Name->clear();
    for (int i = 0; i < LB_Caption->count(); ++i)
        LB_Name->addItem(LB_Caption->item(i)->text());
    // A sheet with no header texts leaves the list empty with no current row, and assignSelected
    // then does nothing.
    if (LB_Caption->count() > 0)
        LB_Caption->setCurrentRow(0);
    // An earlier choice belonged to the former reading of the file. It must be cleared before the
    // survey, or the box would keep the old order.
    m_dateOrderChosen = false;
    updateDateOrderChoice();
}

void TFrm_ImportExcelRec::Edt_PathChange()
{
    // Once a workbook is open the import stays possible while the window is open.
    if (!Edt_Path->text().isEmpty())
        Btn_OK->setEnabled(true);
}

void TFrm_ImportExcelRec::LB_CaptionClick() { LB_Name->setCurrentRow(LB_Caption->currentRow()); }

void TFrm_ImportExcelRec::assignSelected()
{
    const int row = currentMappingRow();
    const int field = LB_Caption->currentRow();
    if (row < 0 || field < 0)
        return;
    const QString caption = LB_Caption->item(field)->text();
    // The caption stands in for the name if the hidden list is shorter.
    const QString name = field < LB_Name->count() ? LB_Name->item(field)->text() : caption;
    Ads_AddEROption.assign(row, caption, name);
    Ds_AddEROption->rowChanged(row);
    // The mapping decides which columns are surveyed, so each assignment can make the date
    // question appear or vanish.
    updateDateOrderChoice();
}

void TFrm_ImportExcelRec::LB_CaptionDblClick() { assignSelected(); }

void TFrm_ImportExcelRec::EH_CaptionDragDrop(int row)
{
    if (row < 0 || row >= Ds_AddEROption->rowCount())
        return;
    // assignSelected works on the current row, so the target of the drop has to become current
    // first.
    EH_Caption->setCurrentIndex(Ds_AddEROption->index(row, 0));
    assignSelected();
}

void TFrm_ImportExcelRec::LB_CaptionDragDrop(int row)
{
    const int dragged = LB_Caption->currentRow();
    if (row < 0 || dragged < 0 || row >= LB_Caption->count())
        return;
    // Swaps the texts of the two items. With A, B, C and A dragged onto C the list becomes C, B,
    // A; row 0 stays current and now reads C, so C goes to the current grid row. Dropping an item
    // on itself only assigns it.
    if (row != dragged) {
        // Both lists are swapped alike to keep their indexes matched. The cast gives the braces a
        // single element type.
        for (QListWidget* list : {static_cast<QListWidget*>(LB_Caption), LB_Name}) {
            if (row >= list->count() || dragged >= list->count())
                continue;
            const QString a = list->item(dragged)->text();
            list->item(dragged)->setText(list->item(row)->text());
            list->item(row)->setText(a);
        }
        LB_Caption->setCurrentRow(dragged);
    }
    assignSelected();
}

void TFrm_ImportExcelRec::Empty1Click()
{
    const int row = currentMappingRow();
    if (row < 0)
        return;
    Ads_AddEROption.empty(row);
    Ds_AddEROption->rowChanged(row);
    // Emptying a date field can remove the last column whose dates read either way.
    updateDateOrderChoice();
}

void TFrm_ImportExcelRec::updateDateOrderChoice()
{
    DateOrderSurvey survey;
    if (m_sheet)
        survey = surveyDateOrder(conn(), *m_sheet, resolveMapping(Ads_AddEROption, *m_sheet));
    // A choice made by the user outlives later mapping edits; without one, the box is preset anew
    // each time.
    if (survey.ambiguous && !m_dateOrderChosen) {
        // What the file settles elsewhere comes first, then the order of the system's dates.
        DateOrder order = QLocale().dateFormat(QLocale::ShortFormat).startsWith(QLatin1Char('M'))
            ? DateOrder::MonthDayYear
            : DateOrder::DayMonthYear;
        // If the file shows just one of the two orders, that order wins over the system's: with
        // only day-first dates seen, a system using M/d/yy still gets Day/Month/Year. If both or
        // neither were seen, the system's order stands.
        if (survey.dayFirstSeen != survey.monthFirstSeen)
            order = survey.dayFirstSeen ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
        Cb_DateOrder->setCurrentIndex(Cb_DateOrder->findData(int(order)));
    }
    m_dateOrderRow->setVisible(survey.ambiguous);
}

DateOrder TFrm_ImportExcelRec::chosenDateOrder() const
{
    // isHidden looks at the row's own flag. isVisible would also be false whenever the window
    // itself is not shown, and the choice would be lost.
    return m_dateOrderRow->isHidden() ? DateOrder::Automatic : DateOrder(Cb_DateOrder->currentData().toInt());
}

bool TFrm_ImportExcelRec::hasUnsavedChanges() const { return Ads_AddEROption.hasEdits(); }

QString TFrm_ImportExcelRec::unsavedChangesQuestion() const
{
    return QStringLiteral("The relations have been changed but not saved. Save them?");
}

bool TFrm_ImportExcelRec::saveUnsavedChanges()
{
    Ads_AddEROption.save(conn());
    return true;
}

void TFrm_ImportExcelRec::Btn_OKClick()
{
    if (Edt_Path->text().isEmpty() || !m_sheet)
        return;
    // Only an explicit cancel stops here.
    if (ShowMsg(QStringLiteral("Do you confirm to Import Data?"), kInfo, QStringLiteral("okcancel")) == MsgCancel)
        return;
    // Stored before the import starts, so the relations are kept even if the import then fails or
    // is cancelled.
    Ads_AddEROption.save(conn());
    const std::vector<ImportEntry> entries = resolveMapping(Ads_AddEROption, *m_sheet);
    ImportOutcome outcome;
    {
        // The callback refers to this object, so it must live until importWorksheet returns.
        // Ending the scope there closes the progress window before a result message appears.
        TransferProgress progress(this, windowTitle(), QStringLiteral("Importing cards ..."));
        outcome = importWorksheet(conn(), *m_sheet, entries, progress.callback(), QLocale(), chosenDateOrder());
    }
    // Checked before the cancel flag, so an outcome that carries both is reported as an error.
    if (!outcome.error.isEmpty()) {
        ShowMsg(outcome.error, kInfo, QStringLiteral("error"));
        return;
    }
    if (outcome.cancelled) {
        ShowMsg(QStringLiteral("The import was cancelled; no card has been imported."), kInfo, QStringLiteral("ok"));
        return;
    }
    ShowMsg(QString::number(outcome.stored) + QStringLiteral(" Records have been Imported!"), kInfo,
            QStringLiteral("ok"));
}

void TFrm_ImportExcelRec::Btn_CloseClick() { close(); }

} // namespace vlm
