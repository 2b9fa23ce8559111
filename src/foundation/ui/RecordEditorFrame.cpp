/*
 * Moves a record editor between viewing, adding and editing while keeping its controls, mode flags
 * and data set in step. declareParts() must run before the commands, which work through m_parts
 * and m_binder, and makeNavigator() before that if the navigator is to follow the mode. A button
 * click runs a command, which checks the mode, switches it where needed and then changes the data
 * set. The data set's dataChange signal leads back to showRecord(), which refreshes the counter
 * and calls recordShown(). A failed save either restores the earlier mode or goes through
 * resumeAfterTakenBack().
 */
#include "foundation/ui/RecordEditorFrame.h"

#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/FieldBinder.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QStatusTipEvent>
#include <QToolButton>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

QToolButton* navButton(const char* name, const char* icon, const QString& hint, bool showHint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(icon))));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    // Set even without hints, since the button shows only an icon and has no text for a screen
    // reader.
    b->setAccessibleName(hint);
    if (showHint) {
        b->setToolTip(hint);
        b->setStatusTip(hint);
    }
    return b;
}

} // namespace

RecordEditorFrame::RecordEditorFrame(QWidget* parent)
    : TFrm_Base(parent)
{
}

QPair<int, int> RecordEditorFrame::counterReading(const DataSet& records)
{
    if (!records.isOpen())
        return {0, 0};
    // The row being added is not in recordCount() yet: with 4 stored rows the result is (5, 5).
    if (records.state() == DataSet::Insert)
        return {records.recordCount() + 1, records.recordCount() + 1};
    return {records.recNo(), records.recordCount()};
}

QWidget* RecordEditorFrame::makeNavigator(QWidget* parent, bool showHints)
{
    Nav = new QWidget(parent);
    Nav->setObjectName(QStringLiteral("Nav"));
    auto* row = new QHBoxLayout(Nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Nav_Prior = navButton("Nav_Prior", "prior", QStringLiteral("Prior record"), showHints, Nav);
    Nav_Next = navButton("Nav_Next", "next", QStringLiteral("Next record"), showHints, Nav);
    row->addWidget(Nav_Prior);
    row->addWidget(Nav_Next);
    // The data set is looked up at click time, so the navigator can be built before declareParts()
    // has set m_parts.records.
    connect(Nav_Prior, &QToolButton::clicked, this, [this] { m_parts.records->prior(); });
    connect(Nav_Next, &QToolButton::clicked, this, [this] { m_parts.records->next(); });
    return Nav;
}

void RecordEditorFrame::declareParts(Parts parts)
{
    m_parts = std::move(parts);
    DataSet* records = m_parts.records;
    m_binder = new FieldBinder(records, this);
    for (const auto& [widget, field] : std::as_const(m_parts.fields))
        m_binder->bind(widget, field);

    const Commands& c = m_parts.commands;
    connect(c.add, &QAbstractButton::clicked, this, &RecordEditorFrame::addRecord);
    connect(c.edit, &QAbstractButton::clicked, this, &RecordEditorFrame::editRecord);
    connect(c.del, &QAbstractButton::clicked, this, &RecordEditorFrame::deleteRecord);
    connect(c.save, &QAbstractButton::clicked, this, &RecordEditorFrame::saveRecord);
    connect(c.cancel, &QAbstractButton::clicked, this, &RecordEditorFrame::cancelChanges);
    connect(c.close, &QAbstractButton::clicked, this, &RecordEditorFrame::closeEditor);
    for (QAbstractButton* b : c.alsoDelete)
        connect(b, &QAbstractButton::clicked, this, &RecordEditorFrame::deleteRecord);
    // Nav is still null when makeNavigator() was not called; setMode() skips null entries.
    m_parts.viewingOnly << c.add << c.edit << c.del << c.close << Nav;
    for (QAbstractButton* b : c.alsoDelete)
        m_parts.viewingOnly << b;
    m_parts.changingOnly << c.save << c.cancel;

    connect(records, &DataSet::afterInsert, this, [this] { newRecordDefaults(); });
    connect(records, &DataSet::dataChange, this, &RecordEditorFrame::showRecord);
    // Comes last because it uses the binder and both lists filled above. It also calls
    // modeChanged(), so whatever that hook touches must exist before declareParts() is called.
    setMode(Mode::Viewing);
}

// ---------------------------------------------------------------------------------------------
// Modes

void RecordEditorFrame::setMode(Mode mode)
{
    m_mode = mode;
    ViewFlag = mode == Mode::Viewing ? 1 : 0;
    Addflag = mode == Mode::Adding ? 1 : 0;
    Editflag = mode == Mode::Editing ? 1 : 0;
    const bool viewing = mode == Mode::Viewing;
    m_binder->setReadOnly(viewing);
    for (QWidget* w : std::as_const(m_parts.viewingOnly))
        if (w)
            w->setEnabled(viewing);
    for (QWidget* w : std::as_const(m_parts.changingOnly))
        if (w)
            w->setEnabled(!viewing);
    modeChanged(mode);
}

bool RecordEditorFrame::hasRows() const
{
    return m_parts.records->isOpen() && !m_parts.records->isEmpty();
}

std::optional<qint32> RecordEditorFrame::currentKey() const
{
    const DataSet* records = m_parts.records;
    if (!hasRows() || records->state() != DataSet::Browse)
        return std::nullopt;
    // toInt() gives 0 for a null or non-numeric key, so such a row yields 0 and not an empty
    // optional.
    return records->value(records->keyField()).toInt();
}

void RecordEditorFrame::showRecord()
{
    // A window that sets counter must set counterText too, as calling an empty std::function
    // throws.
    if (m_parts.counter) {
        const auto [position, count] = counterReading(*m_parts.records);
        m_parts.counter->setText(m_parts.counterText(position, count));
    }
    recordShown();
}

// ---------------------------------------------------------------------------------------------
// Commands

void RecordEditorFrame::addRecord()
{
    if (isChanging() || !m_parts.records->isOpen())
        return;
    // The mode changes before append(), so hooks that run during the append already see Adding.
    setMode(Mode::Adding);
    dropPending();
    m_parts.records->append();
    if (m_parts.firstField)
        m_parts.firstField->setFocus();
}

void RecordEditorFrame::editRecord()
{
    if (isChanging() || !hasRows())
        return;
    setMode(Mode::Editing);
    dropPending();
    m_parts.records->edit();
    if (m_parts.firstField)
        m_parts.firstField->setFocus();
}

void RecordEditorFrame::writeRecord() { m_parts.records->post(); }

bool RecordEditorFrame::saveRecord()
{
    if (!isChanging())
        return true;
    if (!prepareSave())
        return false;
    DataSet* records = m_parts.records;
    const Mode before = m_mode;
    // What the user typed, to be put back when the save is taken back after the row went out.
    QVariantMap typed;
    // Read after prepareSave(), so the values it completed are kept as well, and before
    // writeRecord() can move the data set off the row.
    for (const QString& field : records->fieldNames())
        typed.insert(field, records->value(field));
    setMode(Mode::Viewing);
    try {
        writeRecord();
    } catch (const DbError& e) {
        // An overridden writeRecord() may do more than post the row, so the error can come after
        // the post. The data set's state tells the two cases apart.
        if (records->state() == DataSet::Edit || records->state() == DataSet::Insert)
            setMode(before); // nothing was written: the typing stays for another try
        else
            resumeAfterTakenBack(before, typed);
        ShowMsg(m_parts.saveErrorLead + e.message(), kInfo, QStringLiteral("error"));
        // resumeAfterTakenBack() ends in viewing when the row is gone, and then there is no field
        // to type in.
        if (isChanging() && m_parts.firstField)
            m_parts.firstField->setFocus();
        return false;
    }
    // Reached only after a successful write, so a failed save keeps what the window holds beside
    // the row for the next try.
    dropPending();
    showRecord();
    recordsWritten();
    if (m_parts.list)
        m_parts.list->setFocus();
    return true;
}

void RecordEditorFrame::resumeAfterTakenBack(Mode before, const QVariantMap& typed)
{
    // The row went out but was taken back with what was written beside it: the list is read
    // again, and the row is opened again as the user left it for another try.
    DataSet* records = m_parts.records;
    const QString key = records->keyField();
    records->open();
    if (before == Mode::Adding) {
        setMode(Mode::Adding);
        // If this fires afterInsert, newRecordDefaults() fills the row again; the typed values set
        // below then replace those defaults.
        records->append();
    } else {
        if (!records->locate(key, typed.value(key))) {
            // Gone meanwhile: nothing is left to edit, so the window shows what is stored.
            dropPending();
            setMode(Mode::Viewing);
            return;
        }
        setMode(Mode::Editing);
        records->edit();
    }
    // The key is left out, so an edited row keeps its stored key and a new row the one it has
    // after append(). Case is ignored: a column listed as Id is skipped when the key field is ID.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            records->setValue(it.key(), it.value());
    showRecord();
}

void RecordEditorFrame::cancelChanges()
{
    if (!isChanging())
        return;
    // Mode and pending data are reset before cancel(), so a recordShown() that runs during it sees
    // viewing with nothing pending.
    setMode(Mode::Viewing);
    dropPending();
    m_parts.records->cancel();
    showRecord();
    if (m_parts.list)
        m_parts.list->setFocus();
}

void RecordEditorFrame::deleteRecord()
{
    if (isChanging() || !hasRows())
        return;
    if (ShowMsg(m_parts.deleteQuestion, kInfo, QStringLiteral("okcancel")) == MsgCancel)
        return;
    try {
        m_parts.records->remove();
    } catch (const DbError& e) {
        ShowMsg(e.message(), kInfo, QStringLiteral("error"));
        return;
    }
    recordsWritten();
}

void RecordEditorFrame::closeEditor()
{
    if (isChanging())
        return;
    close();
}

// ---------------------------------------------------------------------------------------------
// Showing and leaving

void RecordEditorFrame::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. The flag is set before FormShow(), so a show event raised inside it does not start
    // it again.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
    TFrm_Base::showEvent(event);
}

void RecordEditorFrame::reject()
{
    if (hasUnsavedChanges())
        return;
    // leaving() is called here and in FormClose() with no flag between them, so an override should
    // bear being called twice.
    leaving();
    TFrm_Base::reject();
}

void RecordEditorFrame::FormClose(QCloseEvent* event)
{
    leaving();
    TFrm_Base::FormClose(event);
}

bool RecordEditorFrame::event(QEvent* event)
{
    // Status tips travel up from the child under the pointer. Returning true stops them here, and
    // the empty tip sent when the pointer leaves clears the panel.
    if (event->type() == QEvent::StatusTip && m_parts.hintPanel) {
        m_parts.hintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return TFrm_Base::event(event);
}

} // namespace vlm
