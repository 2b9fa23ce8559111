/*
 * Builds the text of a menu entry for a program folder and writes or removes it under the user's
 * data folder. installDesktopEntry takes its text from desktopEntryText, which escapes paths in
 * one of two ways depending on the key, and its place from desktopEntryPath. Removal uses the same
 * path function, so both must be given the same dataHome to meet at one file.
 */
#include "admin/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vlm {

namespace {

// A line break in a path would end its line in the entry and turn the rest into a line of its own.
bool hasControlCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The escapes every string value of the format takes: a backslash is written twice.
QString escapedString(const QString& value)
{
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

} // namespace

// Escaping runs in layers whose order matters: percent signs, then quoting, then the string escape
// over the result. For /opt/a$b the dollar sign forces quotes and gives "/opt/a\$b", and the last
// layer makes it "/opt/a\\$b".
QString desktopExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes too, or nothing would be left of it on the command line.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString arg = argument;
    // A single percent sign starts a field code in Exec. It does not force quotes by itself, so
    // a%b becomes a%%b.
    arg.replace(u'%', QStringLiteral("%%"));
    if (needsQuotes) {
        QString quoted;
        for (QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        arg = u'"' + quoted + u'"';
    }
    // The Exec value is itself a string value, so each backslash of the quoting is doubled.
    return escapedString(arg);
}

QString desktopEntryText(const QString& appFolder)
{
    // The entry is started from outside the program folder, so a relative path would not lead back
    // to it.
    const QString folder = QDir::cleanPath(QDir(appFolder).absolutePath());
    if (hasControlCharacters(folder))
        return {};
    const QString program = folder + QStringLiteral("/vlm");
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=Velmora\n");
    text += QStringLiteral("GenericName=Business Card Manager\n");
    text += QStringLiteral("Comment=Keep business cards, contact notes, reminders and birthdays\n");
    text += QStringLiteral("Keywords=business card;contact;address;birthday;reminder;\n");
    text += QStringLiteral("Categories=Office;ContactManagement;\n");
    // TryExec and Icon are plain string values and take only the backslash escape; Exec is a
    // command line and needs the quoting as well.
    text += QStringLiteral("TryExec=") + escapedString(program) + u'\n';
    text += QStringLiteral("Exec=") + desktopExecArgument(program) + u'\n';
    text += QStringLiteral("Icon=") + escapedString(folder + u'/' + kDesktopIconFile) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("StartupNotify=true\n");
    text += QStringLiteral("StartupWMClass=vlm\n");
    return text;
}

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString desktopEntryPath(const QString& dataHome)
{
    return dataHome + QStringLiteral("/applications/") + kDesktopEntryFile;
}

bool installDesktopEntry(const QString& appFolder, const QString& dataHome, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString text = desktopEntryText(appFolder);
    if (text.isEmpty())
        return fail(QStringLiteral("The program folder's name cannot be written into a desktop entry."));
    // This check and the one on the text come before mkpath, so a refused program folder leaves no
    // new folders behind.
    if (!QFileInfo::exists(QDir(appFolder).filePath(QStringLiteral("vlm"))))
        return fail(QStringLiteral("%1 holds no program vlm.").arg(QDir::toNativeSeparators(appFolder)));
    const QString path = desktopEntryPath(dataHome);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Cannot make the folder %1.").arg(QFileInfo(path).absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // The result of write is not needed here: QSaveFile remembers a write error and commit then
    // returns false, leaving an older entry as it was.
    file.write(text.toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool removeDesktopEntry(const QString& dataHome, QString* error)
{
    QFile file(desktopEntryPath(dataHome));
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("Cannot remove %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

} // namespace vlm
