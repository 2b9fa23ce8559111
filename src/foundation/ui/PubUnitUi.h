#pragma once
// The shared routines that need widgets: opening one window of a class after offering to close
// the others, and filling a drop-down list from a query.

#include <QDialog>
#include <QPointer>
#include <concepts>
#include <functional>
#include <typeinfo>

class QComboBox;

namespace vlm {

class DataSet;

// The program's main window, which ShowOnlyForm never counts or closes.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

namespace detail {
// Asks before closing the visible windows of other classes (the main window aside); false when
// the user cancelled, and then nothing was closed.
bool closeOtherWindows(const std::type_info& keep);
// Any window of exactly that class, visible or hidden.
QWidget* findWindowOf(const std::type_info& cls);
// exec() when modal, else shown and brought to the front.
void showForm(QDialog* form, bool modal);
// As showForm; a new window that fails to show is released and the failure goes no further.
void showNewForm(QDialog* form, bool modal);
} // namespace detail

// Opens the window of class T, first offering to close other windows. An existing instance of
// exactly T (visible or hidden) is reused; otherwise make() creates one (new T() when make is
// empty), owned by the application and released when it closes. Returns the window, or null
// when the user cancelled or the window is gone after closing (modal windows usually are).
// A window closed without returning to the event loop is still found until it is deleted, so
// do not call this twice in a row for a class whose window was just closed.
template <std::derived_from<QDialog> T>
QPointer<T> ShowOnlyForm(bool modal, const std::function<T*()>& make = {})
{
    if (!detail::closeOtherWindows(typeid(T)))
        return nullptr;
    if (QWidget* existing = detail::findWindowOf(typeid(T))) {
        QPointer<T> form(static_cast<T*>(existing));
        detail::showForm(form, modal);
        return form;
    }
    QPointer<T> form(make ? make() : new T());
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    detail::showNewForm(form, modal);
    return form;
}

// Fills the list of combo with the first column of every row of sql, run on ds, in the
// query's order. If the query fails the user is told and the list stays empty. The text an
// editable combo shows (or the item a fixed list has selected) stays as it was.
void FillComboFromQuery(QComboBox* combo, DataSet* ds, const QString& sql);

} // namespace vlm
