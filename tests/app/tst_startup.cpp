// Start-up of the main program: the database is found beside the program wherever it is
// started from, and a database that cannot be opened ends the program with the reason.

#include "foundation/DMVLMA.h"
#include "app/VlmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vlm;

namespace {
const QString kAppDir = QStringLiteral(VLM_APP_DIR);

// Copies the program and its database into folder (made as needed).
bool installProgram(const QString& folder, bool withDatabase)
{
    if (!QDir().mkpath(folder))
        return false;
    bool ok = QFile::copy(kAppDir + "/vlm", folder + "/vlm")
        && QFile::copy(kAppDir + "/deploy.ini", folder + "/deploy.ini");
    if (withDatabase)
        ok = ok && QFile::copy(kAppDir + "/VLMDB.vlm", folder + "/VLMDB.vlm");
    QFile(folder + "/vlm").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return ok;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QString& program, const QString& workingDir, const QString& password = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("VLM_DATABASE_PASSWORD");
    if (!password.isNull())
        env.insert("VLM_DATABASE_PASSWORD", password);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir);
    p.start(program, {"--check-start"});
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void findsDatabaseBesideProgram_data();
    void findsDatabaseBesideProgram();
    void failsWithReason_data();
    void failsWithReason();
    void inProcessFailureShowsEngineText();
};

void TestStartup::findsDatabaseBesideProgram_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("plain") << "app";
    QTest::newRow("spaces and non-ASCII letters") << "Prögrämme mit Leerzeichen/Velmora Ünïcode";
}

void TestStartup::findsDatabaseBesideProgram()
{
    QFETCH(QString, subfolder);
    QTemporaryDir root;
    const QString folder = root.filePath(subfolder);
    QVERIFY(installProgram(folder, true));
    const QString elsewhere = root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const Run r = runProgram(folder + "/vlm", elsewhere);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("caption=Velmora - Main Dialog"), qPrintable(r.out));
    // Nothing was made in the working directory.
    QVERIFY(QDir(elsewhere).isEmpty());
}

void TestStartup::failsWithReason_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << false << QString() << "Could not find file";
    QTest::newRow("wrong password") << true << "not-the-password" << "is not a database";
}

void TestStartup::failsWithReason()
{
    QFETCH(bool, withDatabase);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString folder = root.filePath("app");
    QVERIFY(installProgram(folder, withDatabase));
    const Run r = runProgram(folder + "/vlm", root.path(), password);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY(!r.err.contains("not-the-password")); // the password never appears
    QCOMPARE(QFile::exists(folder + "/VLMDB.vlm"), withDatabase); // nothing made in its place
}

void TestStartup::inProcessFailureShowsEngineText()
{
    test::ScriptedServices services;
    QTemporaryDir dir;
    QFile ini(dir.filePath("deploy.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Deployment]\nDatabasePassword=x\n");
    ini.close();
    StartOptions o;
    o.appFolder = dir.path();
    o.programPath = dir.filePath("vlm");
    QCOMPARE(startMainProgram(o), 1);
    QCOMPARE(services.prompts->shown.size(), 1);
    QCOMPARE(services.prompts->shown.first().kind, MsgKind::Error);
    QVERIFY(services.prompts->shown.first().text.contains("VLMDB.vlm"));
    QVERIFY(TDM_VLMA::instance() == nullptr);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
