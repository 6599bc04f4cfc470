/*
 * Listens on a per-user, per-display socket name and turns each connection into at most one
 * request. A start computes the name with socket_name() and claims it with listen(); each new
 * connection is then checked for its user, collected up to the first newline, decoded, answered
 * and closed. Accepted requests leave through messageReceived. The state of a connection is kept
 * on its socket, so several can be in progress at once.
 */
#include "ReaderInstanceServer.h"

#include "core/Logger.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
// Names of dynamic properties on the socket: the bytes so far and whether a reply was sent. They
// vanish with the socket, so no table has to be tidied.
const char BUFFER_PROPERTY[] = "merolinBuffer";
const char ANSWERED_PROPERTY[] = "merolinAnswered";

// Sockets of another user are refused outright (the socket's own access
// rights already keep them out; this holds where those are not enforced).
bool peerIsSameUser(const QLocalSocket &socket)
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies the other end's user id; if it cannot be had, the peer counts as a
    // stranger.
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socket.socketDescriptor()), &uid, &gid) != 0)
        return false;
    return uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

QString userKey()
{
#if defined(Q_OS_UNIX)
    return QString::number(getuid());
#else
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("USERNAME"));
#endif
}

void ignore(const QString &why) { Logger::warning(QStringLiteral("Ignored a request from another start: %1").arg(why)); }
} // namespace

ReaderInstanceServer::ReaderInstanceServer(QObject *parent)
    : QObject(parent)
    , _server(new QLocalServer(this))
{
    // Has to be set before listen(), since the access rights are applied when the socket is
    // created.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &ReaderInstanceServer::on_new_connection);
}

ReaderInstanceServer::~ReaderInstanceServer() = default;

// Two starts meet only when they compute the same name, so every input here separates readers. An
// empty result means that no name is to be used, and listen() then returns false.
QString ReaderInstanceServer::socket_name(const QString &display, const QString &platform)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString private_name = environment.value(QStringLiteral("MEROLIN_INSTANCE_NAME"));
    if (!private_name.isEmpty())
        return private_name;
    QString drawn_on = platform.isEmpty() ? environment.value(QStringLiteral("QT_QPA_PLATFORM")) : platform;
    // Drops the options after the platform's name: "offscreen:size=800x600" becomes "offscreen".
    drawn_on = drawn_on.section(QLatin1Char(':'), 0, 0);
    if (drawn_on == QLatin1String("offscreen") || drawn_on == QLatin1String("minimal"))
        return QString();
    // The caller's display wins, then Wayland, then X11. If all are empty, the empty text is
    // hashed too, and such starts share one name.
    QString shown_on = display;
    if (shown_on.isEmpty())
        shown_on = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (shown_on.isEmpty())
        shown_on = environment.value(QStringLiteral("DISPLAY"));
    // A display name may hold '/' (a Wayland socket path): hashed, it makes
    // a short file name.
    const QByteArray tag = QCryptographicHash::hash(shown_on.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString name = QStringLiteral("merolin-pdf-reader-%1-%2").arg(userKey(), QString::fromLatin1(tag));
#if defined(Q_OS_WIN)
    // A pipe name, not a path; the pipe is the user's own (UserAccessOption).
    return name;
#else
    // The runtime folder is the user's own; without one the name goes to
    // the temporary folder, the user's id in it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
#endif
}

bool ReaderInstanceServer::listen(const QString &name)
{
    if (name.isEmpty())
        return false;
    // A reader that answers keeps its name (this one was started without
    // a file, or beside it); only a socket nobody answers on is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(PROBE_TIMEOUT_MS)) {
        probe.abort();
        Logger::info(QStringLiteral("Another reader takes the files of later starts"));
        return false;
    }
    // Only after the failed probe: on Unix a leftover socket file would make listen() fail, but
    // removing a live reader's file would cut it off from later starts.
    QLocalServer::removeServer(name);
    if (_server->listen(name))
        return true;
    Logger::warning(QStringLiteral("Other starts cannot hand files to this reader: %1").arg(_server->errorString()));
    return false;
}

QString ReaderInstanceServer::fullServerName() const { return _server->fullServerName(); }

void ReaderInstanceServer::on_new_connection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            ignore(QStringLiteral("from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_from(socket); });
        // With the socket as context, the timer lapses when the socket is deleted. An answer does
        // not stop it, hence the property test.
        QTimer::singleShot(READ_TIMEOUT_MS, socket, [socket] {
            if (socket->property(ANSWERED_PROPERTY).toBool())
                return;
            ignore(QStringLiteral("no complete line in time"));
            socket->abort();
        });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        read_from(socket);
    }
}

// Runs once per arrival until a line is complete or too long, then answers exactly once.
void ReaderInstanceServer::read_from(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(BUFFER_PROPERTY).toByteArray();
    // Reads at most one byte over the limit in total: with 100 bytes buffered, up to 65437 more.
    // That extra byte tells a full buffer from one that is too long.
    buffer += socket->read(InstanceMessage::MAX_BYTES + 1 - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 && buffer.size() <= InstanceMessage::MAX_BYTES) {
        socket->setProperty(BUFFER_PROPERTY, buffer);
        return;
    }
    socket->setProperty(BUFFER_PROPERTY, QVariant());
    // Whatever comes after the line is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QString why;
    const std::optional<InstanceMessage> message =
        end < 0 ? std::nullopt : InstanceMessage::decode(buffer.left(end), &why);
    if (end < 0)
        why = QStringLiteral("longer than %1 bytes").arg(InstanceMessage::MAX_BYTES);
    if (!message) {
        ignore(why);
        answer(socket, "refused: " + why.toUtf8() + '\n');
        return;
    }
    // Answered before the signal, so the other start need not wait while receivers handle the
    // request.
    answer(socket, "accepted\n");
    Q_EMIT messageReceived(*message);
}

void ReaderInstanceServer::answer(QLocalSocket *socket, const QByteArray &reply)
{
    // Set first, so that the timeout handler leaves this socket alone.
    socket->setProperty(ANSWERED_PROPERTY, true);
    socket->write(reply);
    socket->flush();
    // Unlike abort(), this lets unsent bytes of the reply go out before closing; the disconnected
    // signal then deletes the socket.
    socket->disconnectFromServer();
}
