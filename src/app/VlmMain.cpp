#include "app/VlmMain.h"

#include "admin/DesktopEntry.h"
#include "foundation/DMVLMA.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolder.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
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
    const bool ok = install ? installDesktopEntry(programFolder(), dataHome, &error)
                            : removeDesktopEntry(dataHome, &error);
    if (!ok) {
        std::fprintf(stderr, "vlm: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s %s\n", install ? "Added" : "Removed", qPrintable(desktopEntryPath(dataHome)));
    return 0;
}

// The start check runs without anybody at the screen: every message goes to standard error and
// nothing waits for a click. An error message makes the run end with a non-zero status.
class StartCheckPrompts : public PromptService {
public:
    int message(const QString& text, const QString& caption, MsgKind kind) override
    {
        std::fprintf(stderr, "vlm: %s: %s\n", qPrintable(caption), qPrintable(text));
        if (kind == MsgKind::Error)
            failed = true;
        // Questions get the cautious answer.
        switch (kind) {
        case MsgKind::OkCancel:
        case MsgKind::SaveDiscardCancel:
            return MsgCancel;
        case MsgKind::YesNo:
            return MsgNo;
        default:
            return MsgOk;
        }
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    static inline bool failed = false;
};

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
        ShowMsg(e.message(), QStringLiteral("Velmora"), QStringLiteral("error"));
        return 1;
    }
    const qint64 openMs = openTimer.elapsed();
    shared().ReadOnly = dm->isReadOnly();
    if (dm->isReadOnly())
        ShowMsg(dm->readOnlyReason()
                    + QStringLiteral(" Velmora works read-only: the cards can be looked at, searched, printed and "
                                     "exported, but nothing can be changed."),
                QStringLiteral("Information"), QStringLiteral("ok"));

    TFrm_Main mainWindow;
    mainWindow.showAtLastPlace();
    if (options.checkStart) {
        // Reported once the first show has been handled and painted.
        QTimer::singleShot(0, &mainWindow, [&] {
            std::printf("open-ms=%lld shown-ms=%lld caption=%s\n", static_cast<long long>(openMs),
                        static_cast<long long>(sinceStart().isValid() ? sinceStart().elapsed() : -1),
                        qPrintable(mainWindow.windowTitle()));
            std::fflush(stdout);
            QCoreApplication::exit(StartCheckPrompts::failed ? 1 : 0);
        });
    }
    const int status = QCoreApplication::exec();
    return options.checkStart && StartCheckPrompts::failed ? 1 : status;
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
    options.appFolder = programFolder();
    options.programPath = programFile();
    options.checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));
    if (options.checkStart)
        Services::setPrompts(std::make_unique<StartCheckPrompts>());
    return startMainProgram(options);
}

} // namespace vlm
