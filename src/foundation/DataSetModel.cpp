/*
 * Shows the rows of a data set to Qt's item views. Cells are read from the data set by row number
 * when the view asks, so no values are kept here, only the map from column to field and the count
 * of rows handed out, m_fetched. A reset of the data set rebuilds both; between resets, fetchMore
 * raises the count batch by batch.
 */
#include "foundation/DataSetModel.h"

namespace vlm {

DataSetModel::DataSetModel(DataSet* ds, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ds(ds)
{
    connect(ds, &DataSet::rowsReset, this, &DataSetModel::onReset);
    connect(ds, &DataSet::rowUpdated, this, &DataSetModel::onRowUpdated);
    // The data set may be open already, with its reset signal long past, so the first state is
    // taken directly.
    onReset();
}

void DataSetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

// A column whose field the data set lacks maps to -1 and stays in place, with empty cells. The
// positions depend on the current query, so every reset resolves them again.
void DataSetModel::resolveFields()
{
    m_fieldOfColumn.clear();
    if (m_columns.isEmpty()) {
        for (int c = 0; c < m_ds->fieldCount(); ++c)
            m_fieldOfColumn.append(c);
        return;
    }
    for (const Column& col : m_columns)
        m_fieldOfColumn.append(m_ds->fieldIndex(col.field));
}

int DataSetModel::fieldOfColumn(int column) const { return m_fieldOfColumn.value(column, -1); }

void DataSetModel::setIncremental(bool on)
{
    if (on == m_incremental)
        return;
    beginResetModel();
    m_incremental = on;
    const int count = m_ds->isOpen() ? m_ds->recordCount() : 0;
    m_fetched = handsInBatches() ? std::min(kBatch, count) : count;
    endResetModel();
}

bool DataSetModel::handsInBatches() const
{
    // A list read page by page reads a row only when the view shows it: handing the view every
    // row at once costs nothing, and spares the view a growing list at every step of a scroll.
    return m_incremental && !m_ds->isPaged();
}

void DataSetModel::onReset()
{
    beginResetModel();
    resolveFields();
    const int count = m_ds->isOpen() ? m_ds->recordCount() : 0;
    // In batches, 1000 rows start as 256 and 100 rows as 100; otherwise the whole count is given
    // at once.
    m_fetched = handsInBatches() ? std::min(kBatch, count) : count;
    endResetModel();
}

void DataSetModel::onRowUpdated(int row)
{
    // The view does not know rows past m_fetched yet; it reads their current values once they are
    // handed over.
    if (row < 0 || row >= m_fetched)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_fetched; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldOfColumn.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole))
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    QVariant v;
    try {
        // What is shown is read only as far as it is shown.
        v = role == Qt::EditRole ? m_ds->valueAt(index.row(), field)
                                 : m_ds->valueStartAt(index.row(), field, kShownTextLength);
    } catch (const DbError& e) {
        // A row that cannot be read (a damaged page) shows empty; painting must go on.
        qWarning("%s", qPrintable(e.message()));
        return {};
    }
    if (role == Qt::EditRole)
        return v;
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    // A longer text arrives with more than kShownTextLength characters, which is how shownText
    // knows to add the dots.
    return shownText(v.toString());
}

QString DataSetModel::shownText(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    // With length 1000, a pair starting at index 999 would lose its second half, so the cut moves
    // back to 999.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_columns.isEmpty())
        return m_ds->fieldName(section);
    return m_columns.value(section).caption;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetched < (m_ds->isOpen() ? m_ds->recordCount() : 0);
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    const int total = m_ds->recordCount();
    // With 600 rows the count goes 256, 512, 600.
    const int upto = std::min(total, m_fetched + kBatch);
    if (upto <= m_fetched)
        return;
    // Qt takes the last new row inclusively, and the count must change between the begin and end
    // calls.
    beginInsertRows(QModelIndex(), m_fetched, upto - 1);
    m_fetched = upto;
    endInsertRows();
}

} // namespace vlm
