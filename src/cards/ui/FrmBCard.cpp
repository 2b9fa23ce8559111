// The card editor: building the window, its data sets and bindings, and the events of the
// card data set. The commands are in BCardCommands.cpp.

#include "cards/ui/FrmBCard.h"

#include "cards/CardEditing.h"
#include "cards/SearchKeys.h"
#include "cards/ui/BCardParts.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/ProgramFolder.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/ui/DateField.h"
#include "foundation/ui/FieldBinder.h"
#include "cards/ui/BandedHeader.h"
#include "cards/ui/CardListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

// The name is fixed, so two uses of tempJpegPath with the same program folder share one file.
const char* const kTempJpegName = "tmpjpeg.jpg";


struct NoteColumn {
    const char* field;
    const char* caption;
    int width;
};
// The order here is the order of the grid's columns; createListPage reads caption and width from
// the same entry, so a new column needs just one entry.
constexpr NoteColumn kNoteColumns[] = {
    {"ActiveMemo", "Notes", 320}, {"ActiveDate", "Date", 140}, {"ActiveType", "Type", 110},
    {"ActiveFile", "File", 60}, {"AFName", "FileName", 240},
};

// A name such as "search" becomes the resource path ":/icons/search.svg", so callers pass the bare
// name without folder or ending.
QIcon icon(const char* name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }

// A label that names the field it stands before, so that a click on it focuses the field.
QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

// A label of two lines: the group ("Company") above the field's own name.
QWidget* groupedLabel(const QString& group, const QString& name, QWidget* field, QWidget* parent)
{
    // The lower label carries the buddy; the group line above it is plain text.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Smaller than the field's name, in the normal colour: grey would look disabled.
    auto* top = new QLabel(group, box);
    QFont small = top->font();
    // A 10 point font becomes 8.5 points, hence the calls that take fractions.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    top->setFont(small);
    layout->addWidget(top);
    layout->addWidget(fieldLabel(name, field, box));
    return box;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox* lookupCombo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The user may type a value that is not in the list; NoInsert keeps such text in the field
    // without adding it to the entries.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // The width comes from a length of ten characters instead of the longest entry, so long
    // entries do not push the form wider.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(10);
    return c;
}

QToolButton* smallButton(const char* name, const char* iconName, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon(iconName));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    // Tab reaches the button but a click does not take the focus, so clicking the mail button
    // leaves the cursor in the e-mail field and does not set off its check on leaving.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A field followed by its button, in one grid cell.
QWidget* withButton(QWidget* field, QToolButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Both were made as children of the panel; they move into the box, which then takes their
    // place in the grid. Labels still find the field, since a buddy is held by pointer.
    field->setParent(box);
    button->setParent(box);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return box;
}

} // namespace

// Builds the window in an order the steps depend on: the data sets first, because the list page
// hands them to its models and grid links; then the tool bar, pages and status bar; then the
// bindings, tab order and connections, which need the finished widgets. The window starts on the
// card page, in viewing mode.
TFrm_BCard::TFrm_BCard(QWidget* parent)
    : TFrm_Base(parent)
    , programFolder(vlm::programFolder())
{
    setWindowTitle(QStringLiteral("Business Card Info Manager"));
    setSizeGripEnabled(false);
    keyPreview = true;

    createDataSets();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar();
    layout->addWidget(ToolBar1);

    PG = new QTabWidget(this);
    PG->setObjectName(QStringLiteral("PG"));
    PG->addTab(createCardPage(), QStringLiteral("Business Card Info (&A)"));
    PG->addTab(createListPage(), QStringLiteral("Business Card List (&B)"));
    PG->setDocumentMode(false);
    // The box exists for its margins: the outer layout has none, so that the tool bar and the
    // status bar reach the window's edges.
    auto* pageBox = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageBox);
    pageLayout->setContentsMargins(6, 6, 6, 4);
    pageLayout->addWidget(PG);
    layout->addWidget(pageBox, 1);

    createStatusBar();
    layout->addWidget(StatusBar1);

    bindFields();
    setTabOrderOfFields();
    connectHandlers();

    // The state after creation.
    PG->setCurrentIndex(0);
    SetFieldsReadOnly(true);
    SetToolButtons(Mode::Viewing);
    updateContactButton();
    // Every tool button stays in sight.
    setMinimumWidth(ToolBar1->sizeHint().width() + 12);
    // The start width is 980 unless the tool bar needs more: a tool bar hint of 1100 gives a
    // minimum of 1112, which is then used.
    resize(std::max(980, minimumWidth()), 720);
}

// Frees the viewers from the editor before the base destructors run, since those delete the
// children still attached.
TFrm_BCard::~TFrm_BCard()
{
    setHandCursor(false);
    // The viewer lives on when the editor goes: it was only parented to the editor so that it
    // can be used while the editor runs modally.
    for (const QPointer<TFrm_ImgView>& viewer : std::as_const(m_viewers)) {
        // The pointer is null for a viewer that has been deleted already.
        if (!viewer)
            continue;
        // Read before setParent, which hides the widget; a viewer that was hidden stays hidden.
        const bool visible = viewer->isVisible();
        // A window given a new parent loses its place; it stays where the user sees it.
        const QPoint place = viewer->pos();
        // The flags are passed again because setParent without them resets the window flags, and
        // the viewer would lose its kind of window.
        viewer->setParent(nullptr, viewer->windowFlags());
        viewer->move(place);
        if (visible)
            viewer->show();
    }
}

QString TFrm_BCard::tempJpegPath() const
{
    return QDir(programFolder).filePath(QString::fromLatin1(kTempJpegName));
}

// ---------------------------------------------------------------------------------------------
// Building

void TFrm_BCard::createDataSets()
{
    // One connection serves the five data sets, and each has the editor as parent, so they are
    // deleted with it.
    Database& db = conn();
    Ads_BCard = new DataSet(db, this);
    Ads_BCard->setObjectName(QStringLiteral("Ads_BCard"));
    // Rows are known by the key Ids, not by Card_ID, which is the number shown in the editor and
    // which Ads_BCardAfterInsert fills for a new card.
    Ads_BCard->setBaseTable(QStringLiteral("BusinessCard"), QStringLiteral("Ids"));
    Ads_CardType = new DataSet(db, this);
    Ads_CardType->setObjectName(QStringLiteral("Ads_CardType"));
    // The null test is needed because in SQL a comparison with null is not true, so a plain
    // memo<>'TrashBox' would also drop the categories without a memo. The sort by orderid fixes
    // the order of siblings in a picker loaded from these rows.
    Ads_CardType->setSql(QStringLiteral("select id, pid, caption, orderid, NoteType, Memo from CardType where "
                                        "memo<>'TrashBox'  or memo is null order by orderid"));
    Ads_BcImage = new DataSet(db, this);
    Ads_BcImage->setObjectName(QStringLiteral("Ads_BcImage"));
    Ads_BcImage->setBaseTable(QStringLiteral("BcImage"), QStringLiteral("ids"));
    Ads_ActiveList = new DataSet(db, this);
    Ads_ActiveList->setObjectName(QStringLiteral("Ads_ActiveList"));
    Ads_ActiveList->setBaseTable(QStringLiteral("ActiveList"), QStringLiteral("ids"));
    Ads_Temp = new DataSet(db, this);
    Ads_Temp->setObjectName(QStringLiteral("Ads_Temp"));
}

// Makes one tool button with its caption under the icon and adds it to ToolBar1, which must exist
// by then. The hint serves as tool tip and as status tip; the status tip ends up in m_hintPanel
// through event().
QToolButton* TFrm_BCard::addToolButton(const char* name, const char* iconName, const QString& caption,
                                       const QString& hint)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(icon(iconName));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(ToolBar1->iconSize());
    button->setAutoRaise(true);
    // The fields keep the focus while a tool button is used, so a field's check on leaving it
    // does not run for a click on Save or Cancel.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(52);
    ToolBar1->addWidget(button);
    return button;
}

void TFrm_BCard::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Set before the buttons are added, since addToolButton copies the size once, when a button is
    // made.
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    btnfirst = addToolButton("btnfirst", "bcard_first", QStringLiteral("F&irst"), QStringLiteral("First Record"));
    btnpiror = addToolButton("btnpiror", "bcard_prior", QStringLiteral("&Piror"), QStringLiteral("Prior Record"));
    BtnNext = addToolButton("BtnNext", "bcard_next", QStringLiteral("Nex&t"), QStringLiteral("Next Record"));
    BtnLast = addToolButton("BtnLast", "bcard_last", QStringLiteral("L&ast"), QStringLiteral("Last Record"));
    ToolBar1->addSeparator();

    Pop_Add = new QMenu(this);
    Pop_Add->setObjectName(QStringLiteral("Pop_Add"));
    AddaNewBusinessCard1 = Pop_Add->addAction(QStringLiteral("Add a New Business Card"));
    AddaNewBusinessCard1->setObjectName(QStringLiteral("AddaNewBusinessCard1"));
    AddasameCompanyBusinessCard1 = Pop_Add->addAction(QStringLiteral("Add a  New Business Card  in  same Company"));
    AddasameCompanyBusinessCard1->setObjectName(QStringLiteral("AddasameCompanyBusinessCard1"));
    BtnAdd = addToolButton("BtnAdd", "bcard_new", QStringLiteral("&New"), QStringLiteral("Add a New Business Card"));
    BtnAdd->setMenu(Pop_Add);
    // A click on the button itself runs BtnAddClick, and the arrow beside it opens the menu; the
    // Del and Format buttons are set up the same way.
    BtnAdd->setPopupMode(QToolButton::MenuButtonPopup);
    BtnEdit = addToolButton("BtnEdit", "bcard_edit", QStringLiteral("&Edit"), QStringLiteral("Edit Current Record"));

    Pop_Delete = new QMenu(this);
    Pop_Delete->setObjectName(QStringLiteral("Pop_Delete"));
    DeletetoTrashBox1 = Pop_Delete->addAction(QStringLiteral("Delete to Trash Box"));
    DeletetoTrashBox1->setObjectName(QStringLiteral("DeletetoTrashBox1"));
    Delete1 = Pop_Delete->addAction(QStringLiteral("Direct Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    BtnDelete = addToolButton("BtnDelete", "delete", QStringLiteral("&Del"), QStringLiteral("Delete Current Record"));
    BtnDelete->setMenu(Pop_Delete);
    BtnDelete->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addSeparator();

    BtnSave = addToolButton("BtnSave", "bcard_save", QStringLiteral("&Save"), QStringLiteral("Save Current Record"));
    BtnCancel = addToolButton("BtnCancel", "bcard_cancel", QStringLiteral("&Cancel"),
                              QStringLiteral("Cancel Current Operation"));
    ToolBar1->addSeparator();

    BtnFind = addToolButton("BtnFind", "search", QStringLiteral("&Find"), QStringLiteral("Search Records"));
    BtnLocate = addToolButton("BtnLocate", "bcard_locate", QStringLiteral("&Locate"), QStringLiteral("Locate Record"));

    Pop_Format = new QMenu(this);
    Pop_Format->setObjectName(QStringLiteral("Pop_Format"));
    ChangeUpper1 = Pop_Format->addAction(QStringLiteral("UPPERCASE"));
    ChangeUpper1->setObjectName(QStringLiteral("ChangeUpper1"));
    lowercase1 = Pop_Format->addAction(QStringLiteral("lowercase"));
    lowercase1->setObjectName(QStringLiteral("lowercase1"));
    FirstLetterUppercase1 = Pop_Format->addAction(QStringLiteral("First Letter Uppercase"));
    FirstLetterUppercase1->setObjectName(QStringLiteral("FirstLetterUppercase1"));
    Pop_Format->addSeparator();
    ConvertWholeRecord1 = Pop_Format->addAction(QStringLiteral("Convert Whole Record"));
    ConvertWholeRecord1->setObjectName(QStringLiteral("ConvertWholeRecord1"));
    // Checkable, so the entry keeps its state between openings of the menu, unlike the three
    // commands above it.
    ConvertWholeRecord1->setCheckable(true);
    BtnFormat = addToolButton("BtnFormat", "bcard_format", QStringLiteral("For&mat"),
                              QStringLiteral("Convert the Letter Case of Fields"));
    // Checkable, so the button stays pressed while it is on; its state has changed by the time
    // clicked reaches BtnFormatClick.
    BtnFormat->setCheckable(true);
    BtnFormat->setMenu(Pop_Format);
    BtnFormat->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addSeparator();

    BtnHelp = addToolButton("BtnHelp", "help", QStringLiteral("&Help"), QStringLiteral("Help"));
    // A widget in a tool bar is hidden through its action.
    BtnHelpAction = ToolBar1->actions().constLast();
    // The action was taken as the last one of the bar, which holds as long as nothing is added
    // between making the button and reading it. The button remains connected while hidden, so
    // making the action visible is enough to bring it back.
    BtnHelpAction->setVisible(false);
    btnExit = addToolButton("btnExit", "bcard_exit", QStringLiteral("E&xit"), QStringLiteral("Close the Window"));
}

// Lays out the card page: the fields on top, then the memo and the picture side by side with equal
// stretch. The page has no parent here; the tab widget takes it over when the constructor adds it.
QWidget* TFrm_BCard::createCardPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(createFieldsPanel());

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    auto* memoBox = new QVBoxLayout;
    memoBox->setSpacing(2);
    Edt_memo = new QPlainTextEdit(page);
    Edt_memo->setObjectName(QStringLiteral("Edt_memo"));
    Edt_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of typing a tab character, which keeps the order of
    // setTabOrderOfFields usable.
    Edt_memo->setTabChangesFocus(true);
    memoBox->addWidget(fieldLabel(QStringLiteral("Memo"), Edt_memo, page));
    memoBox->addWidget(Edt_memo, 1);
    Lbl_DeleteState = new QLabel(QStringLiteral("Now,the Record is in the Recycler."), page);
    Lbl_DeleteState->setObjectName(QStringLiteral("Lbl_DeleteState"));
    QPalette red = Lbl_DeleteState->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Lbl_DeleteState->setPalette(red);
    QFont bold = Lbl_DeleteState->font();
    bold.setBold(true);
    Lbl_DeleteState->setFont(bold);
    // Hidden until Ds_BCardDataChange finds a card whose Recstate is below zero.
    Lbl_DeleteState->setVisible(false);
    memoBox->addWidget(Lbl_DeleteState);
    bottom->addLayout(memoBox, 1);
    bottom->addWidget(createImageBox(), 1);
    layout->addLayout(bottom, 1);
    return page;
}

// Places the fields in a grid of five columns: 0 and 1 hold the left labels and fields, 3 and 4
// the right ones, and 2 is an empty gap. The two halves count their rows on their own, and the
// last three rows start below the longer half.
QWidget* TFrm_BCard::createFieldsPanel()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    Edt_CardID = new QSpinBox(panel);
    Edt_CardID->setObjectName(QStringLiteral("Edt_CardID"));
    // The largest number has eight digits, as many as the zeros measured for the minimum width
    // below; a wider range needs a longer sample.
    Edt_CardID->setRange(1, 10000000);
    Edt_CardID->setAccelerated(true);
    Edt_CardID->setMinimumWidth(Edt_CardID->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 40);
    // Not among the bindings of bindFields: Ds_BCardDataChange shows the card's pid here, and a
    // choice is written back by the handler in connectHandlers.
    Edt_CardType = new TCategoryPicker(panel);
    Edt_CardType->setObjectName(QStringLiteral("Edt_CardType"));
    Edt_FName = lineEdit("Edt_FName", panel);
    Edt_LName = lineEdit("Edt_LName", panel);
    Edt_NName = lineEdit("Edt_NName", panel);
    Edt_CSForm = lineEdit("Edt_CSForm", panel);
    Edt_CFName = lineEdit("Edt_CFName", panel);
    Edt_Cadd = new QPlainTextEdit(panel);
    Edt_Cadd->setObjectName(QStringLiteral("Edt_Cadd"));
    Edt_Cadd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edt_Cadd->setTabChangesFocus(true);
    // Two line edits and the gap between them, to fill the two grid rows the address spans: with
    // fields 24 pixels high this is 24 * 2 + 4 = 52. Edt_FName must exist and the spacing must be
    // set by now.
    Edt_Cadd->setFixedHeight(Edt_FName->sizeHint().height() * 2 + grid->verticalSpacing());
    Edt_PostCode = lineEdit("Edt_PostCode", panel);
    Edt_Title = lookupCombo("Edt_Title", panel);
    Edt_Title->setMaxVisibleItems(25);
    Edt_Birthday = new DateField(panel);
    Edt_Birthday->setObjectName(QStringLiteral("Edt_Birthday"));
    Edt_Birthday->setAcceptsNoYear(true); // many know the day, not the year

    Edt_Tel1 = lineEdit("Edt_Tel1", panel);
    Edt_Tel2 = lineEdit("Edt_Tel2", panel);
    Edt_Fax1 = lineEdit("Edt_Fax1", panel);
    Edt_Fax2 = lineEdit("Edt_Fax2", panel);
    Edt_Mobile = lineEdit("Edt_Mobile", panel);
    Edt_Email1 = lineEdit("Edt_Email1", panel);
    Btn_SendEmail1 = smallButton("Btn_SendEmail1", "bcard_mail", QStringLiteral("Send an E-mail"), panel);
    Edt_Email2 = lineEdit("Edt_Email2", panel);
    Btn_SendEmail2 = smallButton("Btn_SendEmail2", "bcard_mail", QStringLiteral("Send an E-mail"), panel);
    Edt_WebSite = lineEdit("Edt_WebSite", panel);
    Btn_GoWebSite = smallButton("Btn_GoWebSite", "bcard_web", QStringLiteral("Open the Web Site"), panel);
    Edt_MSN = lineEdit("Edt_MSN", panel);
    Edt_ICQ = lineEdit("Edt_ICQ", panel);
    Edt_QQ = lineEdit("Edt_QQ", panel);
    Edt_ImportanceLevel = lookupCombo("Edt_ImportanceLevel", panel);
    Edt_InfoFrom = lookupCombo("Edt_InfoFrom", panel);
    CHK_Targ = new QCheckBox(QStringLiteral("Target"), panel);
    CHK_Targ->setObjectName(QStringLiteral("CHK_Targ"));

    // Left half: the card, the person and the company.
    int row = 0;
    // Puts a label and a field in the next row of the left half and moves row down by rowSpan. A
    // label beside a taller field sits at its top instead of its middle.
    auto left = [&](QWidget* label, QWidget* field, int rowSpan = 1, Qt::Alignment fieldAlignment = {}) {
        grid->addWidget(label, row, 0, rowSpan, 1, Qt::AlignLeft | (rowSpan > 1 ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(field, row, 1, rowSpan, 1, fieldAlignment);
        row += rowSpan;
    };
    auto labelFor = [panel](const QString& text, QWidget* field) { return fieldLabel(text, field, panel); };
    // The alignment keeps the number box at its own width; without one a field fills its column.
    left(labelFor(QStringLiteral("Card ID"), Edt_CardID), Edt_CardID, 1, Qt::AlignLeft);
    left(labelFor(QStringLiteral("Card Type"), Edt_CardType), Edt_CardType);
    left(labelFor(QStringLiteral("First Name"), Edt_FName), Edt_FName);
    left(labelFor(QStringLiteral("Last Name"), Edt_LName), Edt_LName);
    left(labelFor(QStringLiteral("NickName"), Edt_NName), Edt_NName);
    left(groupedLabel(QStringLiteral("Company"), QStringLiteral("Shortened Form"), Edt_CSForm, panel), Edt_CSForm);
    left(groupedLabel(QStringLiteral("Company"), QStringLiteral("Full Name"), Edt_CFName, panel), Edt_CFName);
    left(groupedLabel(QStringLiteral("Company "), QStringLiteral("Address"), Edt_Cadd, panel), Edt_Cadd, 2);
    left(labelFor(QStringLiteral("Postcode"), Edt_PostCode), Edt_PostCode);
    // Ten rows so far: eight fields of one row and the address with two.
    const int leftRows = row;

    // Right half: numbers, addresses on the net, and how the card is rated.
    row = 0;
    // Does the same as left for columns 3 and 4, with one row per field. The reset of row to 0
    // puts Tel 1 beside Card ID.
    auto right = [&](QWidget* label, QWidget* field) {
        grid->addWidget(label, row, 3, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(field, row, 4);
        ++row;
    };
    right(labelFor(QStringLiteral("Tel 1"), Edt_Tel1), Edt_Tel1);
    right(labelFor(QStringLiteral("Tel 2"), Edt_Tel2), Edt_Tel2);
    right(labelFor(QStringLiteral("Fax 1"), Edt_Fax1), Edt_Fax1);
    right(labelFor(QStringLiteral("Fax 2"), Edt_Fax2), Edt_Fax2);
    right(labelFor(QStringLiteral("Mobile No."), Edt_Mobile), Edt_Mobile);
    // The label's buddy is the line edit, while the grid gets the box that holds the edit and its
    // button.
    right(labelFor(QStringLiteral("E-mail 1"), Edt_Email1), withButton(Edt_Email1, Btn_SendEmail1, panel));
    right(labelFor(QStringLiteral("E-mail 2"), Edt_Email2), withButton(Edt_Email2, Btn_SendEmail2, panel));
    right(labelFor(QStringLiteral("WebSite"), Edt_WebSite), withButton(Edt_WebSite, Btn_GoWebSite, panel));
    right(labelFor(QStringLiteral("MSN"), Edt_MSN), Edt_MSN);
    right(labelFor(QStringLiteral("ICQ"), Edt_ICQ), Edt_ICQ);

    // Last rows, side by side again.
    row = std::max(leftRows, row);
    // Both halves take ten rows now, so these start at row 10; if one half grows, they start below
    // that one.
    grid->addWidget(labelFor(QStringLiteral("Position"), Edt_Title), row, 0);
    grid->addWidget(Edt_Title, row, 1);
    grid->addWidget(labelFor(QStringLiteral("AIM"), Edt_QQ), row, 3);
    grid->addWidget(Edt_QQ, row, 4);
    ++row;
    grid->addWidget(labelFor(QStringLiteral("Birthday"), Edt_Birthday), row, 0);
    grid->addWidget(Edt_Birthday, row, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Importance Level"), Edt_ImportanceLevel), row, 3);
    grid->addWidget(Edt_ImportanceLevel, row, 4);
    ++row;
    grid->addWidget(CHK_Targ, row, 1);
    grid->addWidget(labelFor(QStringLiteral("Info From"), Edt_InfoFrom), row, 3);
    grid->addWidget(Edt_InfoFrom, row, 4);

    // Column 2 holds no widget; its 16 pixels part the halves. Columns 1 and 4 share spare width
    // equally, and the label columns get no stretch.
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    return panel;
}

// Builds the picture box with its size label and four buttons. It is returned without a parent and
// gets one when the layout of createCardPage takes it.
QWidget* TFrm_BCard::createImageBox()
{
    Grp_Image = new QGroupBox(QStringLiteral("Business Card Image"));
    Grp_Image->setObjectName(QStringLiteral("Grp_Image"));
    auto* layout = new QVBoxLayout(Grp_Image);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    Image1 = new TCardPicture(Grp_Image);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(240, 140);
    layout->addWidget(Image1, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    Lbl_State = new QLabel(QStringLiteral("W:0  H:0"), Grp_Image);
    Lbl_State->setObjectName(QStringLiteral("Lbl_State"));
    row->addWidget(Lbl_State);
    row->addStretch(1);
    Btn_LoadImage = smallButton("Btn_LoadImage", "bcard_image_load", QStringLiteral("Load Image"), Grp_Image);
    Btn_ClearImage = smallButton("Btn_ClearImage", "bcard_image_clear", QStringLiteral("Clear Image"), Grp_Image);
    Sbtn_SaveImage = smallButton("Sbtn_SaveImage", "bcard_image_save", QStringLiteral("Save Image to File"), Grp_Image);
    Btn_ViewImage = smallButton("Btn_ViewImage", "bcard_image_view", QStringLiteral("View Image"), Grp_Image);
    for (QToolButton* b : {Btn_LoadImage, Btn_ClearImage, Sbtn_SaveImage, Btn_ViewImage}) {
        // Replaces the 16 pixels that smallButton has set.
        b->setIconSize(QSize(20, 20));
        row->addWidget(b);
    }
    layout->addLayout(row);
    return Grp_Image;
}

// Builds the list page: the cards above, the contact notes below, with a splitter between. For
// both grids the model must be in place before the GridLink is made, because the link connects to
// the selection model that setModel creates.
QWidget* TFrm_BCard::createListPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    // Dragging the splitter stops at a grid's minimum size instead of hiding it.
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    auto* cards = new QGroupBox(QStringLiteral("Business Card List"), splitter);
    cards->setObjectName(QStringLiteral("Grp_BCList"));
    auto* cardsLayout = new QVBoxLayout(cards);
    Grid_BCList = new QTableView(cards);
    Grid_BCList->setObjectName(QStringLiteral("Grid_BCList"));
    Grid_BCList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BCList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several cards can be selected at once with Ctrl or Shift, though the data set follows just
    // the current row; the notes grid below takes a single row.
    Grid_BCList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid_BCList->setWordWrap(false);
    cardsLayout->addWidget(Grid_BCList);
    m_cardModel = new CardListModel(Ads_BCard, this);
    setUpBandedCardGrid(Grid_BCList, m_cardModel);

    auto* notes = new QGroupBox(QStringLiteral("Contact History List"), splitter);
    notes->setObjectName(QStringLiteral("Grp_ActiveList"));
    auto* notesLayout = new QVBoxLayout(notes);
    auto* notesBar = new QHBoxLayout;
    Btn_Contact = smallButton("Btn_Contact", "contact_notes", QStringLiteral("Contact History of the Card"), notes);
    Btn_Contact->setIconSize(QSize(20, 20));
    notesBar->addWidget(Btn_Contact);
    notesBar->addStretch(1);
    notesLayout->addLayout(notesBar);
    GD_ActiveList = new QTableView(notes);
    GD_ActiveList->setObjectName(QStringLiteral("GD_ActiveList"));
    GD_ActiveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_ActiveList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_ActiveList->setSelectionMode(QAbstractItemView::SingleSelection);
    GD_ActiveList->setWordWrap(false);
    m_notesModel = new DataSetModel(Ads_ActiveList, this);
    QList<DataSetModel::Column> noteColumns;
    for (const NoteColumn& c : kNoteColumns)
        noteColumns.append({QString::fromUtf8(c.field), QString::fromUtf8(c.caption)});
    m_notesModel->setColumns(noteColumns);
    GD_ActiveList->setModel(m_notesModel);
    // Column numbers follow kNoteColumns, the same order in which setColumns got them, and the
    // model has to be set first for the columns to exist.
    for (int c = 0; c < int(std::size(kNoteColumns)); ++c)
        GD_ActiveList->setColumnWidth(c, kNoteColumns[c].width);
    GD_ActiveList->verticalHeader()->setDefaultSectionSize(GD_ActiveList->fontMetrics().height() + 6);
    notesLayout->addWidget(GD_ActiveList);
    // Spare height is shared three to two, so of 100 extra pixels the cards take 60 and the notes
    // 40.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // When viewflag is not 1, a click on another row is refused by allowMove below, and syncGrid
    // puts the grid back.
    m_cardGridLink = new GridLink(Grid_BCList, Ads_BCard, this);
    // Moving to another card is only possible while looking through the cards.
    m_cardGridLink->allowMove = [this] { return viewflag == 1; };
    // No allowMove is set here; an empty one counts as allowed, so the notes can be walked
    // whatever viewflag says.
    m_notesGridLink = new GridLink(GD_ActiveList, Ads_ActiveList, this);
    return page;
}

// Builds a bar with two labels: the hint on the left takes the spare width, and the counter is a
// permanent widget at the right end, which temporary messages do not cover.
void TFrm_BCard::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The grip sits in this bar; the constructor turned off the window's own one, so there is a
    // single grip.
    StatusBar1->setSizeGripEnabled(true);
    m_hintPanel = new QLabel(StatusBar1);
    m_hintPanel->setObjectName(QStringLiteral("StatusBar1_Panel0"));
    m_hintPanel->setMinimumWidth(360);
    StatusBar1->addWidget(m_hintPanel, 1);
    m_counterPanel = new QLabel(StatusBar1);
    m_counterPanel->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    // Wide enough for the counter of a large card set, so that it never gets cut.
    m_counterPanel->setMinimumWidth(
        std::max(50, m_counterPanel->fontMetrics().horizontalAdvance(QStringLiteral("Records: 000000 / 000000")) + 8));
    m_counterPanel->setContentsMargins(4, 0, 4, 0);
    StatusBar1->addPermanentWidget(m_counterPanel);
}

// Links the fields to columns of the card data set and fills the containers that go with them:
// m_readOnlyTinted, the fields the format mode may convert, and the column of each of those.
void TFrm_BCard::bindFields()
{
    m_binder = new FieldBinder(Ads_BCard, this);
    const QList<QPair<QWidget*, const char*>> bindings{
        {Edt_CardID, "Card_ID"},     {Edt_FName, "Firstname"},      {Edt_LName, "LastName"},
        {Edt_NName, "NickName"},     {Edt_CSForm, "CompanyName0"},  {Edt_CFName, "CompanyName1"},
        {Edt_Cadd, "CompanyADD0"},   {Edt_PostCode, "zipcode0"},    {Edt_Title, "TitleID"},
        {Edt_Birthday, "Birthday"},  {Edt_Tel1, "Tel0"},            {Edt_Tel2, "Tel1"},
        {Edt_Fax1, "Fax0"},          {Edt_Fax2, "Fax1"},            {Edt_Email1, "Email0"},
        {Edt_Email2, "Email1"},      {Edt_Mobile, "MobileNo"},      {Edt_WebSite, "Website"},
        {Edt_MSN, "MSN"},            {Edt_ICQ, "ICQ"},              {Edt_QQ, "AIM"},
        {Edt_memo, "Memo"},          {Edt_ImportanceLevel, "ImportanceLevel"},
        {Edt_InfoFrom, "InfoFrom"},  {CHK_Targ, "targetflag"}};
    for (const auto& [widget, field] : bindings)
        m_binder->bind(widget, QLatin1String(field));

    // The fields a click converts while the format mode is on, with their columns.
    const QList<QPair<QWidget*, const char*>> convertible{
        {Edt_FName, "Firstname"},   {Edt_LName, "LastName"},     {Edt_NName, "NickName"},
        {Edt_CSForm, "CompanyName0"}, {Edt_CFName, "CompanyName1"}, {Edt_Cadd, "CompanyADD0"},
        {Edt_PostCode, "zipcode0"}, {Edt_Tel1, "Tel0"},          {Edt_Tel2, "Tel1"},
        {Edt_Fax1, "Fax0"},         {Edt_Fax2, "Fax1"},          {Edt_Email1, "Email0"},
        {Edt_Email2, "Email1"},     {Edt_Mobile, "MobileNo"},    {Edt_WebSite, "Website"},
        {Edt_MSN, "Msn"},           {Edt_ICQ, "ICQ"},            {Edt_QQ, "AIM"},
        {Edt_memo, "Memo"}};
    // Seven widgets that are not converted are listed first; the loop below adds the 19
    // convertible ones, 26 in all. The date field gives its inner line edit, the part that shows
    // the text.
    m_readOnlyTinted = {Edt_CardID, Edt_Birthday->lineEdit(), Edt_CardType, Edt_Title, Edt_ImportanceLevel,
                        Edt_InfoFrom, CHK_Targ};
    // One loop fills the three containers, so a field cannot be listed as convertible without
    // having a column for columnOf.
    for (const auto& [widget, field] : convertible) {
        m_readOnlyTinted.append(widget);
        m_convertibleFields.append(widget);
        m_columnOfField.insert(widget, QLatin1String(field));
    }
}

// Chains the 33 widgets in pairs: Edt_CardID to Edt_CardType, Edt_CardType to Edt_FName and so on.
// Qt wants both widgets of a pair in the same window, so this runs after the pages are in the tab
// widget.
void TFrm_BCard::setTabOrderOfFields()
{
    // Down the left half, then down the right half, then the memo and the picture buttons.
    const QList<QWidget*> order{Edt_CardID,   Edt_CardType,   Edt_FName,      Edt_LName,       Edt_NName,
                                Edt_CSForm,   Edt_CFName,     Edt_Cadd,       Edt_PostCode,    Edt_Title,
                                Edt_Birthday, CHK_Targ,       Edt_Tel1,       Edt_Tel2,        Edt_Fax1,
                                Edt_Fax2,     Edt_Mobile,     Edt_Email1,     Btn_SendEmail1,  Edt_Email2,
                                Btn_SendEmail2, Edt_WebSite,  Btn_GoWebSite,  Edt_MSN,         Edt_ICQ,
                                Edt_QQ,       Edt_ImportanceLevel, Edt_InfoFrom, Edt_memo,     Btn_LoadImage,
                                Btn_ClearImage, Sbtn_SaveImage, Btn_ViewImage};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Connects data set events, tool buttons, menu entries and the small buttons to their handlers. It
// runs after the widgets exist, because a handler such as Ds_BCardDataChange touches the counter,
// the picker and the label for trashed cards.
void TFrm_BCard::connectHandlers()
{
    // The card grid's link connected to afterScroll earlier, in createListPage, and Qt calls slots
    // in the order of connection, so the grid has moved by the time the extras are loaded.
    connect(Ads_BCard, &DataSet::afterScroll, this, &TFrm_BCard::Ads_BCardAfterScroll);
    connect(Ads_BCard, &DataSet::afterInsert, this, &TFrm_BCard::Ads_BCardAfterInsert);
    connect(Ads_BCard, &DataSet::beforePost, this, &TFrm_BCard::Ads_BCardBeforePost);
    connect(Ads_BCard, &DataSet::dataChange, this, &TFrm_BCard::Ds_BCardDataChange);
    // The picker sends this for choices by the user, and the value is written just while the data
    // set is in Edit or Insert. Showing a card's category does not pass through here, so it does
    // not write back.
    connect(Edt_CardType, &TCategoryPicker::categoryChosen, this, [this](int id) {
        if (Ads_BCard->state() == DataSet::Edit || Ads_BCard->state() == DataSet::Insert)
            Ads_BCard->setValue(QStringLiteral("pid"), id);
    });

    connect(btnfirst, &QToolButton::clicked, this, &TFrm_BCard::btnfirstClick);
    connect(btnpiror, &QToolButton::clicked, this, &TFrm_BCard::btnpirorClick);
    connect(BtnNext, &QToolButton::clicked, this, &TFrm_BCard::BtnNextClick);
    connect(BtnLast, &QToolButton::clicked, this, &TFrm_BCard::BtnLastClick);
    connect(BtnAdd, &QToolButton::clicked, this, &TFrm_BCard::BtnAddClick);
    connect(AddaNewBusinessCard1, &QAction::triggered, this, &TFrm_BCard::AddaNewBusinessCard1Click);
    connect(AddasameCompanyBusinessCard1, &QAction::triggered, this, &TFrm_BCard::AddasameCompanyBusinessCard1Click);
    connect(BtnEdit, &QToolButton::clicked, this, &TFrm_BCard::BtnEditClick);
    connect(BtnDelete, &QToolButton::clicked, this, &TFrm_BCard::BtnDeleteClick);
    connect(DeletetoTrashBox1, &QAction::triggered, this, &TFrm_BCard::DeletetoTrashBox1Click);
    connect(Delete1, &QAction::triggered, this, &TFrm_BCard::Delete1Click);
    connect(BtnSave, &QToolButton::clicked, this, &TFrm_BCard::BtnSaveClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TFrm_BCard::BtnCancelClick);
    connect(BtnFind, &QToolButton::clicked, this, &TFrm_BCard::BtnFindClick);
    connect(BtnLocate, &QToolButton::clicked, this, &TFrm_BCard::BtnLocateClick);
    connect(BtnFormat, &QToolButton::clicked, this, &TFrm_BCard::BtnFormatClick);
    connect(ChangeUpper1, &QAction::triggered, this, &TFrm_BCard::ChangeUpper1Click);
    connect(lowercase1, &QAction::triggered, this, &TFrm_BCard::lowercase1Click);
    connect(FirstLetterUppercase1, &QAction::triggered, this, &TFrm_BCard::FirstLetterUppercase1Click);
    connect(ConvertWholeRecord1, &QAction::triggered, this, &TFrm_BCard::ConvertWholeRecord1Click);
    connect(BtnHelp, &QToolButton::clicked, this, &TFrm_BCard::BtnHelpClick);
    connect(btnExit, &QToolButton::clicked, this, &TFrm_BCard::btnExitClick);

    connect(Btn_LoadImage, &QToolButton::clicked, this, &TFrm_BCard::SpeedButton1Click);
    connect(Btn_ClearImage, &QToolButton::clicked, this, &TFrm_BCard::SpeedButton2Click);
    connect(Sbtn_SaveImage, &QToolButton::clicked, this, &TFrm_BCard::Sbtn_SaveImageClick);
    connect(Btn_ViewImage, &QToolButton::clicked, this, &TFrm_BCard::SpeedButton4Click);
    connect(Btn_GoWebSite, &QToolButton::clicked, this, &TFrm_BCard::Btn_GoWebSiteClick);
    connect(Btn_SendEmail1, &QToolButton::clicked, this, &TFrm_BCard::Btn_SendEmail1Click);
    connect(Btn_SendEmail2, &QToolButton::clicked, this, &TFrm_BCard::Btn_SendEmail2Click);
    connect(Btn_Contact, &QToolButton::clicked, this, &TFrm_BCard::Btn_ContactClick);
    // A double click on a note does the same as Btn_Contact, but needs m_notesRunner to be set;
    // without one it does nothing.
    connect(GD_ActiveList, &QTableView::doubleClicked, this, [this] {
        if (m_notesRunner)
            Btn_ContactClick();
    });
}

// ---------------------------------------------------------------------------------------------
// Window events

void TFrm_BCard::showEvent(QShowEvent* event)
{
    // A window brought back by the system is not a new opening.
    if (!event->spontaneous())
        FormShow();
    // Called after FormShow has done its part, and also for the system's own show events, which
    // skip FormShow.
    TFrm_Base::showEvent(event);
}

// Catches the status tips that Qt sends up from a widget under the pointer and writes them to the
// hint panel. An empty tip clears it. Returning true ends the event here, so it does not travel on
// to the window's parent.
bool TFrm_BCard::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip && m_hintPanel) {
        m_hintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return TFrm_Base::event(event);
}

// Lets the base window take the key first; true means the key is used up. Esc without modifiers
// then ends the format mode, while Shift+Esc and the like are left alone.
bool TFrm_BCard::FormKeyPress(QKeyEvent* event)
{
    if (TFrm_Base::FormKeyPress(event))
        return true;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        LeaveFormatMode();
        return true; // Esc never closes the editor: a pending card would be lost with it
    }
    return false;
}

void TFrm_BCard::keyPressEvent(QKeyEvent* event)
{
    // Esc reaches the window itself when no control has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Does the same as FormKeyPress does for Esc. Accepting the event and returning keeps the
        // key from the base handler, so the window stays open.
        LeaveFormatMode();
        event->accept();
        return;
    }
    TFrm_Base::keyPressEvent(event);
}

// Lets the base window act first, then leaves the format mode and drops a pending row, so no
// half-finished card stays in the data set after the window closes.
void TFrm_BCard::FormClose(QCloseEvent* event)
{
    TFrm_Base::FormClose(event);
    LeaveFormatMode();
    // The user was asked already (the base window does that); what is left pending is dropped.
    if (Ads_BCard->state() == DataSet::Edit || Ads_BCard->state() == DataSet::Insert)
        Ads_BCard->cancel();
    // Cleared so that the flag does not carry over: in Ds_BCardDataChange a true value would keep
    // the shown picture for a new card.
    WhenAddRedAddImage = false;
}

// Goes by the mode flags, not by a comparison of values, so a card opened for editing counts even
// when no field was touched.
bool TFrm_BCard::hasUnsavedChanges() const { return addflag == 1 || editflag == 1; }

QString TFrm_BCard::unsavedChangesQuestion() const
{
    return QStringLiteral("Save the changes to this card?");
}

bool TFrm_BCard::saveUnsavedChanges()
{
    // The handler's outcome is read from viewflag: 1, back in viewing mode, counts as saved; with
    // any other value the result is false.
    BtnSaveClick();
    return viewflag == 1;
}

// Takes the same path as the Cancel button, so the two cannot drift apart.
void TFrm_BCard::discardUnsavedChanges() { BtnCancelClick(); }

// Watches for two things: the focus leaving an e-mail field, which queues that field's check, and
// mouse presses while the format mode is on, which go to Edt_CardIDClick with the field that was
// hit. The event is not swallowed here; it goes on to the base filter, whose result decides.
bool TFrm_BCard::eventFilter(QObject* watched, QEvent* event)
{
    // The base window watches every event of the application; only a few concern the editor.
    switch (event->type()) {
    case QEvent::FocusOut:
        if (watched && (watched == Edt_Email1 || watched == Edt_Email2)) {
            // Tab, Shift+Tab and a click on another field count as leaving; switching to another
            // program gives ActiveWindowFocusReason and does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Only a move to another control of the window counts as leaving the field; a message
            // box or a pop-up menu taking the focus does not.
            const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && reason != Qt::MenuBarFocusReason;
            // While the focus is being put back to one e-mail field, the other one may lose it;
            // this keeps that forced move from starting a second check. The field the focus
            // returns to is still checked when it is left.
            const bool returning = m_focusReturningTo && m_focusReturningTo != watched;
            if (leaving && !returning) {
                // Checked once the focus has moved on, so that the question does not interrupt the move.
                QPointer<QObject> field(watched);
                // Queued with the editor as context, so the call is dropped if the editor is
                // deleted first. The field is compared again when the call runs, which picks the
                // check that belongs to it.
                QMetaObject::invokeMethod(
                    this,
                    [this, field] {
                        if (field == Edt_Email1)
                            Edt_Email1Exit();
                        else if (field == Edt_Email2)
                            Edt_Email2Exit();
                    },
                    Qt::QueuedConnection);
            }
        }
        break;
    case QEvent::MouseButtonPress:
        // The filter runs before the field itself sees the press, so Edt_CardIDClick has done its
        // work by the time the field gets the event.
        if (FormatingFlag) {
            if (QWidget* field = convertibleFieldOf(watched))
                Edt_CardIDClick(field);
        }
        break;
    default:
        break;
    }
    return TFrm_Base::eventFilter(watched, event);
}

// Returns the field that got the event, or null. A line edit gets mouse events itself, but a
// QPlainTextEdit gets them on its viewport, so the address and the memo are also recognised by
// that child.
QWidget* TFrm_BCard::convertibleFieldOf(QObject* watched) const
{
    for (QWidget* field : m_convertibleFields) {
        if (watched == field)
            return field;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field); memo && watched == memo->viewport())
            return field;
    }
    return nullptr;
}

// Gives an empty string for a widget that is not convertible, such as Edt_CardID, because value()
// returns a default for a missing key.
QString TFrm_BCard::columnOf(QWidget* field) const { return m_columnOfField.value(field); }

// ---------------------------------------------------------------------------------------------
// Data set events

void TFrm_BCard::Ads_BCardAfterScroll()
{
    // Outside viewing mode the extras stay as they are, so a picture just loaded for a pending
    // card is not replaced by a scroll of the data set.
    if (viewflag != 1)
        return;
    if (hasCards())
        loadCardExtras();
    else
        clearCardExtras();
}

void TFrm_BCard::Ads_BCardAfterInsert()
{
    // First values of a new row: the next card number, the target box unchecked and a category.
    // They are set on the data set, and the bound widgets take them from there.
    Ads_BCard->setValue(QStringLiteral("Card_ID"), CardEditing::nextCardNumber(Ads_BCard->database()));
    Ads_BCard->setValue(QStringLiteral("targetflag"), 0);
    QVariant category;
    const int memoCol = Ads_CardType->fieldIndex(QStringLiteral("Memo"));
    const int idCol = Ads_CardType->fieldIndex(QStringLiteral("id"));
    // The category is the row whose Memo is "All", if there is one, otherwise the current row of
    // the category set. If that set is closed or empty, category stays null and the card gets no
    // pid.
    const int root = Ads_CardType->findRow(memoCol, QStringLiteral("All"));
    if (root >= 0)
        category = Ads_CardType->valueAt(root, idCol);
    else if (Ads_CardType->isOpen() && !Ads_CardType->isEmpty())
        category = Ads_CardType->value(QStringLiteral("id"));
    Ads_BCard->setValue(QStringLiteral("pid"), category);
}

// Tied to beforePost, so the search keys are filled for new and edited cards alike, whatever
// started the post, and go into the same write as the fields.
void TFrm_BCard::Ads_BCardBeforePost() { fillSearchKeys(*Ads_BCard); }

// Brings the parts the binder does not cover in line with the current row: the counter, the
// category, the picture of a new card and the trash notice. It can run many times for one card, so
// it sets states afresh and does not build on earlier ones.
void TFrm_BCard::Ds_BCardDataChange()
{
    updateCounter();
    const bool hasRow = hasCurrentRow();
    // showCategory blocks the picker's signals, so this does not come back as a choice and change
    // pid. Without a current row the picker shows nothing chosen.
    Edt_CardType->showCategory(hasRow ? Ads_BCard->value(QStringLiteral("pid")) : QVariant());
    // A new card shows no picture until one is loaded for it.
    if (Ads_BCard->state() == DataSet::Insert && !WhenAddRedAddImage && !m_picture.isEmpty())
        showPicture({});
    if (hasCards()) {
        // A value below zero means the trash, so -1 shows the notice, while 0 and null hide it;
        // CardListModel::isTrashed uses the same rule.
        const QVariant state = Ads_BCard->value(QStringLiteral("Recstate"));
        Lbl_DeleteState->setVisible(!state.isNull() && state.toInt() < 0);
    } else {
        Lbl_DeleteState->setVisible(false);
    }
}

// On the third of 120 cards the text is "Records: 3 / 120"; while a new card is entered, the word
// New stands in place of the number. With the data set closed the text is empty.
void TFrm_BCard::updateCounter()
{
    QString text;
    if (Ads_BCard->isOpen()) {
        const int count = Ads_BCard->recordCount();
        const QString current = Ads_BCard->state() == DataSet::Insert ? QStringLiteral("New")
                                                                       : QString::number(Ads_BCard->recNo());
        text = QStringLiteral("Records: ") + current + QStringLiteral(" / ") + QString::number(count);
    }
    m_counterPanel->setText(text);
}

QString TFrm_BCard::recordCounterText() const { return m_counterPanel->text(); }

QString TFrm_BCard::statusHintText() const { return m_hintPanel->text(); }

// Returns a reference into the picture widget, so its content changes with the next picture shown;
// a caller that needs to keep the picture must copy it.
const QImage& TFrm_BCard::shownPicture() const { return Image1->picture(); }

// Leaves out viewers that have been deleted since, whose pointers are null by then; a hidden
// viewer still counts. The result holds plain pointers, which do not notice a later deletion, so
// it is for use at once and not for keeping.
QList<TFrm_ImgView*> TFrm_BCard::openViewers() const
{
    QList<TFrm_ImgView*> out;
    for (const QPointer<TFrm_ImgView>& v : m_viewers)
        if (v)
            out.append(v);
    return out;
}

} // namespace vlm
