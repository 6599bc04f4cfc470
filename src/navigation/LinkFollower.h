#pragma once

#include "core/PdfEngine.h"

#include <QObject>
#include <QUrl>

class PlaceNavigator;
class QWidget;

// What clicking a link does. Internal links jump to their page and point;
// an external address is opened only when it is a web or mail address and
// the user agrees to it; anything else (scripts, files, programs, other
// schemes) is never opened, and the status bar says so.
class LinkFollower : public QObject
{
    Q_OBJECT

public:
    LinkFollower(PlaceNavigator *navigator, QWidget *dialog_parent, QObject *parent = nullptr);

    void follow(const PdfLink &link);

    // The address a link may open: http, https with a host, or mailto;
    // an invalid URL for anything else.
    static QUrl openableAddress(const QString &uri);
    // The tool tip over a link.
    static QString describe(const PdfLink &link);

Q_SIGNALS:
    void statusMessage(const QString &text);

private:
    void openExternal(const QString &uri);

    PlaceNavigator *_navigator;
    QWidget *_dialog_parent;
};
