#pragma once
// The application object. Errors that windows do not catch themselves end up here: the user
// is shown the message and the program goes on with the state reached so far.

#include <QApplication>

namespace vlm {

class VlmApplication : public QApplication {
    Q_OBJECT
public:
    VlmApplication(int& argc, char** argv);

    // Delivers the event; an exception thrown while handling it is shown through the prompts
    // service with caption "Velmora" and kind error, and never goes further.
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vlm
