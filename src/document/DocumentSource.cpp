/*
 * Makes fresh engine handles from what was remembered at opening: held bytes are used first,
 * otherwise the file is reopened if its identity still matches, and either way the password is
 * tried on a locked document.
 */
#include "DocumentSource.h"

#include "core/PdfEngine.h"

#include <QFileInfo>

#include <utility>

namespace {

bool fail(QString *error, const QString &message)
{
    // A null `error` means the caller doesn't want the message.
    if (error)
        *error = message;
    return false;
}

} // namespace

DocumentSource::DocumentSource(QString path, FileIdentity identity, QByteArray contents, QString password)
    : _path(std::move(path))
    , _identity(identity)
    , _contents(std::move(contents))
    , _password(std::move(password))
{
}

DocumentSource::~DocumentSource()
{
    // Overwritten before the memory goes back to the allocator.
    _password.fill(QChar(0));
}

bool DocumentSource::fileUnchanged() const
{
    return FileIdentity::of(_path) == _identity;
}

std::unique_ptr<PdfEngineDocument> DocumentSource::open(PdfEngine *engine, QString *error) const
{
    if (!engine) {
        fail(error, QStringLiteral("No PDF engine is available"));
        return nullptr;
    }
    std::unique_ptr<PdfEngineDocument> document;
    // Held means non-empty, so a source with zero bytes takes the path branch.
    if (heldInMemory()) {
        document = engine->openData(_contents, error);
    } else {
        if (!fileUnchanged()) {
            fail(error, QStringLiteral("%1 has changed on disk since it was opened")
                            .arg(QFileInfo(_path).fileName()));
            return nullptr;
        }
        document = engine->open(_path, error);
    }
    // A null document skips the unlocking and is returned as null, with `error` as the engine left
    // it.
    if (document && document->isLocked() && !document->unlock(_password)) {
        fail(error, QStringLiteral("The document is password protected"));
        return nullptr;
    }
    return document;
}

std::shared_ptr<const DocumentSource> DocumentSource::ofFile(const QString &path)
{
    // The identity is taken now, so open() refuses the file if it changes after this call.
    return std::make_shared<const DocumentSource>(path, FileIdentity::of(path), QByteArray(), QString());
}
