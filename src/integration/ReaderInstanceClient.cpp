/*
 * Sends one request over a local socket and blocks until a reply line arrives or a wait fails,
 * then maps the reply to an outcome.
 */
#include "ReaderInstanceClient.h"

#include <QLocalSocket>

ReaderInstanceClient::Result ReaderInstanceClient::hand_over(const QString &socket_name,
                                                             const InstanceMessage &message)
{
    QLocalSocket socket;
    socket.connectToServer(socket_name);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return {Outcome::NoReader, socket.errorString()};
    socket.write(message.encode());
    if (!socket.waitForBytesWritten(ANSWER_TIMEOUT_MS))
        return {Outcome::NoAnswer, socket.errorString()};
    QByteArray reply;
    // The time limit applies to each wait, not to the whole reply.
    while (!reply.contains('\n') && reply.size() < 4096) {
        if (!socket.waitForReadyRead(ANSWER_TIMEOUT_MS))
            break;
        reply += socket.readAll();
    }
    // Without a newline, left(-1) gives an empty array, so a cut-off reply ends as NoAnswer.
    const QString line = QString::fromUtf8(reply.left(reply.indexOf('\n'))).trimmed();
    if (line == QLatin1String("accepted"))
        return {Outcome::Accepted, QString()};
    if (line.startsWith(QLatin1String("refused")))
        return {Outcome::Refused, line.mid(int(qstrlen("refused: ")))};
    return {Outcome::NoAnswer, QStringLiteral("no answer from the running reader")};
}
