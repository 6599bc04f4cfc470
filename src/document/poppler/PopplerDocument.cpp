#include "PopplerDocument.h"

#include "PopplerEngine.h"

#include <poppler-document.h>
#include <poppler-page.h>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString toQString(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

PopplerDocument::PopplerDocument(std::unique_ptr<poppler::document> document)
    : _document(std::move(document))
{
}

PopplerDocument::~PopplerDocument() = default;

bool PopplerDocument::pageCount(int *count, QString *error)
{
    Q_UNUSED(error);
    const int pages = _document->pages();
    *count = pages < 0 ? 0 : pages;
    return true;
}

bool PopplerDocument::metadata(QVariantMap *map, QString *error)
{
    Q_UNUSED(error);
    QVariantMap result;
    for (const std::string &key : _document->info_keys())
        result.insert(QString::fromStdString(key), toQString(_document->info_key(key)));
    *map = result;
    return true;
}

bool PopplerDocument::pageText(int pageIndex, QString *text, QString *error)
{
    if (pageIndex < 0 || pageIndex >= _document->pages())
        return fail(error, QStringLiteral("Page %1 does not exist (page count: %2)")
                               .arg(qint64(pageIndex) + 1)
                               .arg(_document->pages()));
    PopplerEngine::clearLastMessage();
    std::unique_ptr<poppler::page> page(_document->create_page(pageIndex));
    if (!page)
        return fail(error, PopplerEngine::lastMessage(
                               QStringLiteral("Cannot read page %1").arg(pageIndex + 1)));
    *text = toQString(page->text());
    return true;
}

bool PopplerDocument::pageSize(int pageIndex, QSizeF *points, QString *error)
{
    if (pageIndex < 0 || pageIndex >= _document->pages())
        return fail(error, QStringLiteral("Page %1 does not exist (page count: %2)")
                               .arg(qint64(pageIndex) + 1)
                               .arg(_document->pages()));
    PopplerEngine::clearLastMessage();
    std::unique_ptr<poppler::page> page(_document->create_page(pageIndex));
    if (!page)
        return fail(error, PopplerEngine::lastMessage(
                               QStringLiteral("Cannot read page %1").arg(pageIndex + 1)));
    const poppler::rectf box = page->page_rect();
    *points = QSizeF(box.width(), box.height());
    return true;
}

bool PopplerDocument::renderPage(int, double, PdfRenderCookie *, QImage *, QString *error)
{
    return fail(error, QStringLiteral("Rendering not supported by the basic engine"));
}
