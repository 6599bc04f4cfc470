/*
 * Decides from the command line and the environment whether a start would find no display, and
 * words the message for it. The chosen platforms are judged first, then the places that can name a
 * display; an empty reason lets the start go on.
 */
#include "DisplayCheck.h"

#include "app/CommandLine.h"

namespace {
// The X11 platform is the default one of this Qt build.
bool onlyX11(const QString &platforms)
{
    // Options after a colon are cut off: "xcb:a;wayland" yields "xcb", then "wayland", so the
    // answer is false. An empty list counts as X11.
    for (const QString &entry : platforms.split(QLatin1Char(';'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty() && name != QLatin1String("xcb"))
            return false;
    }
    return true;
}
} // namespace

QString DisplayCheck::missing_display(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platforms = CommandLine::qtOptionValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull())
        platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!onlyX11(platforms))
        return QString();
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || !CommandLine::qtOptionValue(arguments, QStringLiteral("display")).isEmpty())
        return QString();
    return QStringLiteral("no display (DISPLAY is not set)");
}

QString DisplayCheck::cannot_open_window_text(const QString &reason)
{
    return QStringLiteral("%1: cannot open a window: %2\n").arg(PROGRAM_NAME, reason);
}
