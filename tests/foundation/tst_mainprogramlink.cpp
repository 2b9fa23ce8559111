// How the backup program reaches the main program of its folder: the socket name each folder
// gets, the requests and their answers, and the lock on a folder's database.

#include "foundation/DatabaseLock.h"
#include "foundation/MainProgramLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

using namespace vlm;

namespace {

// Sends a request from a thread of its own, as another process would, while this thread's
// event loop lets the server answer.
qint64 requestFromAside(const QString& folder, MainProgramRequest request, QString* error = nullptr)
{
    // Written by the other thread through the lambda's reference and read here after wait() has
    // joined that thread, so no lock is needed. The starting -1 differs both from a real process
    // id and from the 0 the tests expect when no program answers.
    qint64 pid = -1;
    QThread* t = QThread::create([&] { pid = sendMainProgramRequest(folder, request, 3000, error); });
    t->start();
    (void)QTest::qWaitFor([t] { return t->isFinished(); }, 10000);
    // The server under test lives in this thread, so qWaitFor has to run the event loop first;
    // calling wait() straight away would block the very loop that answers the request. wait() must
    // still follow, because the lambda refers to pid on this stack and a QThread may not be
    // deleted while it runs.
    t->wait();
    delete t;
    return pid;
}

// Sets an environment variable for a test's lifetime and puts the old value back.
class EnvironmentValue {
public:
    // A null value removes the variable, while an empty value that is not null sets it to empty
    // text. The members are filled before the body runs, so the old state is read before it is
    // changed.
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A variable that did not exist is removed again rather than left behind with empty text. The
    // destructor also runs when a failed QVERIFY returns early from the test, so the next data row
    // starts from the old environment.
    ~EnvironmentValue()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Holds the pointer and no copy, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

class TestMainProgramLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverNameFollowsTheFolder_data()
    {
        QTest::addColumn<QString>("other"); // relative to the temporary root
        QTest::addColumn<bool>("same");
        QTest::newRow("same path") << "app" << true;
        QTest::newRow("trailing separator") << "app/" << true;
        QTest::newRow("roundabout path") << "app/../app/." << true;
        QTest::newRow("through a link") << "link" << true;
        QTest::newRow("another folder") << "app2" << false;
        QTest::newRow("a folder inside") << "app/sub" << false;
    }
    // Compares the name of the app folder with the name of a second path. For "app/../app/." the
    // two paths differ as text but lead to one folder, so the names must be equal; "link" asks the
    // same for a symbolic link to app.
    void serverNameFollowsTheFolder()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir root;
        // mkpath makes app and app/sub together. Folders and link are created before a name is
        // asked for, since a link can be followed only once it and its target exist.
        QVERIFY(QDir(root.path()).mkpath("app/sub"));
        QVERIFY(QDir(root.path()).mkpath("app2"));
        QVERIFY(QFile::link(root.filePath("app"), root.filePath("link")));
        const QString name = mainProgramServerName(root.filePath("app"));
        // One comparison serves both kinds of row: the names must be equal where same is true and
        // must differ where it is false.
        QCOMPARE(mainProgramServerName(root.path() + "/" + other) == name, same);
        // A local socket's path is limited to 107 bytes.
        QVERIFY2(name.toUtf8().size() < 100, qPrintable(name));
    }

    void requestsAreAnsweredThenActedOn_data()
    {
        // The request travels as an int, which a data column can hold without registering the enum
        // as a metatype; the test casts it back.
        QTest::addColumn<int>("request");
        QTest::newRow("end") << int(MainProgramRequest::End);
        QTest::newRow("raise") << int(MainProgramRequest::Raise);
    }
    void requestsAreAnsweredThenActedOn()
    {
        QFETCH(int, request);
        QTemporaryDir folder;
        MainProgramServer server(folder.path());
        QVERIFY(server.listen());
        QSignalSpy ends(&server, &MainProgramServer::endRequested);
        QSignalSpy raises(&server, &MainProgramServer::raiseRequested);
        const qint64 pid = requestFromAside(folder.path(), MainProgramRequest(request));
        // The server answers with the id of its process. Here server and sender are two threads of
        // one process, so the expected id is the test's own.
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(ends.size(), request == int(MainProgramRequest::End) ? 1 : 0);
        QCOMPARE(raises.size(), request == int(MainProgramRequest::Raise) ? 1 : 0);
    }

    void otherFoldersAndUnknownRequestsAreNotActedOn()
    {
        QTemporaryDir folder;
        QTemporaryDir other;
        MainProgramServer server(folder.path());
        QVERIFY(server.listen());
        QSignalSpy ends(&server, &MainProgramServer::endRequested);

        QString error;
        // The server of the first folder is listening meanwhile, so a request that reached it by
        // mistake would bring back this process's id instead of 0.
        QCOMPARE(requestFromAside(other.path(), MainProgramRequest::End, &error), 0);
        QVERIFY(!error.isEmpty());

        // Speaks to the socket directly, because sendMainProgramRequest can send only what its
        // enum offers. Client and server share this thread: the connection is made without the
        // server's help, and QTRY_VERIFY then runs the event loop in which the server reads the
        // line and answers.
        QLocalSocket socket;
        socket.connectToServer(mainProgramServerName(folder.path()));
        QVERIFY(socket.waitForConnected(3000));
        socket.write("QUIT\n");
        QTRY_VERIFY(socket.canReadLine());
        QVERIFY(socket.readLine().startsWith("ERROR"));
        QCOMPARE(ends.size(), 0);
    }

    void socketLeftByADeadRunIsReplaced()
    {
        QTemporaryDir folder;
        const QString name = mainProgramServerName(folder.path());
        {
            // A plain file at the socket's path acts as the leftover of a killed process: the name
            // is taken although nobody listens, and binding to it fails until listen() has removed
            // it.
            QFile stale(name);
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        MainProgramServer server(folder.path());
        QString error;
        QVERIFY2(server.listen(&error), qPrintable(error));
        QCOMPARE(requestFromAside(folder.path(), MainProgramRequest::Raise), QCoreApplication::applicationPid());
    }

    // Without a runtime folder of the user's the socket goes into a folder of the user's own in
    // the temporary folder; a folder of that name that is not the user's alone is never used,
    // so no other user can take the name and receive the backup program's requests.
    void socketFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: "unset", "private", "open"
        QTest::addColumn<QString>("found");   // what is found in the temporary folder
        QTest::addColumn<QString>("used");    // "runtime", "own", or "none"
        QTest::newRow("no runtime folder, made") << "unset" << "nothing" << "own";
        QTest::newRow("no runtime folder, ours opened to others") << "unset" << "open" << "own";
        QTest::newRow("no runtime folder, a link") << "unset" << "link" << "none";
        QTest::newRow("no runtime folder, another user's") << "unset" << "other user" << "none";
        QTest::newRow("runtime folder") << "private" << "nothing" << "runtime";
        QTest::newRow("runtime folder open to others") << "open" << "nothing" << "own";
    }
    void socketFolderIsTheUsersAlone()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, found);
        QFETCH(QString, used);
        if (found == "other user" && ::geteuid() != 0)
            QSKIP("only the administrator can make a folder of another user");
        QTemporaryDir temp;
        QTemporaryDir runtimeDir;
        // chmod sets the mode exactly, whatever the umask is, so the "open" row really gets 0777.
        QVERIFY(::chmod(QFile::encodeName(runtimeDir.path()).constData(), runtime == "open" ? 0777 : 0700) == 0);
        // QDir::tempPath() follows TMPDIR, so the search for a socket folder ends up inside temp.
        // Both variables must be set before the server is made. They are declared after the two
        // folders and therefore put back before those are deleted.
        EnvironmentValue tmpdir("TMPDIR", QFile::encodeName(temp.path()));
        EnvironmentValue xdg("XDG_RUNTIME_DIR",
                             runtime == "unset" ? QByteArray() : QFile::encodeName(runtimeDir.path()));
        // The folder expected in the temporary folder carries the user's number: for user id 1000
        // it is velmora-1000.
        const QString own = temp.filePath(QString("velmora-%1").arg(::geteuid()));
        const QByteArray ownBytes = QFile::encodeName(own);
        if (found == "open") {
            QVERIFY(::mkdir(ownBytes.constData(), 0700) == 0);
            // The mode given to mkdir is cut by the umask (0777 with umask 022 would become 0755),
            // so the folder is opened to others in a second step.
            QVERIFY(::chmod(ownBytes.constData(), 0777) == 0);
        } else if (found == "link") {
            QVERIFY(QDir(temp.path()).mkdir("elsewhere"));
            // The link leads to a folder that belongs to this user, so the row demands a refusal
            // because of the link itself, not because of its target.
            QVERIFY(QFile::link(temp.filePath("elsewhere"), own));
        } else if (found == "other user") {
            QVERIFY(::mkdir(ownBytes.constData(), 0700) == 0);
            // The mode stays 0700, which leaves the owner as the one thing that makes this folder
            // unacceptable.
            QVERIFY(::chown(ownBytes.constData(), 65534, 65534) == 0);
        }

        QTemporaryDir app;
        MainProgramServer server(app.path());
        QString error;
        const bool listening = server.listen(&error);
        const QString name = mainProgramServerName(app.path());
        QString sent;
        const qint64 answered = requestFromAside(app.path(), MainProgramRequest::Raise, &sent);
        // Without a usable folder every step reports failure in its own way: listen() returns
        // false and names the refused folder, the server name is empty, and the request gives 0
        // with an error text.
        if (used == "none") {
            QVERIFY(!listening);
            QVERIFY2(error.contains(own), qPrintable(error));
            QVERIFY(name.isEmpty());
            QCOMPARE(answered, 0);
            QVERIFY(!sent.isEmpty());
            return;
        }
        QVERIFY2(listening, qPrintable(error));
        QCOMPARE(answered, QCoreApplication::applicationPid());
        const QString folder = used == "runtime" ? runtimeDir.path() : own;
        QCOMPARE(QFileInfo(name).absolutePath(), folder);
        // lstat looks at the entry itself, so a link would fail the S_ISDIR check. In the row
        // "ours opened to others" the folder starts at 0777 and must end at 0700: the user's own
        // folder is tightened and used, whereas an open runtime folder is passed over.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    void lockIsHeldByOneAtATime()
    {
        QTemporaryDir folder;
        // Two lock objects on one folder are rivals even within one process, which lets the test
        // play both programs.
        DatabaseLock first(folder.path());
        DatabaseLock second(folder.path());
        QCOMPARE(first.tryLock(), DatabaseLock::Result::Taken);
        QVERIFY(QFile::exists(folder.filePath("VLMDB.vlm.lock")));
        QString reason;
        QCOMPARE(second.tryLock(100, &reason), DatabaseLock::Result::Held);
        // The reason must name the holder's process, which here is the test itself.
        QVERIFY2(reason.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(reason));
        QCOMPARE(second.holder().pid, QCoreApplication::applicationPid());
        QVERIFY(second.holder().onThisComputer);
        first.unlock();
        // The failed attempt above must leave second usable, so the same object gets the lock once
        // first has let go.
        QCOMPARE(second.tryLock(), DatabaseLock::Result::Taken);
        QVERIFY(!first.isLocked());
    }

    void lockInAFolderWithoutWriteRight()
    {
        if (::geteuid() == 0)
            QSKIP("the administrator may write everywhere");
        QTemporaryDir folder;
        // Without the write right no lock file can be created in the folder; the execute right
        // stays, so that names in it can still be looked up.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        DatabaseLock lock(folder.path());
        QString reason;
        // Unavailable is kept apart from Held: nobody has the lock here, it just cannot be made.
        QCOMPARE(lock.tryLock(0, &reason), DatabaseLock::Result::Unavailable);
        QVERIFY(reason.contains("VLMDB.vlm.lock"));
        // The write right is given back so that QTemporaryDir can remove the folder.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void onlyAFoldersOwnMainProgramIsRecognised()
    {
        QTemporaryDir folder;
        // 0 is also the result of a request that nobody answered, so it must not pass for a main
        // program.
        QVERIFY(!isMainProgramOf(0, folder.path()));
        // This process runs a test program, not the folder's vlm.
        QVERIFY(!isMainProgramOf(QCoreApplication::applicationPid(), QCoreApplication::applicationDirPath()));
    }
};

QTEST_GUILESS_MAIN(TestMainProgramLink)
#include "tst_mainprogramlink.moc"
