#include "foundation/MainProgramLink.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlm {

namespace {

constexpr int kMaxRequestLength = 64;
constexpr int kIdleConnectionMs = 5000;

QByteArray requestLine(MainProgramRequest request)
{
    return request == MainProgramRequest::End ? QByteArrayLiteral("END\n") : QByteArrayLiteral("RAISE\n");
}

// The user the peer process runs as; -1 when it cannot be told.
long peerUser(const QLocalSocket* socket)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return long(cred.uid);
}

// A folder of this user alone: a real folder (no link), owned by this user, closed to others.
bool isPrivateFolder(const QByteArray& path, struct stat* st)
{
    return ::lstat(path.constData(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == ::geteuid()
        && (st->st_mode & 077) == 0;
}

} // namespace

QString privateSocketFolder(QString* error)
{
    // The user's runtime folder, made by the system for this user alone, when there is one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && isPrivateFolder(runtime, &st))
        return QFile::decodeName(runtime);
    // Otherwise a folder of the user's own in the temporary folder. Anybody may make a name
    // there first, so the folder is used only when it is this user's and nobody else's.
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-%1").arg(::geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made: %2.")
                         .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700); // ours, but opened to others by somebody: closed again
    if (!isPrivateFolder(path, &st)) {
        if (error)
            *error = QStringLiteral("The folder %1 is not a folder of this user alone (another user's, a link, or "
                                    "open to others), so Velmora does not use it.")
                         .arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    return folder;
}

QString mainProgramServerName(const QString& appFolder)
{
    QFileInfo folder(appFolder);
    QString path = folder.canonicalFilePath();
    if (path.isEmpty())
        path = folder.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The user is part of the name, so two users of one shared folder never meet here.
    const QString name = QStringLiteral("velmora-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest.left(24)));
    const QString socketFolder = privateSocketFolder();
    return socketFolder.isEmpty() ? QString() : QDir(socketFolder).filePath(name);
}

MainProgramServer::MainProgramServer(const QString& appFolder, QObject* parent)
    : QObject(parent)
    , m_name(mainProgramServerName(appFolder))
{
}

MainProgramServer::~MainProgramServer() = default;

bool MainProgramServer::listen(QString* error)
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &MainProgramServer::acceptConnection);
    }
    if (m_server->isListening())
        return true;
    if (m_name.isEmpty()) {
        privateSocketFolder(error);
        return false;
    }
    QLocalServer::removeServer(m_name); // left by a run that died; the caller holds the lock
    if (m_server->listen(m_name))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

bool MainProgramServer::isListening() const { return m_server && m_server->isListening(); }

void MainProgramServer::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (peerUser(socket) != long(::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never says anything is not kept forever.
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void MainProgramServer::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestLength)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestLength).trimmed();
    const bool end = line == "END";
    if (!end && line != "RAISE") {
        socket->write("ERROR unknown request\n");
        socket->flush();
        socket->disconnectFromServer();
        return;
    }
    socket->write("OK " + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    socket->flush();
    socket->disconnectFromServer();
    if (end)
        Q_EMIT endRequested();
    else
        Q_EMIT raiseRequested();
}

qint64 sendMainProgramRequest(const QString& appFolder, MainProgramRequest request, int timeoutMs,
                              QString* error)
{
    QLocalSocket socket;
    auto fail = [&](const QString& why) -> qint64 {
        if (error)
            *error = why;
        return 0;
    };
    const QString name = mainProgramServerName(appFolder);
    if (name.isEmpty()) {
        QString why;
        privateSocketFolder(&why);
        return fail(why);
    }
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return fail(socket.errorString());
    // Only a program of this user is told anything.
    if (peerUser(&socket) != long(::geteuid()))
        return fail(QStringLiteral("The program at %1 runs as another user.").arg(QDir::toNativeSeparators(name)));
    socket.write(requestLine(request));
    if (!socket.waitForBytesWritten(timeoutMs))
        return fail(socket.errorString());
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return fail(QStringLiteral("Velmora did not answer."));
    }
    const QByteArray answer = socket.readLine(kMaxRequestLength).trimmed();
    if (!answer.startsWith("OK "))
        return fail(QStringLiteral("Velmora answered: %1").arg(QString::fromUtf8(answer)));
    bool ok = false;
    const qint64 pid = answer.mid(3).toLongLong(&ok);
    if (!ok || pid <= 0)
        return fail(QStringLiteral("Velmora answered: %1").arg(QString::fromUtf8(answer)));
    return pid;
}

} // namespace vlm
