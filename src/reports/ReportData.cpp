/*
 * Supplies the records a report is filled from, as rows copied into memory or as a live view of a
 * data set. ReportData keeps shared sources under lower-case names, and cardReportData registers
 * two over the same card list: the current row, copied at once, and the listed rows, fetched when
 * a page asks for them. A live view outlasts its data set without harm and then reads as empty.
 */
#include "reports/ReportData.h"

#include "foundation/DataSet.h"
#include "reports/ReportTemplate.h"

#include <QPointer>

namespace vlm {

ReportTableSource::ReportTableSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{
}

int ReportTableSource::fieldIndex(const QString& field) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant ReportTableSource::value(int record, int field) const
{
    if (record < 0 || record >= m_rows.size() || field < 0)
        return QVariant();
    // QList::value gives an invalid QVariant past the end, so a row shorter than the field list
    // reads as blank in its missing columns.
    return m_rows[record].value(field);
}

void ReportData::add(const QString& name, std::shared_ptr<const ReportDataSource> source)
{
    const QString key = name.toLower();
    // Adding a name again, in whatever letter case, replaces the source but keeps the first
    // spelling and its place in names().
    if (!m_sources.contains(key))
        m_names << name;
    m_sources.insert(key, std::move(source));
}

const ReportDataSource* ReportData::find(const QString& name) const
{
    // The pointer stays owned by the map and is good until the name is added again or the last
    // copy of the source goes.
    auto it = m_sources.constFind(name.toLower());
    return it == m_sources.cend() ? nullptr : it->get();
}

namespace {

class DataSetRowsSource : public ReportDataSource {
public:
    // The record count is fixed here and does not follow the list: a closed data set counts as 0
    // even if it is opened later.
    DataSetRowsSource(const DataSet& ds, ReportValueReader read)
        : m_ds(const_cast<DataSet*>(&ds))
        , m_count(ds.isOpen() ? ds.recordCount() : 0)
        , m_read(std::move(read))
    {
    }
    int recordCount() const override { return m_count; }
    int fieldCount() const override { return m_ds ? m_ds->fieldCount() : 0; }
    int fieldIndex(const QString& field) const override { return m_ds ? m_ds->fieldIndex(field) : -1; }
    QStringList fieldNames() const override { return m_ds ? m_ds->fieldNames() : QStringList(); }
    QVariant value(int record, int field) const override
    {
        // Checked against the present row count, not m_count: with 10 rows at the start and 8 now,
        // records 8 and 9 read as empty.
        if (!m_ds || !m_ds->isOpen() || record < 0 || record >= m_ds->recordCount() || field < 0
            || field >= m_ds->fieldCount())
            return QVariant();
        return m_read ? m_read(*m_ds, record, field) : m_ds->valueAt(record, field);
    }

private:
    // Reading never changes the data set; the pointer is not const only because QPointer
    // needs a changeable object to watch.
    QPointer<DataSet> m_ds;
    int m_count;
    ReportValueReader m_read;
};

} // namespace

std::shared_ptr<const ReportDataSource> currentRowSource(const DataSet& dataSet, const ReportValueReader& read)
{
    QStringList fields;
    QList<QVariantList> rows;
    if (dataSet.isOpen()) {
        fields = dataSet.fieldNames();
        // An open data set without a current row still passes on its field names, with no record.
        if (!dataSet.isEmpty() && dataSet.row() >= 0) {
            QVariantList row;
            row.reserve(dataSet.fieldCount());
            for (int c = 0; c < dataSet.fieldCount(); ++c)
                row << (read ? read(dataSet, dataSet.row(), c) : dataSet.value(c));
            rows << row;
        }
    }
    return std::make_shared<ReportTableSource>(fields, rows);
}

std::shared_ptr<const ReportDataSource> listedRowsSource(const DataSet& dataSet, ReportValueReader read)
{
    return std::make_shared<DataSetRowsSource>(dataSet, std::move(read));
}

ReportData cardReportData(const DataSet& cardList)
{
    ReportData data;
    data.add(currentCardDataSetName(), currentRowSource(cardList));
    data.add(listedCardsDataSetName(), listedRowsSource(cardList));
    return data;
}

} // namespace vlm
