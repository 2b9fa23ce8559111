/*
 * Draws a card picture stretched to its frame, fills a drop-down list from a table of parent and
 * child categories, and ties a grid's current row to a data set's. The category list is flat: load
 * walks the tree, adds one row per category with its depth, and a delegate turns the depth into an
 * indent. The grid link runs both ways, with a flag stopping the echo of its own moves. Its grid
 * needs a model before the link is made, since the link connects to the selection model that
 * exists at that moment.
 */
#include "cards/ui/BCardParts.h"

#include "foundation/DataSet.h"

#include <QHash>
#include <QSet>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vlm {

// ---------------------------------------------------------------------------------------------
// Picture

TCardPicture::TCardPicture(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TCardPicture::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QSize TCardPicture::sizeHint() const { return {280, 160}; }

void TCardPicture::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(contentsRect(), m_picture);
}

// ---------------------------------------------------------------------------------------------
// Category picker

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kMemoRole = Qt::UserRole + 2;
constexpr int kIndent = 16;

// Indents each entry of the drop-down list by its depth in the tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented = option;
        // At depth 2 the left edge moves 32 pixels to the right; sizeHint adds the same amount, so
        // the caption keeps its room.
        indented.rect.adjust(index.data(kDepthRole).toInt() * kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(kDepthRole).toInt() * kIndent;
        return size;
    }
};

struct Category {
    int id;
    int pid;
    QString caption;
    QString memo;
};

} // namespace

TCategoryPicker::TCategoryPicker(QWidget* parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    auto* list = new QListView(this);
    setView(list);
    setItemDelegate(new IndentDelegate(this));
    setMaxVisibleItems(20);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // activated comes from a choice by the user, not from setCurrentIndex, so load, showCategory
    // and selectCategory do not emit categoryChosen.
    connect(this, &QComboBox::activated, this, [this](int row) {
        const QVariant id = itemData(row, kIdRole);
        if (id.isValid())
            emit categoryChosen(id.toInt());
    });
}

// Reads the rows first, groups them under their parents, then refills the list depth first, so a
// parent may come after its children in the data set.
void TCategoryPicker::load(const DataSet& categories)
{
    QList<Category> rows;
    QHash<int, QList<int>> children; // parent id -> positions in rows
    QSet<int> ids;
    const int idCol = categories.fieldIndex(QStringLiteral("id"));
    const int pidCol = categories.fieldIndex(QStringLiteral("pid"));
    const int captionCol = categories.fieldIndex(QStringLiteral("caption"));
    const int memoCol = categories.fieldIndex(QStringLiteral("Memo"));
    for (int r = 0; r < categories.recordCount(); ++r) {
        rows.append({categories.valueAt(r, idCol).toInt(), categories.valueAt(r, pidCol).toInt(),
                     categories.textAt(r, captionCol), memoCol < 0 ? QString() : categories.textAt(r, memoCol)});
        ids.insert(rows.last().id);
    }
    QList<int> roots;
    for (int i = 0; i < rows.size(); ++i) {
        // An item whose parent is not offered (the top items, or one under the trash box) is
        // shown at the top level.
        if (rows[i].pid != rows[i].id && ids.contains(rows[i].pid))
            children[rows[i].pid].append(i);
        else
            roots.append(i);
    }

    const QSignalBlocker blocker(this);
    // Must be read before the clear, which drops the current item and with it the id.
    const QVariant chosen = categoryId();
    m_model->clear();
    QSet<int> placed; // guards against a parent loop in the table
    // Adds the item, then its children one level deeper. With 1 as root, 2 and 3 under it and 4
    // under 2, the list becomes 1, 2, 4, 3 with depths 0, 1, 2, 1.
    std::function<void(int, int)> place = [&](int i, int depth) {
        if (placed.contains(rows[i].id))
            return;
        placed.insert(rows[i].id);
        auto* item = new QStandardItem(rows[i].caption);
        item->setData(rows[i].id, kIdRole);
        item->setData(depth, kDepthRole);
        item->setData(rows[i].memo, kMemoRole);
        m_model->appendRow(item);
        for (int child : children.value(rows[i].id))
            place(child, depth + 1);
    };
    for (int i : roots)
        place(i, 0);
    // Rows 5 and 6 that name each other as parent are not roots, so the first pass misses them;
    // here 5 goes in at depth 0 and 6 below it at depth 1. Rows already placed are skipped.
    for (int i = 0; i < rows.size(); ++i)
        place(i, 0); // items caught in a loop still appear
    setCurrentIndex(chosen.isNull() ? -1 : findData(chosen.toInt(), kIdRole));
}

void TCategoryPicker::showCategory(const QVariant& id)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(id.isNull() ? -1 : findData(id.toInt(), kIdRole));
}

bool TCategoryPicker::selectCategory(int id)
{
    setCurrentIndex(findData(id, kIdRole));
    return currentIndex() >= 0;
}

QVariant TCategoryPicker::categoryId() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex(), kIdRole);
}

QString TCategoryPicker::categoryMemo() const
{
    return currentIndex() < 0 ? QString() : itemData(currentIndex(), kMemoRole).toString();
}

// ---------------------------------------------------------------------------------------------
// Grid link

GridLink::GridLink(QTableView* grid, DataSet* ds, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_ds(ds)
{
    connect(ds, &DataSet::afterScroll, this, &GridLink::syncGrid);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    onGridRowChanged(current.row());
            });
}

void GridLink::onGridRowChanged(int row)
{
    if (row == m_ds->row())
        return;
    if (allowMove && !allowMove()) {
        syncGrid();
        return;
    }
    m_ds->moveTo(row);
}

void GridLink::syncGrid()
{
    if (!m_grid || !m_grid->model())
        return;
    const int row = m_ds->isOpen() ? m_ds->row() : -1;
    // The model may hold just the first part of the rows; more are fetched until the row exists or
    // nothing is left. A row of -1 skips the loop.
    QAbstractItemModel* model = m_grid->model();
    while (row >= model->rowCount() && model->canFetchMore({}))
        model->fetchMore({});
    // Moving the grid's current cell fires currentRowChanged; the flag keeps the handler from
    // sending that back to the data set.
    m_syncing = true;
    // The column is kept when the row changes; an invalid index has column -1, which becomes 0.
    const QModelIndex current = m_grid->currentIndex();
    if (row < 0 || row >= model->rowCount())
        m_grid->selectionModel()->clearCurrentIndex();
    else if (!current.isValid() || current.row() != row)
        m_grid->setCurrentIndex(model->index(row, std::max(0, current.column())));
    m_syncing = false;
}

} // namespace vlm
