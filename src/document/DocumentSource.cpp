#include "DocumentSource.h"

#include "PdfEngine.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <mutex>
#include <utility>

namespace {

struct Published
{
    std::mutex mutex;
    std::map<QString, std::weak_ptr<const DocumentSource>> by_path;
};

Published &published()
{
    static Published instance;
    return instance;
}

bool fail(QString *error, const QString &message)
{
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
    if (document && document->isLocked() && !document->unlock(_password)) {
        fail(error, QStringLiteral("The document is password protected"));
        return nullptr;
    }
    return document;
}

void DocumentSource::publish(const std::shared_ptr<const DocumentSource> &source)
{
    if (!source)
        return;
    const std::lock_guard<std::mutex> locker(published().mutex);
    published().by_path[source->path()] = source;
}

void DocumentSource::withdraw(const DocumentSource *source)
{
    if (!source)
        return;
    const std::lock_guard<std::mutex> locker(published().mutex);
    const auto found = published().by_path.find(source->path());
    if (found != published().by_path.end() && found->second.lock().get() == source)
        published().by_path.erase(found);
}

std::unique_ptr<PdfEngineDocument> DocumentSource::openPublished(PdfEngine *engine, const QString &path,
                                                                 QString *error)
{
    std::shared_ptr<const DocumentSource> source;
    {
        const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const std::lock_guard<std::mutex> locker(published().mutex);
        const auto found = published().by_path.find(key);
        if (found != published().by_path.end())
            source = found->second.lock();
    }
    if (source)
        return source->open(engine, error);
    if (!engine) {
        fail(error, QStringLiteral("No PDF engine is available"));
        return nullptr;
    }
    return engine->open(path, error);
}
