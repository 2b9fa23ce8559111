#pragma once
// The reminder timer: keeps the coming reminders of AlertList in memory and, on each tick of
// the main window's one-second timer, pops up every reminder that has fallen due since the
// previous tick, one after the other. A tick that comes late (a busy or suspended machine)
// catches up instead of missing a reminder; a reminder already past when watching began never
// pops up. While a pop-up is open the timer rests; when it closes the list is read again, so
// reminders that fell due meanwhile follow, and so do reminders beyond the first 50.

#include "notes/Reminders.h"

#include <QObject>

#include <functional>

class QTimer;

namespace vlm {

class TFrm_AlertManage;

class TReminderWatch : public QObject {
    Q_OBJECT
public:
    // timer is the main window's Timer_AlertList; its timeouts are the ticks.
    explicit TReminderWatch(QTimer* timer, QObject* parent = nullptr);

    // Reads the coming reminders (LoadAlertRec). While the timer is off, time that passed
    // unwatched counts as past: only reminders due after now are taken.
    void LoadAlertRec();
    // LoadAlertRec, then switches the timer on when any reminder is coming; never off.
    void watch();
    // Reads the reminders again whenever the reminder editor saves or deletes one, so that a
    // reminder saved while the editor is open pops up when it falls due.
    void followEditor(TFrm_AlertManage* editor);
    // Watching counts from now, though the list is read and the timer started only by the
    // first watch() (after the login, say): reminders that fall due in between pop up at the
    // first tick after it, as if they had been watched. Reads nothing.
    void startCountingNow();

    int AlertRecCount() const { return m_list.count(); }
    const ComingReminders& AlertRec() const { return m_list; }

    // How a due reminder is shown: by default the modal pop-up "Reminder Action".
    std::function<void(qint32 ids)> showReminder;

public Q_SLOTS:
    // One tick: no database work and no allocation unless a reminder is due.
    void Timer_AlertListTimer();

Q_SIGNALS:
    // One or more reminders have been shown (and marked as passed).
    void remindersShown();

private:
    QTimer* m_timer;
    ComingReminders m_list;
    bool m_showing = false;
    bool m_counting = false; // counted from a start, not yet read
};

} // namespace vlm
