#include "app/VlmMain.h"

#include "admin/DesktopEntry.h"
#include "foundation/DMVLMA.h"
#include "foundation/Deployment.h"
#include "foundation/IniFile.h"
#include "foundation/Leftovers.h"
#include "foundation/MainProgramPresence.h"
#include "foundation/Password.h"
#include "foundation/ProgramFolder.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"
#include "mainwindow/ui/FrmMain.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    QString saveFileName(const QString&, const QString&, const QString&, const QString&, bool) override { return {}; }
    static inline bool failed = false;
};

// The most memory the process has held so far, in KiB (-1 when it cannot be read).
long peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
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
    // This run holds the folder now (its lock and socket took the place of any a killed run
    // left); what else killed runs left behind goes too.
    sweepAttachmentCopies();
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

    if (options.checkStart && programPasswordIsSet(dm->Conn())) {
        // The window shows only after a login, which a check cannot give.
        std::fprintf(stderr, "vlm: a program password is set; the main window shows after the login\n");
        return 2;
    }

    TFrm_Main mainWindow;
    bool loggedIn = false;
    try {
        loggedIn = mainWindow.runStartUp();
    } catch (const std::exception& e) {
        // Shown as any error of a window is, and the program goes on with what was loaded, but
        // never past a login that was not given.
        showError(errorText(e));
        loggedIn = mainWindow.runStartUp();
    }
    if (!loggedIn || endRequested)
        return 0; // the user gave up at the login, or the program was asked to end meanwhile
    mainWindow.showAtLastPlace();
    // A second start brings this window forward (not before the login is through).
    QObject::connect(&presence, &MainProgramPresence::raiseRequested, &mainWindow,
                     &TFrm_Main::restoreFromTray);
    if (options.checkStart) {
        // Reported once the first show has been handled and painted.
        QTimer::singleShot(0, &mainWindow, [&] {
            std::printf("open-ms=%lld shown-ms=%lld peak-kib=%ld caption=%s\n", static_cast<long long>(openMs),
                        static_cast<long long>(sinceStart().isValid() ? sinceStart().elapsed() : -1),
                        peakMemoryKiB(), qPrintable(mainWindow.windowTitle()));
            std::fflush(stdout);
            QCoreApplication::exit(StartCheckPrompts::failed ? 1 : 0);
        });
    }
    const int status = QCoreApplication::exec();
    return options.checkStart && StartCheckPrompts::failed ? 1 : status;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    // Help and version are our own options, not Qt's: its help option would also offer
    // --help-all with toolkit options that this program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and end."));
    const QCommandLineOption checkStart(QStringLiteral("check-start"),
                                        QStringLiteral("Show the main window, report timings and end."));
    const QCommandLineOption install(QStringLiteral("install-desktop-entry"),
                                     QStringLiteral("Add Velmora to your application menu and end."));
    const QCommandLineOption remove(QStringLiteral("remove-desktop-entry"),
                                    QStringLiteral("Take Velmora out of your application menu and end."));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora keeps business cards and the contacts that go with them."));
    parser.addOptions({help, version, checkStart, install, remove});

    CommandLine out;
    const QString program = arguments.isEmpty() ? QStringLiteral("vlm") : arguments.first();
    const auto refuse = [&out](const QString& why) {
        out.action = CommandLine::Action::Refuse;
        out.text = QStringLiteral("vlm: %1\nTry 'vlm --help' for the options it takes.\n").arg(why);
        return out;
    };
    if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        out.action = CommandLine::Action::Help;
        // The usage line names the program as it is called everywhere, whatever its path.
        const QString text = parser.helpText();
        out.text = QStringLiteral("Usage: vlm [option]") + text.mid(text.indexOf(u'\n'));
        return out;
    }
    if (parser.isSet(version)) {
        out.action = CommandLine::Action::Version;
        out.text = QStringLiteral("Velmora " VLM_VERSION "\n");
        return out;
    }
    const int commands = int(parser.isSet(install)) + int(parser.isSet(remove)) + int(parser.isSet(checkStart));
    if (commands > 1)
        return refuse(QStringLiteral("Give only one of --check-start, --install-desktop-entry and "
                                     "--remove-desktop-entry."));
    out.action = parser.isSet(install)  ? CommandLine::Action::InstallDesktopEntry
        : parser.isSet(remove)          ? CommandLine::Action::RemoveDesktopEntry
        : parser.isSet(checkStart)      ? CommandLine::Action::CheckStart
                                        : CommandLine::Action::Run;
    return out;
}

int vlmMain(int argc, char** argv)
{
    sinceStart().start();
    // Out of the environment before anything can start another program.
    environmentKey();
    // The options are read before any application object is made, so that help, the version and
    // a refused option need no display and never show a window.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(qPrintable(command.text), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fputs(qPrintable(command.text), stderr);
        return 2;
    case CommandLine::Action::InstallDesktopEntry:
    case CommandLine::Action::RemoveDesktopEntry:
        return desktopEntryCommand(argc, argv, command.action == CommandLine::Action::InstallDesktopEntry);
    case CommandLine::Action::CheckStart:
    case CommandLine::Action::Run:
        break;
    }
    VlmApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.svg")));
    installDesktopServices();

    StartOptions options;
    options.appFolder = programFolder();
    options.programPath = programFile();
    options.checkStart = command.action == CommandLine::Action::CheckStart;
    if (options.checkStart)
        Services::setPrompts(std::make_unique<StartCheckPrompts>());
    return startMainProgram(options);
}

} // namespace vlm
