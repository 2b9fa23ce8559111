#include "app/VlmMain.h"

#include "foundation/DMVLMA.h"
#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"
#include "mainwindow/ui/FrmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace vlm {

namespace {
QElapsedTimer& sinceStart()
{
    static QElapsedTimer t;
    return t;
}
} // namespace

int startMainProgram(const StartOptions& options)
{
    shared().SettingsFile = settingsFileFor(options.programPath);

    QElapsedTimer openTimer;
    openTimer.start();
    std::unique_ptr<TDM_VLMA> dm;
    try {
        dm = std::make_unique<TDM_VLMA>(options.appFolder);
    } catch (const DbError& e) {
        // Nothing works without the database: say why and end.
        if (options.checkStart)
            std::fprintf(stderr, "vlm: %s\n", qPrintable(e.message()));
        else
            ShowMsg(e.message(), QStringLiteral("Velmora"), QStringLiteral("error"));
        return 1;
    }
    const qint64 openMs = openTimer.elapsed();

    TFrm_Main mainWindow;
    mainWindow.showMaximized();
    if (options.checkStart) {
        // Reported once the first show has been handled and painted.
        QTimer::singleShot(0, &mainWindow, [&] {
            std::printf("open-ms=%lld shown-ms=%lld caption=%s\n", static_cast<long long>(openMs),
                        static_cast<long long>(sinceStart().isValid() ? sinceStart().elapsed() : -1),
                        qPrintable(mainWindow.windowTitle()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QCoreApplication::exec();
}

int vlmMain(int argc, char** argv)
{
    sinceStart().start();
    VlmApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.svg")));
    installDesktopServices();

    StartOptions options;
    options.appFolder = QCoreApplication::applicationDirPath();
    options.programPath = QCoreApplication::applicationFilePath();
    options.checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));
    return startMainProgram(options);
}

} // namespace vlm
