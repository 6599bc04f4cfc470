/*
 * A tab bar in which each tab's data points to a document object, and that object carries its file
 * path as a dynamic property. Tabs can therefore be dragged into another order without a separate
 * list to keep in step. Changes to tabs or paths lead back to updateLabels() and updateShown(),
 * which work everything out again from the tabs. The bar does not own the objects, and paths are
 * read through the pointers, so an object must outlive its tab.
 */
#include "DocumentTabs.h"

#include "workflow/RecentFilesList.h"

#include <QMouseEvent>
#include <QVariant>

namespace {
const char *const PATH_PROPERTY = "document_tab_path";
} // namespace

DocumentTabs::DocumentTabs(QWidget *parent)
    : QTabBar(parent)
{
    setMovable(true);
    setDocumentMode(true);
    setExpanding(false);
    setElideMode(Qt::ElideMiddle);
    setUsesScrollButtons(true);
    setTabsClosable(true);
    // The window's keys switch tabs; the bar itself never takes the focus.
    setFocusPolicy(Qt::NoFocus);
    hide();
}

int DocumentTabs::insertDocument(int index, QObject *document, const QString &path)
{
    // An index out of range, such as -1, appends the tab.
    if (index < 0 || index > count())
        index = count();
    // The label is set with the others once the tab is in.
    document->setProperty(PATH_PROPERTY, path);
    const int at = insertTab(index, QString());
    // insertTab() has already run tabInserted(), at a point where the tab had no document and so
    // an empty path. Labels and visibility are worked out again below for that reason.
    setTabData(at, QVariant::fromValue(document));
    updateLabels();
    updateShown();
    return at;
}

void DocumentTabs::setPath(int index, const QString &path)
{
    if (QObject *tab_document = document(index)) {
        tab_document->setProperty(PATH_PROPERTY, path);
        updateLabels();
        updateShown();
    }
}

QString DocumentTabs::path(int index) const
{
    const QObject *tab_document = document(index);
    return tab_document ? tab_document->property(PATH_PROPERTY).toString() : QString();
}

QObject *DocumentTabs::document(int index) const
{
    // Any index is accepted, including the -1 of an empty bar, and gives null when there is no
    // such tab.
    return index >= 0 && index < count() ? tabData(index).value<QObject *>() : nullptr;
}

int DocumentTabs::indexOf(const QObject *tab_document) const
{
    for (int i = 0; i < count(); ++i) {
        if (document(i) == tab_document)
            return i;
    }
    return -1;
}

QStringList DocumentTabs::paths() const
{
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all.append(path(i));
    return all;
}

void DocumentTabs::setAlwaysShown(bool always)
{
    _always_shown = always;
    updateShown();
}

void DocumentTabs::selectNext()
{
    if (count() > 1)
        setCurrentIndex((currentIndex() + 1) % count());
}

void DocumentTabs::selectPrevious()
{
    // Adding count() first keeps the sum from going negative: from tab 0 of 3, (0 + 3 - 1) % 3
    // gives 2, the last tab.
    if (count() > 1)
        setCurrentIndex((currentIndex() + count() - 1) % count());
}

void DocumentTabs::selectNumber(int number)
{
    if (number >= 1 && number <= count())
        setCurrentIndex(number - 1);
}

void DocumentTabs::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0) {
            // Only asks for the close; the tab stays until whoever handles the signal removes it.
            Q_EMIT tabCloseRequested(index);
            event->accept();
            return;
        }
    }
    QTabBar::mouseReleaseEvent(event);
}

void DocumentTabs::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    updateShown();
}

void DocumentTabs::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    updateLabels();
    updateShown();
}

void DocumentTabs::updateLabels()
{
    const QStringList all = paths();
    // Names are matched to tabs by index, so displayNames() has to return one entry per path in
    // the same order.
    const QStringList names = RecentFilesList::displayNames(all);
    for (int i = 0; i < count(); ++i) {
        setTabText(i, all.at(i).isEmpty() ? QStringLiteral("New Tab") : names.at(i));
        setTabToolTip(i, all.at(i));
    }
}

void DocumentTabs::updateShown()
{
    bool any_document = false;
    for (int i = 0; i < count() && !any_document; ++i)
        any_document = !path(i).isEmpty();
    // Two tabs show the bar even if both are empty; a single tab shows it only when _always_shown
    // is set and the tab has a path.
    setVisible(count() > 1 || (_always_shown && any_document));
}
