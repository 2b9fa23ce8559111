/*
 * Lets the user pick which card fields to compare, searches for cards that have a double and keeps
 * the result for the caller to read. The condition list holds the choice: buttons and
 * double-clicks edit it, chosenFields() turns its texts into fields, and OK passes those and the
 * linker to the search. Showing the window clears the previous result, so the caller reads it
 * after the window closes and before the next showing. The fields and linker of the last OK
 * survive that reset, and pubQuery() uses them to repeat the search on a reload.
 */
#include "search/ui/FrmTautology.h"

#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/PanelParts.h"
#include "foundation/ui/WorkProgress.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

QListWidget* makeFieldList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Several rows can be marked with Ctrl or Shift; the add and remove buttons then handle them
    // in one click.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(150, 200);
    return list;
}

QWidget* labelledList(const QString& caption, QListWidget* list, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, box);
    label->setBuddy(list);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    return box;
}

} // namespace

TFrm_Tautology::TFrm_Tautology(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_Tautology"));
    // CustomizeWindowHint switches off the default title bar buttons, so only the title and the
    // close button named here appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Check Repetition Records"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* strip = nullptr;
    QHBoxLayout* stripRow = nullptr;
    makeHeading(QStringLiteral("Lbl_Title"), QStringLiteral("Check Repetition Records"), this, &strip, &stripRow);
    layout->addWidget(strip);
    layout->addWidget(createLists(), 1);
    layout->addWidget(createLinker());
    layout->addWidget(createButtons());

    // The create functions above assign these pointers, which are null until then, so connecting
    // has to come after them.
    connect(Btn_AddOne, &QToolButton::clicked, this, &TFrm_Tautology::Btn_AddOneClick);
    connect(Btn_AddAll, &QToolButton::clicked, this, &TFrm_Tautology::Btn_AddAllClick);
    connect(Btn_DelOne, &QToolButton::clicked, this, &TFrm_Tautology::Btn_DelOneClick);
    connect(Btn_DelAll, &QToolButton::clicked, this, &TFrm_Tautology::Btn_DelAllClick);
    // A double-click moves the entry across, as its arrow button would.
    connect(Lb_Provide, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The same rule as in Btn_AddOneClick(): a text already in the condition list is not added
        // twice.
        if (!conditionEntries().contains(item->text()))
            Lb_Condition->addItem(item->text());
    });
    // Deleting an item also takes it out of its list, so no separate removal is needed.
    connect(Lb_Condition, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) { delete item; });
    connect(BitBtn5, &QPushButton::clicked, this, &TFrm_Tautology::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFrm_Tautology::BitBtn6Click);

    resize(sizeHint());
}

QToolButton* TFrm_Tautology::makeListButton(const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    // The icon name is only the middle part: "add_one" becomes ":/icons/find_add_one.svg".
    button->setIcon(QIcon(QStringLiteral(":/icons/find_%1.svg").arg(QLatin1String(icon))));
    button->setIconSize(QSize(20, 20));
    button->setMinimumSize(40, 32);
    button->setToolTip(hint);
    // The button shows only an icon, so a screen reader needs the hint as its name.
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QWidget* TFrm_Tautology::createListButtons()
{
    Btn_AddOne = makeListButton("Btn_AddOne", "add_one", QStringLiteral("Add the selected fields"));
    Btn_AddAll = makeListButton("Btn_AddAll", "add_all", QStringLiteral("Add all fields"));
    Btn_DelOne = makeListButton("Btn_DelOne", "del_one", QStringLiteral("Remove the selected fields"));
    Btn_DelAll = makeListButton("Btn_DelAll", "del_all", QStringLiteral("Remove all fields"));
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(Btn_AddOne);
    column->addWidget(Btn_AddAll);
    column->addSpacing(16);
    column->addWidget(Btn_DelOne);
    column->addWidget(Btn_DelAll);
    column->addStretch(1);
    return box;
}

QWidget* TFrm_Tautology::createLists()
{
    Lb_Provide = makeFieldList("Lb_Provide", this);
    Lb_Provide->addItems(duplicateEntries());
    Lb_Condition = makeFieldList("Lb_Condition", this);
    // With one entry present from the start, OK can be pressed without choosing anything. The text
    // must be one that duplicateFieldForEntry() knows, or chosenFields() leaves it out.
    Lb_Condition->addItem(QStringLiteral("Name"));

    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 6);
    row->setSpacing(10);
    row->addWidget(labelledList(QStringLiteral("Provided Field"), Lb_Provide, box), 1);
    row->addWidget(createListButtons());
    row->addWidget(labelledList(QStringLiteral("Condition Field"), Lb_Condition, box), 1);
    return box;
}

QWidget* TFrm_Tautology::createLinker()
{
    auto* box = new QWidget(this);
    auto* outer = new QHBoxLayout(box);
    outer->setContentsMargins(12, 6, 12, 6);
    RG_Link = new QGroupBox(QStringLiteral("Fields Linker"), box);
    RG_Link->setObjectName(QStringLiteral("RG_Link"));
    auto* options = new QHBoxLayout(RG_Link);
    RG_LinkAnd = new QRadioButton(QStringLiteral("AND"), RG_Link);
    RG_LinkAnd->setObjectName(QStringLiteral("RG_LinkAnd"));
    RG_LinkOr = new QRadioButton(QStringLiteral("OR"), RG_Link);
    RG_LinkOr->setObjectName(QStringLiteral("RG_LinkOr"));
    // Radio buttons with the same parent exclude each other, so exactly one stays checked and
    // BitBtn5Click() needs to ask only RG_LinkAnd.
    RG_LinkOr->setChecked(true);
    options->addWidget(RG_LinkAnd);
    options->addWidget(RG_LinkOr);
    options->addStretch(1);
    outer->addWidget(RG_Link);
    return box;
}

QWidget* TFrm_Tautology::createButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 12);
    BitBtn5 = new QPushButton(QStringLiteral("OK"), box);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setDefault(true);
    BitBtn6 = new QPushButton(QStringLiteral("Close"), box);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    for (QPushButton* b : {BitBtn5, BitBtn6})
        b->setMinimumWidth(96);
    row->addStretch(1);
    row->addWidget(BitBtn5);
    row->addWidget(BitBtn6);
    return box;
}

void TFrm_Tautology::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not wipe the result or move the window, so only a show made by the
    // program resets it.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// Clears the result before the user can act, so leaving by the title bar or Esc reports no OK. The
// condition list, the linker and the m_handed members are left alone.
void TFrm_Tautology::FormShow()
{
    oKflag = false;
    pubWhere.clear();
    pubSqlWhere.clear();
    centreOnScreen();
}

void TFrm_Tautology::centreOnScreen()
{
    // The available area leaves out panels and taskbars. With an area of 1920 x 1040 at 0,0 and a
    // window of 600 x 400, the centre is 959,519 and the window goes to 659,319.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QStringList TFrm_Tautology::conditionEntries() const
{
    QStringList entries;
    for (int i = 0; i < Lb_Condition->count(); ++i)
        entries << Lb_Condition->item(i)->text();
    return entries;
}

void TFrm_Tautology::Btn_AddOneClick()
{
    for (int i = 0; i < Lb_Provide->count(); ++i) {
        const QListWidgetItem* item = Lb_Provide->item(i);
        // The condition list is read again for each row, so entries added earlier in this loop
        // count as present too.
        if (item->isSelected() && !conditionEntries().contains(item->text()))
            Lb_Condition->addItem(item->text());
    }
}

void TFrm_Tautology::Btn_AddAllClick()
{
    // Clearing first avoids doubled entries and puts the list in the order of the provided fields,
    // whatever was there before.
    Lb_Condition->clear();
    for (int i = 0; i < Lb_Provide->count(); ++i)
        Lb_Condition->addItem(Lb_Provide->item(i)->text());
}

void TFrm_Tautology::Btn_DelOneClick()
{
    // selectedItems() returns its own list of pointers, so deleting the items does not disturb the
    // loop.
    for (QListWidgetItem* item : Lb_Condition->selectedItems())
        delete item;
}

void TFrm_Tautology::Btn_DelAllClick() { Lb_Condition->clear(); }

DuplicateFields TFrm_Tautology::chosenFields() const
{
    DuplicateFields fields;
    for (const QString& entry : conditionEntries()) {
        // An entry without a matching field is skipped, so the result can be shorter than the
        // list; the order stays that of the list.
        if (const auto field = duplicateFieldForEntry(entry))
            fields << *field;
    }
    return fields;
}

void TFrm_Tautology::BitBtn5Click()
{
    if (Lb_Condition->count() == 0) {
        ShowMsg(QStringLiteral("No Condition!"), kInfo, QStringLiteral("ok"));
        return;
    }
    const DuplicateFields fields = chosenFields();
    const bool useAnd = RG_LinkAnd->isChecked();
    // The search runs before any result is written. A cancelled search therefore leaves oKflag
    // false and both conditions empty, as FormShow() set them.
    const std::optional<QList<qint64>> found = findWithProgress(fields, useAnd);
    if (!found)
        return; // cancelled: the window stays open and hands nothing over
    pubSqlWhere = duplicateCondition(fields, useAnd);
    pubWhere = duplicateListCondition(conn(), *found);
    // Kept apart from the lists on screen, which the user may change later without pressing OK;
    // lastCheck() and pubQuery() report these values.
    m_handedFields = fields;
    m_handedAnd = useAnd;
    m_handedOnce = true;
    oKflag = true;
    close();
}

void TFrm_Tautology::BitBtn6Click()
{
    oKflag = false;
    pubWhere.clear();
    pubSqlWhere.clear();
    close();
}

std::optional<QList<qint64>> TFrm_Tautology::findWithProgress(const DuplicateFields& fields, bool useAnd)
{
    return findDuplicatesWithProgress(this, fields, useAnd, progressDelayMs);
}

bool TFrm_Tautology::lastCheck(DuplicateFields* fields, bool* useAnd) const
{
    // Before the first OK the caller's variables stay untouched; after it, both pointers must be
    // valid.
    if (!m_handedOnce)
        return false;
    *fields = m_handedFields;
    *useAnd = m_handedAnd;
    return true;
}

CardQuery TFrm_Tautology::pubQuery() const
{
    // Meant to be called after OK: with pubWhere empty the text would end at " where ".
    CardQuery query{QStringLiteral(" where ") + pubWhere, {}, {}};
    // Local copies let the reload step run without this window and keep its own fields, even if a
    // later OK checks others.
    const DuplicateFields fields = m_handedFields;
    const bool useAnd = m_handedAnd;
    const int delay = progressDelayMs;
    // A reload runs the check again: the cards were edited, added or deleted meanwhile. When
    // the user cancels that, the list shows the doubles found the last time.
    query.beforeReload = [fields, useAnd, delay] {
        const std::optional<QList<qint64>> found =
            findDuplicatesWithProgress(QApplication::activeWindow(), fields, useAnd, delay);
        if (found)
            duplicateListCondition(conn(), *found);
    };
    return query;
}

// Shared by the window and the reload step. The work's result is what runWithProgress() returns,
// so the arguments captured by reference are still alive while it runs.
std::optional<QList<qint64>> findDuplicatesWithProgress(QWidget* parent, const DuplicateFields& fields,
                                                        bool useAnd, int delayMs)
{
    // The window shows itself only when the check takes a while, i.e. with many cards.
    return runWithProgress(parent, QStringLiteral("Dlg_Progress"), QStringLiteral("Check Repetition Records"),
                           QStringLiteral("Check Repetition"), delayMs, [&](const DuplicateProgress& report) {
                               return findCardsWithDoubles(conn(), fields, useAnd, report);
                           });
}

} // namespace vlm
