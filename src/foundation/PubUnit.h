#pragma once
// Small routines and shared state the windows of the main program have in common. Nothing
// here needs widgets: message boxes go through the prompts service.

#include <QString>
#include <QStringList>

namespace vlm {

// State shared by the windows for the whole run.
struct SharedState {
    QString AppFolder;          // program folder, with its trailing separator
    QString TempFolder;         // GetTempDir()
    int BirthdayAheadDays = 7;  // from the settings file
    int GridFontSize = 9;       // from the settings file
    QStringList GreetingLines;  // the greeting banner's lines
    QString SettingsFile;       // full path of the settings file (settingsFileFor)
    // The database may only be read (a read-only file, folder or drive): every command that
    // would change it is disabled.
    bool ReadOnly = false;
};

SharedState& shared();

// Reads the two preferences of the settings file into shared(); a missing file, key or a value
// that is not a whole number leaves the default (7 days ahead, font size 9).
void loadSettings();

// A modal message box. kind is compared in lower case: "okcancel" answers 1 (OK) or 2 (Cancel),
// "yesno" 6 (Yes) or 7 (No), "savediscardcancel" 6 (Save), 7 (Discard) or 2 (Cancel), "error"
// and anything else 1.
int ShowMsg(const QString& text, const QString& caption, const QString& kind);

// mode 0: upper case; 1: lower case; 2: each word starting with a capital, single spaces
// between words. Any other mode gives the text unchanged.
QString ConvertCase(const QString& text, int mode);

// Writes one key of the settings file (shared().SettingsFile). A file that cannot be written is
// reported to the user with the system's reason; the caller keeps its new value either way.
void WriteIniString(const QString& section, const QString& key, const QString& value);

// The system's folder for temporary files, ending with a separator.
QString GetTempDir();

// Size in bytes of the file (a relative name is taken from the current folder), or -1 when
// nothing of that name exists. A folder has size 0. Sizes beyond what 32 bits hold are given as
// the largest 32-bit value, since the size is stored in a 32-bit column.
qint32 FileSizeOf(const QString& fileName);

} // namespace vlm
