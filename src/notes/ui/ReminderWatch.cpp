#include "notes/ui/ReminderWatch.h"

#include "foundation/DMVLMA.h"
#include "foundation/Services.h"
#include "notes/ui/FrmAlertManage.h"
#include "notes/ui/FrmAlertWindow.h"

#include <QTimer>

namespace vlm {

TReminderWatch::TReminderWatch(QTimer* timer, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
{
    setObjectName(QStringLiteral("ReminderWatch"));
    showReminder = [](qint32 ids) {
        // No owner: the pop-up must show even while the main window is hidden in the
        // notification area.
        TFrm_AlertWindow popUp;
        popUp.PubIds = ids;
        popUp.exec();
    };
    connect(m_timer, &QTimer::timeout, this, &TReminderWatch::Timer_AlertListTimer);
}

void TReminderWatch::LoadAlertRec()
{
    const qint64 now = tickSecond(Services::clock().now());
    if (!m_list.started())
        m_list.startAt(now);
    else if (!m_timer->isActive() && !m_showing && !m_counting)
        m_list.passTo(now); // nobody watched meanwhile
    m_list.load(conn());
    m_counting = false;
}

void TReminderWatch::startCountingNow()
{
    if (m_list.started())
        return;
    m_list.startAt(tickSecond(Services::clock().now()));
    m_counting = true;
}

void TReminderWatch::watch()
{
    LoadAlertRec();
    if (m_list.count() > 0)
        m_timer->start();
}

void TReminderWatch::followEditor(TFrm_AlertManage* editor)
{
    connect(editor, &TFrm_AlertManage::remindersChanged, this, &TReminderWatch::watch);
}

void TReminderWatch::Timer_AlertListTimer()
{
    if (m_showing)
        return;
    qint64 t = tickSecond(Services::clock().now());
    const RecAlertItem* due = m_list.nextDue(t);
    if (!due) {
        m_list.passTo(t);
        return;
    }
    m_showing = true;
    m_timer->stop();
    // Watching goes on even when showing a reminder failed (the error is reported above).
    struct Resume {
        TReminderWatch* w;
        ~Resume()
        {
            w->m_showing = false;
            if (w->m_list.count() > 0)
                w->m_timer->start();
        }
    } resume{this};
    while (due) {
        const qint32 ids = due->Ids;
        m_list.markShown(*due);
        showReminder(ids);
        // Read again: what fell due while the pop-up was open, and what lies beyond the list.
        m_list.load(conn());
        t = tickSecond(Services::clock().now());
        due = m_list.nextDue(t);
    }
    m_list.passTo(t);
    Q_EMIT remindersShown();
}

} // namespace vlm
