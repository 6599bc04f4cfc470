#pragma once

#include "InstanceMessage.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The running reader's end of "one reader per user and display": a local
// socket that later starts hand their file to. Only the same user may
// connect; each connection carries one line, which is decoded as untrusted
// input and answered "accepted" or "refused: why" (and logged).
class ReaderInstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit ReaderInstanceServer(QObject *parent = nullptr);
    ~ReaderInstanceServer() override;

    // The socket's name for this user on `display` (an X or Wayland display
    // name, as a start would reach; empty for the environment's). Empty on
    // a platform without a display to share (`platform` "offscreen" or
    // "minimal", or so in QT_QPA_PLATFORM): each such reader is on its own.
    // Tests name a private one in MEROLIN_INSTANCE_NAME.
    static QString socket_name(const QString &display = QString(), const QString &platform = QString());

    // Listens on `name`, taking over a socket a crashed reader left behind.
    // Call it only once no reader answered there.
    bool listen(const QString &name);
    QString fullServerName() const;

    // How long a connection may take to send its line.
    static constexpr int READ_TIMEOUT_MS = 3000;
    static constexpr int PROBE_TIMEOUT_MS = 300;

Q_SIGNALS:
    void messageReceived(const InstanceMessage &message);

private:
    void on_new_connection();
    void read_from(QLocalSocket *socket);
    void answer(QLocalSocket *socket, const QByteArray &reply);

    QLocalServer *_server;
};
