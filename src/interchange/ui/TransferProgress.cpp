/*
 * Wraps a window-modal progress dialog whose callback both moves the bar and tells the work
 * whether to go on.
 */
#include "interchange/ui/TransferProgress.h"

#include <QProgressDialog>

namespace vlm {

TransferProgress::TransferProgress(QWidget* parent, const QString& title, const QString& label)
    : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 1, parent))
{
    m_dialog->setObjectName(QStringLiteral("Dlg_Progress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumWidth(360);
    m_dialog->setMinimumDuration(delayMs);
    // Otherwise reaching the maximum would hide the window and clear its cancelled state.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

TransferProgress::~TransferProgress() = default;

std::function<bool(qint64, qint64)> TransferProgress::callback()
{
    // The lambda holds this, so the object must outlive the work.
    return [this](qint64 done, qint64 total) {
        // The dialog counts in int; large totals are scaled to thousandths.
        const bool scaled = total > 1'000'000'000;
        // 1,500,000,000 of 3,000,000,000 becomes 500 of 1000. A total of 0 counts as 1.
        const int max = scaled ? 1000 : int(std::max<qint64>(total, 1));
        const int value = scaled ? int(done * 1000 / std::max<qint64>(total, 1)) : int(done);
        if (m_dialog->maximum() != max)
            m_dialog->setMaximum(max);
        m_dialog->setValue(std::min(value, max));
        return !m_dialog->wasCanceled();
    };
}

bool TransferProgress::wasCancelled() const { return m_dialog->wasCanceled(); }

} // namespace vlm
