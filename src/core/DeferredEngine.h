#pragma once

#include "PdfEngine.h"

#include <QString>

#include <atomic>
#include <mutex>

// An engine module known to work but not loaded yet: the module and its
// libraries come into the process on the first call that needs the engine.
// Used for an engine that is only a fallback, so that a run which never
// falls back never pays for its libraries.
class DeferredEngine final : public PdfEngine
{
public:
    explicit DeferredEngine(QString libraryPath);

    QString name() const override;
    bool canRender() const override;
    std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) override;
    std::unique_ptr<PdfRenderCookie> createCookie() override;
    std::unique_ptr<PdfEngineDocument> openData(const QByteArray &contents, QString *error) override;

    bool isLoaded() const;

private:
    // Null when the module no longer loads (removed while running).
    PdfEngine *engine() const;

    const QString _library_path;
    mutable std::once_flag _load_once;
    mutable std::atomic<PdfEngine *> _engine{nullptr};
};
