#pragma once

#include "session/FitMode.h"

#include <QObject>
#include <QString>

#include <functional>

// Holds Fit Width and Fit Page as modes. Once chosen, the zoom is fitted
// again whenever what it depends on changes (the view's size, the page, its
// turn, the scrolling mode), until the reader zooms by hand. The view says
// how to tell whether a mode's fit holds and how to fit; the keeper decides
// when, and fits at most once per turn of the event loop however many
// changes came in between.
class FitModeKeeper : public QObject
{
    Q_OBJECT

public:
    struct View
    {
        // Whether the zoom in force is the fit `mode` gives now (also
        // true where there is nothing to fit yet).
        std::function<bool(FitMode mode)> holds;
        // Sets the zoom `mode` gives now; false when it cannot yet (no page).
        std::function<bool(FitMode mode)> fit;
    };

    explicit FitModeKeeper(View view, QObject *parent = nullptr);

    FitMode mode() const { return _mode; }
    // Chooses `mode` (Fit Width, Fit Page, or none) and fits now.
    void choose(FitMode mode);
    // Keeps `mode` without fitting now: fitted once the page is there
    // (a place brought back before its page is shown).
    void keep(FitMode mode);
    // The reader set a zoom: the mode ends, unless the zoom is the keeper's own.
    void zoomSetByHand();
    bool isFitting() const { return _fitting; }
    // Something the fit depends on changed: fitted again once the event loop
    // turns, if the mode's fit no longer holds.
    void refitLater();
    // Fits again now if the mode's fit no longer holds.
    void refitNow();

    // What the status bar shows of the zoom: the mode, or the percentage.
    static QString statusText(FitMode mode, double zoom);

Q_SIGNALS:
    void modeChanged(FitMode mode);

private:
    void setMode(FitMode mode);
    void fitWith(FitMode mode);

    View _view;
    FitMode _mode = FitMode::None;
    bool _fitting = false;
    bool _refit_queued = false;
};
