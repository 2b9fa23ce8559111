/*
 * Turns exceptions that escape an event handler into a message for the user, so that the event
 * loop can go on.
 */
#include "foundation/ui/VlmApplication.h"

#include "foundation/Database.h"
#include "foundation/Services.h"

#include <exception>

namespace vlm {

void showError(const QString& text)
{
    // notify() calls this from inside its own catch handlers, so an exception from the prompts
    // service has to end here; otherwise it would leave notify() itself.
    try {
        Services::prompts().message(text, QStringLiteral("Velmora"), MsgKind::Error);
    } catch (const std::exception& e) {
        // Nowhere left to show it; the event loop must still go on.
        qWarning("Velmora: %s (%s)", qPrintable(text), e.what());
    } catch (...) {
        qWarning("Velmora: %s", qPrintable(text));
    }
}

QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

VlmApplication::VlmApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VlmApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showError(errorText(e));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    // The receiver did not finish with the event, so it is reported as not handled.
    return false;
}

} // namespace vlm
