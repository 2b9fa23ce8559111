#include "app/VlmMain.h"

#include "admin/DesktopEntry.h"
#include "foundation/DMVLMA.h"
#include "foundation/IniFile.h"
#include "foundation/MainProgramPresence.h"
#include "foundation/Password.h"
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
// "--install-desktop-entry" and "--remove-desktop-entry": add the program folder's entry to the
// user's application menu, or take it out. They need no display and no database.
int desktopEntryCommand(int argc, char** argv, bool install)
{
    QCoreApplication app(argc, argv);
    const QString dataHome = userDataHome();
    QString error;
    const bool ok = install ? installDesktopEntry(QCoreApplication::applicationDirPath(), dataHome, &error)
                            : removeDesktopEntry(dataHome, &error);
    if (!ok) {
        std::fprintf(stderr, "vlm: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s %s\n", install ? "Added" : "Removed", qPrintable(desktopEntryPath(dataHome)));
    return 0;
}

} // namespace

int startMainProgram(const StartOptions& options)
{
    shared().SettingsFile = settingsFileFor(options.programPath);

    // The folder's database belongs to this program until it ends (made before the database is
    // opened, released after it is closed); the backup program asks it to end through it.
    MainProgramPresence presence(options.appFolder);
    QString busy;
    switch (presence.claim(!options.checkStart, &busy)) {
    case MainProgramPresence::Claim::Claimed:
        break;
    case MainProgramPresence::Claim::RunningAlready:
        if (!options.checkStart)
            return 0; // that one comes to the front instead
        [[fallthrough]];
    case MainProgramPresence::Claim::Busy:
        if (options.checkStart)
            std::fprintf(stderr, "vlm: %s\n", qPrintable(busy));
        else
            ShowMsg(busy, QStringLiteral("Velmora"), QStringLiteral("error"));
        return 1;
    }
    // Exits every event loop, modal ones too: an edit in progress is dropped unsaved, and the
    // database is closed as this function returns.
    bool endRequested = false;
    QObject::connect(&presence, &MainProgramPresence::endRequested, [&endRequested] {
        endRequested = true;
        QCoreApplication::exit(0);
    });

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

    if (options.checkStart && programPasswordIsSet(dm->Conn())) {
        // The window shows only after a login, which a check cannot give.
        std::fprintf(stderr, "vlm: a program password is set; the main window shows after the login\n");
        return 2;
    }

    TFrm_Main mainWindow;
    if (!mainWindow.runStartUp() || endRequested)
        return 0; // the user gave up at the login, or the program was asked to end meanwhile
    mainWindow.showMaximized();
    // A second start brings this window forward (not before the login is through).
    QObject::connect(&presence, &MainProgramPresence::raiseRequested, &mainWindow,
                     &TFrm_Main::restoreFromTray);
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
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--install-desktop-entry" || arg == "--remove-desktop-entry")
            return desktopEntryCommand(argc, argv, arg == "--install-desktop-entry");
    }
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
