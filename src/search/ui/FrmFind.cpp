/*
 * Runs the search window: it collects the typed values, turns them into a card query and leaves
 * that query for the caller to read after closing. The constructor builds the widgets once, while
 * FormShow() reloads the lists from the database at each opening. Both search buttons take the
 * same path: the length check, then buildCondition(), which reads, trims and shows the values and
 * stores the query in PubWhere. Pre-Search then counts the cards and stays open, whereas Search
 * sets OKflag and closes. Close empties PubWhere and clears OKflag.
 */
#include "search/ui/FrmFind.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/BusyQuery.h"
#include "foundation/ui/PubUnitUi.h"
#include "foundation/ui/PanelParts.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

// The control must be a QLineEdit or a QComboBox: whatever is not a line edit is cast to a combo
// box without a check.
QString controlText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return static_cast<const QComboBox*>(control)->currentText();
}

// Writes only when the text differs, because QLineEdit::setText() moves the cursor to the end and
// drops the selection and the undo history even for an equal text.
void setControlText(QWidget* control, const QString& text)
{
    if (controlText(control) == text)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else
        static_cast<QComboBox*>(control)->setEditText(text);
}

// The hint is set twice: as the tool tip, and as the status tip that event() shows in the hint
// panel. The parent owns the button.
QPushButton* makeButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setMinimumWidth(96);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The drop-down category tree

// ---------------------------------------------------------------------------------------------
// The window

TFrm_Find::TFrm_Find(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("TFrm_Find"));
    // One instance serves the whole run: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // CustomizeWindowHint switches off the default title bar buttons and WindowTitleHint brings
    // back only the caption, so the title bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Search..."));

    // Both data sets belong to the window and are reused at each opening. Ads_CardType feeds the
    // category picker, Ads_Temp the three drop-down lists in turn.
    Ads_CardType = new DataSet(conn(), this);
    Ads_Temp = new DataSet(conn(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* strip = nullptr;
    QHBoxLayout* stripRow = nullptr;
    makeHeading(QStringLiteral("Lbl_Title"), QStringLiteral("Search Records "), this, &strip, &stripRow);
    layout->addWidget(strip);
    layout->addWidget(createFields());
    layout->addWidget(createHiddenDateRow());
    layout->addWidget(createButtons());
    createStatusBar();
    layout->addWidget(StatusBar1);

    // The buttons are created by createHiddenDateRow() and createButtons(), so the connections
    // must come after those calls; before them the pointers are still null.
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Find::BitBtn1Click);
    connect(Btn_PreSearch, &QPushButton::clicked, this, &TFrm_Find::Btn_PreSearchClick);
    connect(Btn_Search, &QPushButton::clicked, this, &TFrm_Find::Btn_SearchClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFrm_Find::Btn_CloseClick);
    connect(Btn_BirDate, &QPushButton::clicked, this, &TFrm_Find::Btn_BirDateClick);

    // At least 720 wide; the 0 leaves the height to the size hint.
    resize(sizeHint().expandedTo(QSize(720, 0)));
}

QLineEdit* TFrm_Find::addLineEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* TFrm_Find::addListEdit(const char* name)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    // Editable, so currentText() returns what was typed even when no list entry matches it.
    combo->setEditable(true);
    // The list offers names; what is typed is searched for, never added to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(16);
    return combo;
}

QWidget* TFrm_Find::createFields()
{
    // Qt's default tab order is the order of construction, so moving one of these lines changes
    // how Tab walks through the form. The fields start as children of the window and move into the
    // box when the grid takes them.
    Edt_CardID = addLineEdit("Edt_CardID");
    Edt_CardType = new TCategoryPicker(this);
    Edt_CardType->setObjectName(QStringLiteral("Edt_CardType"));
    Edt_PName = addLineEdit("Edt_PName");
    Edt_CName = addLineEdit("Edt_CName");
    Edt_Address = addLineEdit("Edt_Address");
    Edt_Title = addListEdit("Edt_Title");
    Edt_Memo = addLineEdit("Edt_Memo");
    Edt_Tel = addLineEdit("Edt_Tel");
    Edt_Fax = addLineEdit("Edt_Fax");
    Edt_Mobile = addLineEdit("Edt_Mobile");
    Edt_Email = addLineEdit("Edt_Email");
    Edt_WebSite = addLineEdit("Edt_WebSite");
    Edt_Msn = addLineEdit("Edt_Msn");
    Edt_Aim = addLineEdit("Edt_Aim");
    Edt_ICQ = addLineEdit("Edt_ICQ");
    Edt_Level = addListEdit("Edt_Level");
    Edt_InfoFrom = addListEdit("Edt_InfoFrom");

    // In the order of the form; the tab order follows it, left column first.
    const QList<QPair<QString, QWidget*>> rows{
        {QStringLiteral("Card &ID"), Edt_CardID},
        {QStringLiteral("Car&d Type"), Edt_CardType},
        {QStringLiteral("&Name"), Edt_PName},
        {QStringLiteral("Compan&y Name"), Edt_CName},
        {QStringLiteral("&Address"), Edt_Address},
        {QStringLiteral("P&osition"), Edt_Title},
        {QStringLiteral("&Memo"), Edt_Memo},
        {QStringLiteral("&Tel"), Edt_Tel},
        {QStringLiteral("Fa&x"), Edt_Fax},
        {QStringLiteral("Mo&bile"), Edt_Mobile},
        {QStringLiteral("&Email"), Edt_Email},
        {QStringLiteral("&Website"), Edt_WebSite},
        {QStringLiteral("MSN"), Edt_Msn},
        {QStringLiteral("AIM"), Edt_Aim},
        {QStringLiteral("IC&Q"), Edt_ICQ},
        {QStringLiteral("Importance &Level"), Edt_Level},
        {QStringLiteral("In&fo From"), Edt_InfoFrom},
    };
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 12, 12, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    constexpr int leftRows = 9;
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, box);
        // The buddy makes the label's Alt key jump to the field; the labels without an ampersand,
        // MSN and AIM, have no such key.
        label->setBuddy(rows[i].second);
        rows[i].second->setMinimumWidth(200);
        // The first nine fields fill columns 0 and 1, the other eight columns 3 and 4. Mobile, at
        // index 9, lands in row 0 with its label in column 3 and its field in column 4.
        const int row = i < leftRows ? i : i - leftRows;
        const int col = i < leftRows ? 0 : 3;
        grid->addWidget(label, row, col);
        grid->addWidget(rows[i].second, row, col + 1);
    }
    // Column 2 holds no widget and serves as the gap between the two halves.
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    // Row 9 lies below the last field and takes the spare height, so the fields stay together at
    // the top.
    grid->setRowStretch(leftRows, 1);
    return box;
}

QWidget* TFrm_Find::createHiddenDateRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    Lbl_Birthday = new QLabel(QStringLiteral("Birthday"), row);
    DT_Birthday = new QDateEdit(row);
    DT_Birthday->setObjectName(QStringLiteral("DT_Birthday"));
    Edt_Birthday = addLineEdit("Edt_Birthday");
    Btn_BirDate = new QPushButton(QStringLiteral("..."), row);
    Btn_BirDate->setObjectName(QStringLiteral("Btn_BirDate"));
    Lbl_MDate = new QLabel(QStringLiteral("Modify Date"), row);
    DT_MDate = new QDateEdit(row);
    DT_MDate->setObjectName(QStringLiteral("DT_MDate"));
    Edt_MDate = addLineEdit("Edt_MDate");
    Btn_ModDate = new QPushButton(QStringLiteral("..."), row);
    Btn_ModDate->setObjectName(QStringLiteral("Btn_ModDate"));
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl_Birthday, DT_Birthday, Edt_Birthday, Btn_BirDate,
                                                      Lbl_MDate, DT_MDate, Edt_MDate, Btn_ModDate}) {
        layout->addWidget(w);
        // An explicit hide() is needed: a child that was never hidden would appear together with
        // the window.
        w->hide();
    }
    layout->addStretch(1);
    return row;
}

QWidget* TFrm_Find::createButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 10);
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("&ReSet"), QStringLiteral("Clear all Value(Alt-R)"), box);
    Btn_PreSearch = makeButton("Btn_PreSearch", QStringLiteral("&Pre-Search"),
                               QStringLiteral("Use Current Value for Condition to Pre-Search Record (Alt-P)"), box);
    Btn_Search = makeButton(
        "Btn_Search", QStringLiteral("&Search"),
        QStringLiteral("Use Current Value for Condition to Search Record,and Close the Window (Alt-S)"), box);
    Btn_Close = makeButton("Btn_Close", QStringLiteral("&Close"), QStringLiteral("Close the Window(Alt-C)"), box);
    // Enter in a field searches; without this the first button, "&ReSet", would take Enter.
    Btn_Search->setDefault(true);
    row->addWidget(BitBtn1);
    // The stretch keeps the reset button at the left, apart from the three buttons that search or
    // close.
    row->addStretch(1);
    row->addWidget(Btn_PreSearch);
    row->addWidget(Btn_Search);
    row->addWidget(Btn_Close);
    return box;
}

void TFrm_Find::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_hintPanel = new QLabel(StatusBar1);
    m_hintPanel->setMinimumWidth(280);
    // A long hint must not widen the window.
    m_hintPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_resultPanel = new QLabel(StatusBar1);
    m_resultPanel->setMinimumWidth(50);
    for (QLabel* panel : {m_hintPanel, m_resultPanel})
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Spare width is shared 3 to 1 between the hint and the result.
    StatusBar1->addWidget(m_hintPanel, 3);
    StatusBar1->addWidget(m_resultPanel, 1);
}

// Any number other than 0 gives the result panel.
QString TFrm_Find::statusPanelText(int panel) const
{
    return panel == 0 ? m_hintPanel->text() : m_resultPanel->text();
}

// Qt passes a status tip event from the widget under the mouse up through its parents, so the
// hints of all buttons arrive here. An empty tip, sent when the mouse leaves, clears the panel.
// Returning true marks the event as handled.
bool TFrm_Find::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        m_hintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return TFrm_Base::event(event);
}

void TFrm_Find::showEvent(QShowEvent* event)
{
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Skipping it avoids reloading the lists and moving the window while the user is
    // working in it.
    if (!event->spontaneous())
        FormShow();
    TFrm_Base::showEvent(event);
}

void TFrm_Find::FormShow()
{
    // The window outlives its closing, so a true value from the previous search would otherwise
    // still be there for the caller to read.
    OKflag = false;
    // The data set may still be open from the previous opening; it is closed before it gets its
    // SQL text and is opened again. The picker loads from it only after that.
    Ads_CardType->close();
    Ads_CardType->setSql(QStringLiteral("select id, pid, caption, orderid, NoteType, Memo from CardType"));
    Ads_CardType->open();
    Edt_CardType->load(*Ads_CardType);
    FillComboFromQuery(Edt_Title, Ads_Temp, QStringLiteral("select Title_Name from TitleType order by Code_order"));
    FillComboFromQuery(Edt_Level, Ads_Temp, QStringLiteral("select ImpLevel_Name from ImpLevel order by Code_order"));
    FillComboFromQuery(Edt_InfoFrom, Ads_Temp,
                       QStringLiteral("select InfoFrom_name from InfoFromType order by Code_order"));
    centreOnScreen();
}

void TFrm_Find::centreOnScreen()
{
    // The available area leaves out task bars and docks. With an area of 1920 by 1040 at the
    // origin and a window of 720 by 400, the centre is (959, 519) and the window moves to (599,
    // 319).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

FindValues TFrm_Find::fieldValues() const
{
    FindValues v;
    v.cardId = Edt_CardID->text();
    // Without a chosen category the id is null and v.category stays empty, so findQuery() adds no
    // category test.
    if (const QVariant id = Edt_CardType->categoryId(); !id.isNull())
        v.category = FindCategory{id.toInt(), Edt_CardType->categoryMemo()};
    v.name = Edt_PName->text();
    v.companyName = Edt_CName->text();
    v.address = Edt_Address->text();
    v.title = Edt_Title->currentText();
    v.memo = Edt_Memo->text();
    v.tel = Edt_Tel->text();
    v.fax = Edt_Fax->text();
    v.mobile = Edt_Mobile->text();
    v.email = Edt_Email->text();
    v.website = Edt_WebSite->text();
    v.msn = Edt_Msn->text();
    v.aim = Edt_Aim->text();
    v.icq = Edt_ICQ->text();
    v.level = Edt_Level->currentText();
    v.infoFrom = Edt_InfoFrom->currentText();
    return v;
}

// The category is not written back, since trimming changes texts only. Fields whose text did not
// change are left untouched by setControlText().
void TFrm_Find::showValues(const FindValues& values)
{
    setControlText(Edt_CardID, values.cardId);
    setControlText(Edt_PName, values.name);
    setControlText(Edt_CName, values.companyName);
    setControlText(Edt_Address, values.address);
    setControlText(Edt_Title, values.title);
    setControlText(Edt_Memo, values.memo);
    setControlText(Edt_Tel, values.tel);
    setControlText(Edt_Fax, values.fax);
    setControlText(Edt_Mobile, values.mobile);
    setControlText(Edt_WebSite, values.website);
    setControlText(Edt_Email, values.email);
    setControlText(Edt_Aim, values.aim);
    setControlText(Edt_Msn, values.msn);
    setControlText(Edt_ICQ, values.icq);
    setControlText(Edt_Level, values.level);
    setControlText(Edt_InfoFrom, values.infoFrom);
}

void TFrm_Find::buildCondition()
{
    // Taking the focus finishes whatever is being typed into a field.
    Btn_Search->setFocus();
    // The fields must be read after the focus has moved, or an unfinished entry could be missed.
    // The same trimmed copy goes to the fields and to findQuery(), so what is shown and what is
    // searched for cannot differ.
    const FindValues values = trimmedForSearch(fieldValues());
    // The fields show what is searched for.
    showValues(values);
    // The two date fields are tidied like the others, but they are not part of FindValues and do
    // not affect the condition.
    setControlText(Edt_Birthday, trimBlanks(Edt_Birthday->text()));
    setControlText(Edt_MDate, trimBlanks(Edt_MDate->text()));
    // Replaces the condition together with its parameters, so no value of an earlier search
    // remains bound.
    PubWhere = findQuery(values);
}

bool TFrm_Find::valuesAreSearchable()
{
    // findChildren() searches the whole widget tree, so it also reaches the line edits inside the
    // editable combo boxes. The length is taken before trimming, so blanks at the ends count too.
    // The first text that is too long ends the check with one message.
    for (const QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->text().size() > CardList::kMaxSearchTextLength) {
            ShowMsg(CardList::searchTextTooLong(), kInfo, QStringLiteral("ok"));
            return false;
        }
    }
    return true;
}

void TFrm_Find::Btn_SearchClick()
{
    // Checked before buildCondition(), so a refused search changes neither the fields nor
    // PubWhere.
    if (!valuesAreSearchable())
        return;
    buildCondition();
    // Set before close(), because the caller reads the results once the window has gone.
    OKflag = true;
    close();
}

// OKflag is not touched here, so a pre-search alone never counts as a search for the caller. The
// condition it leaves in PubWhere is rebuilt by Search and emptied by Close.
void TFrm_Find::Btn_PreSearchClick()
{
    if (!valuesAreSearchable())
        return;
    buildCondition();
    // Only a notice: the count still runs and then covers the whole table.
    if (PubWhere.condition.isEmpty())
        ShowMsg(QStringLiteral("No Restriction Value,All Record will be Found!"), kInfo, QStringLiteral("ok"));
    int found = 0;
    try {
        // The busy object lives only inside the try block, so it is destroyed before the catch
        // block runs and before the result messages appear.
        BusyQuery busy(conn(), this, QStringLiteral("Counting the cards found ..."));
        found = countFound(conn(), PubWhere);
    } catch (const DbError& e) {
        // When the user stops the count, the window stays open and the result panel keeps its
        // earlier text. Other database errors are passed on.
        if (e.interrupted())
            return; // stopped by the user
        throw;
    }
    if (found > 0) {
        m_resultPanel->setText(QString::number(found) + QStringLiteral(" Records was found!"));
        ShowMsg(QString::number(found) + QStringLiteral(" Records have been Found!"), kInfo, QStringLiteral("ok"));
    } else {
        // An earlier count must not stand beside a search that found nothing.
        m_resultPanel->clear();
        ShowMsg(QStringLiteral("Nothing has been Found!"), kInfo, QStringLiteral("ok"));
    }
}

void TFrm_Find::Btn_CloseClick()
{
    // Drops a condition that an earlier pre-search may have left. An empty query also stands for
    // every card, so the caller has to look at OKflag before using PubWhere.
    PubWhere = CardQuery();
    OKflag = false;
    close();
}

void TFrm_Find::reject() { Btn_CloseClick(); }

// Empties the typed texts only: the entries of the drop-down lists stay, and PubWhere keeps its
// value until the next search or Close.
void TFrm_Find::BitBtn1Click()
{
    // The chosen category stays.
    for (QLineEdit* edit : {Edt_CardID, Edt_PName, Edt_CName, Edt_Address, Edt_Memo, Edt_Tel, Edt_Fax, Edt_Mobile,
                            Edt_WebSite, Edt_Email, Edt_Msn, Edt_ICQ, Edt_Aim})
        edit->clear();
    for (QComboBox* combo : {Edt_Title, Edt_Level, Edt_InfoFrom})
        combo->clearEditText();
}

void TFrm_Find::Btn_BirDateClick()
{
    Edt_Birthday->show();
    Edt_MDate->show();
}

// Since the object survives, OKflag and PubWhere can still be read after close(). At the next
// opening FormShow() resets OKflag but leaves the fields and PubWhere alone.
void TFrm_Find::FormClose(QCloseEvent* event)
{
    // Hidden, not released: the next opening finds the typed values again.
    event->accept();
}

} // namespace vlm
