#pragma once
// Start-up of the main program.

#include <QString>
#include <QStringList>

namespace vlm {

// The whole program: application, services, data module, main window, message loop.
int vlmMain(int argc, char** argv);

// What the command line asks for. Help, the version and a refusal come with the text to print
// (a refusal to standard error, with exit status 2).
struct CommandLine {
    enum class Action { Run, CheckStart, InstallDesktopEntry, RemoveDesktopEntry, Help, Version, Refuse };
    Action action = Action::Run;
    QString text;
};
// arguments as main() got them, the program first.
CommandLine parseCommandLine(const QStringList& arguments);

struct StartOptions {
    QString appFolder;      // where VLMDB.vlm, VLM.ini and Resource/ are
    QString programPath;    // the running program, for the settings file name
    bool checkStart = false; // show the main window, report timings, quit
};

// Opens the database and shows the main window; returns the exit status of the run (the
// message loop's, or non-zero when the database cannot be opened, after showing why).
// Needs an application object and installed services.
int startMainProgram(const StartOptions& options);

} // namespace vlm
