#include "mainwindow/ui/CardListPanel.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "cards/ui/BandedHeader.h"
#include "cards/ui/CardListModel.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/BusyQuery.h"
#include "foundation/ui/PanelParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDrag>
#include <QIcon>
#include <QPainter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {
constexpr int kInitialFilterField = 4; // "Company Full Name"

// The card grid: a drag shows a small card picture with the number of cards beside the pointer
// instead of the rows themselves, which would cover the tree item the user aims at.
class CardGrid : public QTableView {
public:
    using QTableView::QTableView;

    // Never fewer than 15 card rows in view, whatever the font's line height: the splitters and
    // the window's minimum size make room for them before any panel beside or below the list.
    QSize minimumSizeHint() const override
    {
        const QSize base = QTableView::minimumSizeHint();
        const int rows = CardListPanel::kRowsKeptInView * verticalHeader()->defaultSectionSize();
        const int height = rows + horizontalHeader()->sizeHint().height() + 2 * frameWidth()
            + horizontalScrollBar()->sizeHint().height();
        return {base.width(), std::max(base.height(), height)};
    }

protected:
    void startDrag(Qt::DropActions supported) override
    {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        QMimeData* mime = model()->mimeData(rows);
        if (!mime)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(cardsDragPixmap(int(rows.size()), this));
        drag->setHotSpot(cardsDragHotSpot());
        // The tree moves the cards itself; the list is read again afterwards.
        drag->exec(supported & Qt::MoveAction ? Qt::MoveAction : supported, Qt::MoveAction);
    }
};

} // namespace

CardListPanel::CardListPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_RightTop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(makeHeadingStrip());

    Grid_BCList = new CardGrid(this);
    Grid_BCList->setObjectName(QStringLiteral("Grid_BCList"));
    Grid_BCList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BCList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_BCList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid_BCList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Grid_BCList, 1);

    layout->addWidget(makeLetterBar());
    setUpGrid();
}

void CardListPanel::setUpGrid()
{
    Ads_BCardList = new DataSet(conn(), this);
    Ads_BCardList->setObjectName(QStringLiteral("Ads_BCardList"));
    Ads_BCardList->setBaseTable(QStringLiteral("BusinessCard"), QStringLiteral("Ids"));
    model = new CardListModel(Ads_BCardList, this);
    // While the grid-mode toggle is up, rows reach the grid as it shows them.
    model->setIncremental(true);
    setUpBandedCardGrid(Grid_BCList, model);
    bands = qobject_cast<BandedHeader*>(Grid_BCList->horizontalHeader());
    Grid_BCList->setWordWrap(false);
    Grid_BCList->setDragEnabled(true);
    Grid_BCList->setDragDropMode(QAbstractItemView::DragOnly);
    Grid_BCList->setDefaultDropAction(Qt::MoveAction);

    connect(Ads_BCardList, &DataSet::afterScroll, this, [this] {
        syncViewToDataSet();
        emit currentCardChanged();
        emit userActed();
    });
    connect(Cb_QFieldText, &QComboBox::currentTextChanged, this, &CardListPanel::userActed);
    connect(Edt_Find, &QLineEdit::textEdited, this, &CardListPanel::userActed);
    // The copy quick find searches is made while the first word is typed, not at start-up.
    connect(Edt_Find, &QLineEdit::textEdited, this, [this] {
        if (!m_quickFindPrepared) {
            m_quickFindPrepared = true;
            CardList::prepareQuickFind(conn());
        }
    });
    connect(Ads_BCardList, &DataSet::dataChange, this, &CardListPanel::Ds_BCardListDataChange);
    connect(Grid_BCList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid() && current.row() != Ads_BCardList->row())
                    Ads_BCardList->moveTo(current.row());
            });
    connect(Grid_BCList, &QTableView::clicked, this, [this] {
        // A click draws the card again even when it is already the current one (a template
        // saved in the designer meanwhile shows at once).
        emit currentCardChanged();
        emit statusHint(QStringLiteral("Drag the records to left tree will be changed the records type."));
    });
    connect(Grid_BCList, &QTableView::doubleClicked, this, &CardListPanel::openCardRequested);
    connect(model, &CardListModel::dragStarting, this, &CardListPanel::dragStarting);

    connect(Edt_Find, &QLineEdit::returnPressed, Btn_Find, &QPushButton::click);
    connect(Btn_Find, &QPushButton::clicked, this, &CardListPanel::Btn_FindClick);
    connect(Btn_Gridmode, &QToolButton::toggled, this, &CardListPanel::Btn_GridmodeClick);
    connect(letterGroup, &QButtonGroup::idClicked, this,
            [this](int tag) { Btn_NumClick(tag, letterGroup->button(tag)->isChecked()); });
}

bool CardListPanel::isOpen() const { return Ads_BCardList->isOpen(); }

bool CardListPanel::isEmpty() const { return !Ads_BCardList->isOpen() || Ads_BCardList->isEmpty(); }

void CardListPanel::loadList(const CardQuery& query)
{
    // A failing query leaves the list as it was: the data set is only replaced once the new
    // rows are read.
    CardList::applyQuery(*Ads_BCardList, query);
    try {
        // A long search (a large collection, long texts) shows that it runs and can be stopped.
        BusyQuery busy(Ads_BCardList->database(), window(), QStringLiteral("Listing the cards ..."));
        Ads_BCardList->open();
    } catch (const DbError& e) {
        CardList::applyQuery(*Ads_BCardList, m_query);
        if (!e.interrupted())
            throw;
        // Stopped by the user: the list shows what it showed before.
        Ads_BCardList->open();
        emit statusHint(QStringLiteral("The search was cancelled."));
        return;
    } catch (...) {
        CardList::applyQuery(*Ads_BCardList, m_query);
        throw;
    }
    m_query = query;
    if (Ads_BCardList->isEmpty())
        emit listEmptied();
    emit listLoaded();
}

void CardListPanel::reloadKeeping(qint64 ids)
{
    if (m_query.beforeReload)
        m_query.beforeReload();
    loadList(m_query);
    if (ids != 0)
        locateCard(ids);
}

bool CardListPanel::locateCard(qint64 ids)
{
    return Ads_BCardList->locate(QStringLiteral("Ids"), ids);
}

qint64 CardListPanel::currentIds() const
{
    if (isEmpty())
        return 0;
    return Ads_BCardList->value(QStringLiteral("Ids")).toLongLong();
}

QList<qint64> CardListPanel::selectedIds() const
{
    return model->cardIds(Grid_BCList->selectionModel()->selectedRows());
}

QList<qint64> CardListPanel::listedIds() const
{
    QList<qint64> ids;
    const int keyCol = Ads_BCardList->fieldIndex(QStringLiteral("Ids"));
    for (int r = 0; r < Ads_BCardList->recordCount(); ++r)
        ids.append(Ads_BCardList->valueAt(r, keyCol).toLongLong());
    return ids;
}

void CardListPanel::syncViewToDataSet()
{
    const int row = Ads_BCardList->row();
    if (row < 0)
        return;
    while (row >= model->rowCount() && model->canFetchMore({}))
        model->fetchMore({});
    const QModelIndex current = Grid_BCList->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    m_syncing = true;
    Grid_BCList->setCurrentIndex(model->index(row, std::max(0, current.column())));
    m_syncing = false;
}

void CardListPanel::Ds_BCardListDataChange()
{
    Lbl_BCList->setText(QStringLiteral("Business Card List   (%1/%2)")
                            .arg(Ads_BCardList->recNo())
                            .arg(Ads_BCardList->isOpen() ? Ads_BCardList->recordCount() : 0));
    emit countsChanged();
}

void CardListPanel::Btn_FindClick()
{
    if (Edt_Find->text().size() > CardList::kMaxSearchTextLength) {
        ShowMsg(CardList::searchTextTooLong(), QStringLiteral("Information"), QStringLiteral("ok"));
        return;
    }
    loadList(CardList::quickFind(Edt_Find->text()));
}

void CardListPanel::Btn_NumClick(int tag, bool down)
{
    emit userActed();
    if (!down) {
        Ads_BCardList->clearFilter();
        return;
    }
    const int chosen = Cb_QFieldText->currentIndex();
    if (chosen < 0 || Cb_QFieldText->itemText(chosen) != Cb_QFieldText->currentText()) {
        emit statusHint(QStringLiteral("Please Select Filter Field."));
        Cb_QFieldText->setFocus();
        return;
    }
    const QString column = Cb_QFieldName->itemText(chosen);
    Ads_BCardList->setFilter(CardList::letterFilter(*Ads_BCardList, column, tag), {column});
}

void CardListPanel::Btn_GridmodeClick(bool down)
{
    model->setIncremental(!down);
    syncViewToDataSet();
}

QWidget* CardListPanel::makeHeadingStrip()
{
    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_BCList = makeHeading(QStringLiteral("Lbl_BCList"), QStringLiteral("Business Card List"),
                             this, &strip, &row);

    Lbl_Find = new QLabel(QStringLiteral("Search &Keyword"), strip);
    Lbl_Find->setObjectName(QStringLiteral("Lbl_Find"));
    Edt_Find = new QLineEdit(strip);
    Edt_Find->setObjectName(QStringLiteral("Edt_Find"));
    Edt_Find->setMinimumWidth(180);
    Lbl_Find->setBuddy(Edt_Find);
    Btn_Find = new QPushButton(QStringLiteral("&Search"), strip);
    Btn_Find->setObjectName(QStringLiteral("Btn_Find"));
    Btn_BCard = makeIconButton(QStringLiteral("Btn_BCard"), QStringLiteral("open_card"), QString(),
                               strip);
    Btn_BCard->setFocusPolicy(Qt::TabFocus);
    Btn_Gridmode = makeIconButton(QStringLiteral("Btn_Gridmode"), QStringLiteral("grid_mode"),
                                  QStringLiteral("Set/Unset Grid Mode"), strip);
    Btn_Gridmode->setCheckable(true);
    Btn_Gridmode->setFocusPolicy(Qt::TabFocus);

    // Opening a card comes with the card editor.
    Btn_BCard->setEnabled(false);

    row->addSpacing(12);
    row->addWidget(Lbl_Find);
    row->addWidget(Edt_Find);
    row->addWidget(Btn_Find);
    row->addSpacing(8);
    row->addWidget(Btn_BCard);
    row->addWidget(Btn_Gridmode);
    return strip;
}

QWidget* CardListPanel::makeLetterBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Pnl_LetterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(1);

    Cb_QFieldText = new QComboBox(bar);
    Cb_QFieldText->setObjectName(QStringLiteral("Cb_QFieldText"));
    Cb_QFieldText->setEditable(true);
    Cb_QFieldText->setInsertPolicy(QComboBox::NoInsert);
    Cb_QFieldName = new QComboBox(bar);
    Cb_QFieldName->setObjectName(QStringLiteral("Cb_QFieldName"));
    Cb_QFieldName->hide();
    fillFilterFields();
    row->addWidget(Cb_QFieldText);
    row->addSpacing(6);

    letterGroup = new QButtonGroup(this);
    // Not exclusive: a pressed letter must be able to come up again and leave none down.
    letterGroup->setExclusive(false);
    Btn_Num = makeLetterButton(bar, QStringLiteral("Btn_Num"), QStringLiteral("123"), 0);
    row->addWidget(Btn_Num);
    for (int tag = 1; tag <= 26; ++tag) {
        const QString letter(QChar(u'A' + tag - 1));
        QToolButton* button = makeLetterButton(bar, QStringLiteral("Btn_") + letter, letter, tag);
        letterButtons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(letterGroup, &QButtonGroup::buttonToggled, this, &CardListPanel::keepAtMostOneLetterDown);
    return bar;
}

void CardListPanel::fillFilterFields()
{
    for (const CardList::FilterField& f : CardList::filterFields()) {
        Cb_QFieldText->addItem(f.caption);
        Cb_QFieldName->addItem(f.column);
    }
    Cb_QFieldText->setCurrentIndex(kInitialFilterField);
    Cb_QFieldName->setCurrentIndex(kInitialFilterField);
}

QToolButton* CardListPanel::makeLetterButton(QWidget* bar, const QString& name, const QString& text,
                                             int tag)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setProperty("tag", tag);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus); // the letter filter by keyboard: Tab to a letter, Space
    // Narrow enough that the whole bar fits beside the left column on a small screen.
    button->setMinimumWidth(text.size() > 1 ? 30 : 20);
    button->setMaximumWidth(text.size() > 1 ? 40 : 28);
    letterGroup->addButton(button, tag);
    return button;
}

void CardListPanel::keepAtMostOneLetterDown(QAbstractButton* pressed, bool down)
{
    if (!down)
        return;
    for (QAbstractButton* other : letterGroup->buttons()) {
        if (other != pressed && other->isChecked())
            other->setChecked(false);
    }
}

QPixmap cardsDragPixmap(int count, const QWidget* view)
{
    const QFont font = view->font();
    const QFontMetrics metrics(font);
    const int icon = metrics.height() + 4;
    const QString number = QString::number(count);
    const QSize size(icon + metrics.horizontalAdvance(number) + 14, icon + 6);
    const qreal ratio = view->devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = view->palette();
    p.setPen(pal.color(QPalette::Highlight));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    QIcon(QStringLiteral(":/icons/open_card.svg")).paint(&p, QRect(4, 3, icon, icon));
    p.setFont(font);
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QRect(icon + 8, 0, size.width() - icon - 8, size.height()), Qt::AlignVCenter | Qt::AlignLeft, number);
    return pixmap;
}

QPoint cardsDragHotSpot()
{
    // The picture sits below and to the right of the pointer's tip, clear of the item under it.
    return {-14, -10};
}

} // namespace vlm
