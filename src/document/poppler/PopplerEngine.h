#pragma once

#include "core/PdfEngine.h"

#include <string>

// The basic engine: poppler's structure reader. It reads page counts,
// the document-information dictionary and page text; it does not rasterise.
class PopplerEngine : public PdfEngine
{
public:
    static PopplerEngine *instance();

    QString name() const override;
    bool canRender() const override { return false; }
    std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) override;
    std::unique_ptr<PdfRenderCookie> createCookie() override { return nullptr; }
    std::unique_ptr<PdfEngineDocument> openData(const QByteArray &contents, QString *error) override;

    // poppler reports problems only through its debug function; the last
    // message on this thread explains the next failure.
    static void clearLastMessage();
    static QString lastMessage(const QString &fallback);

private:
    PopplerEngine();
    static void recordMessage(const std::string &message, void *closure);
};
