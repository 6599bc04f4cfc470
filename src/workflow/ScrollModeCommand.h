#pragma once

#include <QObject>

class PDFView;
class QAction;
class QSettings;

// View > "Continuous Scrolling": switches the page view between one page at
// a time and all pages in one scroll range, keeping the page the reader is
// on, and keeps the choice in the settings store for the next start.
class ScrollModeCommand : public QObject
{
    Q_OBJECT

public:
    ScrollModeCommand(PDFView *view, QSettings &settings, QObject *parent = nullptr);

    // Puts the view in the stored mode and ticks `action` to match.
    void restore(QAction *action);
    void setContinuous(bool on);
    bool isContinuous() const;

private:
    PDFView *_view;
    QSettings &_settings;
};
