#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <memory>

class PdfEngine;
class PdfEngineDocument;

// What every further engine handle on the open document is made from: the
// file's path, which file it was when opened, the bytes read then (files
// small enough to be held in memory) and the password that unlocked it.
// Immutable, so threads share it freely; the password is wiped from memory
// when the last holder lets go.
class DocumentSource
{
public:
    DocumentSource(QString path, FileIdentity identity, QByteArray contents, QString password);
    ~DocumentSource();

    DocumentSource(const DocumentSource &) = delete;
    DocumentSource &operator=(const DocumentSource &) = delete;

    const QString &path() const { return _path; }
    const FileIdentity &identity() const { return _identity; }
    bool heldInMemory() const { return !_contents.isEmpty(); }
    // The file at the path is still the one that was opened.
    bool fileUnchanged() const;

    // A new handle on the same document, unlocked, for a caller that needs
    // one of its own (search, printing, extraction on their own threads).
    // A file changed on disk since it was opened is refused, not read, unless
    // the document is held in memory.
    std::unique_ptr<PdfEngineDocument> open(PdfEngine *engine, QString *error) const;

    // The file at `path` as it is now, read from disk on every open and
    // without a password: for a file the reader has not opened itself.
    static std::shared_ptr<const DocumentSource> ofFile(const QString &path);

private:
    friend class PreparedDocument; // tries the password on a new version

    const QString _path;
    const FileIdentity _identity;
    const QByteArray _contents;
    QString _password;
};
