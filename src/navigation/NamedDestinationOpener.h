#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DocumentSession;
class DocumentSource;
class PlaceNavigator;
class WorkerThread;

// Shows the place a named destination of the open document names (from
// "file.pdf#nameddest=NAME" or "--dest NAME"). The name is looked up on a
// handle of its own on a thread of its own, so a large or looping
// destination tree never holds the window; the answer is dropped when
// another document is shown by then. A name the file does not have leaves
// the page as it is and says so.
class NamedDestinationOpener : public QObject
{
    Q_OBJECT

public:
    NamedDestinationOpener(DocumentSession &session, PlaceNavigator *navigator, QObject *parent = nullptr);
    ~NamedDestinationOpener() override;

    void open(const QString &name);
    // Starts an opener that goes once it has answered.
    static NamedDestinationOpener *start(DocumentSession &session, PlaceNavigator *navigator, const QString &name,
                                         QObject *parent);

    // The name as a status text shows it: control characters gone, cut.
    static QString shownName(const QString &name);
    static constexpr int MAX_SHOWN_NAME = 80;

Q_SIGNALS:
    void statusMessage(const QString &text);
    // The place was shown (true), or the name was not there (false).
    void finished(bool found);

private:
    void answer(const std::shared_ptr<const DocumentSource> &source, const QString &name, int page,
                const QPointF &position, bool has_position, const QString &error);

    DocumentSession &_session;
    PlaceNavigator *_navigator;
    // Last, so that it goes first: it waits for the lookup that posts to this.
    std::unique_ptr<WorkerThread> _worker;
};
