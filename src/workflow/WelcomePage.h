#pragma once

#include <QString>

class ColorScheme;

// The rich text of the welcome page shown while no document is open.
class WelcomePage
{
public:
    // The page in the colours of `scheme`; `install_panel` (possibly empty)
    // stands between the quick-start list and the support block.
    static QString html(const ColorScheme &scheme, const QString &install_panel);
    // The panel that tells how to install the full engine, in `text_color`.
    static QString engineInstallationHtml(const QString &text_color);

private:
    static QString listItem(const QString &emoji, const QString &label, const QString &text);
};
