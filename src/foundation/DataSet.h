#pragma once
// A query result held in memory with a current row: opened, moved, edited, appended to,
// posted, cancelled and deleted from, filtered on the client, with the events the windows
// hang their behaviour on. Rows are kept compactly (one byte block per row) so that a list of
// a hundred thousand cards stays small; values are decoded when asked for.

#include "foundation/Database.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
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

    // Client-side filter over loaded rows: a predicate on a raw row index. The filter stays
    // in force across open() until cleared.
    using Filter = std::function<bool(const DataSet& ds, int rawRow)>;
    void setFilter(Filter f);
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
    std::vector<QByteArray> m_rows;
    std::vector<int> m_visible; // raw indexes shown while a filter is in force
    Filter m_filter;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVariantList m_buffer; // edit buffer
    std::vector<bool> m_modified;
    int m_insertReturnRow = -1;
};

} // namespace vlm
