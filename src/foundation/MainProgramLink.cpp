#include "foundation/MainProgramLink.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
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

// Where the socket lives: the user's private runtime folder when there is one.
QString socketFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

} // namespace

QString mainProgramServerName(const QString& appFolder)
{
    QFileInfo folder(appFolder);
    QString path = folder.canonicalFilePath();
    if (path.isEmpty())
        path = folder.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The user is part of the name, so two users of one shared folder never meet here.
    const QString name = QStringLiteral("velmora-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(digest.left(24)));
    return QDir(socketFolder()).filePath(name);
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
    socket.connectToServer(mainProgramServerName(appFolder));
    auto fail = [&](const QString& why) -> qint64 {
        if (error)
            *error = why;
        return 0;
    };
    if (!socket.waitForConnected(timeoutMs))
        return fail(socket.errorString());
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
