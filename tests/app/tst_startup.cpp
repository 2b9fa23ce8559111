// Start-up of the main program, run as a process with --check-start: the database is found
// beside the program wherever it is started from; a missing, empty, foreign, damaged or locked
// database is refused with a text that names the file and says what to do, and the program
// ends non-zero without waiting for anybody; a read-only database is opened read-only; the key
// in deploy.ini is read literally, and the shipped key is replaced by one of the installation
// in a way no crash can break.

#include "app/VlmMain.h"
#include "foundation/DMVLMA.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/DatabaseLock.h"
#include "foundation/Deployment.h"
#include "foundation/MainProgramLink.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestPaths.h"

using namespace vlm;

namespace {
const QString kAppDir = vlm::test::appDir();
// What marks a key as shipped in deploy.ini is the KeyOrigin line written by writeDeployIni, so
// this same value also serves tests in which no re-key is meant to start.
const QString kShippedKey = QStringLiteral("shipped-key");

// WriteOnly empties an existing file first, so an empty QByteArray leaves a zero-byte file. The
// file is closed on return, so the data is on its way to disk before a program is started. A
// failed QVERIFY in here marks the test as failed but returns only from this helper, and the
// caller goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// indexes into the result has to check its size first.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program alone, copied into folder (made as needed).
bool installProgram(const QString& folder)
{
    // QFile::copy does not overwrite, so a folder that already holds a vlm makes this return
    // false. An existing folder is no obstacle to mkpath.
    if (!QDir().mkpath(folder) || !QFile::copy(kAppDir + "/vlm", folder + "/vlm"))
        return false;
    return QFile(folder + "/vlm").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A database with the schema, the seed rows and some cards, under the key.
void makeCardDatabase(const QString& path, const QString& key, int cards = 20)
{
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(path, key, res + "schema.sql", res + "seed.sql");
    Database db;
    db.open(path, key);
    Transaction t(db);
    // Company names repeat while last names do not: card 8 becomes "Name 8" at "Company 1",
    // because 8 % 7 is 1, and card 7 is at "Company 0".
    for (int i = 1; i <= cards; ++i)
        db.exec("insert into BusinessCard (Card_ID, LastName, CompanyName1, RecState, Pid) values (@i, @n, @c, 0, 1)",
                {{"i", i}, {"n", QStringLiteral("Name %1").arg(i)}, {"c", QStringLiteral("Company %1").arg(i % 7)}});
    t.commit();
}

// The key is written as it is, with no quotes or escapes, which the "literal key" case depends on.
// With shipped set, the section holds DatabasePassword=shipped-key followed by KeyOrigin=shipped.
// The leading "; settings" line is there so that shippedKeyIsReplaced can see whether a rewrite
// keeps the rest of the file.
void writeDeployIni(const QString& folder, const QString& key, bool shipped = false)
{
    writeFile(folder + "/deploy.ini",
              ("; settings\n[Deployment]\nDatabasePassword=" + key + (shipped ? "\nKeyOrigin=shipped" : "") + "\n").toUtf8());
}

// The initial -1 stays when the program could not be started or did not end in time. Both texts
// are then empty, so a failed check on the exit code prints no reason.
struct Run {
    int exitCode = -1; // -2: ended by a signal
    QString out;
    QString err;
};

// Runs the program to its end and collects what it printed. A null password means that the
// variable is not set at all, while an empty but non-null one would be set as empty. A crashAt
// naming a step of the re-key is handed over in VLM_CRASH_AT.
Run runProgram(const QString& program, const QString& workingDir, const QString& password = QString(),
               const QString& crashAt = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A password in the tester's own environment would otherwise be used in place of the one in
    // deploy.ini, and the cases about deploy.ini would test nothing.
    env.remove("VLM_DATABASE_PASSWORD");
    if (!password.isNull())
        env.insert("VLM_DATABASE_PASSWORD", password);
    if (!crashAt.isEmpty())
        env.insert("VLM_CRASH_AT", crashAt);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir);
    p.start(program, {"--check-start"});
    Run r;
    // Also false when the program never started. The limit of 60 seconds turns a program that
    // waits for somebody into a failure instead of a hanging test.
    if (!p.waitForFinished(60000)) {
        p.kill();
        return r;
    }
    // The exit code means nothing after a crash or a kill, so such an end gets a number of its
    // own, which rekeySurvivesAKillAtEachStep compares with.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The cards of the folder's database, opened with the key deploy.ini holds now.
int cardsOpenedWithStoredKey(const QString& folder)
{
    // A missing value gives -1, which no row count can equal, so the caller's comparison fails. A
    // stored key that does not fit the database makes open throw DbError instead of returning a
    // number.
    const std::optional<QString> key = readDeployValue(folder + "/deploy.ini", kDeploySection, kPasswordKey);
    if (!key)
        return -1;
    Database db;
    db.open(folder + "/VLMDB.vlm", *key);
    return db.scalar("select count(*) from BusinessCard").toInt();
}

} // namespace

// Qt Test runs each slot once for every row of the _data slot with the same name. Each test builds
// its own temporary folder, so none relies on what an earlier one left behind.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void findsDatabaseBesideProgram_data();
    void findsDatabaseBesideProgram();
    void folderThatIsNotUtf8();
    void startUpCases_data();
    void startUpCases();
    void shippedKeyIsReplaced();
    void rekeySurvivesAKillAtEachStep_data();
    void rekeySurvivesAKillAtEachStep();
    void rekeySurvivesAKillAtAnyMoment();
    void inProcessFailureShowsTheReason();
    void leftoversOfAKilledRunAreSwept();
    void commandLine_data();
    void commandLine();
};

void TestStartup::findsDatabaseBesideProgram_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("plain") << "app";
    // Two levels deep, with spaces and letters outside ASCII in both names, so a path that is cut
    // at a space or converted wrongly on the way to the database makes the run fail.
    QTest::newRow("spaces and non-ASCII letters") << "Prögrämme mit Leerzeichen/Velmora Ünïcode";
}

void TestStartup::findsDatabaseBesideProgram()
{
    QFETCH(QString, subfolder);
    QTemporaryDir root;
    const QString folder = root.filePath(subfolder);
    QVERIFY(installProgram(folder));
    makeCardDatabase(folder + "/VLMDB.vlm", kShippedKey);
    writeDeployIni(folder, kShippedKey);
    // Started from a folder that holds a database of its own: that one is never opened.
    const QString elsewhere = root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // The decoy is a zero-byte file, which the "zero-byte file" row of startUpCases expects to be
    // refused with exit code 1. Had the program opened it, the check for exit code 0 below would
    // fail.
    writeFile(elsewhere + "/VLMDB.vlm", QByteArray());
    const Run r = runProgram(folder + "/vlm", elsewhere);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("caption=Velmora - Main Dialog"), qPrintable(r.out));
    // Nothing was made in the working directory.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"VLMDB.vlm"});
}

// A program folder whose name is not valid UTF-8 is still the program folder.
void TestStartup::folderThatIsNotUtf8()
{
    QTemporaryDir root;
    // The byte e9 announces a longer UTF-8 sequence but is followed by a space, and ff never
    // occurs in UTF-8. A QString cannot carry these bytes faithfully, so the path stays a
    // QByteArray and goes straight to the system calls.
    const QByteArray folder = QFile::encodeName(root.path()) + "/caf\xe9 \xff";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // Files are put there through a name the toolkit can spell: a link to the folder.
    const QString link = root.filePath("link");
    // The target is passed as raw bytes. QFile::link takes a QString and would have to convert the
    // name first.
    QCOMPARE(::symlink(folder.constData(), QFile::encodeName(link).constData()), 0);
    QVERIFY(QFile::copy(kAppDir + "/vlm", link + "/vlm"));
    QFile(link + "/vlm").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeCardDatabase(link + "/VLMDB.vlm", kShippedKey);
    writeDeployIni(link, kShippedKey);
    // The program is started through a link of its own, so that it finds its real folder.
    const QString exeLink = root.filePath("vlm-link");
    // This link points to the program file, not to its folder. Its own folder, also the working
    // directory of the run, holds neither a VLMDB.vlm nor a deploy.ini, so exit code 0 requires
    // the program to have followed the link.
    QCOMPARE(::symlink((folder + "/vlm").constData(), QFile::encodeName(exeLink).constData()), 0);
    const Run r = runProgram(exeLink, root.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
}

// The setup word selects the branch in startUpCases that spoils or changes the installation. Each
// text in said has to occur somewhere in standard error, in no fixed order; an empty list demands
// nothing there.
void TestStartup::startUpCases_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // what standard error must hold

    const QStringList restore{"VLMDB.vlm", "Restore a backup with the backup program"};
    QTest::newRow("zero-byte file") << "empty" << 1 << (restore + QStringList{"is empty", "not a Velmora database"});
    QTest::newRow("missing file") << "missing" << 1 << (restore + QStringList{"is missing"});
    QTest::newRow("a folder named VLMDB.vlm") << "folder" << 1 << (restore + QStringList{"is a folder"});
    QTest::newRow("truncated") << "truncated" << 1 << (restore + QStringList{"damaged"});
    // The two foreign rows fail at different points. This file is not under the key, so it cannot
    // be opened at all; the next one opens with the key but lacks the expected tables, hence the
    // extra "no table".
    QTest::newRow("foreign SQLite file") << "foreign" << 1
                                         << QStringList{"VLMDB.vlm", "cannot be opened", "not a Velmora database"};
    QTest::newRow("foreign file under the key") << "foreign keyed" << 1
                                                << (restore + QStringList{"not a Velmora database", "no table"});
    QTest::newRow("a bit flipped in a card page") << "bit flip" << 1 << (restore + QStringList{"damaged"});
    QTest::newRow("wrong key") << "wrong key" << 1
                               << QStringList{"VLMDB.vlm", "deploy.ini", "does not open it", "Restore a backup"};
    // The read-only rows expect exit code 0 together with text on standard error: the program says
    // what it cannot do and still starts.
    QTest::newRow("read-only file") << "read-only file" << 0 << QStringList{"VLMDB.vlm", "is read-only", "works read-only"};
    QTest::newRow("read-only folder") << "read-only folder" << 0
                                      << QStringList{"folder", "cannot be written", "works read-only"};
    QTest::newRow("key with list and comment signs, quotes, backslash")
        << "literal key" << 0 << QStringList{};
    QTest::newRow("section and key in other letter case") << "letter case" << 0 << QStringList{};
    QTest::newRow("deploy.ini in UTF-16 with CRLF") << "utf16" << 0 << QStringList{};
    QTest::newRow("deploy.ini missing") << "no deploy" << 1 << QStringList{"No database password is configured", "deploy.ini"};
    QTest::newRow("deploy.ini unreadable") << "deploy dir" << 1 << QStringList{"deploy.ini", "cannot be read"};
    QTest::newRow("deploy.ini not text") << "deploy binary" << 1 << QStringList{"deploy.ini", "cannot be read", "UTF-8"};
    QTest::newRow("file made before the list indexes") << "no list indexes" << 0 << QStringList{};
}

void TestStartup::startUpCases()
{
    QFETCH(QString, setup);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QTemporaryDir root;
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder));
    const QString dbFile = folder + "/VLMDB.vlm";
    QString key = kShippedKey;
    // Each part catches a different kind of misreading: the comma a split into a list, the
    // semicolon a cut at a comment, the quotes and backslash an unescaping, @Variant a QSettings
    // conversion, and the last space a trim. Any such change yields another key, and the database
    // made with the exact text would not open.
    if (setup == "literal key")
        key = QStringLiteral(R"(a,b;c "d" \e @Variant(x) =z )");
    // The excluded cases need the path free, either to put something else there or to leave it
    // missing.
    if (setup != "missing" && setup != "folder" && setup != "empty" && setup != "foreign" && setup != "foreign keyed")
        makeCardDatabase(dbFile, key, 300);
    // Written for every case; the branches about deploy.ini then overwrite or remove it.
    writeDeployIni(folder, key);

    if (setup == "empty") {
        writeFile(dbFile, QByteArray());
    } else if (setup == "folder") {
        QVERIFY(QDir().mkpath(dbFile));
    } else if (setup == "truncated") {
        // Half of the file keeps its beginning, so the damage lies in the missing rest and not in
        // the first bytes.
        const QByteArray all = readFile(dbFile);
        writeFile(dbFile, all.left(all.size() / 2));
    } else if (setup == "foreign" || setup == "foreign keyed") {
        Database other;
        other.create(dbFile, setup == "foreign" ? QString() : key);
        other.execScript("create table Notes (x text); insert into Notes values ('hello');");
    } else if (setup == "bit flip") {
        int rootPage = 0;
        {
            // The inner block ends the life of this connection before the file is read and
            // rewritten as raw bytes below.
            Database db;
            db.open(dbFile, key);
            rootPage = db.scalar("select rootpage from sqlite_master where name='BusinessCard'").toInt();
        }
        QByteArray all = readFile(dbFile);
        // SQLite counts pages from 1, so page 5 begins at 4 * kCipherPageSize. The added 1000
        // lands inside that page, away from its start.
        const qsizetype at = qsizetype(rootPage - 1) * kCipherPageSize + 1000;
        QVERIFY(at < all.size());
        // The exclusive or with 0x10 changes exactly one bit whatever the byte was, and the file
        // keeps its length, so size alone cannot give the damage away.
        all[at] = char(all[at] ^ 0x10);
        writeFile(dbFile, all);
    } else if (setup == "wrong key") {
        writeDeployIni(folder, "another key");
    } else if (setup == "read-only file") {
        QVERIFY(QFile::setPermissions(dbFile, QFile::ReadOwner | QFile::ReadGroup));
    } else if (setup == "read-only folder") {
        // Reading and entering stay allowed, so the program and the database can still be opened,
        // but no new file, such as a journal, can be made beside them.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (setup == "letter case") {
        // Differs from writeDeployIni in the letter case of both names, in the indent and in the
        // space before the equals sign. The key itself follows the sign directly and is unchanged.
        writeFile(folder + "/deploy.ini", ("[DEPLOYMENT]\n  databasepassword =" + key + "\n").toUtf8());
    } else if (setup == "utf16") {
        // The encoder writes no byte order mark unless asked to, and the mark is what tells a
        // reader that the file is UTF-16. The CRLF line ends matter as well: a carriage return
        // left at the end of the value would make it a different key.
        QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        writeFile(folder + "/deploy.ini", toUtf16(QString("[Deployment]\r\nDatabasePassword=" + key + "\r\n")));
    } else if (setup == "no deploy") {
        QFile::remove(folder + "/deploy.ini");
    } else if (setup == "deploy dir") {
        QFile::remove(folder + "/deploy.ini");
        // A folder of that name cannot be read as a file, even by a user whom file permissions do
        // not hold back.
        QVERIFY(QDir().mkpath(folder + "/deploy.ini"));
    } else if (setup == "no list indexes") {
        Database db;
        db.open(dbFile, key);
        // Turns a new database into an older one by dropping what the schema had just made. The
        // checks at the end of the test expect the start to bring all of it back.
        db.execScript("DROP INDEX BusinessCard_List; DROP INDEX BusinessCard_Birthday;");
        // A file from before merging: no merge records, no kept-separate pairs.
        db.execScript("DROP TABLE MergeRecord; DROP TABLE MergedCard; DROP TABLE MergedNote; DROP TABLE MergedImage; "
                      "DROP TABLE MergedPair; DROP TABLE KeptSeparate;");
    } else if (setup == "deploy binary") {
        // The bytes ff and fe cannot occur in UTF-8. The length is passed as sizeof minus 1, so
        // the terminating zero of the literal stays out of the file.
        static const char bytes[] = "[Deployment]\nDatabasePassword=\xff\xfe\xfd\x80\n";
        writeFile(folder + "/deploy.ini", QByteArray(bytes, sizeof bytes - 1));
    }

    const Run r = runProgram(folder + "/vlm", root.path());
    // Has to come before the checks, because a failing QVERIFY leaves the test at once and the
    // temporary folder could not be emptied while the program folder is write-protected.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // to clean up
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString("exit %1: %2").arg(r.exitCode).arg(r.err)));
    for (const QString& text : said)
        QVERIFY2(r.err.contains(text), qPrintable(QString("'%1' not in: %2").arg(text, r.err)));
    QVERIFY(!r.err.contains(key)); // the key is never shown
    if (exitCode == 0)
        QVERIFY2(r.out.contains("caption=Velmora - Main Dialog"), qPrintable(r.out));
    // The folder itself is writable in this case, so a journal could have been created here.
    if (setup == "read-only file")
        QVERIFY(!QFile::exists(folder + "/VLMDB.vlm-journal"));
    if (setup == "no list indexes") {
        // Added at the start, with the cards untouched.
        Database db;
        db.open(dbFile, key);
        // Both counts have to match the number of names dropped above: 2 indexes here and 6 tables
        // below.
        QCOMPARE(db.scalar("select count(*) from sqlite_master where type='index' and name in "
                           "('BusinessCard_List', 'BusinessCard_Birthday')").toInt(), 2);
        QCOMPARE(db.scalar("select count(*) from BusinessCard").toInt(), 300);
        QCOMPARE(db.scalar("select count(*) from sqlite_master where type='table' and name in ('MergeRecord', "
                           "'MergedCard', 'MergedNote', 'MergedImage', 'MergedPair', 'KeptSeparate')").toInt(), 6);
    }
}

// The published key is replaced at the first start, and only then.
void TestStartup::shippedKeyIsReplaced()
{
    QTemporaryDir root;
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder));
    makeCardDatabase(folder + "/VLMDB.vlm", kShippedKey, 40);
    writeDeployIni(folder, kShippedKey, true);
    Run r = runProgram(folder + "/vlm", root.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString key = *readDeployValue(folder + "/deploy.ini", kDeploySection, kPasswordKey);
    // 64 lower-case hex digits stand for 32 bytes, that is 256 bits.
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(key).hasMatch(), "a random key of the installation");
    QCOMPARE(readDeployValue(folder + "/deploy.ini", kDeploySection, kKeyOriginKey).value_or(""), QString("installation"));
    QVERIFY(readFile(folder + "/deploy.ini").startsWith("; settings\n")); // the rest of the file kept
    // Masks out everything but the read bits of group and others, which must both be clear, since
    // the file holds the key as plain text.
    QCOMPARE(QFile::permissions(folder + "/deploy.ini") & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The pending file carries the new key while a replacement is under way; if it stayed, the
    // work would not be finished.
    QVERIFY(!QFile::exists(pendingKeyFile(folder)));
    QCOMPARE(cardsOpenedWithStoredKey(folder), 40);
    Database old;
    // Shows that the database file itself was re-keyed, and not just the text in deploy.ini.
    QVERIFY_THROWS_EXCEPTION(DbError, old.open(folder + "/VLMDB.vlm", kShippedKey));
    // The second start keeps the key.
    r = runProgram(folder + "/vlm", root.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(*readDeployValue(folder + "/deploy.ini", kDeploySection, kPasswordKey), key);
    // A key from the environment is the user's business: never replaced.
    writeDeployIni(folder, "ignored", true);
    // The database is under the generated key by now, so a run that used "ignored" from deploy.ini
    // could not open it. Exit code 0 therefore shows that the environment wins, even though the
    // file is marked as shipped again.
    r = runProgram(folder + "/vlm", root.path(), key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(*readDeployValue(folder + "/deploy.ini", kDeploySection, kPasswordKey), QString("ignored"));
}

void TestStartup::rekeySurvivesAKillAtEachStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("new key written beside deploy.ini") << "newkey-written";
    // The critical moment of the three: the database already needs the new key while deploy.ini
    // still holds the old one, so the next start depends on the key written beside deploy.ini.
    QTest::newRow("database re-keyed") << "rekeyed";
    QTest::newRow("deploy.ini rewritten") << "deploy-written";
}

void TestStartup::rekeySurvivesAKillAtEachStep()
{
    QFETCH(QString, step);
    QTemporaryDir root;
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder));
    makeCardDatabase(folder + "/VLMDB.vlm", kShippedKey, 60);
    writeDeployIni(folder, kShippedKey, true);
    const Run killed = runProgram(folder + "/vlm", root.path(), QString(), step);
    // Anything but -2 would mean that the crash point was not reached, and the second start would
    // then have nothing to recover from.
    QCOMPARE(killed.exitCode, -2);
    // Whatever the step, the next start opens the database and finishes the work.
    const Run next = runProgram(folder + "/vlm", root.path());
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    QCOMPARE(cardsOpenedWithStoredKey(folder), 60);
    QVERIFY(!QFile::exists(pendingKeyFile(folder)));
    QCOMPARE(readDeployValue(folder + "/deploy.ini", kDeploySection, kKeyOriginKey).value_or(""), QString("installation"));
}

// kill -9 at moments that fall anywhere in the re-key of a larger database.
void TestStartup::rekeySurvivesAKillAtAnyMoment()
{
    QTemporaryDir root;
    const QString master = root.filePath("master.vlm");
    // Built once and copied for each delay, so every round starts from the same state, untouched
    // by the kill before it.
    makeCardDatabase(master, kShippedKey, 4000);
    // Where a delay falls depends on the speed of the machine, and a run may even have ended
    // before its kill. For this reason nothing is checked about the first run, only that the next
    // start works and finds all the cards.
    for (int delay : {20, 60, 120, 200, 300, 450}) {
        const QString folder = root.filePath(QStringLiteral("app%1").arg(delay));
        QVERIFY(installProgram(folder));
        QVERIFY(QFile::copy(master, folder + "/VLMDB.vlm"));
        writeDeployIni(folder, kShippedKey, true);
        // Started by hand because runProgram waits for the end and leaves no chance to kill the
        // process midway.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("VLM_DATABASE_PASSWORD");
        p.setProcessEnvironment(env);
        p.start(folder + "/vlm", {"--check-start"});
        QVERIFY(p.waitForStarted());
        QThread::msleep(delay);
        p.kill();
        // The killed process has to be gone before the next start, or two programs could work on
        // the same folder at once.
        p.waitForFinished();
        const Run next = runProgram(folder + "/vlm", root.path());
        QVERIFY2(next.exitCode == 0, qPrintable(QString("after %1 ms: %2").arg(delay).arg(next.err)));
        QCOMPARE(cardsOpenedWithStoredKey(folder), 4000);
    }
}

// Calls startMainProgram inside the test process, with scripted prompts in place of real message
// boxes, so the message can be inspected as an object.
void TestStartup::inProcessFailureShowsTheReason()
{
    test::ScriptedServices services;
    QTemporaryDir dir;
    // A password is configured so that the start gets past that check and fails on the missing
    // database, which is the reason the test looks for.
    writeFile(dir.filePath("deploy.ini"), "[Deployment]\nDatabasePassword=x\n");
    StartOptions o;
    o.appFolder = dir.path();
    o.programPath = dir.filePath("vlm");
    QCOMPARE(startMainProgram(o), 1);
    QCOMPARE(services.prompts->shown.size(), 1);
    QCOMPARE(services.prompts->shown.first().kind, MsgKind::Error);
    QVERIFY(services.prompts->shown.first().text.contains("VLMDB.vlm"));
    QVERIFY(services.prompts->shown.first().text.contains("is missing"));
    // After a refused start no main program object may be left behind.
    QVERIFY(TDM_VLMA::instance() == nullptr);
}

// A run killed while it showed attachments leaves their decrypted copies, its lock and its
// socket; the next start removes them, and only them.
void TestStartup::leftoversOfAKilledRunAreSwept()
{
    QTemporaryDir root;
    QTemporaryDir temp; // the programs' temporary folder
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder));
    makeCardDatabase(folder + "/VLMDB.vlm", "key", 5);
    writeDeployIni(folder, "key");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // With a private TMPDIR and no XDG_RUNTIME_DIR, both the socket and the attachment copies of
    // the started programs belong in temp, out of reach of a program the tester may be running.
    env.insert("TMPDIR", temp.path());
    env.remove("XDG_RUNTIME_DIR");
    env.remove("VLM_DATABASE_PASSWORD");
    // The socket name as the programs see it, with their temporary folder.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Kept separately because qgetenv returns an empty array both for an unset variable and for an
    // empty one.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // The name depends on the environment of the calling process, so this process takes on the
    // programs' settings for this one call and gets its own back right after.
    const QString socket = mainProgramServerName(folder);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", oldRuntime);

    QProcess killed;
    killed.setProcessEnvironment(env);
    // Without --check-start the program stays open, as it would for a user, until it is killed
    // below.
    killed.start(folder + "/vlm", {});
    QVERIFY(killed.waitForStarted());
    // The appearance of the socket is the sign that the program is up; a kill before that might
    // leave nothing to sweep.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000));
    // Has to be read while the process runs, because processId returns 0 once it has ended.
    const qint64 dead = killed.processId();
    killed.kill();
    QVERIFY(killed.waitForFinished());
    // Confirms that a lock really was left over; otherwise its absence at the end would prove
    // nothing.
    QVERIFY(QFileInfo::exists(DatabaseLock::lockFilePath(folder)));

    auto makeCopies = [&](const QString& name) {
        const QString dir = temp.filePath(name);
        QVERIFY(QDir().mkpath(dir + "/a1b2c3"));
        writeFile(dir + "/a1b2c3/offer.pdf", "%PDF-1.4 decrypted");
    };
    // The name consists of a fixed prefix, the process number and a suffix. For process 4711 it is
    // velmora-attachments-4711-Ab12Cd, and since that process is dead, this folder has to go.
    const QString deadRun = QString("velmora-attachments-%1-Ab12Cd").arg(dead);
    // Carries the number of this test process, which is alive during the sweep, so the folder must
    // stay.
    const QString liveRun = QString("velmora-attachments-%1-Ef34Gh").arg(QCoreApplication::applicationPid());
    // Has the dead process number but no suffix, so it does not fit the pattern and must stay as
    // well.
    const QString notOurs = QString("velmora-attachments-%1").arg(dead);
    makeCopies(deadRun);
    makeCopies(liveRun);
    makeCopies(notOurs);
    QStringList kept{liveRun, notOurs};
    // A link of that name leads elsewhere: the link may go, what it leads to stays.
    QVERIFY(QDir().mkpath(root.filePath("elsewhere")));
    writeFile(root.filePath("elsewhere/keep.txt"), "keep");
    // A sweep that followed the link while deleting would take keep.txt with it.
    QVERIFY(QFile::link(root.filePath("elsewhere"), temp.filePath(QString("velmora-attachments-%1-Ij56Kl").arg(dead))));
    // Only root may give a folder to another user, so this case is left out for everybody else.
    // The folder must stay although its process number is dead, because of its owner.
    if (::geteuid() == 0) {
        const QString otherUser = QString("velmora-attachments-%1-Mn78Op").arg(dead);
        makeCopies(otherUser);
        QVERIFY(::chown(QFile::encodeName(temp.filePath(otherUser)).constData(), 65534, 65534) == 0);
        kept << otherUser;
    }

    QProcess next;
    next.setProcessEnvironment(env);
    next.start(folder + "/vlm", {"--check-start"});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QVERIFY(!QFileInfo::exists(temp.filePath(deadRun)));
    // Looks for the file inside and not just for the folder, so a sweep that emptied a folder
    // without removing it is noticed too.
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(temp.filePath(name) + "/a1b2c3/offer.pdf"), qPrintable(name));
    QVERIFY(QFileInfo::exists(root.filePath("elsewhere/keep.txt")));
    QVERIFY(!QFileInfo::exists(DatabaseLock::lockFilePath(folder)));
    QVERIFY(!QFileInfo::exists(socket));
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out"); // what standard output must hold
    QTest::addColumn<QStringList>("err"); // what standard error must hold

    const QString retry = QStringLiteral("Try 'vlm --help'");
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << QStringList{"Usage: vlm", "--check-start", "--install-desktop-entry",
                                           "--remove-desktop-entry", "--version", "--help"}
                            << QStringList{};
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringList{"Usage: vlm"} << QStringList{};
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"Velmora " VLM_VERSION "\n"}
                               << QStringList{};
    // The complaint has to be about the option, named without its dashes, and not about the file
    // that follows it.
    QTest::newRow("unknown option with a file") << QStringList{"--read-card", "x.png"} << 2 << QStringList{}
                                                << QStringList{"Unknown option 'read-card'", retry};
    QTest::newRow("unknown short option") << QStringList{"-q"} << 2 << QStringList{}
                                          << QStringList{"Unknown option 'q'", retry};
    QTest::newRow("a value given to a switch") << QStringList{"--check-start=yes"} << 2 << QStringList{}
                                               << QStringList{"Unexpected value after '--check-start'", retry};
    QTest::newRow("a file alone") << QStringList{"cards.vcf"} << 2 << QStringList{}
                                  << QStringList{"Unexpected argument 'cards.vcf'", retry};
    QTest::newRow("two commands") << QStringList{"--install-desktop-entry", "--remove-desktop-entry"} << 2
                                  << QStringList{} << QStringList{"only one of", retry};
    QTest::newRow("install the menu entry") << QStringList{"--install-desktop-entry"} << 0
                                            << QStringList{"Added", "applications/velmora.desktop"} << QStringList{};
    // Each row gets a fresh data folder, so there is no entry to remove here; the command is still
    // expected to report "Removed" and end with 0.
    QTest::newRow("remove the menu entry") << QStringList{"--remove-desktop-entry"} << 0
                                           << QStringList{"Removed", "applications/velmora.desktop"}
                                           << QStringList{};
}

// Run without any display and beside no database: whatever would start the program itself
// fails there, so only the answers of the command line itself pass.
void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QTemporaryDir root;
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "VLM_DATABASE_PASSWORD"})
        env.remove(QString::fromLatin1(name));
    // Keeps the menu entry of the install row inside the temporary folder instead of among the
    // tester's own applications.
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root.path());
    p.start(folder + "/vlm", arguments);
    QVERIFY(p.waitForFinished(60000));
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == exitCode, qPrintable(QString::number(p.exitCode()) + "\n" + stdOut + stdErr));
    for (const QString& s : out)
        QVERIFY2(stdOut.contains(s), qPrintable(stdOut));
    for (const QString& s : err)
        QVERIFY2(stdErr.contains(s), qPrintable(stdErr));
    // A refused command line must leave standard output empty, so that its complaint does not end
    // up in piped output.
    if (exitCode == 2)
        QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
    if (arguments == QStringList{"--help"}) {
        // One line an option: each option's line holds its text, and no text runs over.
        const QStringList lines = stdOut.split(u'\n');
        for (const QString option : {"--check-start", "--install-desktop-entry", "--remove-desktop-entry"}) {
            const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(option); });
            QVERIFY(it != lines.end());
            // Demands at least 11 characters beyond the option's name: "--check-start" has 13, so
            // its line needs 24 or more once trimmed. An option listed without its text fails
            // here.
            QVERIFY2(it->trimmed().size() > option.size() + 10, qPrintable(*it));
            // A next line indented by six spaces or more would be the rest of a description that
            // ran over.
            QVERIFY2(it + 1 == lines.end() || !(it + 1)->startsWith("      "), qPrintable(*(it + 1)));
        }
    }
}

// Creates the application object and runs the slots. The moc file is included after it because a
// class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
