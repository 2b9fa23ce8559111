#include "foundation/ui/VlmApplication.h"

#include "foundation/Database.h"
#include "foundation/Services.h"

#include <exception>

namespace vlm {

namespace {

void showError(const QString& text)
{
    try {
        Services::prompts().message(text, QStringLiteral("Velmora"), MsgKind::Error);
    } catch (const std::exception& e) {
        // Nowhere left to show it; the event loop must still go on.
        qWarning("Velmora: %s (%s)", qPrintable(text), e.what());
    } catch (...) {
        qWarning("Velmora: %s", qPrintable(text));
    }
}

} // namespace

VlmApplication::VlmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VlmApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace vlm
