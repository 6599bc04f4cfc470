/*
 * Opens PDFs with poppler and turns its error output into messages for the caller. Poppler reports
 * through a callback, not through return values, so recordMessage() stores the text per thread; a
 * caller clears it, makes the poppler call and reads lastMessage() on the same thread if that call
 * failed. The constructor installs the callback, so instance() must have run before messages are
 * caught.
 */
#include "PopplerEngine.h"

#include "PopplerDocument.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-version.h>

#include <QFile>

namespace {
thread_local std::string t_last_message;
}

PopplerEngine::PopplerEngine()
{
    // Keeps poppler's complaints about damaged files off the console.
    poppler::set_debug_error_function(&PopplerEngine::recordMessage, nullptr);
}

PopplerEngine *PopplerEngine::instance()
{
    static PopplerEngine *engine = new PopplerEngine;
    return engine;
}

void PopplerEngine::recordMessage(const std::string &message, void *)
{
    // Each message replaces the one before, so only the last complaint of a failed call is
    // reported.
    t_last_message = message;
}

void PopplerEngine::clearLastMessage()
{
    t_last_message.clear();
}

QString PopplerEngine::lastMessage(const QString &fallback)
{
    QString message = QString::fromStdString(t_last_message).trimmed();
    // Drops the 7 characters of the prefix, so "error: Bad header" becomes "Bad header"; other
    // forms are kept whole.
    if (message.startsWith(QLatin1String("error: ")))
        message.remove(0, 7);
    return message.isEmpty() ? fallback : message;
}

QString PopplerEngine::name() const
{
    return QStringLiteral("Poppler %1").arg(QString::fromStdString(poppler::version_string()));
}

std::unique_ptr<PdfEngineDocument> PopplerEngine::open(const QString &path, QString *error)
{
    clearLastMessage();
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document) {
        if (error)
            *error = lastMessage(QStringLiteral("Cannot read the PDF structure"));
        return nullptr;
    }
    // A locked document is handed out locked: it answers nothing until
    // unlocked with its password.
    return std::make_unique<PopplerDocument>(std::move(document));
}

std::unique_ptr<PdfEngineDocument> PopplerEngine::openData(const QByteArray &contents, QString *error)
{
    clearLastMessage();
    // poppler reads from the bytes without copying them; the PopplerDocument
    // keeps them.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(contents.constData(), int(contents.size())));
    if (!document) {
        if (error)
            *error = lastMessage(QStringLiteral("Cannot read the PDF structure"));
        return nullptr;
    }
    // Copying a QByteArray shares its buffer, so the document holds on to the same bytes poppler
    // was given above.
    return std::make_unique<PopplerDocument>(std::move(document), contents);
}

// The caller receives the one shared engine and must not delete it.
extern "C" Q_DECL_EXPORT PdfEngine *merolin_create_pdf_engine()
{
    return PopplerEngine::instance();
}
