#pragma once
// The progress window of a long import or export: it appears only once the work has taken a
// moment, shows how far it is, and has a Cancel button. The work reports through callback(),
// which answers false once the user has cancelled.

#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vlm {

class TransferProgress {
public:
    TransferProgress(QWidget* parent, const QString& title, const QString& label);
    ~TransferProgress();
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    std::function<bool(qint64 done, qint64 total)> callback();
    bool wasCancelled() const;

    // How long the work runs before the window appears.
    static inline int delayMs = 400;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace vlm
