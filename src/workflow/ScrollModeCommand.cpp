/*
 * Applies the continuous scrolling choice to the page view and stores it. The view holds the
 * current mode, so queries ask it and no copy is kept here.
 */
#include "ScrollModeCommand.h"

#include "ReaderPreferences.h"
#include "view/PDFView.h"

#include <QAction>
#include <QSettings>

ScrollModeCommand::ScrollModeCommand(PDFView *view, QSettings &settings, QObject *parent)
    : QObject(parent)
    , _view(view)
    , _settings(settings)
{
}

void ScrollModeCommand::restore(QAction *action)
{
    const bool on = ReaderPreferences::continuousScrolling(_settings);
    _view->setContinuousScrolling(on);
    // The action is optional; the view takes the stored mode either way.
    if (action)
        action->setChecked(on);
}

void ScrollModeCommand::setContinuous(bool on)
{
    _view->setContinuousScrolling(on);
    ReaderPreferences::setContinuousScrolling(_settings, on);
}

bool ScrollModeCommand::isContinuous() const
{
    return _view->continuousScrolling();
}
