/*
 * Hooks keepGoing into the database's progress handler for the life of the object: the running
 * statement calls it, and it opens the dialog after the delay, lets events through and returns
 * false once Cancel was pressed.
 */
#include "foundation/ui/BusyQuery.h"

#include "foundation/Database.h"

#include <QApplication>
#include <QProgressDialog>

namespace vlm {

BusyQuery::BusyQuery(Database& db, QWidget* parent, const QString& text, int delayMs)
    : m_db(db)
    , m_parent(parent)
    , m_text(text)
    , m_delayMs(delayMs)
{
    // The delay counts from here, not from the start of a statement.
    m_clock.start();
    m_db.setProgressHandler([this] { return keepGoing(); });
}

BusyQuery::~BusyQuery()
{
    // The handler goes first, because it captures this object and uses the dialog.
    m_db.setProgressHandler({});
    delete m_dialog;
}

bool BusyQuery::keepGoing()
{
    const qint64 now = m_clock.elapsed();
    if (now < m_delayMs)
        return true;
    if (!m_dialog) {
        // The range 0 to 0 shows a busy bar without a percentage.
        m_dialog = new QProgressDialog(m_text, QStringLiteral("Cancel"), 0, 0, m_parent);
        m_dialog->setObjectName(QStringLiteral("Dlg_Busy"));
        m_dialog->setWindowTitle(QStringLiteral("Velmora"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(320);
        m_dialog->show();
    }
    // Events now and then, not on every call: they cost more than the statement's steps.
    if (now - m_lastEvents >= 40) {
        m_lastEvents = now;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    m_cancelled = m_dialog->wasCanceled();
    return !m_cancelled;
}

} // namespace vlm
