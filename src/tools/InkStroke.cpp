/*
 * Gathers pointer positions into one stroke, thinned while drawing and closed with the exact end
 * point.
 */
#include "InkStroke.h"

#include <QLineF>

void InkStroke::start(const QPointF &point)
{
    _points = {point};
}

bool InkStroke::extendTo(const QPointF &point)
{
    if (_points.isEmpty()) {
        start(point);
        return true;
    }
    if (_points.size() >= MAX_POINTS || QLineF(_points.last(), point).length() < MIN_STEP)
        return false;
    _points.append(point);
    return true;
}

void InkStroke::finish(const QPointF &point)
{
    if (_points.isEmpty() || _points.last() == point)
        return;
    // At the limit the end replaces the last point, keeping the count at MAX_POINTS.
    if (_points.size() >= MAX_POINTS)
        _points.last() = point;
    else
        _points.append(point);
}
