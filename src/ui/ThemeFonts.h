#pragma once

#include <QString>
#include <QStringList>

class QMenuBar;
class QStatusBar;

// The fonts set together with the theme: one family chosen by operating
// system, for the application, the menu bar and the status bar.
class ThemeFonts
{
public:
    static constexpr int APPLICATION_POINT_SIZE = 10;
    static constexpr int MENU_BAR_POINT_SIZE = 10;
    static constexpr int STATUS_BAR_POINT_SIZE = 9;

    // The family for a system as QSysInfo::productType() names it.
    static QString familyFor(const QString &product_type);
    // `wanted` when it is among the installed families, else `fallback`.
    static QString usableFamily(const QString &wanted, const QStringList &installed, const QString &fallback);
    // This system's family, or the platform's default family when that one
    // is not installed (so text never falls to an arbitrary substitute).
    static QString chosenFamily();

    // Setting a font restyles every widget it reaches: each is set only
    // when it is not in force yet.
    static void applyToApplication();
    static void applyToBars(QMenuBar *menu_bar, QStatusBar *status_bar);
};
