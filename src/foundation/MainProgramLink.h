#pragma once
// How the backup program reaches the main program that runs from the same program folder. The
// main program listens on a local socket whose name comes from its folder, so a main program of
// another folder is never reached. A client sends one request line and gets "OK <process id>"
// back before the main program acts on it:
//
//   END    the main program ends: an edit in progress is dropped, the database closed;
//   RAISE  the main program shows its window and comes to the front (a second start does this).
//
// Only processes of the same user are listened to, and a client talks only to a program of its
// own user.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace vlm {

// The folder the sockets live in: the user's runtime folder (XDG_RUNTIME_DIR), else velmora-<uid>
// in the temporary folder, made with mode 0700. Used only when it is a real folder owned by this
// user and closed to others (one of the user's own that was opened is closed again), so that no
// other user can take a socket's name. Empty, with the reason, when there is no such folder.
QString privateSocketFolder(QString* error = nullptr);

// The socket name for the main program of appFolder: the same folder (by any path that leads to
// it) always gives the same name, another folder another one. Empty when there is no private
// socket folder (then nothing listens and nothing is reached).
QString mainProgramServerName(const QString& appFolder);

enum class MainProgramRequest { End, Raise };

// The main program's side. Listen only while holding the folder's database lock: a socket left
// by an earlier run that died is removed first, which would cut off a live holder.
class MainProgramServer : public QObject {
    Q_OBJECT
public:
    explicit MainProgramServer(const QString& appFolder, QObject* parent = nullptr);
    ~MainProgramServer() override;

    // False, with the reason, when the socket cannot be made.
    bool listen(QString* error = nullptr);
    bool isListening() const;

Q_SIGNALS:
    // Emitted after the answer has been sent.
    void endRequested();
    void raiseRequested();

private:
    void acceptConnection();
    void readRequest(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server = nullptr;
};

// The client's side: sends request to the main program of appFolder and waits up to timeoutMs for
// its answer. The main program's process id, or 0 when none answered (then *error says why).
qint64 sendMainProgramRequest(const QString& appFolder, MainProgramRequest request, int timeoutMs,
                              QString* error = nullptr);

} // namespace vlm
