#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether a window can be opened at all, decided before the application
// object exists: Qt's X11 platform aborts the process when it finds no
// display. Only the plain case is judged (the X11 platform, chosen or by
// default, with neither an X11 nor a Wayland display named); every other
// platform (offscreen, wayland, ...) is left to Qt.
class DisplayCheck
{
public:
    // Why no window can open, e.g. "no display (DISPLAY is not set)"; empty
    // when one may. `arguments` starts with the program name and still
    // holds Qt's own options (-platform, -display).
    static QString missing_display(const QStringList &arguments, const QProcessEnvironment &environment);

    // The one line written to standard error for `reason`.
    static QString cannot_open_window_text(const QString &reason);

    static constexpr int NO_DISPLAY_EXIT_STATUS = 1;
};
