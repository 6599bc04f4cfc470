#pragma once

#include "session/NavigationPlace.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

class QSettings;

// One bookmark of the reader's own: a name and a place in the document.
struct Bookmark
{
    QString name;
    NavigationPlace place;
    bool operator==(const Bookmark &) const = default;
};

// The bookmarks of one file, kept in the settings store (never in the PDF)
// under a key of that file's own, named after its absolute path the way the
// page positions know a file: "bookmarks_" and the SHA-1 of the path, whose
// value is JSON {"path", "bookmarks": [{"name", "page", "x", "y"}...]} ("x"
// and "y" only for a point on the page). Bookmarks are kept in document
// order (page, then top to bottom). Whatever the store holds, reading it
// never fails: unreadable entries are passed over. Changes are written
// together once the event loop turns, so adding thousands writes once.
class BookmarkStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_BOOKMARKS = 100000;
    static constexpr int MAX_NAME_LENGTH = 500;

    explicit BookmarkStore(QSettings &settings, QObject *parent = nullptr);
    ~BookmarkStore() override;

    // The file whose bookmarks these are; empty: none (nothing is kept).
    // What was waiting for the file before is written first.
    void setFile(const QString &path);
    QString file() const { return _path; }

    const QList<Bookmark> &bookmarks() const { return _bookmarks; }
    int count() const { return int(_bookmarks.size()); }
    // Adds in document order and returns the new bookmark's index; -1 when
    // no file is set or the store is full. The name is cleaned and cut.
    int add(const Bookmark &bookmark);
    // False when `index` is not a bookmark.
    bool rename(int index, const QString &name);
    bool remove(int index);

    // The first bookmark after `place` (further than `slack` points below
    // it on its page), or before it; -1 when there is none.
    int nextAfter(const NavigationPlace &place, double slack) const;
    int previousBefore(const NavigationPlace &place, double slack) const;

    // Writes what is waiting at once (the owner calls it before the
    // settings store goes; also done on destruction).
    void writePending();

    static QString keyFor(const QString &path);
    static QString cleanName(const QString &name);
    static QList<Bookmark> fromStoredValue(const QVariant &value, const QString &path);
    static QString toJson(const QString &path, const QList<Bookmark> &bookmarks);

Q_SIGNALS:
    // Each change is told before it is made and once it is made.
    // The list changes as a whole (another file).
    void aboutToReset();
    void reset();
    void aboutToInsert(int index);
    void inserted(int index);
    void renamed(int index);
    void aboutToRemove(int index);
    void removed(int index);

private:
    void scheduleWrite();

    QSettings &_settings;
    QString _path;
    QList<Bookmark> _bookmarks;
    bool _dirty = false;
    QTimer _write_timer;
};
