#pragma once

#include <QString>

struct CancelLatency
{
    QString error;              // empty on success
    double settle_ms = 0;       // how long the task had been inside the engine
    double lock_free_ms = 0;    // cancel() until the engine lock could be taken
    double close_ms = 0;        // PDFDocument::close() right after that
    bool delivered = false;     // the cancelled task still delivered an image (it must not)
};

// Starts a render of page 1 (meant for a page that keeps the engine busy
// for seconds), waits until the task holds the engine lock and has been
// drawing for a while, cancels it and times how long the lock stays taken.
class CancelLatencyBench
{
public:
    static CancelLatency measure(const QString &path, int settleMs);
};
