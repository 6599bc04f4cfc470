/*
 * Lets a new start pass its file to a reader that already listens on a socket, and lets that
 * reader show it. On the sending side claim() takes a lock file and hand_over() sends the
 * messages, turning the answer into an exit status or -1. On the receiving side messages go from
 * the server through a queue to show(), which opens the file or moves within the one on screen.
 */
#include "SingleInstance.h"

#include "app/StartPage.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Logger.h"
#include "integration/HandedRequestQueue.h"
#include "integration/ReaderInstanceClient.h"
#include "integration/ReaderInstanceServer.h"
#include "view/PDFView.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLabel>

#include <cstdio>

// Carries the first file only; hand_over() sends request.other_files as messages of their own.
InstanceMessage SingleInstance::message_for(const CommandLine::Request &request)
{
    InstanceMessage message;
    message.file = request.file;
    message.page = request.page;
    message.destination = request.destination;
    if (request.synctex_forward) {
        const CommandLine::Request::SourcePlace &place = *request.synctex_forward;
        message.source_place = InstanceMessage::SourcePlace{place.line, place.column, place.source};
    }
    return message;
}

std::unique_ptr<QLockFile> SingleInstance::claim(const CommandLine::Request &request, const QString &socket_name)
{
    if (request.action != CommandLine::Action::Start || request.new_window || socket_name.isEmpty())
        return nullptr;
    const QString name = socket_name + QStringLiteral(".lock");
    // The lock is named after the socket: an absolute name like /run/x/reader gives
    // /run/x/reader.lock, a bare reader gives reader.lock in the temporary folder.
    auto lock = std::make_unique<QLockFile>(QDir::isAbsolutePath(name) ? name : QDir::temp().filePath(name));
    // A reader that crashed while starting leaves its lock: taken over
    // once its process is gone (QLockFile checks the process).
    if (!lock->tryLock(CLAIM_WAIT_MS)) {
        Logger::warning(QStringLiteral("Another start holds %1; going on without waiting").arg(lock->fileName()));
        // Null stands for a timeout as well as for a start that takes no part, so a caller cannot
        // tell the two apart and simply goes on.
        return nullptr;
    }
    // Returned locked. QLockFile unlocks when destroyed, so the caller has to keep the pointer for
    // as long as other starts should wait.
    return lock;
}

int SingleInstance::hand_over(const CommandLine::Request &request, const QString &socket_name)
{
    if (request.action != CommandLine::Action::Start || request.file.isEmpty() || request.new_window
        || socket_name.isEmpty())
        return -1;
    // The answer for this first file alone decides the exit status.
    const ReaderInstanceClient::Result result = ReaderInstanceClient::hand_over(socket_name, message_for(request));
    switch (result.outcome) {
    case ReaderInstanceClient::Outcome::Accepted:
        // The further files follow, one message each: one tab each.
        for (const QString &file : request.other_files) {
            // Page, destination and source place belong to the first file, so these messages carry
            // only a path. If the second of three files is refused, that is printed, the third is
            // still sent and the status stays 0.
            InstanceMessage message;
            message.file = file;
            const ReaderInstanceClient::Result further = ReaderInstanceClient::hand_over(socket_name, message);
            if (further.outcome != ReaderInstanceClient::Outcome::Accepted)
                std::fputs(QStringLiteral("%1: the running reader did not open %2: %3\n")
                               .arg(PROGRAM_NAME, file, further.reason).toLocal8Bit().constData(), stderr);
        }
        return 0;
    case ReaderInstanceClient::Outcome::Refused:
        std::fputs(QStringLiteral("%1: the running reader did not open the file: %2\n")
                       .arg(PROGRAM_NAME, result.reason).toLocal8Bit().constData(), stderr);
        return 1;
    case ReaderInstanceClient::Outcome::NoAnswer:
        Logger::warning(QStringLiteral("The running reader does not answer (%1); starting a separate one")
                            .arg(result.reason));
        // Both this case and NoReader let the start open its own window; only this one is logged,
        // since finding no reader is the normal first start.
        return -1;
    case ReaderInstanceClient::Outcome::NoReader:
        break;
    }
    return -1;
}

SingleInstance::SingleInstance(TarvikPDFReader &window, const QString &socket_name, QObject *parent)
    : QObject(parent)
    , _window(window)
    , _server(new ReaderInstanceServer(this))
    , _queue(new HandedRequestQueue(this))
{
    // While the window shows a wait cursor a command of its own is under way.
    _queue->setBusyCheck([this] { return _window.cursor().shape() == Qt::WaitCursor; });
    // Both connections are made before listen(), so that a message from a start already waiting
    // finds its way to show().
    connect(_server, &ReaderInstanceServer::messageReceived, _queue, &HandedRequestQueue::push);
    connect(_queue, &HandedRequestQueue::ready, this, &SingleInstance::show);
    _listening = _server->listen(socket_name);
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::show(const InstanceMessage &message)
{
    Logger::info(QStringLiteral("Opening a file handed over by another start: %1").arg(message.file));
    _window.show_normal();
    // The file on screen is not read again, unless a destination in it is
    // asked for (found by the open).
    const bool shown_already = _window.is_pdf_loaded && !message.destination
        && QFileInfo(_window.current_file).canonicalFilePath() == QFileInfo(message.file).canonicalFilePath();
    // Canonical paths were compared, so a symbolic link to the open file counts as the same file.
    if (!shown_already) {
        _window.open_file_when_shown(message.file, message.page, message.destination);
    } else if (message.page) {
        // The page is fitted to the open document: 12 asked of a 5-page file goes to page 5 and
        // puts a notice in the status bar. Without a page the reader stays where it is.
        const StartPage start(*message.page, _window.total_pages);
        _window.pdf_view->setCurrentPage(start.page());
        if (!start.notice().isEmpty())
            _window.status_label->setText(start.notice());
    }
    // The handler is empty until setSourcePlaceHandler() is called, and calling an empty
    // std::function throws.
    if (message.source_place && _show_source_place)
        _show_source_place(message.file, *message.source_place);
}
