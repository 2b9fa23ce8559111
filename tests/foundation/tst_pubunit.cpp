// Shared helper routines: message box kinds and answers, case conversion, file sizes and the
// temporary folder.

#include "foundation/PubUnit.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace vlm;
using vlm::test::ScriptedServices;

// Runs ShowMsg, ConvertCase, FileSizeOf and GetTempDir through Qt Test, mostly as tables: a slot
// ending in _data builds the rows, and the slot of the same name runs once per row and reads the
// columns back with QFETCH. Message boxes are answered from a queue in ScriptedServices, so no
// user is needed. The file tests build real files in a temporary folder. Two tests change state of
// the whole process, the current folder and TMPDIR, and put it back before they compare.
Q_DECLARE_METATYPE(vlm::MsgKind)

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestPubUnit : public QObject {
    Q_OBJECT
private slots:
    void showMsgKindsAndAnswers_data();
    void showMsgKindsAndAnswers();
    void convertCase_data();
    void convertCase();
    void fileSizeOf_data();
    void fileSizeOf();
    void fileSizeOfRelativeNameUsesCurrentFolder();
    void fileSizeOfHugeFileIsCapped();
    void tempDirEndsWithOneSeparator_data();
    void tempDirEndsWithOneSeparator();
};

void TestPubUnit::showMsgKindsAndAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    // An enum can only be a column type once it is a declared metatype. The values streamed into a
    // row must also match the column types, hence the int() around the answers.
    QTest::addColumn<vlm::MsgKind>("shownKind");
    QTest::addColumn<int>("result");

    QTest::newRow("ok") << "ok" << int(MsgOk) << MsgKind::Ok << 1;
    QTest::newRow("OK capitals") << "OK" << int(MsgOk) << MsgKind::Ok << 1;
    QTest::newRow("okcancel OK") << "okcancel" << int(MsgOk) << MsgKind::OkCancel << 1;
    // The kind is matched without regard to case, so all three spellings of okcancel must open the
    // same box.
    QTest::newRow("OKCANCEL Cancel") << "OKCANCEL" << int(MsgCancel) << MsgKind::OkCancel << 2;
    QTest::newRow("OkCancel Cancel") << "OkCancel" << int(MsgCancel) << MsgKind::OkCancel << 2;
    QTest::newRow("yesno Yes") << "yesno" << int(MsgYes) << MsgKind::YesNo << 6;
    QTest::newRow("YESNO No") << "YESNO" << int(MsgNo) << MsgKind::YesNo << 7;
    QTest::newRow("error") << "error" << int(MsgOk) << MsgKind::Error << 1;
    QTest::newRow("Error capital") << "Error" << int(MsgOk) << MsgKind::Error << 1;
    // A kind that is not recognised falls back to the plain OK box instead of failing.
    QTest::newRow("unknown kind is ok") << "warning" << int(MsgOk) << MsgKind::Ok << 1;
    QTest::newRow("empty kind is ok") << "" << int(MsgOk) << MsgKind::Ok << 1;
    // A box closed without a button must not count as consent.
    QTest::newRow("okcancel closed oddly") << "okcancel" << int(MsgNo) << MsgKind::OkCancel << 2;
    // Cancel is no answer to a yes/no box, so it is turned into 7, the same result as No.
    QTest::newRow("yesno closed oddly") << "yesno" << int(MsgCancel) << MsgKind::YesNo << 7;
}

void TestPubUnit::showMsgKindsAndAnswers()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    QFETCH(vlm::MsgKind, shownKind);
    QFETCH(int, result);

    ScriptedServices services;
    // The answer has to be queued before ShowMsg runs, because the call returns only once the box
    // is answered.
    services.prompts->answers.enqueue(answer);
    QCOMPARE(ShowMsg(QStringLiteral("Delete this card?"), QStringLiteral("Infomation"), kind), result);
    QCOMPARE(services.prompts->shown.size(), 1);
    QCOMPARE(services.prompts->shown[0].text, QStringLiteral("Delete this card?"));
    QCOMPARE(services.prompts->shown[0].caption, QStringLiteral("Infomation"));
    QCOMPARE(services.prompts->shown[0].kind, shownKind);
}

void TestPubUnit::convertCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper") << "John van Dam" << 0 << "JOHN VAN DAM";
    QTest::newRow("lower") << "John VAN Dam" << 1 << "john van dam";
    QTest::newRow("upper non-ASCII") << QString::fromUtf8("élodie çağlar") << 0
                                     << QString::fromUtf8("ÉLODIE ÇAĞLAR");
    QTest::newRow("lower non-ASCII") << QString::fromUtf8("ÉLODIE ÅSTRÖM") << 1
                                     << QString::fromUtf8("élodie åström");
    // Mode 2 drops the outer spaces, reduces inner runs to one space, raises each first letter and
    // lowers the rest.
    QTest::newRow("words: runs of spaces") << "  jOHN   van  DAM " << 2 << "John Van Dam";
    QTest::newRow("words: empty") << "" << 2 << "";
    QTest::newRow("words: only spaces") << "    " << 2 << "";
    // Apostrophe and hyphen do not start a new word, so the n and the s stay small.
    QTest::newRow("words: no space") << "o'neil-smith" << 2 << "O'neil-smith";
    QTest::newRow("words: single letter") << "x" << 2 << "X";
    // The first character is what gets raised. A digit has no capital, and the r after it is not
    // raised in its place.
    QTest::newRow("words: digits first") << "3rd AVENUE" << 2 << "3rd Avenue";
    QTest::newRow("words: non-ASCII") << QString::fromUtf8("ÉMILE ångström über") << 2
                                      << QString::fromUtf8("Émile Ångström Über");
    QTest::newRow("words: Cyrillic") << QString::fromUtf8("иван ПЕТРОВ") << 2
                                     << QString::fromUtf8("Иван Петров");
    // Outside the basic plane the first letter is a surrogate pair.
    QTest::newRow("words: Deseret") << QString::fromUtf8("\xF0\x90\x90\xA8\xF0\x90\x90\xA9 ab") << 2
                                    << QString::fromUtf8("\xF0\x90\x90\x80\xF0\x90\x90\xA9 Ab");
    QTest::newRow("words: tab is no word break") << "anna\tbell" << 2 << "Anna\tbell";
    // A mode other than 0, 1 and 2 returns the text untouched, with no fallback to one of the
    // others.
    QTest::newRow("unused mode keeps text") << "MiXeD" << 7 << "MiXeD";
}

void TestPubUnit::convertCase()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(ConvertCase(text, mode), expected);
}

void TestPubUnit::fileSizeOf_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("expected");

    QTest::newRow("missing") << "missing" << -1;
    QTest::newRow("empty name") << "noname" << -1;
    QTest::newRow("empty file") << "empty" << 0;
    QTest::newRow("file") << "file" << 11;
    // A folder exists, so it gives 0 like an empty file; -1 is kept for names that lead to
    // nothing.
    QTest::newRow("folder") << "folder" << 0;
    // The link is followed: 11 is the length of "hello world", not the size of the link itself.
    QTest::newRow("link to file") << "link" << 11;
    QTest::newRow("dangling link") << "dangling" << -1;
}

void TestPubUnit::fileSizeOf()
{
    QFETCH(QString, what);
    QFETCH(int, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("note.txt"));
    writeFile(file, "hello world");
    writeFile(dir.filePath(QStringLiteral("empty.txt")), QByteArray());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link.txt"))));
    // gone.txt is not created, yet making the link succeeds, since a symbolic link may point at a
    // missing target.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.txt")), dir.filePath(QStringLiteral("dangling.txt"))));

    // The rows carry short words because the real paths exist only once the temporary folder does.
    // Each word used in a row needs an entry here: value() returns an empty name for an unknown
    // one, which looks just like the noname case.
    const QHash<QString, QString> names{
        {"missing", dir.filePath(QStringLiteral("nothing.txt"))},
        {"noname", QString()},
        {"empty", dir.filePath(QStringLiteral("empty.txt"))},
        {"file", file},
        {"folder", dir.filePath(QStringLiteral("sub"))},
        {"link", dir.filePath(QStringLiteral("link.txt"))},
        {"dangling", dir.filePath(QStringLiteral("dangling.txt"))},
    };
    QCOMPARE(FileSizeOf(names.value(what)), expected);
}

void TestPubUnit::fileSizeOfRelativeNameUsesCurrentFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("attach.bin")), QByteArray(300, 'x'));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const qint32 size = FileSizeOf(QStringLiteral("attach.bin"));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // later tests in a folder that is being deleted.
    QDir::setCurrent(before);
    QCOMPARE(size, 300);
}

void TestPubUnit::fileSizeOfHugeFileIsCapped()
{
    // A sparse file: the size is real, the disk space is not used.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 3 << 30 is 3,221,225,472 bytes, above the qint32 limit of 2,147,483,647. The cast comes
    // before the shift because the product does not fit in an int.
    if (!big.resize(qint64(3) << 30))
        QSKIP("the file system cannot hold a 3 GiB sparse file");
    big.close();
    QCOMPARE(FileSizeOf(big.fileName()), std::numeric_limits<qint32>::max());
}

void TestPubUnit::tempDirEndsWithOneSeparator_data()
{
    QTest::addColumn<bool>("trailingSlashInEnvironment");
    QTest::newRow("TMPDIR without slash") << false;
    QTest::newRow("TMPDIR with slash") << true;
}

void TestPubUnit::tempDirEndsWithOneSeparator()
{
    QFETCH(bool, trailingSlashInEnvironment);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = qgetenv("TMPDIR");
    // With a folder /tmp/ab the variable is /tmp/ab or /tmp/ab/, and both must come back as
    // /tmp/ab/.
    qputenv("TMPDIR", (dir.path() + (trailingSlashInEnvironment ? "/" : "")).toUtf8());
    const QString temp = GetTempDir();
    // A null result means the variable was not set at all, so it is removed again; one that was
    // set but empty is put back as empty.
    if (old.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old);
    QCOMPARE(temp, dir.path() + QLatin1Char('/'));
}

// No GUI application is created, which is enough because the scripted prompts replace the real
// boxes.
QTEST_GUILESS_MAIN(TestPubUnit)
#include "tst_pubunit.moc"
