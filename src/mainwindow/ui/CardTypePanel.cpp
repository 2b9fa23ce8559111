#include "mainwindow/ui/CardTypePanel.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/ui/PanelParts.h"

#include <QDragMoveEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace vlm {

namespace {
enum ItemRole { IdRole = Qt::UserRole + 1, PidRole, SystemRole, MemoRole };
const QString kInfo = QStringLiteral("Information");

// Draws the item that cards are being dragged over with a frame and a light fill, so that the
// user sees where they would go while the selection stays on the item whose cards are listed.
class DropTargetDelegate : public QStyledItemDelegate {
public:
    DropTargetDelegate(const QPersistentModelIndex* target, QObject* parent)
        : QStyledItemDelegate(parent), m_target(target)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index != *m_target) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QColor fill = option.palette.color(QPalette::Highlight);
        fill.setAlpha(60);
        painter->fillRect(option.rect, fill);
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DashLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    const QPersistentModelIndex* m_target;
};
} // namespace

CardTypePanel::CardTypePanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_LeftTop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_BCType = makeHeading(QStringLiteral("Lbl_BCType"), QStringLiteral("Business Card Type"),
                             this, &strip, &row);
    layout->addWidget(strip);

    m_model = new QStandardItemModel(this);
    Tree_Ctype = new QTreeView(this);
    Tree_Ctype->setObjectName(QStringLiteral("Tree_Ctype"));
    Tree_Ctype->setHeaderHidden(true);
    Tree_Ctype->setModel(m_model);
    // Read-only but for the in-place editing that "&Edit" starts.
    Tree_Ctype->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree_Ctype->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree_Ctype->setAcceptDrops(true);
    Tree_Ctype->viewport()->setAcceptDrops(true);
    // The item under the pointer is marked by the delegate; Qt's line between items would
    // suggest the cards go between categories.
    Tree_Ctype->setDropIndicatorShown(false);
    Tree_Ctype->setItemDelegate(new DropTargetDelegate(&m_dropTarget, Tree_Ctype));
    Tree_Ctype->viewport()->installEventFilter(this);
    layout->addWidget(Tree_Ctype, 1);
    layout->addWidget(makeItemButtons());

    connect(Tree_Ctype->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Tree_CtypeChange(); });
    connect(Tree_Ctype, &QTreeView::doubleClicked, this, &CardTypePanel::Tree_CtypeDblClick);
    connect(m_model, &QStandardItemModel::itemChanged, this, &CardTypePanel::captionEdited);
}

QWidget* CardTypePanel::makeItemButtons()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    auto make = [box](const char* name, const char* text) {
        auto* button = new QPushButton(QString::fromUtf8(text), box);
        button->setObjectName(QString::fromUtf8(name));
        return button;
    };
    Btn_NewNode = make("Btn_NewNode", "&New Item");
    Btn_NewChildNode = make("Btn_NewChildNode", "New Su&bitem"); // Alt+S is the quick find's Search
    Btn_EditNode = make("Btn_EditNode", "&Edit");
    Btn_DelNode = make("Btn_DelNode", "&Del");
    grid->addWidget(Btn_NewNode, 0, 0);
    grid->addWidget(Btn_NewChildNode, 0, 1);
    grid->addWidget(Btn_EditNode, 1, 0);
    grid->addWidget(Btn_DelNode, 1, 1);
    connect(Btn_NewNode, &QPushButton::clicked, this, &CardTypePanel::Btn_NewNodeClick);
    connect(Btn_NewChildNode, &QPushButton::clicked, this, &CardTypePanel::Btn_NewChildNodeClick);
    connect(Btn_EditNode, &QPushButton::clicked, this, &CardTypePanel::Btn_EditNodeClick);
    connect(Btn_DelNode, &QPushButton::clicked, this, &CardTypePanel::Btn_DelNodeClick);
    return box;
}

bool CardTypePanel::isLoaded() const { return ADQ_CardType && ADQ_CardType->isOpen(); }

void CardTypePanel::loadTree(bool announce)
{
    if (!ADQ_CardType) {
        ADQ_CardType = new DataSet(conn(), this);
        ADQ_CardType->setObjectName(QStringLiteral("ADQ_CardType"));
        connect(ADQ_CardType, &DataSet::dataChange, this, &CardTypePanel::Ds_CardTypeDataChange);
    }
    const int keep = selectedId();
    ADQ_CardType->close();
    ADQ_CardType->setSql(QStringLiteral("select id, pid, caption, orderid, NoteType, Memo from CardType "));
    ADQ_CardType->open();

    m_building = true;
    m_model->clear();
    QHash<int, QStandardItem*> byId;
    QList<QPair<int, QStandardItem*>> withParent;
    const int cId = ADQ_CardType->fieldIndex(QStringLiteral("id"));
    const int cPid = ADQ_CardType->fieldIndex(QStringLiteral("pid"));
    const int cCaption = ADQ_CardType->fieldIndex(QStringLiteral("caption"));
    const int cType = ADQ_CardType->fieldIndex(QStringLiteral("NoteType"));
    const int cMemo = ADQ_CardType->fieldIndex(QStringLiteral("Memo"));
    for (int r = 0; r < ADQ_CardType->recordCount(); ++r) {
        auto* item = new QStandardItem(ADQ_CardType->textAt(r, cCaption));
        const int id = ADQ_CardType->valueAt(r, cId).toInt();
        item->setData(id, IdRole);
        item->setData(ADQ_CardType->valueAt(r, cPid).toInt(), PidRole);
        item->setData(ADQ_CardType->valueAt(r, cType).toInt() == 1, SystemRole);
        item->setData(ADQ_CardType->textAt(r, cMemo), MemoRole);
        item->setToolTip(item->text());
        item->setIcon(QIcon(item->data(SystemRole).toBool()
                                ? (item->data(MemoRole).toString() == QLatin1String("TrashBox")
                                       ? QStringLiteral(":/icons/delete.svg")
                                       : QStringLiteral(":/icons/card_add.svg"))
                                : QStringLiteral(":/icons/layout.svg")));
        item->setEditable(true);
        byId.insert(id, item);
        withParent.append({ADQ_CardType->valueAt(r, cPid).toInt(), item});
    }
    for (const auto& [pid, item] : withParent) {
        // Rows whose parent does not exist (the two system items among them) are top-level.
        QStandardItem* parent = (pid != item->data(IdRole).toInt()) ? byId.value(pid) : nullptr;
        (parent ? parent : m_model->invisibleRootItem())->appendRow(item);
    }
    m_model->sort(0);
    Tree_Ctype->expandAll();
    if (!selectItem(keep > 0 ? keep : kRootItemId))
        selectItem(kRootItemId);
    m_building = false;
    const int now = selectedId();
    if (now != 0)
        ADQ_CardType->locate(QStringLiteral("id"), now);
    if (announce && now != keep && now != 0) {
        ++m_announced;
        emit itemSelected(now, selectedCaption());
    }
}

void CardTypePanel::selectAndAnnounce(int id)
{
    const int before = m_announced;
    if (!selectItem(id))
        selectItem(kRootItemId);
    if (m_announced == before && selectedId() != 0) {
        ++m_announced;
        emit itemSelected(selectedId(), selectedCaption());
    }
}

QStandardItem* CardTypePanel::findItem(int id) const
{
    const QModelIndexList hits = m_model->match(m_model->index(0, 0), IdRole, id, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? nullptr : m_model->itemFromIndex(hits.first());
}

bool CardTypePanel::selectItem(int id)
{
    QStandardItem* item = findItem(id);
    if (!item)
        return false;
    Tree_Ctype->setCurrentIndex(item->index());
    return true;
}

QStandardItem* CardTypePanel::selectedItem() const
{
    return m_model->itemFromIndex(Tree_Ctype->currentIndex());
}

int CardTypePanel::selectedId() const
{
    const QStandardItem* item = selectedItem();
    return item ? item->data(IdRole).toInt() : 0;
}

QString CardTypePanel::selectedCaption() const
{
    const QStandardItem* item = selectedItem();
    return item ? item->text() : QString();
}

bool CardTypePanel::selectedIsSystem() const
{
    const QStandardItem* item = selectedItem();
    return item && item->data(SystemRole).toBool();
}

void CardTypePanel::Tree_CtypeChange()
{
    if (m_building || !isLoaded())
        return;
    const int id = selectedId();
    if (id == 0)
        return;
    ADQ_CardType->locate(QStringLiteral("id"), id);
    ++m_announced;
    emit itemSelected(id, selectedCaption());
}

void CardTypePanel::Ds_CardTypeDataChange()
{
    if (!ADQ_CardType->isOpen())
        return;
    const int shown = selectedItem() ? displayPosition(selectedId()) : ADQ_CardType->recNo();
    Lbl_BCType->setText(QStringLiteral("Business Card Type   (%1/%2)")
                            .arg(shown)
                            .arg(ADQ_CardType->recordCount()));
    emit countsChanged();
}

void CardTypePanel::addItemUnder(int parentId)
{
    const int id = CardList::addCategory(conn(), parentId);
    loadTree(false);
    selectAndAnnounce(id);
    Btn_EditNodeClick();
}

void CardTypePanel::Btn_NewNodeClick()
{
    if (!selectedItem())
        return;
    const QString refusal = CardList::refuseNewItem(selectedIsSystem());
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, kInfo, QStringLiteral("ok"));
        return;
    }
    // Beside the selected item: under its parent, or at the top level when it has none.
    const QStandardItem* parent = selectedItem()->parent();
    addItemUnder(parent ? parent->data(IdRole).toInt() : 0);
}

void CardTypePanel::Btn_NewChildNodeClick()
{
    QStandardItem* item = selectedItem();
    if (!item)
        return;
    const QString refusal = CardList::refuseNewSubitem(item->data(MemoRole).toString());
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, kInfo, QStringLiteral("ok"));
        return;
    }
    addItemUnder(item->data(IdRole).toInt());
}

void CardTypePanel::Btn_EditNodeClick()
{
    if (!selectedItem())
        return;
    const QString refusal = CardList::refuseEdit(selectedIsSystem());
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, kInfo, QStringLiteral("ok"));
        return;
    }
    Tree_Ctype->edit(Tree_Ctype->currentIndex());
}

void CardTypePanel::captionEdited(QStandardItem* item)
{
    if (m_building || item->data(SystemRole).toBool())
        return;
    const int id = item->data(IdRole).toInt();
    if (item->text().trimmed().isEmpty()) {
        // A category without a name could not be told from the others: the old name stays.
        const QString old = conn().scalar(QStringLiteral("select caption from CardType where id=@id"),
                                          {{QStringLiteral("@id"), id}}).toString();
        m_building = true;
        item->setText(old);
        m_building = false;
        return;
    }
    conn().exec(QStringLiteral("update CardType set caption=@caption where id=@id"),
                {{QStringLiteral("@caption"), item->text()}, {QStringLiteral("@id"), id}});
    item->setToolTip(item->text());
    // Keep the order by text at each level; the selection follows the item.
    m_building = true;
    m_model->sort(0);
    m_building = false;
    Ds_CardTypeDataChange(); // the item's place in the tree may have changed
    emit itemRenamed(id);
}

QString CardTypePanel::captionOf(int id) const
{
    const QStandardItem* item = findItem(id);
    return item ? item->text() : QString();
}

int CardTypePanel::displayPosition(int id) const
{
    // Items counted as the tree shows them: top to bottom, every branch expanded.
    int position = 0;
    std::function<bool(const QStandardItem*)> walk = [&](const QStandardItem* parent) {
        for (int r = 0; r < parent->rowCount(); ++r) {
            const QStandardItem* child = parent->child(r);
            ++position;
            if (child->data(IdRole).toInt() == id || walk(child))
                return true;
        }
        return false;
    };
    return walk(m_model->invisibleRootItem()) ? position : 0;
}

void CardTypePanel::Btn_DelNodeClick()
{
    QStandardItem* item = selectedItem();
    if (!item)
        return;
    const int id = item->data(IdRole).toInt();
    const QString refusal = CardList::refuseDelete(conn(), id, item->data(PidRole).toInt(), selectedIsSystem());
    if (!refusal.isEmpty()) {
        ShowMsg(refusal, kInfo, QStringLiteral("ok"));
        return;
    }
    if (ShowMsg(QStringLiteral("Do you confirm to Delete the Item?"), kInfo, QStringLiteral("okcancel")) == 2)
        return;
    const int next = item->parent() ? item->parent()->data(IdRole).toInt() : kRootItemId;
    conn().exec(QStringLiteral("delete from CardType where id=@id"), {{QStringLiteral("@id"), id}});
    loadTree(false);
    selectAndAnnounce(next);
}

void CardTypePanel::Tree_CtypeDblClick()
{
    if (selectedIsSystem())
        return;
    Btn_EditNodeClick();
}

bool CardTypePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Tree_Ctype->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only cards dragged from the card list are taken.
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QModelIndex under = Tree_Ctype->indexAt(e->position().toPoint());
        const bool fromList = e->mimeData()->hasFormat(CardListModel::kCardsMime) && under.isValid();
        if (fromList)
            e->acceptProposedAction();
        else
            e->ignore();
        setDropTarget(fromList ? under : QModelIndex());
        return true;
    }
    case QEvent::DragLeave:
        setDropTarget(QModelIndex());
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QModelIndex target = Tree_Ctype->indexAt(e->position().toPoint());
        setDropTarget(QModelIndex());
        if (!e->mimeData()->hasFormat(CardListModel::kCardsMime) || !target.isValid()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        // The selection moves only when the user confirms the move; until then the list keeps
        // showing the cards being moved.
        emit cardsDropped(m_model->itemFromIndex(target)->data(IdRole).toInt());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

int CardTypePanel::dropTargetId() const
{
    if (!m_dropTarget.isValid())
        return 0;
    return m_model->itemFromIndex(m_dropTarget)->data(IdRole).toInt();
}

void CardTypePanel::setDropTarget(const QModelIndex& index)
{
    if (QPersistentModelIndex(index) == m_dropTarget)
        return;
    const QModelIndex old = m_dropTarget;
    m_dropTarget = index;
    if (old.isValid())
        Tree_Ctype->viewport()->update(Tree_Ctype->visualRect(old));
    if (index.isValid())
        Tree_Ctype->viewport()->update(Tree_Ctype->visualRect(index));
}

} // namespace vlm
