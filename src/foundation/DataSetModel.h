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

    // A cell shows (and its hint holds) at most this many characters of a value: no grid is
    // that wide, and laying out a value of a megabyte for every paint froze the window. The
    // edit role keeps the whole value.
    static constexpr int kShownTextLength = 1000;
    // text cut to length characters with "..." after it when it is longer; a surrogate pair
    // is never split.
    static QString shownText(const QString& text, int length = kShownTextLength);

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
