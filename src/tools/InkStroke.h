#pragma once

#include <QList>
#include <QPointF>

// The points of one freehand stroke as the pointer draws it, in page
// points: a point closer than a step to the last one kept adds nothing, so
// a slow hand or a pen's many reports do not bloat the annotation, and a
// stroke stops growing at MAX_POINTS.
class InkStroke
{
public:
    static constexpr double MIN_STEP = 0.75; // points
    static constexpr int MAX_POINTS = 4000;

    void start(const QPointF &point);
    // False when the point was left out.
    bool extendTo(const QPointF &point);
    // The last point always counts, however close.
    void finish(const QPointF &point);

    const QList<QPointF> &points() const { return _points; }
    // Enough to draw: two points at least.
    bool isDrawable() const { return _points.size() >= 2; }

private:
    QList<QPointF> _points;
};
