/*
 * Picks one font family for the platform and sets it on the application, the menu bar and the
 * status bar, each at its own point size. The platform's preferred family counts only when it is
 * installed.
 */
#include "ThemeFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMenuBar>
#include <QStatusBar>
#include <QSysInfo>

QString ThemeFonts::familyFor(const QString &product_type)
{
    if (product_type == QStringLiteral("windows"))
        return QStringLiteral("Microsoft YaHei UI");
    if (product_type == QStringLiteral("macos") || product_type == QStringLiteral("osx"))
        return QStringLiteral("PingFang SC");
    return QStringLiteral("Noto Sans CJK SC");
}

QString ThemeFonts::usableFamily(const QString &wanted, const QStringList &installed, const QString &fallback)
{
    // The match ignores case, yet the name returned is spelled as in `wanted`, not as in the
    // installed list.
    return installed.contains(wanted, Qt::CaseInsensitive) ? wanted : fallback;
}

// Qt's font database needs the application object, so the first call must come after that exists.
QString ThemeFonts::chosenFamily()
{
    // The font list does not change while the program runs.
    static const QString family = usableFamily(familyFor(QSysInfo::productType()), QFontDatabase::families(),
                                               QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return family;
}

void ThemeFonts::apply(QMenuBar *menu_bar, QStatusBar *status_bar)
{
    const QString family = chosenFamily();
    QApplication::setFont(QFont(family, APPLICATION_POINT_SIZE));
    if (menu_bar)
        menu_bar->setFont(QFont(family, MENU_BAR_POINT_SIZE, QFont::Normal));
    if (status_bar)
        status_bar->setFont(QFont(family, STATUS_BAR_POINT_SIZE));
}
