#pragma once

#include <QString>
#include <QVariantMap>

class QSettings;

// The main window's title while a document is open: the program, the file
// name and, when the document has a title of its own and the preference
// (on by default) says so, that title beside it.
class DocumentTitle
{
public:
    static inline const QString SHOW_TITLE_KEY = QStringLiteral("show_document_title");
    // A longer title is cut with an ellipsis: the title bar has no room.
    static constexpr int MAX_SHOWN_LENGTH = 120;

    // The document's own title from `metadata` (an engine's keys, any case),
    // cleaned and cut; empty when it has none or it is the file's name.
    static QString documentTitle(const QVariantMap &metadata, const QString &file_name);
    static QString windowTitle(const QString &app_title, const QString &file_name, const QVariantMap &metadata,
                               bool show_title);
    static bool showTitle(const QSettings &settings);
};
