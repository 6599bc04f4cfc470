/*
 * Picks the text of the window title from a document's metadata and file name. windowTitle() falls
 * back to program and file name whenever documentTitle() returns nothing.
 */
#include "DocumentTitle.h"

#include "core/PdfEngine.h"

#include <QSettings>

QString DocumentTitle::documentTitle(const QVariantMap &metadata, const QString &file_name)
{
    QString raw;
    for (auto entry = metadata.cbegin(); entry != metadata.cend(); ++entry) {
        // Keys that differ only in case can both match; the last in map order wins, so "title"
        // beats "Title".
        if (entry.key().compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
            raw = entry.value().toString();
    }
    // Without an engine a file with no title is named after itself.
    QString title = PdfNavigationLimits::cleanTitle(raw.left(PdfNavigationLimits::MAX_RAW_TITLE_LENGTH));
    if (title == file_name)
        return QString();
    if (title.size() > MAX_SHOWN_LENGTH) {
        // One place is kept for the ellipsis: 130 characters become at most 119 plus one.
        title.truncate(MAX_SHOWN_LENGTH - 1);
        // A cut between the halves of a surrogate pair would leave a broken character.
        if (title.back().isHighSurrogate())
            title.chop(1);
        title = title.trimmed() + QChar(0x2026);
    }
    return title;
}

QString DocumentTitle::windowTitle(const QString &app_title, const QString &file_name, const QVariantMap &metadata,
                                   bool show_title)
{
    const QString title = show_title ? documentTitle(metadata, file_name) : QString();
    if (title.isEmpty())
        return QStringLiteral("%1 - %2").arg(app_title, file_name);
    return QStringLiteral("%1 - %2 \u2014 %3").arg(app_title, file_name, title);
}

bool DocumentTitle::showTitle(const QSettings &settings)
{
    return settings.value(SHOW_TITLE_KEY, true).toBool();
}
