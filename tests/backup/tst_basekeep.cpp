// The backup program end to end, with real processes: main programs (vlm) running from program
// folders of their own, and the backup program's window in a process of its own whose message
// boxes and file dialogs answer from its command line (basekeep_driver). Ending a running main
// program after OK and not after Cancel, never one of another folder; backups byte for byte;
// restores refused for every reason the window knows, done with and without starting the main
// program again, and a restore killed in the middle that leaves one whole database.

#include "app/VlmMain.h"
#include "backup/DatabaseBackup.h"
#include "backup/MainProgramEnder.h"
#include "cards/ui/FrmBCard.h"
#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/DatabaseLock.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/Deployment.h"
#include "foundation/MainProgramLink.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <csignal>
#include <unistd.h>
#include "TestPaths.h"

using namespace vlm;

namespace {

const QString kAppDir = vlm::test::appDir();
const QString kDriver = QStringLiteral(BASEKEEP_DRIVER);
const QString kKey = QStringLiteral("basekeep-test-key");
const QString kResources = vlm::test::sourceDir() + QStringLiteral("/resources/database/");

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.remove("VLM_DATABASE_PASSWORD"); // each folder's deploy.ini holds its key
    return env;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A database of this program with the given cards (their last names), made with key, padded with
// card images of padMb megabytes in all so that copying it takes a while.
void makeCards(const QString& path, const QStringList& cards, const QString& key = kKey, int padMb = 0)
{
    makeDatabase(path, key, kResources + "schema.sql", kResources + "seed.sql");
    Database db;
    db.open(path, key);
    Transaction t(db);
    int number = 1;
    for (const QString& name : cards) {
        db.exec("insert into BusinessCard (Card_ID, LastName, Pid) values (@n, @name, 1)",
                {{"n", number++}, {"name", name}});
        const qint64 ids = db.lastInsertId();
        if (padMb > 0) {
            QByteArray image(padMb * 1024 * 1024 / int(cards.size()), Qt::Uninitialized);
            QRandomGenerator gen{quint32(ids)};
            gen.fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
            db.exec("insert into BcImage (BC_IDs, BcImage) values (@i, @b)", {{"i", ids}, {"b", image}});
        }
    }
    t.commit();
}

// The cards of a database by card number, and whether every page of it reads back sound.
QStringList cardsOf(const QString& path, bool* sound = nullptr)
{
    Database db;
    db.open(path, kKey);
    if (sound)
        *sound = db.scalar("pragma integrity_check").toString() == "ok";
    QStringList out;
    Statement st(db, "select LastName from BusinessCard order by Card_ID");
    while (st.step())
        out << st.value(0).toString();
    return out;
}

// A program folder: the main program (linked to the built one when the file system allows,
// copied otherwise), its deploy.ini and a database with the given cards.
QString makeProgramFolder(const QString& root, const QString& name, const QStringList& cards, int padMb = 0)
{
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder);
    for (const char* program : {"vlm", "basekeep"}) {
        const QString from = kAppDir + "/" + program;
        const QString to = folder + "/" + program;
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            QFile::copy(from, to);
    }
    writeFile(folder + "/deploy.ini", "[Deployment]\nDatabasePassword=" + kKey.toUtf8() + "\n");
    makeCards(folder + "/VLMDB.vlm", cards, kKey, padMb);
    return folder;
}

struct DriverRun {
    QStringList lines;
    int exitCode = -1;
    // The message boxes shown, in order, as "<kind> <text>".
    QStringList messages() const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith("MSG "))
                out << l.mid(4);
        return out;
    }
    QString state(const QString& key) const
    {
        for (const QString& l : lines)
            if (l.startsWith(key + " ") || l == key)
                return l.mid(key.size() + 1);
        return "<none>";
    }
};

// True once p has ended (at once when it has ended already).
bool hasEnded(QProcess& p, int ms)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

QStringList driverArguments(const QString& folder, const QStringList& answers, const QStringList& files,
                            const QStringList& actions)
{
    QStringList args{"--folder", folder};
    for (const QString& a : answers)
        args << "--answer" << a;
    for (const QString& f : files)
        args << "--file" << f;
    return args + actions;
}

DriverRun runDriver(const QString& folder, const QStringList& answers, const QStringList& files,
                    const QStringList& actions)
{
    // Its output goes to files rather than pipes: a main program it starts inherits them and
    // must be able to write after the driver has ended.
    QTemporaryDir outDir;
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.setStandardOutputFile(outDir.filePath("out"));
    p.setStandardErrorFile(outDir.filePath("err"));
    p.start(kDriver, driverArguments(folder, answers, files, actions));
    DriverRun run;
    // Waits with the event loop running, so that a main program this test started and the driver
    // ended is reaped at once rather than left a zombie that seems to hold its lock.
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 90000)) {
        p.kill();
        p.waitForFinished();
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.lines = QString::fromUtf8(readAll(outDir.filePath("out"))).split('\n', Qt::SkipEmptyParts);
    return run;
}

// How far process pid has read file through an open descriptor (the copy reads it in order;
// the engine's reads leave the position at 0); -1 while it has not opened it.
qint64 readPosition(qint64 pid, const QString& file)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    qint64 furthest = -1;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) != file)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = info.readLine(); // "pos:\t<offset>"
        if (first.startsWith("pos:"))
            furthest = qMax(furthest, first.mid(4).trimmed().toLongLong());
    }
    return furthest;
}

// A main program running from folder, ended (asked first, then killed) when dropped.
class MainProgram {
public:
    explicit MainProgram(const QString& folder) : m_folder(folder)
    {
        m_process.setProcessEnvironment(programEnvironment());
        m_process.start(folder + "/vlm", {});
    }
    ~MainProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        sendMainProgramRequest(m_folder, MainProgramRequest::End, 3000);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // True once it holds its folder's database.
    bool waitRunning()
    {
        return QTest::qWaitFor([this] { return runningMainProgram(m_folder).has_value(); }, 30000);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    QProcess& process() { return m_process; }

private:
    QString m_folder;
    QProcess m_process;
};

} // namespace

class TestBasekeep : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QString root() const { return m_root->path(); }

private Q_SLOTS:
    void init()
    {
        // Inside the build folder, so that the programs can be linked rather than copied.
        m_root = std::make_unique<QTemporaryDir>(vlm::test::binaryDir() + QStringLiteral("/basekeep-test-XXXXXX"));
        QVERIFY(m_root->isValid());
    }
    void cleanup() { m_root.reset(); }

    void programLivesBesideTheMainProgram()
    {
        QVERIFY(QFileInfo(kAppDir + "/basekeep").isExecutable());
        // It starts and stays up with its window, touching nothing until asked.
        const QString folder = makeProgramFolder(root(), "app", {"Ames"});
        const QByteArray before = readAll(folder + "/VLMDB.vlm");
        QProcess p;
        p.setProcessEnvironment(programEnvironment());
        p.start(folder + "/basekeep", {});
        QVERIFY(p.waitForStarted());
        QVERIFY2(!p.waitForFinished(2000), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished();
        QCOMPARE(readAll(folder + "/VLMDB.vlm"), before);
    }

    void nextEndsTheRunningMainProgram_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("answer");
        QTest::newRow("running, OK") << true << "ok";
        QTest::newRow("running, Cancel") << true << "cancel";
        QTest::newRow("not running") << false << "ok";
    }
    void nextEndsTheRunningMainProgram()
    {
        QFETCH(bool, running);
        QFETCH(QString, answer);
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        const QString other = makeProgramFolder(root(), "other", {"Cole"});
        std::optional<MainProgram> main;
        if (running) {
            main.emplace(folder);
            QVERIFY(main->waitRunning());
        }
        MainProgram otherMain(other);
        QVERIFY(otherMain.waitRunning());

        const DriverRun run = runDriver(folder, {answer}, {}, {"next"});
        QCOMPARE(run.exitCode, 0);
        const QStringList question{"okcancel Backup/Restore Database Need Close Velmora, Do you Confirm to Continue ...?"};
        QCOMPARE(run.messages(), running ? question : QStringList{});
        const bool ends = running && answer == "ok";
        QCOMPARE(run.state("PAGE"), QString(running && !ends ? "first" : "sections"));
        if (running) {
            if (ends) {
                // It ended by itself, cleanly, and let go of the database.
                QVERIFY(hasEnded(main->process(), 10000));
                QCOMPARE(main->process().exitStatus(), QProcess::NormalExit);
                QCOMPARE(main->process().exitCode(), 0);
                QVERIFY(!runningMainProgram(folder));
            } else {
                QVERIFY(!hasEnded(main->process(), 500));
                QCOMPARE(runningMainProgram(folder), std::optional<qint64>(main->pid()));
            }
        }
        // The main program of another folder is never touched.
        QVERIFY(otherMain.isRunning());
        QCOMPARE(runningMainProgram(other), std::optional<qint64>(otherMain.pid()));
    }

    void frozenMainProgramIsEndedByItsProcess()
    {
        const QString folder = makeProgramFolder(root(), "app", {"Ames"});
        MainProgram main(folder);
        QVERIFY(main.waitRunning());
        // It neither answers nor lets go of the database by itself.
        QCOMPARE(::kill(pid_t(main.pid()), SIGSTOP), 0);
        QElapsedTimer took;
        took.start();
        const DriverRun run = runDriver(folder, {"ok"}, {}, {"next"});
        QCOMPARE(run.state("PAGE"), QString("sections"));
        QVERIFY(hasEnded(main.process(), 5000));
        QCOMPARE(main.process().exitStatus(), QProcess::CrashExit);
        QVERIFY(!runningMainProgram(folder));
        QVERIFY2(took.elapsed() >= 5000, "it was given its grace time first");
    }

    // A main program that has just started holds the lock before it listens; the request is
    // repeated until it is heard, rather than its process being ended.
    void mainProgramThatListensLateIsStillAskedToEnd()
    {
        const QString folder = root() + "/app";
        QVERIFY(QDir().mkpath(folder));
        auto lock = std::make_unique<DatabaseLock>(folder);
        QCOMPARE(lock->tryLock(), DatabaseLock::Result::Taken);
        MainProgramServer server(folder);
        bool asked = false;
        connect(&server, &MainProgramServer::endRequested, [&] {
            asked = true;
            lock.reset();
        });
        QTimer::singleShot(600, &server, [&server] { server.listen(); });
        QString why;
        // This process is no folder's main program, so it is never sent a signal: only the
        // request can free the database.
        QVERIFY2(endMainProgram(folder, QCoreApplication::applicationPid(), 5000, &why,
                                [](int ms) { QTest::qWait(ms); }),
                 qPrintable(why));
        QVERIFY(asked);
        QVERIFY(server.isListening());
    }

    void secondStartBringsTheFirstForward()
    {
        const QString folder = makeProgramFolder(root(), "app", {"Ames"});
        MainProgram first(folder);
        QVERIFY(first.waitRunning());
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(folder + "/vlm", {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QProcess check;
        check.setProcessEnvironment(programEnvironment());
        check.start(folder + "/vlm", {"--check-start"});
        QVERIFY(check.waitForFinished(15000));
        QCOMPARE(check.exitCode(), 1);
        QVERIFY(check.readAllStandardError().contains("running already"));
        QVERIFY(first.isRunning());
        QCOMPARE(runningMainProgram(folder), std::optional<qint64>(first.pid()));
    }

    void backupIsByteForByte_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void backupIsByteForByte()
    {
        QFETCH(bool, existing);
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        QVERIFY(!QFile::exists(folder + "/Backup"));
        const QString target = folder + "/Backup/cards backup.vlm";
        if (existing) {
            QVERIFY(QDir().mkpath(folder + "/Backup"));
            QVERIFY(writeFile(target, QByteArray(3 * 1024 * 1024, 'x'))); // longer than the database
        }
        const DriverRun run = runDriver(folder, {}, {target}, {"next", "save"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.lines.contains("DIALOG Backup Database File IN " + folder + "/Backup/"),
                 qPrintable(run.lines.join('\n')));
        QCOMPARE(run.messages(), QStringList{"ok Backuped Database successful! (File:" + target + ")"});
        QCOMPARE(run.state("BACKUP"), target);
        QCOMPARE(readAll(target), readAll(folder + "/VLMDB.vlm"));
        QCOMPARE(cardsOf(target), QStringList({"Ames", "Bode"}));
        QCOMPARE(QDir(folder + "/Backup").entryList(QDir::Files), QStringList{"cards backup.vlm"});
    }

    void backupRefusedWhileTheDatabaseIsHeld()
    {
        const QString folder = makeProgramFolder(root(), "app", {"Ames"});
        const QString target = folder + "/Backup/copy.vlm";
        DatabaseLock held(folder);
        QCOMPARE(held.tryLock(), DatabaseLock::Result::Taken);
        const DriverRun run = runDriver(folder, {}, {target}, {"next", "save"});
        QCOMPARE(run.messages(),
                 QStringList{QString("ok Backuped Database Failure! | The database is in use by tst_basekeep "
                                     "(process %1).").arg(QCoreApplication::applicationPid())});
        QVERIFY(!QFile::exists(target));
    }

    // Where no lock file can be made no program can write the database either (it opens
    // read-only), so it is copied; a restore there cannot be done.
    void folderWithoutWriteRightIsBackedUpButNotRestored()
    {
        if (::geteuid() == 0)
            QSKIP("the administrator may write everywhere");
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        const QString target = root() + "/copy.vlm";
        const QString source = root() + "/source.vlm";
        makeCards(source, {"Xu"});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QString why;
        const bool backedUp = backupDatabase(folder, target, &why);
        const bool restored = restoreDatabase(folder, source, &why);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(backedUp, qPrintable(why));
        QCOMPARE(readAll(target), readAll(folder + "/VLMDB.vlm"));
        QVERIFY(!restored);
        QVERIFY2(why.contains("VLMDB.vlm.lock"), qPrintable(why));
        QCOMPARE(cardsOf(folder + "/VLMDB.vlm"), QStringList({"Ames", "Bode"}));
    }

    void restoreIsRefused_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("messages");
        const QString notBackup = "ok This File isn't Velmora's Database Backup file, Restore Abort!";
        // A backup of another installation: its key is asked for, and not given.
        QTest::newRow("another password") << "other-key" << "OK" << QStringList{"key <file>"};
        QTest::newRow("card table without a test column") << "no-column" << "OK" << QStringList{notBackup};
        QTest::newRow("not a database") << "text" << "OK" << QStringList{notBackup};
        QTest::newRow("missing file") << "missing" << "OK"
                                      << QStringList{"ok The File(<file>) isn't existent."};
        const QString typeOk = "ok Please type the word \"OK\" in the text box.";
        QTest::newRow("no word typed") << "good" << "" << QStringList{typeOk};
        QTest::newRow("another word") << "good" << "no" << QStringList{typeOk};
        QTest::newRow("word with a space") << "good" << "ok " << QStringList{typeOk};
        QTest::newRow("database held")
            << "good" << "OK"
            << QStringList{"okcancel Do you Confirm to Restore the Database File?",
                           QString("ok Restore Database Failure! | The database is in use by tst_basekeep "
                                   "(process %1).").arg(QCoreApplication::applicationPid())};
        QTest::newRow("confirmation cancelled")
            << "good" << "OK" << QStringList{"okcancel Do you Confirm to Restore the Database File?"};
    }
    void restoreIsRefused()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, word);
        QFETCH(QStringList, messages);
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        const QString file = root() + "/chosen backup.vlm";
        if (candidate == "other-key") {
            makeCards(file, {"Xu"}, "another-key");
        } else if (candidate == "no-column") {
            Database db;
            db.create(file, kKey);
            // An older layout: every column but the web site key.
            db.execScript("create table BusinessCard (Ids integer primary key, AIM, BField0, BField1, BField2, "
                          "BField3, Birthday, Card_ID, CardtypeID, CompanyADD0, CompanyADD1, CompanyName0, "
                          "CompanyName1, Email0, Email1, Fax0, Fax1, Firstname, ICQ, ImportanceLevel, InfoFrom, "
                          "Lastdate, LastName, LField0, Lfield1, Lfield2, Lfield3, Memo, MobileNo, Msn, NickName, "
                          "Other, Pid, QQ, RecState, TargetFlag, TCAddr, TCname, Tel0, Tel1, TEmail, TFax, "
                          "TitleID, TName, TTel, UserID, Website)");
        } else if (candidate == "text") {
            QVERIFY(writeFile(file, QByteArray("Ames;Bode\n").repeated(500)));
        } else if (candidate == "good") {
            makeCards(file, {"Xu"});
        }
        std::optional<DatabaseLock> held;
        if (QString(QTest::currentDataTag()) == "database held") {
            held.emplace(folder);
            QCOMPARE(held->tryLock(), DatabaseLock::Result::Taken);
        }
        const QByteArray before = readAll(folder + "/VLMDB.vlm");
        const QString answer = QString(QTest::currentDataTag()) == "confirmation cancelled" ? "cancel" : "ok";
        const DriverRun run = runDriver(folder, {answer}, {file}, {"next", "open", "type=" + word, "restore"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.lines.contains("DIALOG Restore Database File IN " + folder + "/Backup/"),
                 qPrintable(run.lines.join('\n')));
        QCOMPARE(run.messages(), messages.replaceInStrings("<file>", file));
        QCOMPARE(run.state("RESTORE"), file);
        QCOMPARE(run.state("PAGE"), QString("sections"));
        QCOMPARE(readAll(folder + "/VLMDB.vlm"), before);
        QVERIFY(!runningMainProgram(folder));
    }

    void restoreReplacesTheDatabase_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::newRow("main program started again") << true;
        QTest::newRow("not started") << false;
    }
    void restoreReplacesTheDatabase()
    {
        QFETCH(bool, relaunch);
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        const QString file = root() + "/Backup of March.vlm";
        makeCards(file, {"Xu", "Yates", "Zorn"});
        const QByteArray backup = readAll(file);
        // Journal files a program left beside the old database must not meet the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY(writeFile(folder + "/VLMDB.vlm" + suffix, "left over"));
        MainProgram running(folder);
        QVERIFY(running.waitRunning());

        const DriverRun run = runDriver(folder, {"ok", "ok", relaunch ? "ok" : "cancel"}, {file},
                                        {"next", "open", "type=ok", "restore"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages(),
                 QStringList({"okcancel Backup/Restore Database Need Close Velmora, Do you Confirm to Continue ...?",
                              "okcancel Do you Confirm to Restore the Database File?",
                              "okcancel Restore Database successful,Do you Confirm to Launch Velmora?"}));
        QVERIFY(hasEnded(running.process(), 10000));
        QCOMPARE(running.process().exitCode(), 0);
        QCOMPARE(readAll(folder + "/VLMDB.vlm"), backup);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(folder + "/VLMDB.vlm" + suffix), suffix);
        QCOMPARE(cardsOf(folder + "/VLMDB.vlm"), QStringList({"Xu", "Yates", "Zorn"}));
        if (relaunch) {
            QCOMPARE(run.state("CLOSED"), QString());
            QVERIFY(QTest::qWaitFor([&] { return runningMainProgram(folder).has_value(); }, 30000));
            const qint64 pid = *runningMainProgram(folder);
            // It takes the lock a moment before it listens.
            qint64 answered = 0;
            QVERIFY(QTest::qWaitFor(
                [&] { return (answered = sendMainProgramRequest(folder, MainProgramRequest::End, 2000)) != 0; },
                15000));
            QCOMPARE(answered, pid);
            QVERIFY(QTest::qWaitFor([&] { return !runningMainProgram(folder); }, 10000));
        } else {
            QCOMPARE(run.state("PAGE"), QString("sections"));
            QTest::qWait(1000);
            QVERIFY(!runningMainProgram(folder));
        }
    }

    // A backup of another installation (or of this one before its first start) is restored and
    // gets this installation's key, so the main program opens it. The shipped key is known from
    // Resource/deploy.shipped.ini as the build lays it out; without that file it is asked for.
    void restoreFromAnotherInstallation_data()
    {
        QTest::addColumn<QString>("backupKey"); // empty: the shipped key
        QTest::addColumn<bool>("shippedIni");   // Resource/deploy.shipped.ini in the program folder
        QTest::addColumn<bool>("asked");
        QTest::newRow("the shipped key") << QString() << true << false;
        QTest::newRow("the shipped key, its file missing: given") << QString() << false << true;
        QTest::newRow("another installation's key, given") << "key-of-another-installation" << true << true;
    }
    void restoreFromAnotherInstallation()
    {
        QFETCH(QString, backupKey);
        QFETCH(bool, shippedIni);
        QFETCH(bool, asked);
        const QString folder = makeProgramFolder(root(), "app", {"Ames", "Bode"});
        // The build's copy of the shipped deploy.ini, with the key the shipped database is made with.
        const QString builtIni = kAppDir + "/Resource/deploy.shipped.ini";
        const std::optional<QString> shipped = readDeployValue(builtIni, kDeploySection, kPasswordKey);
        QVERIFY2(shipped && !shipped->isEmpty(), qPrintable(builtIni));
        QCOMPARE(shipped, readDeployValue(vlm::test::sourceDir() + QStringLiteral("/resources/deploy/deploy.ini"), kDeploySection,
                                           kPasswordKey));
        if (backupKey.isEmpty())
            backupKey = *shipped;
        if (shippedIni) {
            QVERIFY(QDir().mkpath(folder + "/Resource"));
            QVERIFY(QFile::copy(builtIni, shippedDeployFile(folder)));
        }
        const QString file = root() + "/from elsewhere.vlm";
        makeCards(file, {"Xu", "Yates"}, backupKey);
        const QByteArray backup = readAll(file);
        const DriverRun run = runDriver(folder, {"ok", "cancel"}, {file},
                                        {"--key", "wrong-key", "--key", backupKey, "next", "open", "type=ok", "restore"});
        QStringList expected{"okcancel Do you Confirm to Restore the Database File?",
                             "okcancel Restore Database successful,Do you Confirm to Launch Velmora?"};
        if (asked)
            expected.prepend("key " + file);
        QCOMPARE(run.messages(), expected);
        QCOMPARE(cardsOf(folder + "/VLMDB.vlm"), QStringList({"Xu", "Yates"})); // opened with this key
        QCOMPARE(readAll(file), backup); // the backup itself is never changed
        QVERIFY(!QFile::exists(restoreStagingFile(folder)));
    }

    void killedRestoreLeavesOneWholeDatabase()
    {
        const QStringList oldCards{"Ames", "Bode", "Cole", "Dahl"};
        const QStringList newCards{"Xu", "Yates", "Zorn"};
        const QString folder = makeProgramFolder(root(), "app", oldCards, 48);
        const QString oldFile = root() + "/old.vlm";
        const QString newFile = root() + "/new.vlm";
        QVERIFY(QFile::copy(folder + "/VLMDB.vlm", oldFile));
        makeCards(newFile, newCards, kKey, 48);
        const QString db = folder + "/VLMDB.vlm";
        const qint64 mb = 1024 * 1024;
        int killedInsideCopy = 0;
        // Ends the restore when its copy has read this far into the chosen file; the last
        // places are the end of the reading, where the copy is flushed and renamed.
        for (double share : {0.05, 0.25, 0.5, 0.75, 0.98, 1.0}) {
            const bool holdsOld = cardsOf(db) == oldCards;
            const QString chosen = holdsOld ? newFile : oldFile;
            const qint64 size = QFileInfo(chosen).size();
            const qint64 killAt = qMin(size, qint64(share * double(size)));
            QVERIFY(killAt > mb);
            QProcess driver;
            driver.setProcessEnvironment(programEnvironment());
            driver.setStandardOutputFile(QProcess::nullDevice());
            driver.setStandardErrorFile(QProcess::nullDevice());
            driver.start(kDriver, driverArguments(folder, {"ok", "cancel"}, {chosen},
                                                  {"next", "open", "type=OK", "restore"}));
            QVERIFY(driver.waitForStarted());
            const QDeadlineTimer deadline(60000);
            qint64 read = -1;
            while (!deadline.hasExpired() && !driver.waitForFinished(0)) {
                read = readPosition(driver.processId(), QFileInfo(chosen).canonicalFilePath());
                if (read >= killAt) {
                    ::kill(pid_t(driver.processId()), SIGKILL); // without warning
                    break;
                }
            }
            driver.waitForFinished();
            QVERIFY2(read >= killAt, "the restore ended before the copy was seen");
            if (read < size)
                ++killedInsideCopy;
            bool sound = false;
            const QStringList cards = cardsOf(db, &sound);
            QVERIFY2(cards == oldCards || cards == newCards, qPrintable(cards.join(',')));
            QVERIFY(sound);
            // The lock of the killed program does not keep the main program out.
            QProcess check;
            check.setProcessEnvironment(programEnvironment());
            check.start(folder + "/vlm", {"--check-start"});
            QVERIFY(check.waitForFinished(30000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        }
        // Most kills land inside the copy; on a loaded machine a copy may outrun the polling, so
        // two of the six are enough to show the restore was cut in the middle.
        QVERIFY2(killedInsideCopy >= 2, qPrintable(QString::number(killedInsideCopy)));
    }

    // The main program's side of an end request: an edit in progress is dropped unsaved, the
    // database is closed and the lock released.
    void endRequestDropsAnEditInProgress()
    {
        test::ScriptedServices services;
        const QString folder = makeProgramFolder(root(), "app", {"Ames"});
        bool opened = false;
        bool edited = false;
        QLocalSocket socket;
        // Once the card editor is open and the first name typed, the backup program asks.
        auto* poll = new QTimer;
        poll->start(20);
        connect(poll, &QTimer::timeout, [&] {
            if (!opened) {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* main = qobject_cast<TFrm_Main*>(w); main && main->isVisible()) {
                        opened = true;
                        QMetaObject::invokeMethod(main, &TFrm_Main::Btn_BCardClick, Qt::QueuedConnection);
                    }
                }
                return;
            }
            auto* editor = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget());
            if (!editor || edited)
                return;
            edited = true;
            poll->stop();
            poll->deleteLater();
            editor->BtnEditClick();
            editor->Edt_FName->setText("Changed");
            Q_EMIT editor->Edt_FName->textEdited("Changed");
            socket.connectToServer(mainProgramServerName(folder));
            socket.write("END\n");
        });
        StartOptions o;
        o.appFolder = folder;
        o.programPath = folder + "/vlm";
        QCOMPARE(startMainProgram(o), 0);
        QVERIFY(edited);
        QVERIFY(TDM_VLMA::instance() == nullptr);
        DatabaseLock lock(folder);
        QCOMPARE(lock.tryLock(), DatabaseLock::Result::Taken);
        Database db;
        db.open(folder + "/VLMDB.vlm", kKey);
        QCOMPARE(db.scalar("select Firstname from BusinessCard").toString(), QString());
        QVERIFY(services.prompts->shown.isEmpty()); // nothing asked on the way out
    }
};

QTEST_MAIN(TestBasekeep)
#include "tst_basekeep.moc"
