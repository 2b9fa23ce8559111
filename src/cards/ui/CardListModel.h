#pragma once
// The card list's model: the chosen card columns of the list's data set, with links shown as
// links, cards in the trash box greyed with the trash icon in their row indicator (lists of a
// search or a duplicate check include them), and dragging of the selected cards onto the
// category tree.

#include "foundation/DataSetModel.h"

class QTableView;

namespace vlm {

class CardListModel : public DataSetModel {
    Q_OBJECT
public:
    // The type of drags that carry cards from the list to the tree.
    static inline const QString kCardsMime = QStringLiteral("application/x-velmora-cards");

    explicit CardListModel(DataSet* ds, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // True when the card of the row is in the trash box.
    bool isTrashed(int row) const;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // The card keys of the given rows, each row once, in the given order.
    QList<qint64> cardIds(const QModelIndexList& rows) const;

signals:
    // A drag of these cards is starting.
    void dragStarting(const QList<qint64>& ids) const;
};

// Gives a grid the card list's look: the listed columns with their captions and widths under
// their bands, and the numbered row indicator.
void setUpBandedCardGrid(QTableView* grid, CardListModel* model);

} // namespace vlm
