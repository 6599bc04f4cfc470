#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DocumentSource;
class PreparedDocument;

// Prepares a document on a thread of its own and hands the result to the
// GUI thread. Destroying this drops a result still on its way; the thread
// finishes its file on its own and frees what it made.
class BackgroundPreparation : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(std::shared_ptr<PreparedDocument>)>;

    explicit BackgroundPreparation(QObject *parent = nullptr);
    ~BackgroundPreparation() override;

    // Starts preparing `path`; `done` runs on this object's thread.
    void start(const QString &path, std::shared_ptr<const DocumentSource> previous, Done done);
    bool isRunning() const { return _running; }

    // Prepares `path` on another thread while this thread keeps handling
    // events other than user input, and returns the result.
    static std::shared_ptr<PreparedDocument> prepareWhileWaiting(const QString &path);

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> _mailbox;
    bool _running = false;
};
