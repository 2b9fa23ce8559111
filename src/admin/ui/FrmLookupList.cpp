/*
 * Shows one lookup list in a grid and lets the user add, edit and delete its entries, with table,
 * columns, queries and texts taken from the LookupList entry for the given kind. Records flow from
 * the Ads_Title data set through the Ds_Title model to the grid, while the edit boxes are tied to
 * the same data set by declareParts. The base class RecordEditorFrame runs the editing; this class
 * supplies the hooks for showing, a new entry's defaults and the check before saving. The
 * constructor loads no records: FormShow runs the query.
 */
#include "admin/ui/FrmLookupList.h"

#include "admin/ui/AdminParts.h"
#include "cards/ui/BCardParts.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

} // namespace

TFrm_LookupList::TFrm_LookupList(LookupKind kind, QWidget* parent)
    : RecordEditorFrame(parent)
    , m_list(lookupList(kind))
{
    setObjectName(m_list.formName);
    setWindowTitle(m_list.caption);

    Ads_Title = new DataSet(conn(), this);
    Ads_Title->setObjectName(QStringLiteral("Ads_Title"));
    // Ids is the key column; it is in the model too, but hidden in the grid.
    Ads_Title->setBaseTable(m_list.table, QStringLiteral("Ids"));
    Ds_Title = new DataSetModel(Ads_Title, this);
    Ds_Title->setObjectName(QStringLiteral("Ds_Title"));
    // The hidden key comes last, so that the grid's current cell is always a visible one.
    Ds_Title->setColumns({{m_list.orderField, QStringLiteral("Show Order")},
                          {m_list.nameField, m_list.gridCaption},
                          {QStringLiteral("Ids"), QStringLiteral("Ids")}});

    // Has to come after the model, which the grid is given, and before the parts below, which copy
    // the pointers of the widgets made here.
    buildWindow();

    Parts parts;
    parts.records = Ads_Title;
    // Each box is paired with its column. prepareSave counts on this when it reads the typed order
    // from the data set instead of from the box.
    parts.fields = {{Edt_Title, m_list.nameField}, {Edt_Order, m_list.orderField}};
    // The last command stays empty, as this window has no button for it.
    parts.commands = {Btn_Add, Btn_Edit, Btn_Del, Btn_Save, Btn_Cancel, Btn_Close, {}};
    parts.viewingOnly = {EH_Title};
    parts.firstField = Edt_Title;
    parts.list = EH_Title;
    parts.counter = Pnl_State;
    parts.counterText = lookupCounterText;
    parts.unsavedQuestion = QStringLiteral("The entry has not been saved. Save it?");
    parts.deleteQuestion = m_list.deleteQuestion;
    parts.saveErrorLead = QStringLiteral("The entry could not be saved:\n");
    // The parts are moved away here and must not be used afterwards.
    declareParts(std::move(parts));
}

TFrm_LookupList::~TFrm_LookupList() = default;

// ---------------------------------------------------------------------------------------------
// Building the window

void TFrm_LookupList::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(adminui::makeHeaderStrip(m_list.headerText, this, &Lbl_Header));

    EH_Title = new QTableView(this);
    EH_Title->setObjectName(QStringLiteral("EH_Title"));
    EH_Title->setModel(Ds_Title);
    // Cells are not edited in place; an entry is changed through the boxes beside the grid.
    EH_Title->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EH_Title->setSelectionBehavior(QAbstractItemView::SelectRows);
    EH_Title->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of stepping from cell to cell, so the tab order set below works.
    EH_Title->setTabKeyNavigation(false);
    // Column numbers follow the setColumns call in the constructor: 0 is the show order, 1 the
    // name, 2 the hidden key. Reordering the columns there means changing the numbers here.
    EH_Title->setColumnHidden(2, true);
    EH_Title->verticalHeader()->hide();
    EH_Title->verticalHeader()->setDefaultSectionSize(EH_Title->fontMetrics().height() + 8);
    // Turned off so that the name column, stretched in the next line, takes the spare width.
    EH_Title->horizontalHeader()->setStretchLastSection(false);
    EH_Title->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    EH_Title->horizontalHeader()->setHighlightSections(false);
    EH_Title->setColumnWidth(0, EH_Title->fontMetrics().horizontalAdvance(QStringLiteral("Show Order")) + 24);
    m_link = new GridLink(EH_Title, Ads_Title, this);
    // Answers no while an entry is being added or edited, so that the grid does not move to
    // another record under unsaved input.
    m_link->allowMove = [this] { return !isChanging(); };

    // The list with its navigator and counter on the left, the entry's boxes on the right, the
    // commands below both.
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(4);
    listColumn->addWidget(EH_Title, 1);
    listColumn->addWidget(buildNavigator());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 10, 12, 6);
    body->setSpacing(12);
    body->addLayout(listColumn, 3);
    body->addWidget(buildEditBoxes(), 2);
    layout->addLayout(body, 1);
    layout->addWidget(buildButtons());

    // The navigator, the boxes and the buttons must all have been built by now, as setTabOrder
    // needs existing widgets.
    setTabOrder(EH_Title, Nav_Prior);
    setTabOrder(Nav_Prior, Nav_Next);
    setTabOrder(Nav_Next, Edt_Title);
    setTabOrder(Edt_Title, Edt_Order);
    setTabOrder(Edt_Order, Btn_Add);
    setTabOrder(Btn_Add, Btn_Edit);
    setTabOrder(Btn_Edit, Btn_Del);
    setTabOrder(Btn_Del, Btn_Save);
    setTabOrder(Btn_Save, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Close);

    setMinimumSize(600, 400);
    resize(680, 460);
}

QWidget* TFrm_LookupList::buildEditBoxes()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    Edt_Title = new QLineEdit(box);
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    Lbl_Title = new QLabel(m_list.nameLabel, box);
    Lbl_Title->setObjectName(QStringLiteral("Lbl_Title"));
    // The buddy lets the mnemonic in the label move the focus to the box.
    Lbl_Title->setBuddy(Edt_Title);

    Edt_Order = new QLineEdit(box);
    Edt_Order->setObjectName(QStringLiteral("Edt_Order"));
    // Wide enough for the longest 32-bit number, sign included. This limits the width of the box,
    // not what can be typed; prepareSave does the checking.
    Edt_Order->setMaximumWidth(Edt_Order->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")) + 24);
    label_Order = new QLabel(QStringLiteral("S&how Order"), box);
    label_Order->setObjectName(QStringLiteral("label_Order"));
    label_Order->setBuddy(Edt_Order);

    Memo1 = new QPlainTextEdit(box);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The description is for reading, so Tab and clicks pass it by.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setPlainText(m_list.note.join(QLatin1Char('\n')));
    Memo1->setStyleSheet(QStringLiteral("#Memo1 { background: palette(window); }"));

    grid->addWidget(Lbl_Title, 0, 0);
    grid->addWidget(Edt_Title, 1, 0, 1, 2);
    grid->addWidget(label_Order, 2, 0);
    grid->addWidget(Edt_Order, 3, 0);
    grid->addWidget(Memo1, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The description takes the spare height, and the boxes stay together at the top.
    grid->setRowStretch(4, 1);
    return box;
}

QWidget* TFrm_LookupList::buildNavigator()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    row->addWidget(makeNavigator(bar, m_list.navigatorHints));

    // Reads "0/0" until the base class fills the counter through parts.counterText.
    Pnl_State = new QLabel(lookupCounterText(0, 0), bar);
    Pnl_State->setObjectName(QStringLiteral("Pnl_State"));
    Pnl_State->setTextFormat(Qt::PlainText);
    Pnl_State->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Pnl_State->setAlignment(Qt::AlignCenter);
    // Room for five digits on each side, so the label keeps its width as the numbers grow.
    Pnl_State->setMinimumWidth(Pnl_State->fontMetrics().horizontalAdvance(QStringLiteral("Records: 00000/00000")) + 16);
    row->addWidget(Pnl_State);
    row->addStretch(1);
    return bar;
}

QWidget* TFrm_LookupList::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 4, 12, 10);
    row->setSpacing(6);
    row->addStretch(1);

    const QStringList& hints = m_list.hints;
    // value() gives an empty string past the end of the list. A kind without hints therefore gets
    // buttons without tool tips, where a plain index would be out of range.
    auto hint = [&hints](int i) { return hints.value(i); };
    Btn_Add = adminui::makeButton("Btn_Add", QStringLiteral("&New"), hint(0), bar);
    Btn_Edit = adminui::makeButton("Btn_Edit", QStringLiteral("&Edit"), hint(1), bar);
    Btn_Del = adminui::makeButton("Btn_Del", QStringLiteral("&Del"), hint(2), bar);
    Btn_Save = adminui::makeButton("Btn_Save", QStringLiteral("&Save"), hint(3), bar);
    Btn_Cancel = adminui::makeButton("Btn_Cancel", QStringLiteral("&Cancel"), hint(4), bar);
    // The mnemonic is on the "l" because "&Cancel" already uses C; "S&how Order" avoids the S of
    // "&Save" in the same way.
    Btn_Close = adminui::makeButton("Btn_Close", QStringLiteral("C&lose"), hint(5), bar);
    for (QPushButton* b : {Btn_Add, Btn_Edit, Btn_Del, Btn_Save, Btn_Cancel, Btn_Close})
        row->addWidget(b);
    return bar;
}

// ---------------------------------------------------------------------------------------------
// Showing and modes

void TFrm_LookupList::FormShow()
{
    // Each showing closes the data set and runs the query again, so entries changed in the
    // meantime appear and the window starts in viewing mode.
    Ads_Title->close();
    Ads_Title->setSql(m_list.showQuery);
    Ads_Title->open();
    setMode(Mode::Viewing);
    EH_Title->setFocus();
}

void TFrm_LookupList::modeChanged(Mode mode)
{
    // Enter in the boxes stores the entry.
    Btn_Save->setDefault(mode != Mode::Viewing);
}

QString TFrm_LookupList::counterText() const { return Pnl_State->text(); }

void TFrm_LookupList::newRecordDefaults()
{
    try {
        // Built on the highest stored order, not on the number of entries: with 1, 2 and 7 stored
        // the proposal is 8. It goes into the data set as a value the user can still overwrite.
        Ads_Title->setValue(m_list.orderField, nextShowOrder(conn(), m_list));
    } catch (const DbError& e) {
        // No order is proposed; the user may type one.
        ShowMsg(e.message(), kInfo, QStringLiteral("error"));
    }
}

bool TFrm_LookupList::prepareSave()
{
    // At this point the value may still be text as typed, or null when the box is empty.
    const QVariant typed = Ads_Title->value(m_list.orderField);
    const std::optional<QVariant> order = storedShowOrder(typed);
    // True only for a refusal. An empty box yields an optional that holds a null QVariant, which
    // passes and is stored as no order; "12" passes as the number 12, while "1.5" or "abc" is
    // refused.
    if (!order) {
        ShowMsg(QStringLiteral("\"%1\" is not a valid Show Order. Please type a whole number, such as 1, 2 or 3.")
                    .arg(typed.toString()),
                kInfo, QStringLiteral("error"));
        // Puts the user back on the rejected text, selected for retyping; returning false keeps
        // the entry from being saved.
        Edt_Order->setFocus();
        Edt_Order->selectAll();
        return false;
    }
    Ads_Title->setValue(m_list.orderField, *order); // stored as a number, not as the typed text
    return true;
}

} // namespace vlm
