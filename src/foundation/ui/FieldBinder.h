#pragma once
// Ties edit widgets to fields of a data set: the widgets show the current row, and what the
// user types goes into the row while the data set is being edited or appended to. An emptied
// text field is stored as null, so an empty value never passes for a real one.

#include "foundation/DataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vlm {

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(DataSet* ds, QObject* parent = nullptr);

    // Supported: QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QCheckBox, QSpinBox,
    // QDateEdit / QDateTimeEdit, DateField (an empty DateField is stored as null).
    void bind(QWidget* widget, const QString& field);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Shows the current row's values in every bound widget.
    void refresh();

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
    };
    void showValue(const Binding& b);
    void store(QWidget* w);
    QVariant widgetValue(QWidget* w) const;
    void applyReadOnly(QWidget* w);

    DataSet* m_ds;
    QList<Binding> m_bindings;
    bool m_readOnly = true;
    bool m_updating = false;
};

} // namespace vlm
