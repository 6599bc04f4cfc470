#pragma once

#include "InstanceMessage.h"

#include <QString>

// A later start's end: hands its request to the reader listening on a
// socket name, if one does, and says how it went.
class ReaderInstanceClient
{
public:
    enum class Outcome {
        NoReader,  // nobody listens (or a crashed reader left its socket)
        Accepted,  // the running reader takes the file over
        Refused,   // it answered but would not take it (`reason`)
        NoAnswer   // something listens but did not answer in time
    };
    struct Result
    {
        Outcome outcome = Outcome::NoReader;
        QString reason;
    };

    static constexpr int CONNECT_TIMEOUT_MS = 500;
    static constexpr int ANSWER_TIMEOUT_MS = 5000;

    static Result hand_over(const QString &socket_name, const InstanceMessage &message);
};
