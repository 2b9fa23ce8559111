#pragma once
// A long piece of work with a progress window that appears only when the work takes a while,
// and a Cancel button the work sees through its progress callback.

#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <functional>

namespace vlm {

// Runs work(report); report(done, total) moves the bar and returns false once Cancel was
// pressed. The window shows itself after delayMs.
template <typename Work>
auto runWithProgress(QWidget* parent, const QString& objectName, const QString& title, const QString& text,
                     int delayMs, Work work)
{
    QProgressDialog progress(text, QStringLiteral("Cancel"), 0, 1, parent);
    progress.setObjectName(objectName);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(340);
    progress.setMinimumDuration(delayMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const std::function<bool(int, int)> report = [&progress](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    };
    return work(report);
}

} // namespace vlm
