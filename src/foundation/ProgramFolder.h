#pragma once
// The program folder: where the running executable really is (its database, settings and
// resources live beside it), never the current folder. A folder whose path is not valid UTF-8
// cannot be named in a QString that maps back to the same bytes; it is then reached through an
// open descriptor of the folder (/proc/self/fd/N), which every file function accepts.

#include <QString>

namespace vlm {

// The folder of the running executable, without a trailing separator.
QString programFolder();
// The running executable, in the program folder.
QString programFile();

// The folder part of an executable's path given as bytes, as a path that names the same folder
// (exposed for tests).
QString folderForExecutableBytes(const QByteArray& exePath);

} // namespace vlm
