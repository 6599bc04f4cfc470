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
    return installed.contains(wanted, Qt::CaseInsensitive) ? wanted : fallback;
}

QString ThemeFonts::chosenFamily()
{
    // The font list does not change while the program runs.
    static const QString family = usableFamily(familyFor(QSysInfo::productType()), QFontDatabase::families(),
                                               QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return family;
}

void ThemeFonts::applyToApplication()
{
    const QFont application(chosenFamily(), APPLICATION_POINT_SIZE);
    if (QApplication::font() != application)
        QApplication::setFont(application);
}

void ThemeFonts::applyToBars(QMenuBar *menu_bar, QStatusBar *status_bar)
{
    const QString family = chosenFamily();
    // The fonts stay the same for the whole run: each bar's is set once.
    // (The sheet resizes the status bar's font; that does not call for
    // setting it again.)
    const auto set_font = [](QWidget *widget, const QFont &font) {
        if (widget && !widget->testAttribute(Qt::WA_SetFont))
            widget->setFont(font);
    };
    set_font(menu_bar, QFont(family, MENU_BAR_POINT_SIZE, QFont::Normal));
    set_font(status_bar, QFont(family, STATUS_BAR_POINT_SIZE));
}
