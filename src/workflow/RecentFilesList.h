#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of the recent-files list, apart from the window that shows it:
// adding, the stored JSON form and the menu's display names.
class RecentFilesList
{
public:
    static constexpr int MAX_ENTRIES = 10;
    static constexpr int MAX_DISPLAY_LENGTH = 40;

    // `path` moved (or put) at the front, the list cut to MAX_ENTRIES.
    static QStringList withAdded(const QStringList &list, const QString &path);

    // JSON array text: ", " between elements, non-ASCII as \u escapes of
    // UTF-16 code units, "[]" when empty.
    static QString toJson(const QStringList &list);

    // The list from what the settings store returned: JSON text, or a list
    // of texts as some stores give. Unparsable text becomes a one-entry list
    // (none when empty); any other non-list value an empty list. Elements
    // that are not texts are skipped.
    static QStringList fromStoredValue(const QVariant &value);

    // The menu's name for a path: its last component, cut to 37 characters
    // and "..." when longer than 40 (counted in code points).
    static QString displayName(const QString &path);

    // The menu's names for the paths shown, in order. Entries that share a
    // file name get their parent folder in front ("folder/name"), and more
    // folders where that is still not enough, so no two look the same.
    static QStringList displayNames(const QStringList &paths);

private:
    static QString shortened(const QString &name);
    static QString trailingComponents(const QString &path, int count);
    static QString jsonString(const QString &text);
    static QStringList fromJsonText(const QString &text);
    static QStringList textsOf(const QVariantList &values);
};
