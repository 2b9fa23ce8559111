#pragma once
// The settings file: a plain text file of [sections] holding key=value lines. Section and key
// names are matched without regard to letter case. The file is read afresh for every call and
// written by replacing one key in place, so hand edits, comments and order survive a write.

#include <QString>

namespace vlm {

// Sections and keys the main program keeps in its settings file.
inline const QString kBirthdaySection = QStringLiteral("BIRREMDAYS OPTION");
inline const QString kBirthdayAheadKey = QStringLiteral("BIRREMAHEADDAYS");
inline const QString kDisplaySection = QStringLiteral("DISPLAY OPTION");
inline const QString kGridFontSizeKey = QStringLiteral("GRIDFONTSIZE");

class IniFile {
public:
    explicit IniFile(const QString& fileName);
    QString fileName() const { return m_fileName; }

    // True when the file holds the key in the section.
    bool contains(const QString& section, const QString& key) const;
    // The value with surrounding blanks removed; defaultValue when the file, the section or
    // the key is missing (an unreadable file counts as missing).
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // The value as a decimal whole number; defaultValue when it is missing or not a whole
    // number that fits an int. No range is enforced beyond that.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    // Sets one key, creating the file, the section or the key as needed; every other byte of
    // the file stays as it was. The new file replaces the old one only once it is complete.
    // On failure returns false, leaves the file untouched and puts the reason in *error.
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr);

private:
    QString m_fileName;
};

// The settings file of a program: beside it, named after the program's file name in capitals
// with its extension replaced by "ini" ("/opt/x/vlm" and "/opt/x/vlm.exe" both give
// "/opt/x/VLM.ini"). Only the file name is changed; the folder is kept as it is.
QString settingsFileFor(const QString& programPath);

} // namespace vlm
