/*
 * Remembers the chosen fit mode and runs the view's callbacks to apply it, at once or from a
 * zero-delay timer. Two flags steer this: one merges queued refits, the other marks a fit in
 * progress.
 */
#include "FitModeKeeper.h"

#include <QScopedValueRollback>
#include <QTimer>

FitModeKeeper::FitModeKeeper(View view, QObject *parent)
    : QObject(parent)
    , _view(std::move(view))
{
}

void FitModeKeeper::choose(FitMode mode)
{
    setMode(mode);
    fitWith(mode);
}

void FitModeKeeper::keep(FitMode mode)
{
    setMode(mode);
    refitLater();
}

void FitModeKeeper::zoomSetByHand()
{
    // A fit sets the zoom too, and may land here; ending the mode then would undo the choice.
    if (!_fitting)
        setMode(FitMode::None);
}

void FitModeKeeper::refitLater()
{
    if (_mode == FitMode::None || _refit_queued)
        return;
    _refit_queued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change made during the fit can queue another.
        _refit_queued = false;
        refitNow();
    });
}

void FitModeKeeper::refitNow()
{
    if (_mode == FitMode::None || _fitting || _view.holds(_mode))
        return;
    fitWith(_mode);
}

void FitModeKeeper::fitWith(FitMode mode)
{
    if (mode == FitMode::None)
        return;
    const QScopedValueRollback<bool> fitting(_fitting, true);
    _view.fit(mode);
}

void FitModeKeeper::setMode(FitMode mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    Q_EMIT modeChanged(mode);
}

QString FitModeKeeper::statusText(FitMode mode, double zoom)
{
    switch (mode) {
    case FitMode::Width:
        return QStringLiteral("Fit Width");
    case FitMode::Page:
        return QStringLiteral("Fit Page");
    case FitMode::None:
        break;
    }
    // Truncated, not rounded: 0.666 shows as 66%.
    return QStringLiteral("%1%").arg(static_cast<long long>(zoom * 100.0));
}
