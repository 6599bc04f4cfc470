#pragma once

#include <QTabBar>

class QObject;

// The tab bar above the page area: one tab per open document, named after
// its file (the folder in front where two names are alike, the full path
// as tool tip). Tabs move by dragging; a middle click asks to close one.
// The bar hides itself while it has fewer than two tabs, unless it is to
// be shown always (then it shows as soon as a document is open). Each tab
// carries the object of its document, which the owner looks up by index.
class DocumentTabs : public QTabBar
{
    Q_OBJECT

public:
    explicit DocumentTabs(QWidget *parent = nullptr);

    // Puts a tab for `document` (file `path`, maybe empty) at `index`
    // (clamped; -1 for the end); returns where it went.
    int insertDocument(int index, QObject *document, const QString &path);
    void setPath(int index, const QString &path);
    QString path(int index) const;
    QObject *document(int index) const;
    int indexOf(const QObject *document) const;
    QStringList paths() const;

    void setAlwaysShown(bool always);

    // Ctrl+Tab and Ctrl+Shift+Tab: the next and previous tab, round.
    void selectNext();
    void selectPrevious();
    // Alt+N: tab N (1-based), when there is one.
    void selectNumber(int number);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void updateLabels();
    void updateShown();

    bool _always_shown = false;
};
