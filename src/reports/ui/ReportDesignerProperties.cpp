/*
 * The property panel edits what is selected in a ReportDesignDocument: the selected objects, else
 * the selected band, else the report and its current page. Data runs in a ring: refresh() copies
 * the document into the editors and shows the groups that apply, an editor's signal calls a
 * handler, the handler changes the document, and the document's signals call refresh() again. The
 * flag m_updating and the signal blockers in the set... helpers keep a refresh from being taken
 * for an edit. Tables of member pointers describe the editors that differ only in the value they
 * set. build() has to run before connectEditors(), and both before the first refresh().
 */
#include "reports/ui/ReportDesignerProperties.h"

#include "foundation/ui/WheelGuard.h"
#include "reports/ReportXml.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vlm {

namespace {

// One chooser serves all panels: the function's static holds it, and the reference returned lets
// setColorChooser() replace it while pickColor() calls it.
ReportDesignerProperties::ColorChooser& colorChooser()
{
    // An object without a colour holds an invalid QColor, so the dialog starts at black then.
    // Cancelling returns an invalid QColor, which pickColor() takes as no choice. The alpha
    // channel is offered because fills and lines may be partly transparent.
    static ReportDesignerProperties::ColorChooser chooser = [](const QColor& initial, QWidget* parent) {
        return QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::black), parent, QStringLiteral("Colour"),
                                      QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    };
    return chooser;
}

// Only the label of the first entry in Cb_DataSet. The value written into an object is the entry's
// item data, so this wording can change without touching reports.
const QString kOwnDataSet = QStringLiteral("(the band's own)");

// Tests of whether an edit applies to an object. They are plain functions so that the tables below
// can hold them as pointers and edit() can take them too. Text and data field properties go by
// drawsText(), not by the kind.
bool isText(const ReportObject& o) { return o.drawsText(); }
bool isBox(const ReportObject& o) { return o.kind != ReportObjectKind::Line; }
bool any(const ReportObject&) { return true; }
bool isPicture(const ReportObject& o) { return o.kind == ReportObjectKind::Picture; }
bool isRect(const ReportObject& o) { return o.kind == ReportObjectKind::Rect; }

using Panel = ReportDesignerProperties;

// The text's switches: each a check box that sets one flag of every selected text.
struct TextToggle {
    // The editor and its group are pointers to members, not to widgets, so one constant table
    // works for any panel. build() uses group to decide where a box is made, and flag returns a
    // reference so that the click handler can assign through it.
    QCheckBox* Panel::*box;
    QGroupBox* Panel::*group;
    const char* name;
    const char* text;
    const char* what; // the step to undo
    bool& (*flag)(ReportObject&);
};
// Within a group, the order here is the order in which the boxes are created. connectEditors()
// keeps references to these entries in its lambdas, which works because the table lives as long as
// the program; a local table would leave them dangling.
const TextToggle kTextToggles[] = {
    {&Panel::Chk_Bold, &Panel::Grp_Font, "Chk_Bold", "&Bold", "Bold",
     [](ReportObject& o) -> bool& { return o.font.bold; }},
    {&Panel::Chk_Italic, &Panel::Grp_Font, "Chk_Italic", "&Italic", "Italic",
     [](ReportObject& o) -> bool& { return o.font.italic; }},
    {&Panel::Chk_Underline, &Panel::Grp_Font, "Chk_Underline", "&Underline", "Underline",
     [](ReportObject& o) -> bool& { return o.font.underline; }},
    {&Panel::Chk_WordWrap, &Panel::Grp_Layout, "Chk_WordWrap", "Word wra&p", "Word wrap",
     [](ReportObject& o) -> bool& { return o.wordWrap; }},
    {&Panel::Chk_Shrink, &Panel::Grp_Layout, "Chk_Shrink", "Shrin&k to fit", "Shrink to fit",
     [](ReportObject& o) -> bool& { return o.shrinkToFit; }},
    {&Panel::Chk_RemoveBlankLines, &Panel::Grp_Layout, "Chk_RemoveBlankLines", "R&emove blank lines",
     "Remove blank lines", [](ReportObject& o) -> bool& { return o.removeBlankLines; }},
};

// The sides of a box's frame, a check box each.
struct FrameSide {
    // The value side is one bit of ReportObject::frame: editFrame() ORs the bits of the checked
    // boxes together, and refreshObjects() tests them one by one with &.
    QCheckBox* Panel::*box;
    const char* name;
    const char* text;
    int side;
};
const FrameSide kFrameSides[] = {
    {&Panel::Chk_FrameLeft, "Chk_FrameLeft", "Left", FrameLeft},
    {&Panel::Chk_FrameTop, "Chk_FrameTop", "Top", FrameTop},
    {&Panel::Chk_FrameRight, "Chk_FrameRight", "Right", FrameRight},
    {&Panel::Chk_FrameBottom, "Chk_FrameBottom", "Bottom", FrameBottom},
};

// An editor whose value goes straight into every selected object it fits: the numbers, and the
// colour buttons (a click chooses the colour).
template <typename Editor, typename Value> struct ValueEdit {
    // The function value returns a reference into the object, so the generic handlers can assign
    // without knowing the property. Objects that fits turns down keep their value, even when they
    // are in the same selection.
    Editor* Panel::*editor;
    const char* what; // the step to undo
    bool (*fits)(const ReportObject&);
    Value& (*value)(ReportObject&);
};
using NumberEdit = ValueEdit<QDoubleSpinBox, double>;
using ColorEdit = ValueEdit<QToolButton, QColor>;
// Connected to valueChanged in connectEditors(), which captures the entries by reference, so this
// table too must outlive the panels. The limits of each number are set in build(), not here.
const NumberEdit kNumberEdits[] = {
    {&Panel::Edt_FontSize, "Font size", isText, [](ReportObject& o) -> double& { return o.font.size; }},
    {&Panel::Edt_Padding, "Padding", isText, [](ReportObject& o) -> double& { return o.padding; }},
    {&Panel::Edt_Radius, "Corner radius", isRect, [](ReportObject& o) -> double& { return o.radius; }},
    {&Panel::Edt_LineWidth, "Line width", any, [](ReportObject& o) -> double& { return o.lineWidth; }},
};
// The same entries serve for choosing a colour only. Taking a colour away is a menu action of its
// own, connected separately for the fill and the line.
const ColorEdit kColorEdits[] = {
    {&Panel::Btn_TextColor, "Text colour", isText, [](ReportObject& o) -> QColor& { return o.textColor; }},
    {&Panel::Btn_FillColor, "Fill colour", isBox, [](ReportObject& o) -> QColor& { return o.fill; }},
    {&Panel::Btn_Fill2Color, "Gradient colour", isBox, [](ReportObject& o) -> QColor& { return o.fill2; }},
    {&Panel::Btn_LineColor, "Line colour", any, [](ReportObject& o) -> QColor& { return o.lineColor; }},
};

// There is no default case, so a compiler that checks enum switches can point here when a kind is
// added. A value outside the enum gives an empty label.
QString kindName(ReportObjectKind kind)
{
    switch (kind) {
    case ReportObjectKind::Text:
        return QStringLiteral("Text");
    case ReportObjectKind::Field:
        return QStringLiteral("Data field");
    case ReportObjectKind::Picture:
        return QStringLiteral("Picture");
    case ReportObjectKind::Line:
        return QStringLiteral("Line");
    case ReportObjectKind::Rect:
        return QStringLiteral("Rectangle");
    case ReportObjectKind::Ellipse:
        return QStringLiteral("Ellipse");
    }
    return QString();
}

QString bandKindName(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::Background:
        return QStringLiteral("Background band: drawn under everything, from the paper's corner");
    case ReportBandKind::PageHeader:
        return QStringLiteral("Page header: at the top of every sheet");
    case ReportBandKind::Data:
        return QStringLiteral("Data band: once for every record of its data set");
    case ReportBandKind::PageFooter:
        return QStringLiteral("Page footer: at the bottom of every sheet");
    }
    return QString();
}

// Shows an index without telling the handlers. An index of -1 leaves the box with nothing
// selected, which refreshBand() uses for bands that have no data set.
void setCombo(QComboBox* box, int index)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

// setValue() sends valueChanged just as typing does, and the box rounds to its decimals and clamps
// to its range. Without the block, merely showing 12.346 in a box with two decimals would send
// 12.35 back as an edit.
void setSpin(QDoubleSpinBox* box, double value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

void setCheck(QCheckBox* box, bool on)
{
    const QSignalBlocker block(box);
    box->setChecked(on);
}

// Equal text is left alone because setText() moves the cursor to the end, which would disturb
// someone typing while a refresh comes in.
void setLine(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

// Used for the two editors that write to the document on each keystroke: the refresh that follows
// finds the text equal and returns here. The block keeps a real replacement from being taken for
// typing.
void setPlain(QPlainTextEdit* edit, const QString& text)
{
    // Rewriting the same text would move the cursor of someone typing in it.
    if (edit->toPlainText() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setPlainText(text);
}

// The fixed-string match ignores case, so a stored "arial" selects the entry "Arial". Text that is
// not in the list, such as several font families separated by commas, goes into the edit line as
// it is; a box that can't be edited keeps its present entry.
void setComboText(QComboBox* box, const QString& text)
{
    const QSignalBlocker block(box);
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(text);
}

} // namespace

// Takes effect for all panels, those already open included. pickColor() calls the chooser without
// testing it, so it has to be callable, and it must return an invalid colour to mean that nothing
// was chosen.
void ReportDesignerProperties::setColorChooser(ColorChooser chooser) { colorChooser() = std::move(chooser); }

// The order matters: connectEditors() uses the widgets that build() makes, and the closing
// refresh() fills them and hides the groups that don't apply, since no signal from the document
// has arrived yet.
ReportDesignerProperties::ReportDesignerProperties(ReportDesignDocument* doc, QWidget* parent)
    : QScrollArea(parent)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("Pnl_Properties"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The content is resized to the width of the panel instead, so it scrolls only up and down.
    // That is why wide editors such as the font list must be able to shrink.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    build();
    connectEditors();
    // Scrolling the panel over the field list must not bind the object to another field.
    keepWheelForFocusedFields(this);
    // Changes, a new selection and a new page all lead to the same full refresh, so the handlers
    // need not update other editors after an edit.
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportDesignerProperties::refresh);
    connect(m_doc, &ReportDesignDocument::selectionChanged, this, &ReportDesignerProperties::refresh);
    connect(m_doc, &ReportDesignDocument::pageChanged, this, &ReportDesignerProperties::refresh);
    refresh();
}

// The child widgets are deleted by the base class destructors, after this class's own members are
// gone. The lambdas were connected with this as their context, so disconnecting by receiver cuts
// them too, and the recursive search reaches the line edits inside the combo boxes and the menu
// actions.
ReportDesignerProperties::~ReportDesignerProperties()
{
    // Editors losing the focus while they are taken down must not reach a half-gone panel.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Makes a titled box with an empty form in it and adds it to the end of the column, so the order
// of the calls in build() is the order on the panel. The form comes back through the pointer, for
// the rows that follow. The scroll area must have its inner widget and layout already.
QGroupBox* ReportDesignerProperties::group(const char* name, const QString& title, QFormLayout** form)
{
    auto* box = named<QGroupBox>(name, title);
    *form = new QFormLayout(box);
    (*form)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    (*form)->setContentsMargins(8, 6, 8, 6);
    (*form)->setVerticalSpacing(4);
    widget()->layout()->addWidget(box);
    return box;
}

// A spin box in millimetres, from min to max, shown to a hundredth and stepping by half a
// millimetre. A stored value outside the range is shown clamped, so the range has to cover what an
// object can hold.
QDoubleSpinBox* ReportDesignerProperties::lengthBox(const char* name, double min, double max)
{
    auto* box = named<QDoubleSpinBox>(name);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false); // a value counts once it is complete, not per digit
    box->setAccelerated(true);
    return box;
}

// With allowNone the button gets a menu whose first action takes the colour away. connectEditors()
// finds it as menu()->actions().front(), so it must stay first, and buttons made without allowNone
// have no menu to ask for. In the popup mode used, the arrow opens the menu while a click on the
// button itself still chooses a colour.
QToolButton* ReportDesignerProperties::colorButton(const char* name, bool allowNone)
{
    auto* button = named<QToolButton>(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (allowNone) {
        auto* menu = new QMenu(button);
        QAction* none = menu->addAction(QStringLiteral("No Colour"));
        none->setObjectName(QString::fromLatin1(name) + QStringLiteral("_None"));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return button;
}

QComboBox* ReportDesignerProperties::comboBox(const char* name, const QStringList& items)
{
    auto* box = named<QComboBox>(name);
    box->addItems(items);
    return box;
}

QLabel* ReportDesignerProperties::noteLabel(const char* name)
{
    auto* label = named<QLabel>(name);
    label->setWordWrap(true);
    return label;
}

// Creates the widgets from top to bottom, which is also the order Tab goes through them. Nothing
// is filled from the document here. Several combo boxes pass their index straight on as an enum
// value, so their entries depend on the order of that enum.
void ReportDesignerProperties::build()
{
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("Pnl_PropertiesInner"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    // Set before the first group() call, because group() adds its box to the layout of this
    // widget.
    setWidget(inner);
    QFormLayout* form = nullptr;
    // The check boxes for the text's switches, made in their group's place so that Tab
    // reaches them in the order they are shown.
    auto makeToggles = [this](QGroupBox* ReportDesignerProperties::*group) {
        // The toggles of a group don't exist until this has run for it, so the call has to come
        // before the rows that use their pointers.
        for (const TextToggle& t : kTextToggles)
            if (t.group == group)
                this->*t.box = named<QCheckBox>(t.name, QString::fromUtf8(t.text));
    };
    // A row of check boxes, ending in empty space.
    auto checkRow = [](std::initializer_list<QCheckBox*> boxes) {
        auto* row = new QHBoxLayout;
        for (QCheckBox* box : boxes)
            row->addWidget(box);
        row->addStretch(1);
        return row;
    };

    Grp_Object = group("Grp_Object", QStringLiteral("Object"), &form);
    Lbl_Kind = noteLabel("Lbl_Kind");
    form->addRow(Lbl_Kind);
    Edt_Name = named<QLineEdit>("Edt_Name");
    form->addRow(QStringLiteral("&Name:"), Edt_Name);

    Grp_Position = group("Grp_Position", QStringLiteral("Position and size"), &form);
    // Positions may be negative, since an object can stick out beyond the left or upper edge of
    // its band.
    Edt_Left = lengthBox("Edt_Left", -10000, 10000);
    Edt_Top = lengthBox("Edt_Top", -10000, 10000);
    // A width or height starts at 0, but refreshObjects() lowers this minimum to -10000 while only
    // lines are selected, because the two boxes then hold the coordinates of the line's end.
    Edt_Width = lengthBox("Edt_Width", 0, 10000);
    Edt_Height = lengthBox("Edt_Height", 0, 10000);
    const char* labels[] = {"&Left:", "&Top:", "&Width:", "&Height:"};
    QDoubleSpinBox* boxes[] = {Edt_Left, Edt_Top, Edt_Width, Edt_Height};
    // The index is shared: 0 left, 1 top, 2 width and 3 height here, in m_lineLabels and in
    // editPosition(). The labels are kept because refreshObjects() renames them when the boxes
    // stand for the ends of a line.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), inner);
        label->setBuddy(boxes[i]);
        m_lineLabels << label;
        form->addRow(label, boxes[i]);
    }

    Grp_Text = group("Grp_Text", QStringLiteral("Text"), &form);
    Edt_Text = named<QPlainTextEdit>("Edt_Text");
    // Tab goes on to the next editor instead of putting a tab character into the text.
    Edt_Text->setTabChangesFocus(true);
    // Room for four lines: with a line spacing of 16 pixels, the height is 16 * 4 + 12 = 76
    // pixels.
    Edt_Text->setFixedHeight(Edt_Text->fontMetrics().lineSpacing() * 4 + 12);
    Edt_Text->setToolTip(QStringLiteral("Text with [FieldName] where a field's value goes; [[ stands for ["));
    form->addRow(Edt_Text);
    Btn_InsertField = named<QPushButton>("Btn_InsertField", QStringLiteral("Insert &Field..."));
    form->addRow(Btn_InsertField);
    Lbl_TextProblem = noteLabel("Lbl_TextProblem");
    Lbl_TextProblem->setTextFormat(Qt::PlainText);
    Lbl_TextProblem->setStyleSheet(QStringLiteral("color: #b3261e;"));
    form->addRow(Lbl_TextProblem);

    Grp_Field = group("Grp_Field", QStringLiteral("Data field"), &form);
    Cb_DataSet = named<QComboBox>("Cb_DataSet");
    // The visible text and the value stored differ for this entry only: its data is an empty name,
    // which fillFieldList() resolves to the data set of the object's band. The other two carry
    // their name as both.
    Cb_DataSet->addItem(kOwnDataSet, QString());
    Cb_DataSet->addItem(currentCardDataSetName(), currentCardDataSetName());
    Cb_DataSet->addItem(listedCardsDataSetName(), listedCardsDataSetName());
    Cb_DataSet->setToolTip(QStringLiteral("frxDBDataset1: the current card; frxDBDataset_Print: every listed card"));
    form->addRow(QStringLiteral("&Data set:"), Cb_DataSet);
    Cb_Field = named<QComboBox>("Cb_Field");
    // Editable, so that a field missing from the list can still be typed. NoInsert keeps the typed
    // names from piling up in the list.
    Cb_Field->setEditable(true);
    Cb_Field->setInsertPolicy(QComboBox::NoInsert);
    Cb_Field->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("&Field:"), Cb_Field);

    Grp_Picture = group("Grp_Picture", QStringLiteral("Picture"), &form);
    // The index is the meaning: 0 is a file and 1 is a field, in editPictureSource() as in
    // refreshObjects().
    Cb_PictureSource = comboBox("Cb_PictureSource", {QStringLiteral("A file"), QStringLiteral("A data field")});
    form->addRow(QStringLiteral("&Source:"), Cb_PictureSource);
    auto* fileRow = new QHBoxLayout;
    Edt_PictureFile = named<QLineEdit>("Edt_PictureFile");
    Btn_PictureFile = named<QPushButton>("Btn_PictureFile", QStringLiteral("&Browse..."));
    fileRow->addWidget(Edt_PictureFile, 1);
    fileRow->addWidget(Btn_PictureFile);
    form->addRow(QStringLiteral("File:"), fileRow);
    // The enum value travels as item data, so these entries can be reordered freely, unlike those
    // of the alignment, gradient and line style boxes.
    Cb_Fit = named<QComboBox>("Cb_Fit");
    Cb_Fit->addItem(QStringLiteral("Fit (whole picture)"), int(ReportPictureFit::Fit));
    Cb_Fit->addItem(QStringLiteral("Fill (edges cut)"), int(ReportPictureFit::Fill));
    Cb_Fit->addItem(QStringLiteral("Stretch"), int(ReportPictureFit::Stretch));
    form->addRow(QStringLiteral("Si&zing:"), Cb_Fit);

    Grp_Font = group("Grp_Font", QStringLiteral("Font"), &form);
    Cb_FontFamily = comboBox("Cb_FontFamily", QFontDatabase::families());
    Cb_FontFamily->setEditable(true);
    Cb_FontFamily->setInsertPolicy(QComboBox::NoInsert);
    Cb_FontFamily->setToolTip(QStringLiteral("One family, or several separated by commas: the first the system has is used"));
    // By default a combo box asks for the width of its longest entry. Asking for 12 characters
    // keeps a long font name from making the panel's content wider than the panel.
    Cb_FontFamily->setMinimumContentsLength(12);
    Cb_FontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    form->addRow(QStringLiteral("F&amily:"), Cb_FontFamily);
    Edt_FontSize = named<QDoubleSpinBox>("Edt_FontSize");
    Edt_FontSize->setRange(1, 500);
    Edt_FontSize->setDecimals(2);
    Edt_FontSize->setSuffix(QStringLiteral(" pt"));
    Edt_FontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Si&ze:"), Edt_FontSize);
    makeToggles(&ReportDesignerProperties::Grp_Font);
    form->addRow(checkRow({Chk_Bold, Chk_Italic, Chk_Underline}));
    Btn_TextColor = colorButton("Btn_TextColor", false);
    form->addRow(QStringLiteral("Text &colour:"), Btn_TextColor);

    Grp_Layout = group("Grp_Layout", QStringLiteral("Alignment"), &form);
    // The index is cast to ReportHAlign and back, so the entries must stay in the order of the
    // enum. The same holds for ReportVAlign in the next box.
    Cb_HAlign = comboBox("Cb_HAlign", {QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right"),
                                       QStringLiteral("Justify")});
    form->addRow(QStringLiteral("Ho&rizontal:"), Cb_HAlign);
    Cb_VAlign = comboBox("Cb_VAlign", {QStringLiteral("Top"), QStringLiteral("Centre"), QStringLiteral("Bottom")});
    form->addRow(QStringLiteral("&Vertical:"), Cb_VAlign);
    makeToggles(&ReportDesignerProperties::Grp_Layout);
    for (QCheckBox* box : {Chk_WordWrap, Chk_Shrink, Chk_RemoveBlankLines})
        form->addRow(box);
    Edt_Padding = lengthBox("Edt_Padding", 0, 10000);
    form->addRow(QStringLiteral("Paddin&g:"), Edt_Padding);

    Grp_Frame = group("Grp_Frame", QStringLiteral("Frame and fill"), &form);
    for (const FrameSide& side : kFrameSides)
        this->*side.box = named<QCheckBox>(side.name, QString::fromUtf8(side.text));
    auto* framesLabel = new QLabel(QStringLiteral("Fra&me:"), inner);
    framesLabel->setBuddy(Chk_FrameLeft);
    form->addRow(framesLabel, checkRow({Chk_FrameLeft, Chk_FrameTop, Chk_FrameRight, Chk_FrameBottom}));
    Btn_FillColor = colorButton("Btn_FillColor", true);
    form->addRow(QStringLiteral("Fill c&olour:"), Btn_FillColor);
    // In the order of ReportGradient, since the index is cast to it.
    Cb_Gradient = comboBox("Cb_Gradient", {QStringLiteral("None"), QStringLiteral("Top to bottom"),
                                           QStringLiteral("Left to right"), QStringLiteral("Diagonal")});
    form->addRow(QStringLiteral("Gradient st&yle:"), Cb_Gradient);
    Btn_Fill2Color = colorButton("Btn_Fill2Color", false);
    form->addRow(QStringLiteral("Gradient end:"), Btn_Fill2Color);
    Edt_Radius = lengthBox("Edt_Radius", 0, 10000);
    form->addRow(QStringLiteral("Corner radius:"), Edt_Radius);

    Grp_Pen = group("Grp_Pen", QStringLiteral("Line"), &form);
    Btn_LineColor = colorButton("Btn_LineColor", true);
    form->addRow(QStringLiteral("Line colour:"), Btn_LineColor);
    Edt_LineWidth = lengthBox("Edt_LineWidth", 0, 100);
    // Lines are thin, so the arrows go by a tenth of a millimetre instead of the half that
    // lengthBox() sets.
    Edt_LineWidth->setSingleStep(0.1);
    form->addRow(QStringLiteral("Line width:"), Edt_LineWidth);
    // In the order of ReportLineStyle. The last entry is there to show a style read from a report;
    // choosing it changes nothing.
    Cb_LineStyle = comboBox("Cb_LineStyle", {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                                             QStringLiteral("Dash-dot"), QStringLiteral("Own dashes")});
    form->addRow(QStringLiteral("Line &style:"), Cb_LineStyle);

    Grp_Band = group("Grp_Band", QStringLiteral("Band"), &form);
    Lbl_BandKind = noteLabel("Lbl_BandKind");
    form->addRow(Lbl_BandKind);
    Edt_BandName = named<QLineEdit>("Edt_BandName");
    form->addRow(QStringLiteral("&Name:"), Edt_BandName);
    // A band can't be given a height of zero here, the least is a tenth of a millimetre.
    Edt_BandHeight = lengthBox("Edt_BandHeight", 0.1, 10000);
    form->addRow(QStringLiteral("&Height:"), Edt_BandHeight);
    Cb_BandDataSet = comboBox("Cb_BandDataSet", {currentCardDataSetName(), listedCardsDataSetName()});
    Cb_BandDataSet->setToolTip(QStringLiteral("frxDBDataset1: once, for the current card; frxDBDataset_Print: once "
                                              "for every listed card"));
    form->addRow(QStringLiteral("&Data set:"), Cb_BandDataSet);

    Grp_Report = group("Grp_Report", QStringLiteral("Report"), &form);
    Edt_ReportName = named<QLineEdit>("Edt_ReportName");
    form->addRow(QStringLiteral("&Name:"), Edt_ReportName);
    Edt_Description = named<QPlainTextEdit>("Edt_Description");
    Edt_Description->setTabChangesFocus(true);
    Edt_Description->setFixedHeight(Edt_Description->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(QStringLiteral("&Description:"), Edt_Description);
    Edt_PageName = named<QLineEdit>("Edt_PageName");
    form->addRow(QStringLiteral("&Page name:"), Edt_PageName);
    Lbl_PageSize = noteLabel("Lbl_PageSize");
    form->addRow(Lbl_PageSize);
    Btn_PageSetup = named<QPushButton>("Btn_PageSetup", QStringLiteral("Page &Set-up..."));
    form->addRow(Btn_PageSetup);

    column->addStretch(1);
    // Enter in a field finishes the field; it never presses one of these buttons.
    for (QPushButton* b : inner->findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

// Which signal is used matters. activated and clicked come from the user alone, while valueChanged
// and textChanged also follow a change made by code, which is why refresh() fills those editors
// through the blocking helpers. editingFinished comes with Enter and when the focus leaves, so a
// name is written once and not per letter.
void ReportDesignerProperties::connectEditors()
{
    connect(Edt_Name, &QLineEdit::editingFinished, this, [this] {
        const QString name = Edt_Name->text().trimmed();
        // The name is captured by value and the test is any, so it would go to all selected
        // objects; refreshObjects() disables the editor unless exactly one is selected.
        edit(QStringLiteral("Rename"), any, [name](ReportObject& o) { o.name = name; });
    });
    QDoubleSpinBox* position[] = {Edt_Left, Edt_Top, Edt_Width, Edt_Height};
    for (int i = 0; i < 4; ++i)
        connect(position[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) { editPosition(i, v); });

    connect(Edt_Text, &QPlainTextEdit::textChanged, this, [this] {
        // The problem note follows each keystroke, and the text is written even while it has a
        // problem, so a half-typed "[Na" is kept. Typing passes kMergeKeyTyping with each of its
        // edits.
        const QString text = Edt_Text->toPlainText();
        Lbl_TextProblem->setText(reportTextProblem(text));
        Lbl_TextProblem->setVisible(!Lbl_TextProblem->text().isEmpty());
        edit(
            QStringLiteral("Type text"), [](const ReportObject& o) { return o.kind == ReportObjectKind::Text; },
            [text](ReportObject& o) { o.text = text; }, kMergeKeyTyping);
    });
    connect(Btn_InsertField, &QPushButton::clicked, this, [this] {
        // The fields offered are those of the first object's band. With no chooser installed, or
        // an empty answer from it, the text stays as it was.
        const QList<ReportItemRef> selected = m_doc->selectedObjects();
        if (selected.isEmpty() || !chooseFieldExpression)
            return;
        const QString expression = chooseFieldExpression(bandDataSetOf(selected.front()));
        if (expression.isEmpty())
            return;
        Edt_Text->setFocus();
        // Goes in at the cursor, or in place of the text marked there. It raises textChanged, so
        // the handler above writes it to the document and nothing more is needed here.
        Edt_Text->insertPlainText(expression);
    });

    connect(Cb_DataSet, &QComboBox::activated, this, [this] {
        // The list is refilled for the new data set first; the field's name survives that, and
        // editField() then stores both together.
        fillFieldList(Cb_DataSet->currentData().toString());
        editField();
    });
    connect(Cb_Field, &QComboBox::activated, this, [this] { editField(); });
    connect(Cb_Field->lineEdit(), &QLineEdit::editingFinished, this, [this] { editField(); });

    connect(Cb_PictureSource, &QComboBox::activated, this, &ReportDesignerProperties::editPictureSource);
    connect(Edt_PictureFile, &QLineEdit::editingFinished, this, [this] {
        const QString file = Edt_PictureFile->text().trimmed();
        if (file.isEmpty()) {
            refresh(); // a picture needs its file; an emptied name is taken back
            return;
        }
        editPictureFile(file);
    });
    connect(Btn_PictureFile, &QPushButton::clicked, this, [this] {
        // The chooser is an optional callback. Without it, or when it is cancelled, the file is
        // empty and the picture keeps its source.
        const QString file = choosePictureFile ? choosePictureFile() : QString();
        if (!file.isEmpty())
            editPictureFile(file);
    });
    connect(Cb_Fit, &QComboBox::activated, this, [this] {
        const auto fit = ReportPictureFit(Cb_Fit->currentData().toInt());
        edit(QStringLiteral("Picture sizing"), isPicture, [fit](ReportObject& o) { o.fit = fit; });
    });

    auto applyFamily = [this] {
        // Reached by choosing from the list and by finishing typing. An empty family is not
        // stored: refresh() puts the old one back.
        const QString family = Cb_FontFamily->currentText().trimmed();
        if (family.isEmpty()) {
            refresh();
            return;
        }
        edit(QStringLiteral("Font"), isText, [family](ReportObject& o) { o.font.family = family; });
    };
    connect(Cb_FontFamily, &QComboBox::activated, this, applyFamily);
    connect(Cb_FontFamily->lineEdit(), &QLineEdit::editingFinished, this, applyFamily);
    // The state of the clicked box goes to all selected texts, so a mixed selection becomes
    // uniform: with one bold and one plain text, checking the box leaves both bold.
    for (const TextToggle& t : kTextToggles)
        connect(this->*t.box, &QCheckBox::clicked, this, [this, &t](bool on) {
            edit(QString::fromUtf8(t.what), isText, [&t, on](ReportObject& o) { t.flag(o) = on; });
        });
    // Holding an arrow down sends one valueChanged for each step, and each becomes an edit; typed
    // digits count only once the number is complete.
    for (const NumberEdit& n : kNumberEdits)
        connect(this->*n.editor, &QDoubleSpinBox::valueChanged, this, [this, &n](double v) {
            edit(QString::fromUtf8(n.what), n.fits, [&n, v](ReportObject& o) { n.value(o) = v; });
        });
    for (const ColorEdit& c : kColorEdits)
        connect(this->*c.editor, &QToolButton::clicked, this, [this, &c] {
            pickColor(this->*c.editor, QString::fromUtf8(c.what), c.fits, c.value);
        });

    connect(Cb_HAlign, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("Alignment"), isText, [index](ReportObject& o) { o.hAlign = ReportHAlign(index); });
    });
    connect(Cb_VAlign, &QComboBox::activated, this, [this](int index) {
        edit(QStringLiteral("Alignment"), isText, [index](ReportObject& o) { o.vAlign = ReportVAlign(index); });
    });

    for (const FrameSide& side : kFrameSides)
        connect(this->*side.box, &QCheckBox::clicked, this, &ReportDesignerProperties::editFrame);
    // The front action is the "No Colour" entry that colorButton() added; it exists because this
    // button was made with allowNone.
    connect(Btn_FillColor->menu()->actions().front(), &QAction::triggered, this, [this] {
        edit(QStringLiteral("No fill"), isBox, [](ReportObject& o) {
            o.fill = QColor();
            o.gradient = ReportGradient::None; // a gradient needs its first colour
        });
    });
    connect(Cb_Gradient, &QComboBox::activated, this, [this](int index) {
        // Choosing None leaves both colours in the object, so turning the gradient on again brings
        // the same ones back. An object without a fill that is set to "Top to bottom" gets both
        // defaults below.
        const auto gradient = ReportGradient(index);
        edit(QStringLiteral("Gradient"), isBox, [gradient](ReportObject& o) {
            o.gradient = gradient;
            // A gradient runs between two colours: missing ones start as white to light grey.
            if (gradient != ReportGradient::None) {
                if (!o.fill.isValid())
                    o.fill = QColor(Qt::white);
                if (!o.fill2.isValid())
                    o.fill2 = QColor(0xd9, 0xe2, 0xec);
            }
        });
    });

    connect(Btn_LineColor->menu()->actions().front(), &QAction::triggered, this, [this] {
        // An invalid colour stands for no line, and showColor() displays it as "none". The width
        // and the style are kept for when a colour is chosen again.
        edit(QStringLiteral("No line"), any, [](ReportObject& o) { o.lineColor = QColor(); });
    });
    connect(Cb_LineStyle, &QComboBox::activated, this, [this](int index) {
        const auto style = ReportLineStyle(index);
        // Choosing "Own dashes" by hand has no pattern to go with it, so the refresh sets the list
        // back to the style the object has.
        if (style == ReportLineStyle::Custom) {
            refresh(); // own dashes are written in the file; the list only shows them
            return;
        }
        edit(QStringLiteral("Line style"), any, [style](ReportObject& o) {
            o.lineStyle = style;
            // The pattern belongs to the own dashes only, so it goes when a named style takes
            // over.
            o.dashPattern.clear();
        });
    });

    connect(Edt_BandName, &QLineEdit::editingFinished, this, [this] {
        const QString name = Edt_BandName->text().trimmed();
        m_doc->editBand(m_doc->selectedBand(), QStringLiteral("Rename band"), [name](ReportBand& b) { b.name = name; });
    });
    // The band is looked up when the signal arrives, not when it is connected, so one connection
    // serves whichever band is selected at the time.
    connect(Edt_BandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_updating)
            return;
        m_doc->editBand(m_doc->selectedBand(), QStringLiteral("Band height"), [v](ReportBand& b) { b.height = v; });
    });
    connect(Cb_BandDataSet, &QComboBox::activated, this, [this] {
        const QString set = Cb_BandDataSet->currentText();
        m_doc->editBand(m_doc->selectedBand(), QStringLiteral("Band data set"), [set](ReportBand& b) { b.dataSet = set; });
    });

    connect(Edt_ReportName, &QLineEdit::editingFinished, this, [this] {
        const QString name = Edt_ReportName->text().trimmed();
        m_doc->change(QStringLiteral("Report name"), [name](ReportTemplate& t) { t.name = name; });
    });
    connect(Edt_Description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        const QString text = Edt_Description->toPlainText();
        m_doc->change(
            QStringLiteral("Description"), [text](ReportTemplate& t) { t.description = text; }, m_doc->selection(),
            kMergeKeyTyping);
    });
    connect(Edt_PageName, &QLineEdit::editingFinished, this, [this] {
        const QString name = Edt_PageName->text().trimmed();
        // The page's index is taken before the change and copied into the lambda, which then finds
        // the page inside the template it is given.
        const int page = m_doc->pageIndex();
        m_doc->change(QStringLiteral("Page name"), [name, page](ReportTemplate& t) { t.pages[size_t(page)].name = name; });
    });
    connect(Btn_PageSetup, &QPushButton::clicked, this, &ReportDesignerProperties::pageSetupRequested);
}

// The common way for an object property into the document. It does nothing during a refresh, and
// it skips selected objects that don't fit: bold on a text and a line together changes the text
// only. The inner lambda refers to the parameters of this call, so editObjects() must have
// finished with it by the time it returns.
void ReportDesignerProperties::edit(const QString& what, const std::function<bool(const ReportObject&)>& fits,
                                    const std::function<void(ReportObject&)>& change, int mergeKey)
{
    if (m_updating)
        return;
    m_doc->editObjects(
        what,
        [&](ReportObject& o) {
            if (fits(o))
                change(o);
        },
        mergeKey);
}

// Writes one of the four position boxes, 0 to 3 from left to height, into all selected objects. If
// they are all lines, the boxes are the coordinates of the two ends; otherwise they are left, top,
// width and height. This choice must match allLines in refreshObjects(), or a number would be
// stored as something other than its label says. Several objects get the same value, so setting
// the left edge lines them up.
void ReportDesignerProperties::editPosition(int which, double value)
{
    if (m_updating)
        return;
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    // Starts as false for an empty selection and stays true only while each object looked at is a
    // line.
    bool lines = !selected.isEmpty();
    for (const ReportItemRef& ref : selected)
        lines = lines && m_doc->object(ref).kind == ReportObjectKind::Line;
    value = roundMm(value);
    m_doc->editObjects(QStringLiteral("Position"), [&](ReportObject& o) {
        QRectF g = o.geometry;
        if (lines) {
            // A line's boxes are its two ends.
            switch (which) {
            case 0:
                // setLeft() moves this edge and leaves the other, so just the start of the line
                // moves: a line from x = 10 to x = 50 given 20 runs from 20 to 50. The rectangle
                // may end up with a negative width, and that is kept, since it tells which end is
                // the start.
                g.setLeft(value);
                break;
            case 1:
                g.setTop(value);
                break;
            case 2:
                g.setRight(value);
                break;
            default:
                g.setBottom(value);
                break;
            }
            o.geometry = g;
            return;
        }
        // A line in a mixed selection can run backwards, so its left and top are taken from the
        // normalized box while g itself keeps its direction. A line from x = 50 to x = 30 given a
        // left of 10 moves by 10 - 30 = -20 and then runs from 30 to 10.
        const QRectF box = g.normalized();
        switch (which) {
        case 0:
            g.translate(value - box.left(), 0);
            break;
        case 1:
            g.translate(0, value - box.top());
            break;
        case 2:
            // Sizes apply to boxes only, and they grow from the top left corner. A line selected
            // with them keeps its length.
            if (o.kind != ReportObjectKind::Line)
                g = QRectF(box.left(), box.top(), value, box.height());
            break;
        default:
            if (o.kind != ReportObjectKind::Line)
                g = QRectF(box.left(), box.top(), box.width(), value);
            break;
        }
        // The two corners are rounded rather than the corner and the size, so the right and lower
        // edges land on rounded positions as well, and the remainders of the floating-point sums
        // don't build up.
        o.geometry = QRectF(QPointF(roundMm(g.left()), roundMm(g.top())), QPointF(roundMm(g.right()), roundMm(g.bottom())));
    });
}

// Stores the field and its data set together, from whichever of the two boxes was changed. The
// data set comes from the item data, so the entry for the band's own stores its empty name and not
// its label.
void ReportDesignerProperties::editField()
{
    if (m_updating)
        return;
    const QString field = Cb_Field->currentText().trimmed();
    const QString dataSet = Cb_DataSet->currentData().toString();
    if (field.isEmpty()) {
        refresh(); // a field object needs its field; an emptied one is taken back
        return;
    }
    edit(
        QStringLiteral("Data field"),
        [](const ReportObject& o) {
            // Pictures count only if they already come from a field. Without this test, a file
            // picture selected along with a data field would be turned into a field picture.
            return o.kind == ReportObjectKind::Field || (o.kind == ReportObjectKind::Picture && !o.field.isEmpty());
        },
        [&](ReportObject& o) {
            o.field = field;
            o.dataSet = dataSet;
        });
}

// Index 0 asks for a file and index 1 goes over to a field. In either case the list has already
// changed by the time this runs.
void ReportDesignerProperties::editPictureSource(int index)
{
    if (m_updating)
        return;
    if (index == 0) {
        const QString file = choosePictureFile ? choosePictureFile() : QString();
        if (file.isEmpty()) {
            // Nothing was chosen, so the refresh sets the list back to the picture's present
            // source.
            refresh();
            return;
        }
        editPictureFile(file);
        return;
    }
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    if (selected.isEmpty())
        return;
    // The name standing in Cb_Field is used if there is one; otherwise it is the first field of
    // the band's data set, or "Memo" when no fields are known for it. The name can't be left
    // empty, because a non-empty field is what marks a picture as coming from a field.
    const QStringList names = fieldNamesOf(bandDataSetOf(selected.front()));
    const QString field = Cb_Field->currentText().trimmed().isEmpty() ? names.value(0, QStringLiteral("Memo"))
                                                                      : Cb_Field->currentText().trimmed();
    edit(QStringLiteral("Picture from a field"), isPicture, [&](ReportObject& o) {
        // File and field exclude each other: setting one clears the other, here and in
        // editPictureFile().
        o.file.clear();
        o.field = field;
    });
}

// Clearing the field is what makes this a file picture for the rest of the panel, which tests
// field.isEmpty(). Other kinds of object in the selection are left alone.
void ReportDesignerProperties::editPictureFile(const QString& file)
{
    edit(QStringLiteral("Picture file"), isPicture, [&](ReportObject& o) {
        o.file = file;
        o.field.clear();
        o.dataSet.clear();
    });
}

// Reads all four boxes instead of the one clicked and writes the whole set of sides: with Left and
// Top checked, the frame is FrameLeft | FrameTop. For several objects the boxes show the first
// one's frame, so a click gives them all that frame with the one side changed.
void ReportDesignerProperties::editFrame()
{
    int frame = FrameNone;
    for (const FrameSide& side : kFrameSides)
        if ((this->*side.box)->isChecked())
            frame |= side.side;
    edit(QStringLiteral("Frame"), isBox, [frame](ReportObject& o) { o.frame = frame; });
}

// Starts from the colour that showColor() left on the button. The button is not repainted here; it
// follows when the refresh shows the document's new colour.
void ReportDesignerProperties::pickColor(QToolButton* button, const QString& what,
                                         bool (*fits)(const ReportObject&), QColor& (*color)(ReportObject&))
{
    const QColor chosen = colorChooser()(button->property("color").value<QColor>(), window());
    if (!chosen.isValid())
        return;
    edit(what, fits, [&](ReportObject& o) { color(o) = chosen; });
}

// Puts a square swatch and the colour's name on a button. Call it for each colour shown, because
// it also stores the colour that pickColor() starts from.
void ReportDesignerProperties::showColor(QToolButton* button, const QColor& color)
{
    button->setProperty("color", color);
    const int side = button->fontMetrics().height();
    QPixmap swatch(side, side);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    if (color.isValid()) {
        p.fillRect(QRect(0, 0, side, side), color);
    } else {
        // No colour is drawn as a white square with a red stroke from the lower left to the upper
        // right, which tells it apart from a white fill.
        p.fillRect(QRect(0, 0, side, side), Qt::white);
        p.setPen(QPen(QColor(0xb3, 0x26, 0x1e), 1.5));
        p.drawLine(QPointF(1, side - 1), QPointF(side - 1, 1));
    }
    p.setPen(QColor(0x5b, 0x67, 0x70));
    // An outline one pixel wide reaches one pixel beyond the size of its rectangle, so side - 1
    // keeps it inside the swatch: for 16 pixels it covers 0 to 15.
    p.drawRect(QRect(0, 0, side - 1, side - 1));
    // Painting has to end before the icon takes the pixmap.
    p.end();
    button->setIcon(QIcon(swatch));
    // An opaque colour reads #rrggbb. With transparency the alpha comes first, so red at alpha 128
    // reads #80ff0000.
    button->setText(color.isValid() ? color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb)
                                    : QStringLiteral("none"));
}

// Only data bands run through a data set of their own; on the other bands, fields take their
// values from the current card.
QString ReportDesignerProperties::bandDataSetOf(const ReportItemRef& ref) const
{
    const ReportBand& band = m_doc->band(ref.band);
    return band.kind == ReportBandKind::Data ? band.dataSet : currentCardDataSetName();
}

// Replaces all the lists. The keys are put in lower case, and fieldNamesOf() does the same with
// what it looks up, so data set names match whatever their case. The refresh brings the new names
// into a field list that is on show.
void ReportDesignerProperties::setFieldNames(const QHash<QString, QStringList>& fields)
{
    m_fields.clear();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_fields.insert(it.key().toLower(), it.value());
    refresh();
}

// An unknown data set gives an empty list, not an error; the field can still be typed.
QStringList ReportDesignerProperties::fieldNamesOf(const QString& dataSet) const
{
    return m_fields.value(dataSet.toLower());
}

// Offers the fields of a data set, where an empty name means that of the first selected object's
// band, or the current card when nothing is selected.
void ReportDesignerProperties::fillFieldList(const QString& dataSet)
{
    QString set = dataSet;
    if (set.isEmpty()) {
        const QList<ReportItemRef> selected = m_doc->selectedObjects();
        set = selected.isEmpty() ? currentCardDataSetName() : bandDataSetOf(selected.front());
    }
    // Clearing the list and adding entries changes the edit line too, as an empty combo box
    // selects the first entry it gets. The text is therefore saved and put back, whether or not
    // the new list has it.
    const QString text = Cb_Field->currentText();
    const QSignalBlocker block(Cb_Field);
    Cb_Field->clear();
    Cb_Field->addItems(fieldNamesOf(set));
    Cb_Field->setEditText(text);
}

// Takes the keyboard to the editor that matters most for the selection, going by the first object,
// and scrolls it into view. Lines, rectangles and ellipses have no content, so they go to the
// position instead.
void ReportDesignerProperties::focusContent()
{
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    if (selected.isEmpty()) {
        QWidget* first = m_doc->selectedBand() >= 0 ? static_cast<QWidget*>(Edt_BandHeight) : Edt_ReportName;
        ensureWidgetVisible(first);
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    switch (m_doc->object(selected.front()).kind) {
    case ReportObjectKind::Text:
        ensureWidgetVisible(Edt_Text);
        Edt_Text->setFocus(Qt::OtherFocusReason);
        // Focus given by code doesn't mark the text, so it is marked here and typing replaces it.
        Edt_Text->selectAll();
        break;
    case ReportObjectKind::Field:
        ensureWidgetVisible(Cb_Field);
        Cb_Field->setFocus(Qt::OtherFocusReason);
        Cb_Field->lineEdit()->selectAll();
        break;
    case ReportObjectKind::Picture:
        ensureWidgetVisible(Cb_PictureSource);
        Cb_PictureSource->setFocus(Qt::OtherFocusReason);
        break;
    default:
        ensureWidgetVisible(Edt_Left);
        Edt_Left->setFocus(Qt::OtherFocusReason);
        break;
    }
}

// Fills the panel anew from the document. Objects come before a band, and the report shows only
// when neither is selected. The refresh... functions fill their editors and note their groups in
// m_shown; visibility is settled once at the end.
void ReportDesignerProperties::refresh()
{
    // Handlers that test this flag ignore what the editors send until it is cleared. The signal
    // blockers don't cover everything: an editor that is disabled or hidden while it has the focus
    // sends editingFinished.
    m_updating = true;
    const QList<ReportItemRef> selected = m_doc->selectedObjects();
    const int band = m_doc->selectedBand();
    m_shown.clear();
    if (!selected.isEmpty())
        refreshObjects(selected);
    else if (band >= 0)
        refreshBand(band);
    else
        refreshReport();
    // Only groups that go away are hidden: hiding the one being typed in would take the focus
    // from the person typing.
    for (QGroupBox* g : {Grp_Object, Grp_Position, Grp_Text, Grp_Field, Grp_Picture, Grp_Font, Grp_Layout, Grp_Frame,
                         Grp_Pen, Grp_Band, Grp_Report})
        g->setVisible(m_shown.contains(g));
    // Cleared only after the groups are hidden, since hiding is one of the things that can make an
    // editor send its value.
    m_updating = false;
}

// Shows values of the first object that has them, while an edit goes to all that fit: the position
// and the line come from the first object, the font from the first text, the fill and the frame
// from the first box. The pointers kept here are good only as long as the document doesn't change,
// so nothing in this function may edit it.
void ReportDesignerProperties::refreshObjects(const QList<ReportItemRef>& selected)
{
    const ReportObject& first = m_doc->object(selected.front());
    bool allLines = true;
    bool anyText = false;
    bool anyBox = false;
    bool anyRect = false;
    bool anyPicture = false;
    const ReportObject* firstText = nullptr;
    const ReportObject* firstBox = nullptr;
    for (const ReportItemRef& ref : selected) {
        const ReportObject& o = m_doc->object(ref);
        allLines = allLines && o.kind == ReportObjectKind::Line;
        anyRect = anyRect || o.kind == ReportObjectKind::Rect;
        anyPicture = anyPicture || o.kind == ReportObjectKind::Picture;
        if (o.drawsText() && !firstText)
            firstText = &o;
        if (o.kind != ReportObjectKind::Line && !firstBox)
            firstBox = &o;
        anyText = anyText || o.drawsText();
        anyBox = anyBox || o.kind != ReportObjectKind::Line;
    }

    m_shown.insert(Grp_Object);
    Lbl_Kind->setText(selected.size() == 1 ? kindName(first.kind)
                                           : QStringLiteral("%1 objects; changes apply to each").arg(selected.size()));
    // A name belongs to a single object, so with several selected the editor is empty and
    // disabled.
    Edt_Name->setEnabled(selected.size() == 1);
    setLine(Edt_Name, selected.size() == 1 ? first.name : QString());

    m_shown.insert(Grp_Position);
    const QStringList names = allLines ? QStringList{QStringLiteral("Start &X:"), QStringLiteral("Start &Y:"),
                                                     QStringLiteral("&End X:"), QStringLiteral("End Y:")}
                                       : QStringList{QStringLiteral("&Left:"), QStringLiteral("&Top:"),
                                                     QStringLiteral("&Width:"), QStringLiteral("&Height:")};
    for (int i = 0; i < 4; ++i)
        static_cast<QLabel*>(m_lineLabels[i])->setText(names[i]);
    // Must be set before the values: setValue() clamps, so with a minimum of 0 a line ending at x
    // = -5 would show as ending at 0.
    const double widthMin = allLines ? -10000 : 0;
    for (QDoubleSpinBox* box : {Edt_Width, Edt_Height}) {
        // Raising the minimum from -10000 back to 0 can change the number in the box, and without
        // the block this would be sent out as an edit.
        const QSignalBlocker block(box);
        box->setMinimum(widthMin);
    }
    // For lines the rectangle is taken as it is, because left and top are the start, right and
    // bottom the end, and normalizing could swap them. Boxes show their normalized place and size.
    const QRectF g = allLines ? first.geometry : first.geometry.normalized();
    setSpin(Edt_Left, g.left());
    setSpin(Edt_Top, g.top());
    setSpin(Edt_Width, allLines ? g.right() : g.width());
    setSpin(Edt_Height, allLines ? g.bottom() : g.height());
    Edt_Width->setEnabled(allLines || anyBox);
    Edt_Height->setEnabled(allLines || anyBox);

    // Text is edited for one object at a time, so a selection of several doesn't show this group
    // even if all are texts.
    if (selected.size() == 1 && first.kind == ReportObjectKind::Text) {
        m_shown.insert(Grp_Text);
        setPlain(Edt_Text, first.text);
        Lbl_TextProblem->setText(reportTextProblem(first.text));
        Lbl_TextProblem->setVisible(!Lbl_TextProblem->text().isEmpty());
    }
    // Goes by the first object alone, unlike the groups for text, boxes and pictures, which appear
    // as soon as one selected object needs them.
    const bool fieldShown = first.kind == ReportObjectKind::Field
        || (first.kind == ReportObjectKind::Picture && !first.field.isEmpty());
    if (fieldShown) {
        m_shown.insert(Grp_Field);
        const int setIndex = Cb_DataSet->findData(first.dataSet, Qt::UserRole, Qt::MatchFixedString);
        // A report may name a data set that the list doesn't offer. It is added, so that the box
        // shows what is stored and a later edit of the field keeps it; it stays in the list
        // afterwards.
        if (setIndex < 0) {
            const QSignalBlocker block(Cb_DataSet);
            Cb_DataSet->addItem(first.dataSet, first.dataSet);
        }
        setCombo(Cb_DataSet, Cb_DataSet->findData(first.dataSet, Qt::UserRole, Qt::MatchFixedString));
        fillFieldList(first.dataSet);
        // Comes after filling the list, which puts back the text of the object shown before.
        setComboText(Cb_Field, first.field);
    }
    if (anyPicture) {
        m_shown.insert(Grp_Picture);
        const ReportObject* picture = nullptr;
        for (const ReportItemRef& ref : selected)
            if (!picture && m_doc->object(ref).kind == ReportObjectKind::Picture)
                picture = &m_doc->object(ref);
        // A picture with a field comes from that field, whatever else it holds. The pointer is set
        // because anyPicture was found true over the same selection.
        setCombo(Cb_PictureSource, picture->field.isEmpty() ? 0 : 1);
        setLine(Edt_PictureFile, picture->file);
        Edt_PictureFile->setEnabled(picture->field.isEmpty());
        Btn_PictureFile->setEnabled(picture->field.isEmpty());
        setCombo(Cb_Fit, Cb_Fit->findData(int(picture->fit)));
    }
    if (anyText) {
        m_shown.insert(Grp_Font);
        m_shown.insert(Grp_Layout);
        setComboText(Cb_FontFamily, firstText->font.family);
        setSpin(Edt_FontSize, firstText->font.size);
        setCheck(Chk_Bold, firstText->font.bold);
        setCheck(Chk_Italic, firstText->font.italic);
        setCheck(Chk_Underline, firstText->font.underline);
        showColor(Btn_TextColor, firstText->textColor);
        setCombo(Cb_HAlign, int(firstText->hAlign));
        setCombo(Cb_VAlign, int(firstText->vAlign));
        setCheck(Chk_WordWrap, firstText->wordWrap);
        setCheck(Chk_Shrink, firstText->shrinkToFit);
        setCheck(Chk_RemoveBlankLines, firstText->removeBlankLines);
        setSpin(Edt_Padding, firstText->padding);
    }
    if (anyBox) {
        m_shown.insert(Grp_Frame);
        for (const FrameSide& side : kFrameSides)
            setCheck(this->*side.box, firstBox->frame & side.side);
        showColor(Btn_FillColor, firstBox->fill);
        setCombo(Cb_Gradient, int(firstBox->gradient));
        showColor(Btn_Fill2Color, firstBox->fill2);
        // The end colour has a use only while there is a gradient; it is still shown and kept when
        // there is none.
        Btn_Fill2Color->setEnabled(firstBox->gradient != ReportGradient::None);
        Edt_Radius->setEnabled(anyRect);
        // Taken from the first rectangle, which need not be the first box: with an ellipse
        // selected before a rectangle, the rectangle's radius is shown. Without a rectangle it
        // stays 0 and the editor is disabled.
        double radius = 0;
        for (const ReportItemRef& ref : selected)
            if (m_doc->object(ref).kind == ReportObjectKind::Rect) {
                radius = m_doc->object(ref).radius;
                break;
            }
        setSpin(Edt_Radius, radius);
    }
    // Shown for any selection, since lines use it to draw themselves and boxes to draw their
    // frame.
    m_shown.insert(Grp_Pen);
    showColor(Btn_LineColor, first.lineColor);
    setSpin(Edt_LineWidth, first.lineWidth);
    setCombo(Cb_LineStyle, int(first.lineStyle));
}

// Shows one band. Editors that don't apply to its kind are disabled rather than hidden, so the
// group keeps its shape as the selection goes from band to band.
void ReportDesignerProperties::refreshBand(int band)
{
    const ReportBand& b = m_doc->band(band);
    m_shown.insert(Grp_Band);
    Lbl_BandKind->setText(bandKindName(b.kind));
    setLine(Edt_BandName, b.name);
    Edt_BandHeight->setEnabled(b.kind != ReportBandKind::Background);
    // The background covers the whole sheet, so the page's height is shown in place of its own,
    // and it can't be edited.
    setSpin(Edt_BandHeight, b.kind == ReportBandKind::Background ? m_doc->page().height : b.height);
    Cb_BandDataSet->setEnabled(b.kind == ReportBandKind::Data);
    // As with the objects, a data set name that isn't in the list is added so that it can be shown
    // and isn't replaced by another.
    if (b.kind == ReportBandKind::Data && Cb_BandDataSet->findText(b.dataSet) < 0) {
        const QSignalBlocker block(Cb_BandDataSet);
        Cb_BandDataSet->addItem(b.dataSet);
    }
    setCombo(Cb_BandDataSet, b.kind == ReportBandKind::Data ? Cb_BandDataSet->findText(b.dataSet) : -1);
}

// Shown when no object or band is selected: the report's name and description, and the name and
// paper of the current page. The paper is only displayed; it is changed through the page set-up
// button.
void ReportDesignerProperties::refreshReport()
{
    m_shown.insert(Grp_Report);
    const ReportTemplate& t = m_doc->report();
    setLine(Edt_ReportName, t.name);
    setPlain(Edt_Description, t.description);
    const ReportPage& page = m_doc->page();
    setLine(Edt_PageName, page.name);
    // The name is empty for a size that has none, and then the text starts with the measures: 100
    // by 150 gives "Paper: 100 x 150 mm" and the orientation.
    const QString paper = reportPaperName(QSizeF(page.width, page.height));
    Lbl_PageSize->setText(QStringLiteral("Paper: %1%2 x %3 mm, %4")
                              .arg(paper.isEmpty() ? QString() : paper + QStringLiteral(", "),
                                   QString::number(page.width), QString::number(page.height),
                                   page.landscape() ? QStringLiteral("landscape") : QStringLiteral("portrait")));
}

} // namespace vlm
