#include "backup/ui/BasekeepMain.h"

#include "backup/ui/FrmDBBackup.h"
#include "foundation/Deployment.h"
#include "foundation/ProgramFolder.h"
#include "foundation/Services.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"

#include <QIcon>

namespace vlm {

int basekeepMain(int argc, char** argv)
{
    // Out of the environment before anything can start another program.
    environmentKey();
    VlmApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora Backup"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.svg")));
    // Messages, file dialogs and starting the main program; this program plays no sound.
    Services::setPrompts(std::make_unique<QtPromptService>());
    Services::setDesktop(std::make_unique<QtDesktopService>());
    Services::setClock(std::make_unique<SystemClock>());

    TFrm_DBBackup window(programFolder());
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.show();
    return QCoreApplication::exec();
}

} // namespace vlm
