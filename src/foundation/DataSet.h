#pragma once
// A query result with a current row: opened, moved, edited, appended to, posted, cancelled
// and deleted from, filtered on the client, with the events the windows hang their behaviour
// on. Rows are kept compactly (one byte block per row); values are decoded when asked for.
// A list too large to read at once is given a paged source: opening it reads only its keys,
// and rows are read a page at a time when first asked for.

#include "foundation/Database.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vlm {

class DataSet : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit DataSet(Database& db, QObject* parent = nullptr);
    ~DataSet() override;

    Database& database() const { return m_db; }

    // Query text and its parameter values (names with or without '@').
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void setParams(const QVariantMap& params) { m_params = params; }
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    QVariantMap params() const { return m_params; }
    // The table rows are written to by post() and remove(), and its key column. When not set,
    // the first table after FROM is taken, with the key column "Ids" or "id".
    void setBaseTable(const QString& table, const QString& keyField = QString());
    QString baseTable() const { return m_baseTable; }
    QString keyField() const { return m_keyField; }

    // Where a large list's rows come from once its keys are known. keysSql gives the query's
    // keys in list order (the key first, then the fields named, which filters read without
    // the whole rows); rowsSql selects the query's columns for the rows whose keys stand in
    // its "%1" (a list of parameters filled in here). With a source set, open() reads only
    // the keys; rows are read kPageRows at a time when first asked for, and the pages read
    // longest ago are dropped once more than kMaxHeldPages are held. An empty source reads
    // every row at open.
    struct PagedSource {
        std::function<QString(const QStringList& fields)> keysSql;
        QString rowsSql;
    };
    static constexpr int kPageRows = 64;
    static constexpr int kMaxHeldPages = 256;
    void setPagedSource(PagedSource source);
    bool isPaged() const { return bool(m_source.keysSql); }
    // How many rows have their columns in memory now.
    int heldRows() const;

    void open();
    void close();
    bool isOpen() const { return m_state != Inactive; }
    State state() const { return m_state; }

    // Fields
    int fieldCount() const { return m_fields.size(); }
    QStringList fieldNames() const { return m_fields; }
    QString fieldName(int col) const { return m_fields.value(col); }
    int fieldIndex(const QString& name) const; // letter case ignored; -1 when missing

    // Rows visible through the filter
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int row() const { return m_current; }       // 0-based visible row, -1 when empty
    int recNo() const { return m_current + 1; } // 1-based, 0 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    void first();
    void prior();
    void next();
    void last();
    void moveTo(int visibleRow);
    // Makes the first row whose field equals value current; false (and no move) when none.
    bool locate(const QString& field, const QVariant& value);
    int findRow(int col, const QVariant& value) const; // visible row or -1

    // Values of the current row (the edit buffer while editing or inserting)
    QVariant value(const QString& field) const;
    QVariant value(int col) const;
    QString text(const QString& field) const { return value(field).toString(); }
    int intValue(const QString& field) const { return value(field).toInt(); }
    QDateTime dateTime(const QString& field) const { return dateTimeFromDb(value(field)); }
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& v);
    void setValue(int col, const QVariant& v);

    // Values of any visible row
    QVariant valueAt(int visibleRow, int col) const;
    QString textAt(int visibleRow, int col) const;
    // The value with a text read only so far as to hold more than maxChars characters when the
    // whole is longer: what a list or preview shows of a value of a megabyte without converting
    // all of it.
    QVariant valueStartAt(int visibleRow, int col, int maxChars) const;
    bool isNullAt(int visibleRow, int col) const;

    // Reads the current row again from its base table, by key, so that an edit starts from what
    // is stored; the other rows stay as they are. False (and the row unchanged) when the row is
    // no longer in the table. Only in browse state with a current row.
    bool refreshCurrent();

    // Editing
    void edit();
    void append();
    void post();
    void cancel();
    void remove();

    // Client-side filter over the rows: a predicate on a raw row index. The filter stays in
    // force across open() until cleared. The fields it reads, when named, are all a paged list
    // reads for it (in one query) instead of every row's columns.
    using Filter = std::function<bool(const DataSet& ds, int rawRow)>;
    void setFilter(Filter f, const QStringList& fields = {});
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }
    // Raw-row access for filter predicates
    int rawCount() const { return int(m_rows.size()); }
    QVariant rawValue(int rawRow, int col) const;
    // The UTF-8 bytes of a text cell (empty for null and non-text); no copy is made.
    QByteArrayView rawUtf8(int rawRow, int col) const;

signals:
    void afterScroll();
    void afterInsert();
    void beforePost();
    void dataChange();
    // For item models
    void rowsReset();
    void rowUpdated(int visibleRow);

private:
    void load();
    void loadKeys();
    void loadFilterFields();
    const QByteArray& heldRow(int rawRow) const;
    void readPage(int firstRaw) const;
    void rebuildVisible();
    void setCurrent(int visibleRow, bool force = false);
    int rawIndex(int visibleRow) const;
    void ensureBaseTable();
    void requireBrowse(const char* what) const;
    void requireEditing(const char* what) const;
    QVariantList decodeRow(int rawRow) const;
    QByteArray encodeRow(const QVariantList& values) const;
    bool refetchRow(const QVariant& key, QVariantList& values);
    void applyFilterChange();
    static QString quotedName(const QString& name);

    Database& m_db;
    QString m_sql;
    QVariantMap m_params;
    QString m_baseTable;
    QString m_keyField;
    State m_state = Inactive;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> column
    // One block per raw row; in a paged list an empty block is a row not read yet.
    mutable std::vector<QByteArray> m_rows;
    std::vector<int> m_visible; // raw indexes shown while a filter is in force
    Filter m_filter;
    QStringList m_filterFields;
    // Paged lists: the keys in list order, the filter's fields a row (key first), and which
    // field is which of those.
    PagedSource m_source;
    std::vector<qint64> m_keys;
    std::vector<QByteArray> m_filterRows; // kept until the list is read again
    QStringList m_filterRowsFields;       // the fields m_filterRows hold
    QHash<int, int> m_filterColumn;
    int m_keyCol = -1;
    mutable std::deque<int> m_heldPages; // first raw rows of the pages read, oldest first
    mutable std::unique_ptr<Statement> m_pageStatement;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVariantList m_buffer; // edit buffer
    std::vector<bool> m_modified;
    int m_insertReturnRow = -1;
};

} // namespace vlm
