/*
 * Edits a page's paper, margins and label layout in linked controls, and checks and sums up the
 * result as they change. setPage loads the controls and keeps a copy of the page in m_page, whose
 * bands the later calculations need; setup() reads the controls back and leaves m_page as loaded.
 * Changes of paper size or orientation pass through sizeTyped and a change of rows through
 * rowsTyped; both end in refreshSummary, which the other controls call directly. m_updating is set
 * while code writes to the controls, so that their signals do not start these methods again.
 */
#include "reports/ui/FrmReportDesignerPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vlm {

namespace {
const QString kCustom = QStringLiteral("Custom size");
}

TFrm_ReportDesignerPageSetup::TFrm_ReportDesignerPageSetup(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("Frm_ReportDesignerPageSetup"));
    setWindowTitle(QStringLiteral("Page Set-up"));
    // Two columns, so that the window fits a small screen: the paper and its margins on the
    // left, the labels on the right.
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    layout->addLayout(columns);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paper = new QFormLayout(paperBox);
    Cb_Paper = new QComboBox(paperBox);
    Cb_Paper->setObjectName(QStringLiteral("Cb_Paper"));
    // The entry's text carries the measurements too, so the plain name is stored as item data, for
    // paperChosen to look up and sizeTyped to find.
    for (const ReportPaperSize& size : reportPaperSizes())
        Cb_Paper->addItem(QStringLiteral("%1 (%2 x %3 mm)")
                              .arg(size.name, QString::number(size.size.width()), QString::number(size.size.height())),
                          size.name);
    // This entry carries no paper name, so choosing it matches no listed paper and leaves the
    // width and height as they are.
    Cb_Paper->addItem(kCustom, QString());
    paper->addRow(QStringLiteral("&Paper size:"), Cb_Paper);
    Edt_PaperWidth = lengthBox("Edt_PaperWidth", 1, kReportMaxPaperLength);
    Edt_PaperHeight = lengthBox("Edt_PaperHeight", 1, kReportMaxPaperLength);
    paper->addRow(QStringLiteral("&Width:"), Edt_PaperWidth);
    paper->addRow(QStringLiteral("&Height:"), Edt_PaperHeight);
    auto* turn = new QHBoxLayout;
    Rb_Portrait = new QRadioButton(QStringLiteral("Portra&it"), paperBox);
    Rb_Portrait->setObjectName(QStringLiteral("Rb_Portrait"));
    Rb_Landscape = new QRadioButton(QStringLiteral("&Landscape"), paperBox);
    Rb_Landscape->setObjectName(QStringLiteral("Rb_Landscape"));
    turn->addWidget(Rb_Portrait);
    turn->addWidget(Rb_Landscape);
    turn->addStretch(1);
    paper->addRow(QStringLiteral("Orientation:"), turn);
    left->addWidget(paperBox);

    auto* marginBox = new QGroupBox(QStringLiteral("Margins"), this);
    auto* margins = new QGridLayout(marginBox);
    Edt_LeftMargin = lengthBox("Edt_LeftMargin", 0, kReportMaxLength);
    Edt_TopMargin = lengthBox("Edt_TopMargin", 0, kReportMaxLength);
    Edt_RightMargin = lengthBox("Edt_RightMargin", 0, kReportMaxLength);
    Edt_BottomMargin = lengthBox("Edt_BottomMargin", 0, kReportMaxLength);
    // Each side gives the grid cell of its label, and the box goes one column further right:
    // "Right" has its label in column 2 and its box in column 3. The buddy makes the label's
    // shortcut key move to the box.
    const struct {
        const char* text;
        QDoubleSpinBox* box;
        int row;
        int column;
    } sides[] = {{"Le&ft:", Edt_LeftMargin, 0, 0},
                 {"&Right:", Edt_RightMargin, 0, 2},
                 {"&Top:", Edt_TopMargin, 1, 0},
                 {"&Bottom:", Edt_BottomMargin, 1, 2}};
    for (const auto& side : sides) {
        auto* label = new QLabel(QString::fromLatin1(side.text), marginBox);
        label->setBuddy(side.box);
        margins->addWidget(label, side.row, side.column);
        margins->addWidget(side.box, side.row, side.column + 1);
    }
    left->addWidget(marginBox);
    left->addStretch(1);

    auto* labelBox = new QGroupBox(QStringLiteral("Labels (the data band, repeated)"), this);
    auto* labels = new QFormLayout(labelBox);
    Edt_Columns = new QSpinBox(labelBox);
    Edt_Columns->setObjectName(QStringLiteral("Edt_Columns"));
    // With at most 100 columns and 10000 rows, the product shown in the summary stays within
    // 1,000,000 and cannot overflow an int.
    Edt_Columns->setRange(1, 100);
    Edt_Columns->setKeyboardTracking(false);
    labels->addRow(QStringLiteral("&Columns:"), Edt_Columns);
    Edt_Rows = new QSpinBox(labelBox);
    Edt_Rows->setObjectName(QStringLiteral("Edt_Rows"));
    Edt_Rows->setRange(1, 10000);
    Edt_Rows->setKeyboardTracking(false);
    Edt_Rows->setToolTip(QStringLiteral("Sets the label height that gives this many rows"));
    labels->addRow(QStringLiteral("Row&s:"), Edt_Rows);
    Edt_LabelWidth = lengthBox("Edt_LabelWidth", 0, kReportMaxLength);
    // A spin box shows this text in place of its minimum, here 0. value() still returns 0, and
    // setup() passes that on as the column width.
    Edt_LabelWidth->setSpecialValueText(QStringLiteral("Shared out"));
    Edt_LabelWidth->setToolTip(QStringLiteral("0: the width between the margins shared out by the columns"));
    labels->addRow(QStringLiteral("Label wi&dth:"), Edt_LabelWidth);
    // The height cannot be 0 in this box, so setPage and setup() treat a page without a data band
    // separately.
    Edt_LabelHeight = lengthBox("Edt_LabelHeight", 0.1, kReportMaxLength);
    labels->addRow(QStringLiteral("Label h&eight:"), Edt_LabelHeight);
    Edt_ColumnGap = lengthBox("Edt_ColumnGap", 0, kReportMaxLength);
    labels->addRow(QStringLiteral("Gap between colu&mns:"), Edt_ColumnGap);
    Edt_RowGap = lengthBox("Edt_RowGap", 0, kReportMaxLength);
    labels->addRow(QStringLiteral("&Gap between rows:"), Edt_RowGap);
    Cb_ColumnOrder = new QComboBox(labelBox);
    Cb_ColumnOrder->setObjectName(QStringLiteral("Cb_ColumnOrder"));
    Cb_ColumnOrder->addItem(QStringLiteral("Across, then down"), int(ReportColumnOrder::Across));
    Cb_ColumnOrder->addItem(QStringLiteral("Down, then across"), int(ReportColumnOrder::Down));
    labels->addRow(QStringLiteral("&Order:"), Cb_ColumnOrder);
    columns->addWidget(labelBox, 0, Qt::AlignTop);

    Lbl_Summary = new QLabel(this);
    Lbl_Summary->setObjectName(QStringLiteral("Lbl_Summary"));
    Lbl_Summary->setWordWrap(true);
    Lbl_Summary->setTextFormat(Qt::PlainText);
    layout->addWidget(Lbl_Summary);

    Btn_Box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Btn_Box->setObjectName(QStringLiteral("Btn_Box"));
    Btn_Box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Btn_Cancel"));
    layout->addWidget(Btn_Box);
    connect(Btn_Box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Btn_Box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // activated and clicked come from the user alone, so setting the paper entry or the buttons in
    // code does not call back. The spin boxes' valueChanged also fires for setValue, which is what
    // m_updating guards against.
    connect(Cb_Paper, &QComboBox::activated, this, &TFrm_ReportDesignerPageSetup::paperChosen);
    connect(Rb_Portrait, &QRadioButton::clicked, this, &TFrm_ReportDesignerPageSetup::orientationChosen);
    connect(Rb_Landscape, &QRadioButton::clicked, this, &TFrm_ReportDesignerPageSetup::orientationChosen);
    connect(Edt_PaperWidth, &QDoubleSpinBox::valueChanged, this, &TFrm_ReportDesignerPageSetup::sizeTyped);
    connect(Edt_PaperHeight, &QDoubleSpinBox::valueChanged, this, &TFrm_ReportDesignerPageSetup::sizeTyped);
    connect(Edt_Rows, &QSpinBox::valueChanged, this, &TFrm_ReportDesignerPageSetup::rowsTyped);
    for (QDoubleSpinBox* box : {Edt_LeftMargin, Edt_TopMargin, Edt_RightMargin, Edt_BottomMargin, Edt_LabelWidth,
                                Edt_LabelHeight, Edt_ColumnGap, Edt_RowGap})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TFrm_ReportDesignerPageSetup::refreshSummary);
    connect(Edt_Columns, &QSpinBox::valueChanged, this, &TFrm_ReportDesignerPageSetup::refreshSummary);
    connect(Cb_ColumnOrder, &QComboBox::activated, this, &TFrm_ReportDesignerPageSetup::refreshSummary);

    // Comes last because it ends in refreshSummary, which uses the summary label and the OK
    // button; both must exist by then.
    setPage(ReportPage());
}

// Makes a length box in millimetres with two decimals, so values set in code are rounded to
// hundredths and held within min and max. The dialog is the first parent; adding the box to a
// group's layout moves it into that group.
QDoubleSpinBox* TFrm_ReportDesignerPageSetup::lengthBox(const char* name, double min, double max)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" mm"));
    // valueChanged then waits until typing is finished. Otherwise typing 210 would pass through 2
    // and 21, and the paper entry and orientation would jump with each digit.
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    return box;
}

void TFrm_ReportDesignerPageSetup::setPage(const ReportPage& page)
{
    m_page = page;
    // Without the flag, each setValue below would check and sum up a mixture of the old page and
    // the new one.
    m_updating = true;
    const ReportPageSetup s = pageSetupOf(page);
    Edt_PaperWidth->setValue(s.width);
    Edt_PaperHeight->setValue(s.height);
    Edt_LeftMargin->setValue(s.leftMargin);
    Edt_TopMargin->setValue(s.topMargin);
    Edt_RightMargin->setValue(s.rightMargin);
    Edt_BottomMargin->setValue(s.bottomMargin);
    Edt_Columns->setValue(s.columns);
    Edt_LabelWidth->setValue(s.columnWidth);
    // A height of 0 or less does not fit the box, so 10 is shown instead; setup() ignores it when
    // the page has no data band.
    Edt_LabelHeight->setValue(s.dataBandHeight > 0 ? s.dataBandHeight : 10);
    Edt_ColumnGap->setValue(s.columnGap);
    Edt_RowGap->setValue(s.rowGap);
    Cb_ColumnOrder->setCurrentIndex(Cb_ColumnOrder->findData(int(s.columnOrder)));
    // Label settings mean something only for a data band, so without one their controls are shown
    // but cannot be changed.
    const bool labels = page.band(ReportBandKind::Data) != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{Edt_Columns, Edt_Rows, Edt_LabelWidth, Edt_LabelHeight,
                                                      Edt_ColumnGap, Edt_RowGap, Cb_ColumnOrder})
        w->setEnabled(labels);
    // Must be cleared before sizeTyped, which returns at once while it is set. That one call then
    // brings the paper entry, orientation, rows and summary into line with the loaded values.
    m_updating = false;
    sizeTyped();
}

ReportPageSetup TFrm_ReportDesignerPageSetup::setup() const
{
    ReportPageSetup s;
    s.width = Edt_PaperWidth->value();
    s.height = Edt_PaperHeight->value();
    s.leftMargin = Edt_LeftMargin->value();
    s.topMargin = Edt_TopMargin->value();
    s.rightMargin = Edt_RightMargin->value();
    s.bottomMargin = Edt_BottomMargin->value();
    s.columns = Edt_Columns->value();
    s.columnWidth = Edt_LabelWidth->value();
    s.columnGap = Edt_ColumnGap->value();
    s.rowGap = Edt_RowGap->value();
    s.columnOrder = ReportColumnOrder(Cb_ColumnOrder->currentData().toInt());
    // Reports 0 for a page without a data band, whatever the disabled height box shows.
    s.dataBandHeight = m_page.band(ReportBandKind::Data) ? Edt_LabelHeight->value() : 0;
    return s;
}

// Runs the same check that refreshSummary uses to enable OK, on the controls as they are now.
QString TFrm_ReportDesignerPageSetup::problem() const { return checkPageSetup(m_page, setup()); }

void TFrm_ReportDesignerPageSetup::paperChosen(int index)
{
    const QString name = Cb_Paper->itemData(index).toString();
    for (const ReportPaperSize& size : reportPaperSizes()) {
        if (size.name != name)
            continue;
        // The listed size is used as it stands for portrait and swapped for landscape, so 210 x
        // 297 becomes 297 x 210. The flag keeps sizeTyped from seeing the new width with the old
        // height.
        const bool landscape = Rb_Landscape->isChecked();
        m_updating = true;
        Edt_PaperWidth->setValue(landscape ? size.size.height() : size.size.width());
        Edt_PaperHeight->setValue(landscape ? size.size.width() : size.size.height());
        m_updating = false;
    }
    sizeTyped();
}

void TFrm_ReportDesignerPageSetup::orientationChosen()
{
    const double w = Edt_PaperWidth->value();
    const double h = Edt_PaperHeight->value();
    const bool landscape = Rb_Landscape->isChecked();
    // Swaps the sides only when they disagree with the button: 210 x 297 becomes 297 x 210 for
    // landscape, while a second click on the same button changes nothing. A square sheet is never
    // swapped.
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_updating = true;
        Edt_PaperWidth->setValue(h);
        Edt_PaperHeight->setValue(w);
        m_updating = false;
    }
    sizeTyped();
}

// Makes the paper entry and the orientation buttons follow the width and height, which are the
// values that count; setup() reads neither the entry nor the buttons.
void TFrm_ReportDesignerPageSetup::sizeTyped()
{
    if (m_updating)
        return;
    const QSizeF size(Edt_PaperWidth->value(), Edt_PaperHeight->value());
    const QString name = reportPaperName(size);
    const QSignalBlocker blockPaper(Cb_Paper);
    Cb_Paper->setCurrentIndex(Cb_Paper->findData(name));
    // A square sheet keeps whichever way it was.
    if (size.width() != size.height()) {
        // Qt does not let the checked button of an exclusive pair be unchecked directly; whichever
        // call passes true clears the other button, so both calls are needed.
        Rb_Landscape->setChecked(size.width() > size.height());
        Rb_Portrait->setChecked(size.width() < size.height());
    } else if (!Rb_Landscape->isChecked() && !Rb_Portrait->isChecked()) {
        // Neither button is checked when the dialog is new, so a square first page gets portrait.
        Rb_Portrait->setChecked(true);
    }
    refreshSummary();
}

// Turns a number of rows into a label height, since the set-up stores the height and not the rows.
// When no positive height comes back, the height box keeps its value.
void TFrm_ReportDesignerPageSetup::rowsTyped(int rows)
{
    if (m_updating)
        return;
    const double height = dataBandHeightForRows(m_page, setup(), rows);
    if (height > 0) {
        m_updating = true;
        Edt_LabelHeight->setValue(height);
        m_updating = false;
    }
    // Works the rows out again from the height box, so with a usable set-up the rows box ends up
    // showing what that height really gives.
    refreshSummary();
}

void TFrm_ReportDesignerPageSetup::refreshSummary()
{
    if (m_updating)
        return;
    const ReportPageSetup s = setup();
    const QString why = checkPageSetup(m_page, s);
    // OK is available only while the check finds no problem. With one, its reason replaces the
    // summary and the rows box keeps its last number, as rows are not worked out from an unusable
    // set-up.
    Btn_Box->button(QDialogButtonBox::Ok)->setEnabled(why.isEmpty());
    if (!why.isEmpty()) {
        Lbl_Summary->setStyleSheet(QStringLiteral("color: #b3261e;"));
        Lbl_Summary->setText(why);
        return;
    }
    Lbl_Summary->setStyleSheet(QString());
    if (!m_page.band(ReportBandKind::Data)) {
        Lbl_Summary->setText(QStringLiteral("The page has no data band, so it has no labels."));
        return;
    }
    const int rows = pageSetupRows(m_page, s);
    {
        // Writing the rows must not reach rowsTyped, which would work out a new height and
        // overwrite the one the user just entered. Clearing the flag afterwards is right because
        // this method does not get here while it is set.
        m_updating = true;
        const QSignalBlocker block(Edt_Rows);
        Edt_Rows->setValue(rows);
        m_updating = false;
    }
    // The set-up is applied to a copy so that effectiveColumnWidth() can give the real label width
    // even where the width box holds 0, and m_page stays unchanged. With 3 columns and 8 rows the
    // text begins "3 x 8 = 24 labels".
    ReportPage p = m_page;
    applyPageSetup(p, s);
    Lbl_Summary->setText(QStringLiteral("%1 x %2 = %3 labels of %4 x %5 mm on a sheet.")
                             .arg(s.columns)
                             .arg(rows)
                             .arg(s.columns * rows)
                             .arg(QString::number(roundMm(p.effectiveColumnWidth())), QString::number(s.dataBandHeight)));
}

} // namespace vlm
