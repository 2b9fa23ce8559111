// The main window's password step at start-up, the password change window, and the start of the
// backup program.

#include "foundation/DMVLMA.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/FrmSetPassword.h"
#include "mainwindow/ui/FrmMain.h"

#include <QAction>
#include <QDir>

namespace vlm {

void TFrm_Main::connectPasswordCommands()
{
    const std::pair<const char*, void (TFrm_Main::*)()> entries[] = {
        {"FieldC1", &TFrm_Main::FieldC1Click},
        {"DatabaseRestore1", &TFrm_Main::DatabaseRestore1Click},
    };
    for (const auto& [name, handler] : entries) {
        QAction* action = findChild<QAction*>(QString::fromUtf8(name));
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    }
}

void TFrm_Main::askForPassword()
{
    m_passwordAsked = true;
    // Refused until the password row has been read: a row that cannot be read lets nobody in.
    m_loginRefused = true;
    if (!programPasswordIsSet(conn())) {
        m_loginRefused = false;
        return;
    }
    TFrm_Login login;
    login.exec();
    // Cancel, Esc, or a request to end the program while it waits: the program ends.
    m_loginRefused = !login.loginSucceeded();
}

void TFrm_Main::FieldC1Click()
{
    if (!m_setPassword)
        m_setPassword = new TFrm_SetPassword(this);
    m_setPassword->exec();
}

void TFrm_Main::DatabaseRestore1Click()
{
    // Started beside this program, without waiting; a missing program gives no message.
    Services::desktop().startProgram(QDir(shared().AppFolder).filePath(QStringLiteral("basekeep")), {});
}

} // namespace vlm
