#pragma once

#include "app/CommandLine.h"
#include "integration/InstanceMessage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HandedRequestQueue;
class QLockFile;
class ReaderInstanceServer;
class TarvikPDFReader;

// One reader per user and display: a start that names a file hands it to
// the reader already running and ends; the first reader listens for those
// hand-overs and opens what it is given in its window, once it is free.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Before anything loads: when a reader runs and takes the request over,
    // the exit status of this start (0, or 1 when it refused the file);
    // -1 when this start goes on to open a window of its own.
    static int hand_over(const CommandLine::Request &request, const QString &socket_name);
    // Held from before the hand-over until the reader listens: a start that
    // may become the reader takes it, so that starts at the same moment
    // wait for the first instead of each opening a window. Null when this
    // start does not take part (--new-window, no display to share).
    static std::unique_ptr<QLockFile> claim(const CommandLine::Request &request, const QString &socket_name);
    static constexpr int CLAIM_WAIT_MS = 10000;
    static InstanceMessage message_for(const CommandLine::Request &request);

    // The first reader: listens for later starts and shows their files in
    // `window`. A forward search they ask for goes to `show_source_place`.
    using SourcePlaceHandler =
        std::function<void(const QString &pdf_path, const InstanceMessage::SourcePlace &place)>;
    SingleInstance(TarvikPDFReader &window, const QString &socket_name, QObject *parent = nullptr);
    ~SingleInstance() override;
    void setSourcePlaceHandler(SourcePlaceHandler handler) { _show_source_place = std::move(handler); }
    bool isListening() const { return _listening; }

private:
    void show(const InstanceMessage &message);

    TarvikPDFReader &_window;
    ReaderInstanceServer *_server;
    HandedRequestQueue *_queue;
    SourcePlaceHandler _show_source_place;
    bool _listening = false;
};
