#pragma once

#include <QList>

#include <functional>
#include <type_traits>

class QWidget;

// The questions asked when the main window is asked to close: confirmation
// first (when the preference is on), then the offer to keep running in the
// tray (while the tray icon is visible).
class ExitFlow
{
public:
    enum class Decision { Stay, HideToTray, Quit };

    static Decision decide(QWidget *window, bool confirm_exit, bool tray_icon_visible);

    // Asks `may_leave` of each document in turn (each with unsaved changes
    // asks its own question); the first refusal stops the exit.
    template <typename Document>
    static bool mayLeaveEach(const QList<Document> &documents, const std::type_identity_t<std::function<bool(Document)>> &may_leave)
    {
        for (const Document &document : documents) {
            if (!may_leave(document))
                return false;
        }
        return true;
    }
};
