#pragma once
// The data a report is filled from: named sources of records whose fields are read by name.
// The card list feeds two of them, "frxDBDataset1" (the current card) and "frxDBDataset_Print"
// (every listed card in list order), both read from the list without changing it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace vlm {

class DataSet;

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual int recordCount() const = 0;
    virtual int fieldCount() const = 0;
    // The column of a field, letter case ignored; -1 when there is none.
    virtual int fieldIndex(const QString& field) const = 0;
    virtual QVariant value(int record, int field) const = 0;
    // The names of the fields in column order, as the report designer offers them; a source
    // that cannot list them gives none.
    virtual QStringList fieldNames() const { return {}; }
};

// Rows held in memory; for tests and for data that is not a data set.
class ReportTableSource : public ReportDataSource {
public:
    explicit ReportTableSource(QStringList fields, QList<QVariantList> rows = {});
    void addRow(const QVariantList& row) { m_rows.append(row); }
    int recordCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_fields.size()); }
    int fieldIndex(const QString& field) const override;
    QVariant value(int record, int field) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// The sources of one report, by the names its templates use (letter case ignored).
class ReportData {
public:
    void add(const QString& name, std::shared_ptr<const ReportDataSource> source);
    const ReportDataSource* find(const QString& name) const;
    QStringList names() const { return m_names; }

private:
    QHash<QString, std::shared_ptr<const ReportDataSource>> m_sources;
    QStringList m_names;
};

// How a source reads one value of the data set (visible row, field); a window that shows less
// than the whole value (the preview cuts long texts) passes its own.
using ReportValueReader = std::function<QVariant(const DataSet& dataSet, int row, int field)>;

// The current row of a data set, copied when made: a report drawn from it keeps showing that
// row while the list moves on. No record when the data set is closed or empty. Without a reader
// the values are the current row's as the data set gives them (typing in progress included).
std::shared_ptr<const ReportDataSource> currentRowSource(const DataSet& dataSet, const ReportValueReader& read = {});

// Every row the data set shows (its filter applies), in its order, read as pages are drawn so
// that a long list is never copied. Rows the data set no longer has read as empty.
std::shared_ptr<const ReportDataSource> listedRowsSource(const DataSet& dataSet, ReportValueReader read = {});

// The two card sources over the card list, under the names the templates use.
ReportData cardReportData(const DataSet& cardList);

} // namespace vlm
