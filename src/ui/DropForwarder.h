#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Hands the drags and drops that arrive on one widget to another's own
// handlers. A graphics view takes every drag for its scene and would
// swallow a file dropped on it; its window knows what to do with files.
class DropForwarder : public QObject
{
    Q_OBJECT

public:
    // Watches `source` for as long as both live.
    DropForwarder(QWidget *source, QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _target;
};
