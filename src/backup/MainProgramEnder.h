#pragma once
// Finding and ending the main program that runs from a program folder, for the backup program.
// The main program is asked to end first; only when it has not let go of the database within
// the grace time is its process ended, and only when that process is the folder's own vlm.

#include <QString>

#include <functional>
#include <optional>

namespace vlm {

// The process id of the main program that runs from appFolder and holds its database; nullopt
// when none does (a database held by another program is no main program to end).
std::optional<qint64> runningMainProgram(const QString& appFolder);

// Lets time pass for ms milliseconds; a window passes one that keeps it painting.
using WaitFunction = std::function<void(int ms)>;

// Ends the main program pid of appFolder: asks it to end, waits up to graceMs for the database
// to be free, then ends the process (politely, then for good) if it still runs. True when the
// database is free afterwards, false with the reason otherwise.
bool endMainProgram(const QString& appFolder, qint64 pid, int graceMs, QString* reason = nullptr,
                    const WaitFunction& wait = {});

} // namespace vlm
