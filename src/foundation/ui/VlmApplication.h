#pragma once
// The application object. Errors that windows do not catch themselves end up here: the user
// is shown the message and the program goes on with the state reached so far.

#include <QApplication>

#include <exception>

namespace vlm {

// Shows an error the way unhandled ones are shown: caption "Velmora", kind error.
void showError(const QString& text);
// The text of an error: the engine's message for a database error, what() otherwise.
QString errorText(const std::exception& e);

class VlmApplication : public QApplication {
    Q_OBJECT
public:
    VlmApplication(int& argc, char** argv);

    // Delivers the event; an exception thrown while handling it is shown through the prompts
    // service with caption "Velmora" and kind error, and never goes further.
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vlm
