#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "document/FileIdentity.h"

#include <functional>
#include <memory>

class BackgroundPreparation;
class PDFDocument;
class DocumentSession;
class QWidget;
class PreparedDocument;

// Watches the open file and, once it has stayed quiet for a moment after a
// change, reloads it in the background. A file that does not end as a whole
// PDF (a writer may only be pausing) is read only once it has stayed
// unchanged a while longer. A version that opens takes the old one's place
// at the same page, zoom and scroll position; one that does not leaves the
// pages on screen as they are until the next change.
class DocumentReloader : public QObject
{
    Q_OBJECT

public:
    // Questions (a new password) are asked over `dialog_parent`.
    DocumentReloader(DocumentSession &session, QWidget *dialog_parent, QObject *parent = nullptr);
    ~DocumentReloader() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // Asked before a new version takes the place of one with unsaved
    // changes; false keeps the version on screen.
    void setUnsavedChangesCheck(std::function<bool()> may_replace) { _may_replace = std::move(may_replace); }
    // Reads the file again now (the reader itself wrote it), unless the
    // watcher does so anyway.
    void reloadNow();

    // How long the file must stay unchanged before it is read again.
    static constexpr int QUIET_MS = 300;
    // How much longer a file that would open only by repair must stay
    // unchanged before it is read.
    static constexpr int UNFINISHED_QUIET_MS = 1000;

Q_SIGNALS:
    // A new version is on screen.
    void reloaded();
    // What the status bar should say about the file on disk.
    void statusMessage(const QString &text);

private:
    void watch_open_file();
    void stop_watching();
    void on_path_changed();
    void hold_renders_while_unsure();
    void release_renders_if_safe();
    void on_quiet();
    void read_when_whole();
    void on_unfinished_quiet();
    void start_reload();
    void finish_reload(const std::shared_ptr<PreparedDocument> &prepared);
    bool ask_new_password(PreparedDocument &prepared);
    QString file_name() const;

    DocumentSession &_session;
    PDFDocument *_document;
    QWidget *_dialog_parent;
    QFileSystemWatcher _watcher;
    QTimer _quiet_timer;
    QTimer _unfinished_timer;
    FileIdentity _unfinished; // the cut-short version waited on
    BackgroundPreparation *_preparation;
    QString _path; // the file being watched; empty when none
    bool _enabled = true;
    bool _changed_while_reading = false;
    bool _reported_removed = false;
    bool _asking_password = false;
    std::function<bool()> _may_replace;
    bool _checking_unsaved = false;
    bool _reload_after_check = false;
};
