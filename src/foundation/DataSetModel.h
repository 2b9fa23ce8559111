#pragma once
// A table model over a data set, for grids. Columns are chosen fields with captions. While
// incremental fetching is on, the view is handed rows in batches as it scrolls, so a large
// list shows at once.

#include "foundation/DataSet.h"

#include <QAbstractTableModel>

namespace vlm {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
    };

    explicit DataSetModel(DataSet* ds, QObject* parent = nullptr);

    // No columns set means every field, captioned by its name.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const { return m_columns; }
    int fieldOfColumn(int column) const;

    void setIncremental(bool on);
    bool incremental() const { return m_incremental; }
    static constexpr int kBatch = 256;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    DataSet* dataSet() const { return m_ds; }

private:
    bool handsInBatches() const;
    void onReset();
    void onRowUpdated(int row);
    void resolveFields();

    DataSet* m_ds;
    QList<Column> m_columns;
    QList<int> m_fieldOfColumn;
    bool m_incremental = false;
    int m_fetched = 0;
};

} // namespace vlm
