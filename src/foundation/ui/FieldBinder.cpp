/*
 * Ties widgets to fields of a DataSet in both directions. A change in a widget calls store, which
 * writes widgetValue to the fields bound to it; dataChange calls refresh, which sends the values
 * back through showValue. Both paths share m_updating, set while either side is being written, so
 * that the echo of one write does not start another. The type tests in bind, showValue,
 * widgetValue and applyReadOnly belong together: a new kind of widget needs a branch in each where
 * the default does not fit.
 */
#include "foundation/ui/FieldBinder.h"

#include "foundation/YearlessDate.h"
#include "foundation/ui/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace vlm {

// ds must not be null and must outlive the bindings, as it is used unchecked.
FieldBinder::FieldBinder(DataSet* ds, QObject* parent)
    : QObject(parent)
    , m_ds(ds)
{
    connect(ds, &DataSet::dataChange, this, &FieldBinder::refresh);
}

void FieldBinder::bind(QWidget* widget, const QString& field)
{
    m_bindings.append({widget, field});
    auto onEdit = [this, widget] { store(widget); };
    // textEdited reports typing alone, but most signals below also fire when showValue sets the
    // widget; store then returns because of m_updating.
    if (auto* e = qobject_cast<QLineEdit*>(widget))
        connect(e, &QLineEdit::textEdited, this, onEdit);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(widget))
        connect(p, &QPlainTextEdit::textChanged, this, onEdit);
    else if (auto* t = qobject_cast<QTextEdit*>(widget))
        connect(t, &QTextEdit::textChanged, this, onEdit);
    else if (auto* c = qobject_cast<QComboBox*>(widget))
        connect(c, &QComboBox::currentTextChanged, this, onEdit);
    else if (auto* k = qobject_cast<QCheckBox*>(widget))
        connect(k, &QCheckBox::toggled, this, onEdit);
    else if (auto* s = qobject_cast<QSpinBox*>(widget))
        connect(s, &QSpinBox::valueChanged, this, onEdit);
    else if (auto* d = qobject_cast<QDateTimeEdit*>(widget))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, onEdit);
    else if (auto* f = qobject_cast<DateField*>(widget))
        connect(f, &DateField::dateEdited, this, onEdit);
    // A widget bound after setReadOnly takes on the current state here, and then shows the current
    // record without waiting for a dataChange.
    applyReadOnly(widget);
    showValue(m_bindings.last());
}

void FieldBinder::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (const Binding& b : std::as_const(m_bindings))
        if (b.widget)
            applyReadOnly(b.widget);
}

void FieldBinder::applyReadOnly(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(m_readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setReadOnly(m_readOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setReadOnly(m_readOnly);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->setReadOnly(m_readOnly);
    else if (auto* f = qobject_cast<DateField*>(w))
        f->setReadOnly(m_readOnly);
    else
        w->setEnabled(!m_readOnly); // combo and check boxes have no read-only state
}

// A dataChange raised by store's own setValue ends here, so the widget being typed in is not
// rewritten under the cursor.
void FieldBinder::refresh()
{
    if (m_updating)
        return;
    for (const Binding& b : std::as_const(m_bindings))
        showValue(b);
}

void FieldBinder::showValue(const Binding& b)
{
    if (!b.widget)
        return;
    QVariant v;
    // With a closed data set, an unknown field or no record, v stays null and the widget shows
    // empty. Insert is let in because the first record of an empty set is not counted yet but may
    // hold values.
    if (m_ds->isOpen() && m_ds->fieldIndex(b.field) >= 0
        && (m_ds->recordCount() > 0 || m_ds->state() == DataSet::Insert))
        v = m_ds->value(b.field);
    m_updating = true;
    QWidget* w = b.widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Equal text is not set again, which would move the cursor; in the two text editors below
        // it would also drop the undo history.
        if (e->text() != v.toString())
            e->setText(v.toString());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->toPlainText() != v.toString())
            p->setPlainText(v.toString());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->toPlainText() != v.toString())
            t->setPlainText(v.toString());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // In a fixed list, a value that is not among the entries gives index -1 and shows no
        // selection. The stored value stays until the user picks another.
        if (c->isEditable())
            c->setEditText(v.toString());
        else
            c->setCurrentIndex(c->findText(v.toString()));
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
        k->setChecked(v.toBool());
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        // No value (no record, or none stored) shows as an empty box, not as the minimum.
        if (v.isNull())
            s->clear();
        else
            s->setValue(v.toInt());
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        const QDateTime dt = dateTimeFromDb(v);
        d->setDateTime(dt.isValid() ? dt : d->minimumDateTime()); // the minimum shows as empty
    } else if (auto* f = qobject_cast<DateField*>(w)) {
        // "--07-04" is not a full date, so it goes to parseYearlessDate and shows as 4 July; a
        // text that neither reads empties the field.
        const QDateTime dt = dateTimeFromDb(v);
        // Older files held a birthday without a year as "--07-04".
        f->setDate(dt.isValid() ? dt.date() : parseYearlessDate(v.toString()));
    }
    m_updating = false;
}

// The counterpart of showValue: what that shows as empty becomes null here, so an emptied text,
// number or date is stored as no value and not as "", 0 or the minimum date. A check box is the
// exception, giving 1 or 0 and never null. A DateField is stored at midnight, and one without a
// year as its day in 1604.
QVariant FieldBinder::widgetValue(QWidget* w) const
{
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        text = p->toPlainText();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        text = t->toPlainText();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        text = c->currentText();
    else if (auto* k = qobject_cast<QCheckBox*>(w))
        return QVariant(k->isChecked() ? 1 : 0);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->cleanText().isEmpty() ? QVariant() : QVariant(s->value());
    else if (auto* d = qobject_cast<QDateTimeEdit*>(w))
        return d->dateTime() == d->minimumDateTime() ? QVariant() : QVariant(dateTimeToDb(d->dateTime()));
    else if (auto* f = qobject_cast<DateField*>(w))
        return f->date().isValid() ? QVariant(dateTimeToDb(QDateTime(f->date(), QTime(0, 0)))) : QVariant();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void FieldBinder::store(QWidget* w)
{
    if (m_updating || m_readOnly)
        return;
    // Edits made while the record is in neither state are not written to the data set.
    if (m_ds->state() != DataSet::Edit && m_ds->state() != DataSet::Insert)
        return;
    // The loop does not stop at the first match, so a widget bound to two fields writes both.
    for (const Binding& b : std::as_const(m_bindings)) {
        if (b.widget == w) {
            m_updating = true;
            m_ds->setValue(b.field, widgetValue(w));
            m_updating = false;
        }
    }
}

} // namespace vlm
