#pragma once

#include <QList>
#include <QString>

class ColorScheme;

// The main window's style sheet, built from a colour table. Each rule names
// the table keys it reads as {key}; the window, its menus, toolbar, status
// bar and every dialog parented to it take their look from the result.
class ThemeStyleSheet
{
public:
    struct Rule
    {
        QString selector;
        QString declarations; // "property: value; ..." with {key} for table colours
    };

    static const QList<Rule> &rules();
    // Every rule, in order, one per line: "selector { declarations }".
    static QString build(const ColorScheme &scheme);
    // `declarations` with each {key} replaced by the table's colour.
    static QString resolve(const QString &declarations, const ColorScheme &scheme);
};
