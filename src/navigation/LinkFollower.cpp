/*
 * Decides what a link does and carries it out. An internal link goes to the navigator as a page or
 * a point on it. An external one must pass openableAddress() and then a question to the user
 * before it reaches the opener. Outcomes other than a jump are told through statusMessage.
 */
#include "LinkFollower.h"

#include "PlaceNavigator.h"
#include "ui/UiPrompts.h"
#include "ui/UrlOpener.h"

#include <QTextDocument>

namespace {
constexpr int STATUS_ADDRESS_LENGTH = 120;

QString shortened(const QString &text)
{
    // The ellipsis comes on top of the limit, so a cut text is 121 characters long.
    return text.size() > STATUS_ADDRESS_LENGTH ? text.left(STATUS_ADDRESS_LENGTH) + QChar(0x2026) : text;
}
} // namespace

LinkFollower::LinkFollower(PlaceNavigator *navigator, QWidget *dialog_parent, QObject *parent)
    : QObject(parent)
    , _navigator(navigator)
    , _dialog_parent(dialog_parent)
{
}

QUrl LinkFollower::openableAddress(const QString &uri)
{
    // Strict mode rejects a malformed address, where the default mode would try to repair it.
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        return url;
    return {};
}

QString LinkFollower::describe(const PdfLink &link)
{
    if (!link.isInternal())
        return shortened(link.uri);
    // A page of 0 or less means the target is not in the document; follow() makes the same test.
    if (link.page > 0)
        return QStringLiteral("Go to page %1").arg(link.page);
    return QStringLiteral("The page this link points to is not in this document");
}

void LinkFollower::follow(const PdfLink &link)
{
    if (!link.isInternal()) {
        openExternal(link.uri);
        return;
    }
    if (link.page <= 0) {
        Q_EMIT statusMessage(QStringLiteral("Link not followed: its page is not in this document"));
        return;
    }
    _navigator->jumpTo(link.has_position ? NavigationPlace::at(link.page, link.position)
                                         : NavigationPlace::onPage(link.page));
}

void LinkFollower::openExternal(const QString &uri)
{
    // From here on the parsed URL is used, not the raw text, so the address in the question and
    // the one opened come from the same value.
    const QUrl url = openableAddress(uri);
    if (!url.isValid()) {
        Q_EMIT statusMessage(QStringLiteral("Link not followed: only web and mail addresses are opened (%1)")
                                 .arg(shortened(uri)));
        return;
    }
    // Shown exactly as it will be opened; an address that would read as
    // markup is shown encoded.
    QString shown = url.toString(QUrl::FullyEncoded);
    if (Qt::mightBeRichText(shown))
        shown = shown.toHtmlEscaped();
    const QMessageBox::StandardButton answer =
        UiPrompts::question(_dialog_parent, QStringLiteral("Open Link"),
                            QStringLiteral("Open this address in your web browser?\n\n%1").arg(shown),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Anything but an explicit Yes counts as a refusal.
    if (answer != QMessageBox::Yes) {
        Q_EMIT statusMessage(QStringLiteral("Link not opened"));
        return;
    }
    // Made now and captured by value, because the callback may run after this method has returned.
    const QString address = shortened(url.toString(QUrl::FullyEncoded));
    // Told once the browser has taken the address, or could not be started.
    UrlOpener::open(url, this, [this, url, address](bool opened) {
        if (opened) {
            Q_EMIT statusMessage(QStringLiteral("Opened %1").arg(address));
            return;
        }
        Q_EMIT statusMessage(QStringLiteral("Could not open %1: no web browser could be started").arg(address));
        UrlOpener::offerCopy(_dialog_parent, url);
    });
}
