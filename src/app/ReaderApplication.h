#pragma once

#include <QApplication>

// The program's application object. A C++ exception must never unwind
// through Qt's event loop: whatever escapes an event handler or slot is
// caught here and handed to the last-resort handler, and the loop goes on.
class ReaderApplication : public QApplication
{
    Q_OBJECT

public:
    ReaderApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
