#pragma once

class QWidget;

// The questions asked when the main window is asked to close: confirmation
// first (when the preference is on), then the offer to keep running in the
// tray (while the tray icon is visible).
class ExitFlow
{
public:
    enum class Decision { Stay, HideToTray, Quit };

    static Decision decide(QWidget *window, bool confirm_exit, bool tray_icon_visible);
};
