/*
 * Finds, closes and shows top-level windows by their exact class, and refills combo boxes from a
 * query. ShowOnlyForm calls the functions in detail in a fixed order: closeOtherWindows, then
 * findWindowOf, then showForm for a window that was found or showNewForm for one just made. The
 * main window is held in one shared guarded pointer and is left out of the closing. A DbError
 * raised by the combo query ends here as a message to the user.
 */
#include "foundation/ui/PubUnitUi.h"

#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>

namespace vlm {

namespace {

QPointer<QWidget>& mainWindowSlot()
{
    // QPointer turns null when the window is deleted, so mainWindow() does not hand out a dangling
    // address.
    static QPointer<QWidget> window;
    return window;
}

// Windows the user sees as windows of the program; menus, tool tips and the like are not.
bool isProgramWindow(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

bool isOfClass(const QWidget* w, const std::type_info& cls)
{
    // typeid on the dereferenced pointer gives the run-time class, so an object of a class derived
    // from cls does not match.
    return typeid(*w) == cls;
}

QList<QPointer<QWidget>> visibleWindowsOtherThan(const std::type_info& keep)
{
    QList<QPointer<QWidget>> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w != mainWindow() && w->isVisible() && isProgramWindow(w) && !isOfClass(w, keep))
            found.append(w);
    }
    return found;
}

} // namespace

void setMainWindow(QWidget* window) { mainWindowSlot() = window; }

QWidget* mainWindow() { return mainWindowSlot().data(); }

namespace detail {

bool closeOtherWindows(const std::type_info& keep)
{
    const auto others = visibleWindowsOtherThan(keep);
    if (others.isEmpty())
        return true;
    const int answer = ShowMsg(QStringLiteral("Do you Confirm to Close other Existing Windows\uFF1F"),
                               QStringLiteral("Information"), QStringLiteral("okcancel"));
    if (answer == MsgCancel)
        return false;
    // Closing one window can delete another in the list, such as its child dialog, so each pointer
    // is checked just before use.
    for (const QPointer<QWidget>& w : others) {
        if (w)
            w->close();
    }
    return true;
}

QWidget* findWindowOf(const std::type_info& cls)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (isOfClass(w, cls))
            return w;
    }
    return nullptr;
}

void showForm(QDialog* form, bool modal)
{
    if (modal) {
        form->exec();
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void showNewForm(QDialog* form, bool modal)
{
    // The form may already be deleted when an exception arrives; guard is then null, and deleting
    // null does nothing.
    QPointer<QDialog> guard(form);
    try {
        showForm(form, modal);
    } catch (...) {
        // A window that cannot be shown is of no use; the reason was shown where it arose.
        delete guard.data();
    }
}

} // namespace detail

namespace {

bool runQuery(DataSet* ds, const QString& sql)
{
    try {
        ds->close();
        ds->setSql(sql);
        ds->open();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QStringList firstColumn(const DataSet* ds)
{
    QStringList items;
    const int rows = ds->recordCount();
    items.reserve(rows);
    for (int row = 0; row < rows; ++row)
        items.append(ds->textAt(row, 0));
    return items;
}

} // namespace

void FillComboFromQuery(QComboBox* combo, DataSet* ds, const QString& sql)
{
    // Only the offered choices change; whoever watches the combo must not see a passing empty
    // text and write it back to a record.
    const QSignalBlocker blocker(combo);
    const QString shownText = combo->currentText();
    combo->clear();
    if (!runQuery(ds, sql)) {
        ShowMsg(QStringLiteral("Database Connection Error,please Restart the Application!"),
                QStringLiteral("Information"), QStringLiteral("ok"));
    } else if (ds->fieldCount() > 0) {
        combo->addItems(firstColumn(ds));
    }
    // An editable combo gets its text back even when the new list lacks it. For a fixed list
    // findText() gives -1 when the old item is gone, and nothing is selected.
    if (combo->isEditable())
        combo->setEditText(shownText);
    else
        combo->setCurrentIndex(combo->findText(shownText));
}

} // namespace vlm
