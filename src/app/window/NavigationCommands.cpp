// Navigation commands of the main window: the sidebar, links and history.
#include "TarvikPDFReader.h"

#include "navigation/ReaderBookmarks.h"
#include "navigation/ReaderNavigation.h"

#include <QLabel>

// Builds the navigation, then the bookmarks that are handed it, shows the messages of both in the
// status label, and deletes the two in reverse order.
void TarvikPDFReader::create_navigation()
{
    navigation = new ReaderNavigation(this, pdf_document, pdf_view, settings);
    navigation->addMenuEntries(view_menu);
    connect(navigation, &ReaderNavigation::statusMessage, this, [this](const QString &text) {
        // Looked up at each message, not when connecting: one that comes while the label is null
        // is dropped.
        if (status_label)
            status_label->setText(text);
    });
    bookmarks = new ReaderBookmarks(*session, navigation, *settings, bookmarks_menu, this);
    connect(bookmarks, &ReaderBookmarks::statusMessage, this, [this](const QString &text) {
        if (status_label)
            status_label->setText(text);
    });
}

void TarvikPDFReader::release_navigation()
{
    delete bookmarks;
    // Null again, so a repeated release deletes nothing.
    bookmarks = nullptr;
    delete navigation;
    navigation = nullptr;
}
