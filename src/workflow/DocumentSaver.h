#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DocumentSession;
class QWidget;

// Writes the open document with its changes into a file: "Save" into its
// own file as an incremental update, "Save As..." into a copy chosen by the
// user (incremental, or rewritten whole with "Compact the file"). Every
// write goes to a temporary file in the target's folder, is synced to disk
// and then renamed over the target, keeping its permissions: a failed save
// leaves the target as it was, and the changes stay in the reader. The
// engine writes on a thread of its own while the window stays responsive.
class DocumentSaver : public QObject
{
    Q_OBJECT

public:
    // Writes the document into `path` (a temporary file); the engine's
    // write unless a test puts another in its place.
    using WriteStep = std::function<bool(const QString &path, bool incremental, QString *error)>;

    static inline const QString COMPACT_FILTER = QStringLiteral("PDF files, Compact the file (*.pdf)");
    static inline const QString PDF_FILTER = QStringLiteral("PDF files (*.pdf)");

    DocumentSaver(DocumentSession &session, QWidget *parent_widget, QObject *parent = nullptr);

    // True when the changes are in the document's file now (or there were
    // none); false when the user cancelled or the save failed (and said why).
    bool save();
    // Asks for a path and writes a copy there; true when it was written.
    bool saveAs();
    // Writes the document into `path`, safely; false with *error set when
    // it could not.
    bool writeTo(const QString &path, bool incremental, QString *error);

    bool isSaving() const { return _saving; }
    bool canSave() const;
    bool canSaveAs() const;

    void setWriteStep(WriteStep step) { _write_step = std::move(step); }

    static QString changedOnDiskText(const QString &name);

Q_SIGNALS:
    // The document with its changes is in its own file now.
    void saved(const QString &path);
    // A copy was written to `path`; the reader shows it next.
    void savedCopy(const QString &path);

private:
    bool engineWrite(const QString &path, bool incremental, QString *error);
    bool saveCopyTo(const QString &path, bool compact);
    bool isReadOnly(const QString &path) const;
    void report(const QString &path, const QString &error);
    QString fileName() const;

    DocumentSession &_session;
    QWidget *_parent_widget;
    WriteStep _write_step;
    bool _saving = false;
};
