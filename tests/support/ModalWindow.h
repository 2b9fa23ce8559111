#pragma once
// Driving a modal window from a test: the command that opens it runs its own event loop, so the
// window is handed to the check from inside that loop.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vlm::test {

// Runs a command that opens a modal window of a kind and hands the window, once it is on the
// screen, to a check; the check closes it. Fails when no such window opened.
template <typename Window>
void withModal(QObject* context, const std::function<void()>& command, const std::function<void(Window*)>& check)
{
    bool seen = false;
    QTimer::singleShot(0, context, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        QVERIFY(window);
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        check(window);
    });
    command();
    QVERIFY(seen);
}

} // namespace vlm::test
