// The settings file: reading with defaults, writing one key without disturbing the rest,
// failures shown to the user, and the file's name beside the program.

#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace vlm;
using vlm::test::ScriptedServices;

namespace {

// Checks how IniFile reads and writes keys, how loadSettings and WriteIniString use it through the
// path in shared().SettingsFile, and how that path is derived from the program's name. Most tests
// put exact bytes into a temporary folder, run one operation and compare the resulting value or
// the whole file byte for byte, so an unwanted change to spacing, comments or line ends shows up.
// Tests that go through shared() must set SettingsFile before the call, and cleanup() resets that
// state afterwards.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns a marker text when the file cannot be opened, so a missing file is not mistaken for an
// empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A settings file in a folder of its own, removed with it.
struct SettingsFolder {
    QTemporaryDir dir;
    // Only names the path. The file does not exist until a test writes it, which is what the cases
    // without a file rely on.
    QString file() const { return dir.filePath(QStringLiteral("VLM.ini")); }
};

// Holds the details a rewrite could spoil: blanks around one equals sign, both comment styles, a
// double blank line and a value that itself contains an equals sign. The text ends with a newline,
// which the expected result for an added section builds on.
const QByteArray kHandWritten =
    "; written by hand\n"
    "[DISPLAY OPTION]\n"
    "GRIDFONTSIZE = 11\n"
    "\n"
    "[BIRREMDAYS OPTION]\n"
    "# look-ahead in days\n"
    "BIRREMAHEADDAYS=5\n"
    "Other=x\n"
    "\n"
    "\n"
    "[Extra]\n"
    "Key=Value with = sign\n";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void readInteger_data();
    void readInteger();
    void loadSettingsGivesDefaultsWithoutFile();
    void loadSettingsReadsBothKeys();

    void writeString_data();
    void writeString();
    void writeRejectsLineBreakAndKeepsFile();
    void writeIniStringUsesSettingsFile();
    void unwritableFileIsReportedAndKeptUnchanged_data();
    void unwritableFileIsReportedAndKeptUnchanged();

    void settingsFileFor_data();
    void settingsFileFor();
};

void TestSettings::cleanup()
{
    // Qt Test calls this after each test function and each data row, also after a failure, so a
    // path or value set in shared() does not reach the next one.
    shared() = SharedState();
}

void TestSettings::readInteger_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    // The 9 is the default that readInteger() below passes in, so a row expecting 9 means that no
    // usable value was found.
    QTest::newRow("no file") << QByteArray() << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    QTest::newRow("letters") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=abc\n")
                             << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    // The whole value must be a number; the leading 12 is not taken on its own.
    QTest::newRow("digits then letters") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=12pt\n")
                                         << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    QTest::newRow("empty value") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=\n")
                                 << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    // 99999999999 is beyond the int limit of 2,147,483,647. It counts as unreadable and is neither
    // wrapped nor cut to the limit.
    QTest::newRow("too big for int") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=99999999999\n")
                                     << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    // Zero is a real setting and must not be confused with a missing one.
    QTest::newRow("zero kept") << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=0\n")
                               << "BIRREMDAYS OPTION" << "BIRREMAHEADDAYS" << 0;
    QTest::newRow("negative kept") << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=-3\n")
                                   << "BIRREMDAYS OPTION" << "BIRREMAHEADDAYS" << -3;
    QTest::newRow("lower-case names in file") << QByteArray("[display option]\ngridfontsize=12\n")
                                              << "DISPLAY OPTION" << "GRIDFONTSIZE" << 12;
    QTest::newRow("lower-case names asked") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=12\n")
                                            << "display option" << "gridfontsize" << 12;
    // Blanks are ignored around the header, inside its brackets, around the key and around the
    // value.
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Display Option ]  \n  GridFontSize =  14  \n")
        << "DISPLAY OPTION" << "GRIDFONTSIZE" << 14;
    // The section asked for exists but is empty, and the search must not pick up the same key from
    // its neighbour.
    QTest::newRow("key of another section") << QByteArray("[OTHER]\nGRIDFONTSIZE=12\n[DISPLAY OPTION]\n")
                                            << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    QTest::newRow("key before any section") << QByteArray("GRIDFONTSIZE=12\n[DISPLAY OPTION]\n")
                                            << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    QTest::newRow("commented out") << QByteArray("[DISPLAY OPTION]\n;GRIDFONTSIZE=12\n")
                                   << "DISPLAY OPTION" << "GRIDFONTSIZE" << 9;
    // The first match counts, both within a section and when the section appears again later: 12
    // is returned, not 13 or 14.
    QTest::newRow("first of two wins")
        << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=12\nGRIDFONTSIZE=13\n[display option]\nGRIDFONTSIZE=14\n")
        << "DISPLAY OPTION" << "GRIDFONTSIZE" << 12;
    // The three leading bytes must not hide the first header, and the carriage return must not end
    // up in the number.
    QTest::newRow("CRLF and byte order mark")
        << QByteArray("\xEF\xBB\xBF[DISPLAY OPTION]\r\nGRIDFONTSIZE=10\r\n")
        << "DISPLAY OPTION" << "GRIDFONTSIZE" << 10;
    QTest::newRow("last line without newline") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=15")
                                               << "DISPLAY OPTION" << "GRIDFONTSIZE" << 15;
}

void TestSettings::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);

    SettingsFolder folder;
    // With empty content no file is written, so that row tests a missing file, not an empty one.
    if (!content.isEmpty())
        writeFile(folder.file(), content);
    QCOMPARE(IniFile(folder.file()).readInteger(section, key, 9), expected);
}

void TestSettings::loadSettingsGivesDefaultsWithoutFile()
{
    SettingsFolder folder;
    // Starting from values that differ from the defaults proves that loadSettings() assigns both
    // fields; with no file, 30 must become 7 and 20 must become 9.
    shared().BirthdayAheadDays = 30;
    shared().GridFontSize = 20;
    shared().SettingsFile = folder.file();
    loadSettings();
    QCOMPARE(shared().BirthdayAheadDays, 7);
    QCOMPARE(shared().GridFontSize, 9);
    // Reading must not create the file as a side effect.
    QVERIFY(!QFileInfo::exists(folder.file()));
}

void TestSettings::loadSettingsReadsBothKeys()
{
    SettingsFolder folder;
    // Each key is judged by itself: the 0 is kept while the unreadable abc falls back to 9.
    writeFile(folder.file(), "[birremdays option]\nbirremaheaddays=0\n[display option]\ngridfontsize=abc\n");
    shared().SettingsFile = folder.file();
    loadSettings();
    QCOMPARE(shared().BirthdayAheadDays, 0);
    QCOMPARE(shared().GridFontSize, 9);
}

void TestSettings::writeString_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QByteArray changed = kHandWritten;
    changed.replace("BIRREMAHEADDAYS=5", "BIRREMAHEADDAYS=14");
    QTest::newRow("changes only that value") << kHandWritten << "BIRREMDAYS OPTION" << "BIRREMAHEADDAYS"
                                             << "14" << changed;

    changed = kHandWritten;
    changed.replace("GRIDFONTSIZE = 11", "GRIDFONTSIZE = 8");
    // The names are asked for in small letters, but the line keeps the file's own spelling and
    // spacing; only 11 becomes 8.
    QTest::newRow("keeps the blanks around =") << kHandWritten << "display option" << "gridfontsize"
                                               << "8" << changed;

    changed = kHandWritten;
    // The new key goes directly below Other=x, ahead of the two blank lines, so the gap before the
    // next section stays where it was.
    changed.replace("Other=x\n", "Other=x\nNEWKEY=1\n");
    QTest::newRow("new key after the section's last key")
        << kHandWritten << "birremdays option" << "NEWKEY" << "1" << changed;

    // A blank line is put between the old text and the new header.
    QTest::newRow("new section at the end") << kHandWritten << "NEW SECTION" << "K" << "v"
                                            << kHandWritten + "\n[NEW SECTION]\nK=v\n";

    QTest::newRow("no file") << QByteArray() << "BIRREMDAYS OPTION" << "BIRREMAHEADDAYS" << "10"
                             << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=10\n");

    // The unfinished last line is ended first; otherwise the new key would be joined to it as
    // x=1y=2.
    QTest::newRow("no newline at the end")
        << QByteArray("[A]\nx=1") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n");

    // The added line takes the line ending already used in the file, and it goes before the blank
    // line that separates the sections.
    QTest::newRow("CRLF file keeps CRLF")
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n") << "a" << "y" << "2"
        << QByteArray("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");

    // With no last key to follow, the new one goes right below the header.
    QTest::newRow("empty section gets its key")
        << QByteArray("[A]\n\n[B]\nz=3\n") << "A" << "x" << "1" << QByteArray("[A]\nx=1\n\n[B]\nz=3\n");

    // The value is stored as UTF-8, where ë takes the two bytes C3 AB. The key keeps its small
    // letters although NAME was asked for.
    QTest::newRow("non-ASCII value and byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[A]\nname=old\n") << "A" << "NAME" << QString::fromUtf8("Zoë")
        << QByteArray("\xEF\xBB\xBF[A]\nname=Zo\xC3\xAB\n");
}

void TestSettings::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    SettingsFolder folder;
    if (!before.isEmpty())
        writeFile(folder.file(), before);
    IniFile ini(folder.file());
    QString error;
    QVERIFY2(ini.writeString(section, key, value, &error), qPrintable(error));
    QCOMPARE(readFile(folder.file()), after);
    // Reading through the same object must already give the new value, not one from before the
    // write.
    QCOMPARE(ini.readString(section, key), value);
    // Nothing left behind beside the file.
    QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VLM.ini"});
}

void TestSettings::writeRejectsLineBreakAndKeepsFile()
{
    SettingsFolder folder;
    writeFile(folder.file(), kHandWritten);
    QString error;
    // Written as it is, this value would spread over two lines and the second would no longer
    // belong to the key, so the write is refused with an error text.
    QVERIFY(!IniFile(folder.file()).writeString("Extra", "Key", "two\nlines", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(folder.file()), kHandWritten);
}

void TestSettings::writeIniStringUsesSettingsFile()
{
    // Set up before the write so that an error box would be recorded; the test later requires that
    // none was shown.
    ScriptedServices services;
    SettingsFolder folder;
    writeFile(folder.file(), kHandWritten);
    shared().SettingsFile = folder.file();

    WriteIniString(kBirthdaySection, kBirthdayAheadKey, QString::number(21));

    QByteArray expected = kHandWritten;
    expected.replace("BIRREMAHEADDAYS=5", "BIRREMAHEADDAYS=21");
    QCOMPARE(readFile(folder.file()), expected);
    QVERIFY(services.prompts->shown.isEmpty());
    // Loading again closes the circle: the 21 just written is read back, and the untouched
    // "GRIDFONTSIZE = 11" still gives 11.
    loadSettings();
    QCOMPARE(shared().BirthdayAheadDays, 21);
    QCOMPARE(shared().GridFontSize, 11);
}

void TestSettings::unwritableFileIsReportedAndKeptUnchanged_data()
{
    QTest::addColumn<bool>("readOnly"); // else the folder is in fact a file
    QTest::newRow("read-only file and folder") << true;
    QTest::newRow("folder is a file") << false;
}

void TestSettings::unwritableFileIsReportedAndKeptUnchanged()
{
    QFETCH(bool, readOnly);
    // For the superuser the write would succeed despite the permissions, and the case would prove
    // nothing.
    if (readOnly && geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");

    ScriptedServices services;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString file;
    QByteArray content;
    if (readOnly) {
        QVERIFY(QDir(dir.path()).mkdir("ro"));
        file = dir.filePath(QStringLiteral("ro/VLM.ini"));
        content = kHandWritten;
        writeFile(file, content);
        QFile::setPermissions(file, QFile::ReadOwner);
        // The folder is locked last, after the file is in place. Without write permission on it no
        // new file can be created beside VLM.ini, while read and execute still allow listing and
        // opening.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    } else {
        content = "not a folder";
        writeFile(dir.filePath(QStringLiteral("blocker")), content);
        // The parent of this path is an ordinary file, so VLM.ini can be neither opened nor
        // created there.
        file = dir.filePath(QStringLiteral("blocker/VLM.ini"));
    }
    shared().SettingsFile = file;

    WriteIniString(kBirthdaySection, kBirthdayAheadKey, QStringLiteral("3"));

    if (readOnly) {
        // Write permission comes back before the first comparison, because a failing one returns
        // at once and the temporary folder could then not be emptied.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(file), content);
        // A failed write must not leave a helper file behind either.
        QCOMPARE(QDir(dir.filePath("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"VLM.ini"});
    } else {
        QCOMPARE(readFile(dir.filePath(QStringLiteral("blocker"))), content);
    }
    // One failed write means exactly one error box. Its wording is left open below, as long as it
    // is not blank.
    QCOMPARE(services.prompts->shown.size(), 1);
    QCOMPARE(services.prompts->shown[0].kind, MsgKind::Error);
    QCOMPARE(services.prompts->shown[0].caption, QStringLiteral("Information"));
    QVERIFY(!services.prompts->shown[0].text.trimmed().isEmpty());
}

void TestSettings::settingsFileFor_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << "/opt/velmora/vlm" << "/opt/velmora/VLM.ini";
    QTest::newRow("windows name") << "/opt/velmora/vlm.exe" << "/opt/velmora/VLM.ini";
    // Only the last part of the path is changed; EXE and dots in a folder name stay as they are.
    QTest::newRow("folder with EXE and dots") << "/home/ann/My.EXE.Tools/vlm"
                                              << "/home/ann/My.EXE.Tools/VLM.ini";
    QTest::newRow("folder named like a program") << "/srv/vlm.exe/vlm.exe" << "/srv/vlm.exe/VLM.ini";
    QTest::newRow("capital extension") << "/a/b/Vlm.EXE" << "/a/b/VLM.ini";
    // Just the final extension is removed, so vlm.tar.exe becomes VLM.TAR and then gets .ini.
    QTest::newRow("two dots") << "/a/vlm.tar.exe" << "/a/VLM.TAR.ini";
    // The leading dot belongs to the name and does not start an extension, so the name is not
    // reduced to nothing.
    QTest::newRow("hidden program name") << "/a/.vlm" << "/a/.VLM.ini";
    // Capitals are made beyond ASCII too, ä to Ä, while the ë in the folder keeps its form.
    QTest::newRow("spaces and non-ASCII") << QString::fromUtf8("/home/zoë/Card Files/vlmä")
                                          << QString::fromUtf8("/home/zoë/Card Files/VLMÄ.ini");
}

void TestSettings::settingsFileFor()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // The vlm:: prefix is needed: inside this class the plain name finds the test slot, which
    // takes no argument.
    QCOMPARE(vlm::settingsFileFor(program), expected);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
