// The reader's own bookmarks: the store (order, restart, what a damaged
// store holds, ten thousand of them), and through the window Ctrl+B with
// its default name, the sidebar tab, Previous/Next Bookmark, the Bookmarks
// menu, and a bookmark on a page a new version of the file lost.
#include "support/NavigationPdfFixtures.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "navigation/BookmarkList.h"
#include "navigation/BookmarkModel.h"
#include "navigation/BookmarkStore.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/ReaderBookmarks.h"
#include "navigation/ReaderNavigation.h"
#include "session/DocumentNavigation.h"
#include "session/DocumentSession.h"
#include "view/PDFView.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads each row's default display text, so a comparison covers what the model composes, page
// suffix and missing mark included, and not just the stored name.
QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

QStringList names(const BookmarkStore &store)
{
    QStringList result;
    for (const Bookmark &bookmark : store.bookmarks())
        result << bookmark.name;
    return result;
}

// Five pages; the outline names page 3's top "Chapter 2" and a point
// lower on it "Section 2.1".
NavigationFixture outlinedFixture(int pages = 5)
{
    NavigationFixture fixture;
    fixture.pages = pages;
    // PDF destinations measure y upward from the bottom of the page, so 792 is the top here. The
    // section's 400 lies 792 - 400 = 392 below it, the value defaultName() gives the same entry.
    OutlineFixtureEntry intro{QStringLiteral("Intro"), "[@P1 /XYZ 0 792 null]"};
    OutlineFixtureEntry chapter{QStringLiteral("Chapter 2"), "[@P3 /XYZ 0 792 null]"};
    chapter.children << OutlineFixtureEntry{QStringLiteral("Section 2.1"), "[@P3 /XYZ 0 400 null]"};
    fixture.outline << intro << chapter;
    return fixture;
}

} // namespace

// Each test starts from empty settings, because init() runs before every test function and data
// row. Inside one test the settings persist, so a restart is played by ending one store or window
// and building another on the same settings.
class TestBookmarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void storeKeepsOrderAcrossRestart();
    void storedValue_data();
    void storedValue();
    void tenThousandBookmarksStayUsable();
    void defaultName_data();
    void defaultName();
    void windowAddsListsAndSteps();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
};

void TestBookmarks::initTestCase()
{
    // Has to come before anything asks QStandardPaths for a location, so that lookups resolve to
    // the test directories and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    useEngineMode(EngineMode::Full);
}

void TestBookmarks::init()
{
    // The names must match the ones the tests open, or bookmarks from one test would show up in
    // the next. The temporary object writes the cleared state out when it is destroyed at the end
    // of the statement.
    QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear();
}

void TestBookmarks::storeKeepsOrderAcrossRestart()
{
    QSettings settings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"));
    const QString file = QStringLiteral("/books/a.pdf");
    {
        BookmarkStore store(settings);
        // add() answers with the row the bookmark landed on, or -1 when it was refused.
        QCOMPARE(store.add(Bookmark{QStringLiteral("nowhere"), NavigationPlace::onPage(2)}), -1); // no file yet
        store.setFile(file);
        // Rows follow page, then y growing downward, whatever the order of adding. Page 9 takes
        // row 0 of an empty store, y 500 on page 2 goes ahead of it, y 20 goes ahead of that, and
        // page 5 lands between page 2 and page 9 at row 2.
        QCOMPARE(store.add(Bookmark{QStringLiteral("late"), NavigationPlace::onPage(9)}), 0);
        QCOMPARE(store.add(Bookmark{QStringLiteral("low on 2"), NavigationPlace::at(2, QPointF(10, 500))}), 0);
        QCOMPARE(store.add(Bookmark{QStringLiteral("top of 2"), NavigationPlace::at(2, QPointF(10, 20))}), 0);
        // The newline turns into a space and the control character is dropped, which keeps a name
        // on one line.
        QCOMPARE(store.add(Bookmark{QStringLiteral("line\nbreak\x01"), NavigationPlace::onPage(5)}), 2);
        QCOMPARE(names(store), (QStringList{"top of 2", "low on 2", "line break", "late"}));
        // The calls depend on each other's rows: row 3 is "late" until the removal of row 1, "low
        // on 2", shifts it up to row 2. Row 7 does not exist, so remove() returns false and
        // changes nothing.
        QVERIFY(store.rename(3, QStringLiteral("the end")));
        QVERIFY(store.remove(1));
        QVERIFY(!store.remove(7));
        // Written once the event loop turns.
        QTRY_VERIFY(settings.contains(BookmarkStore::keyFor(file)));
    }
    // This store has seen none of the calls above, so whatever it lists was read back from the
    // settings.
    BookmarkStore again(settings);
    again.setFile(file);
    QCOMPARE(names(again), (QStringList{"top of 2", "line break", "the end"}));
    QCOMPARE(again.bookmarks().first().place, NavigationPlace::at(2, QPointF(10, 20)));
    QCOMPARE(again.bookmarks().at(1).place, NavigationPlace::onPage(5));
    // Another file has none of them; deleting the last one removes the key.
    again.setFile(QStringLiteral("/books/b.pdf"));
    QCOMPARE(again.count(), 0);
    again.setFile(file);
    while (again.count() > 0)
        again.remove(0);
    // Writes at once instead of waiting for the event loop, so the key can be checked on the next
    // line.
    again.writePending();
    QVERIFY(!settings.contains(BookmarkStore::keyFor(file)));
}

void TestBookmarks::storedValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("kept"); // "name@page", or "name@page:x,y"
    const QString path = QStringLiteral("/p.pdf");
    // Wraps a list of entries in the stored form, under the same path that storedValue() asks for.
    // Both markers are filled by a single arg() call, so a percent sign inside the list would not
    // be taken for another marker.
    const auto json = [&](const QString &list) {
        return QVariant(QStringLiteral(R"({"path":"%1","bookmarks":[%2]})").arg(path, list));
    };
    QTest::newRow("not text") << QVariant(42) << QStringList();
    QTest::newRow("not JSON") << QVariant(QStringLiteral("{[")) << QStringList();
    // The entry itself is well formed; the path that differs from the requested one is enough to
    // discard the whole value.
    QTest::newRow("another file's") << QVariant(QStringLiteral(R"({"path":"/q.pdf","bookmarks":[{"name":"a","page":1}]})"))
                                     << QStringList();
    // Only page 4 survives of the seven entries: 0 is below the first page, 2.5 is not whole, "3"
    // is a string, 1e12 does not fit an int, and 5 and null are not objects. One bad entry does
    // not cost the others.
    QTest::newRow("bad pages passed over")
        << json(R"({"name":"a","page":0},{"name":"b","page":2.5},{"name":"c","page":"3"},{"name":"d","page":4},
                   {"name":"e","page":1e12},5,null)")
        << QStringList{"d@4"};
    // A bad point costs the bookmark its position only. 1e300 is out of range and "1" is a string,
    // so both entries fall back to the bare page, while 4,5 is kept.
    QTest::newRow("unreadable point left out")
        << json(R"({"name":"a","page":1,"x":1e300,"y":3},{"name":"b","page":1,"x":"1","y":2},{"name":"c","page":1,"x":4,"y":5})")
        << QStringList{"a@1", "b@1", "c@1:4,5"};
    QTest::newRow("put in document order") << json(R"({"name":"z","page":3},{"name":"y","page":1,"x":0,"y":9},{"name":"x","page":1,"x":0,"y":2})")
                                           << QStringList{"x@1:0,2", "y@1:0,9", "z@3"};
    // A missing name gives an empty one rather than dropping the bookmark. The raw string leaves
    // the escapes for the JSON parser, which yields a tab and a control character; the first
    // becomes a space, the second goes.
    QTest::newRow("names cleaned") << json(R"({"page":2},{"name":"a\tb\u0007","page":2})") << QStringList{"@2", "a b@2"};
}

void TestBookmarks::storedValue()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, kept);
    QStringList shown;
    // Each bookmark is flattened to one string, so the single comparison at the end checks count,
    // order, names, pages and points together.
    for (const Bookmark &bookmark : BookmarkStore::fromStoredValue(stored, QStringLiteral("/p.pdf"))) {
        QString text = bookmark.name + QLatin1Char('@') + QString::number(bookmark.place.page);
        if (bookmark.place.has_position)
            text += QStringLiteral(":%1,%2").arg(bookmark.place.position.x()).arg(bookmark.place.position.y());
        shown << text;
    }
    QCOMPARE(shown, kept);
}

void TestBookmarks::tenThousandBookmarksStayUsable()
{
    QSettings settings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"));
    const QString file = QStringLiteral("/books/many.pdf");
    QList<int> pages;
    {
        BookmarkStore store(settings);
        store.setFile(file);
        // The fixed seed gives the same places on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 10000; ++i) {
            // The upper bound is exclusive: pages run from 1 to 2000, about five bookmarks to a
            // page, so ties on the page are common.
            const int page = random.bounded(1, 2001);
            pages << page;
            store.add(Bookmark{QStringLiteral("b%1").arg(i), NavigationPlace::at(page, QPointF(0, random.bounded(700)))});
        }
        // No event loop turns inside this block, so the bookmarks must have been written by the
        // time the store goes out of scope for the next one to find them.
        QCOMPARE(store.count(), 10000);
    }
    std::sort(pages.begin(), pages.end());
    BookmarkStore store(settings);
    store.setFile(file);
    QCOMPARE(store.count(), 10000);
    QList<int> stored;
    for (const Bookmark &bookmark : store.bookmarks())
        stored << bookmark.place.page;
    QCOMPARE(stored, pages);
    // Stepping from a place finds the neighbours in order.
    const int next = store.nextAfter(NavigationPlace::at(1000, QPointF(0, 350)), 0);
    // Being found is not enough: row 0 would make next - 1 an invalid row below.
    QVERIFY(next > 0);
    const NavigationPlace found = store.bookmarks().at(next).place;
    QVERIFY(found.page > 1000 || (found.page == 1000 && found.position.y() > 350));
    const NavigationPlace before = store.bookmarks().at(next - 1).place;
    // Together with the check on the row above, this pins the boundary: one row is past y 350 on
    // page 1000, the row before it is not, so no nearer bookmark was skipped.
    QVERIFY(before.page < 1000 || (before.page == 1000 && before.position.y() <= 350));
    QCOMPARE(store.previousBefore(found, 0), next - 1);

    BookmarkModel model(&store);
    // Rows are in page order, so those past page 1500 sit at the end: row 0 is still present and
    // row 9999 is missing. Missing rows stay in the count.
    model.setPageCount(1500); // a shorter version: the rest are missing
    QCOMPARE(model.rowCount(), 10000);
    QVERIFY(!model.isMissing(0));
    QVERIFY(model.isMissing(9999));
    QVERIFY(model.index(9999, 0).data().toString().endsWith(QStringLiteral("(not in this document)")));
    BookmarkList list(&model);
    list.resize(240, 600);
    list.show();
    list.selectRow(9000);
    QCOMPARE(list.currentRow(), 9000);
}

void TestBookmarks::defaultName_data()
{
    QTest::addColumn<NavigationPlace>("place");
    QTest::addColumn<QString>("name");
    // A place without a point counts as the top of its page. Intro starts at y 100 on page 1, so
    // no entry precedes this place and the name falls back to the page number.
    QTest::newRow("before any entry") << NavigationPlace::onPage(1) << "Page 1";
    // An entry exactly at the place counts as reached: both are at y 0 on page 3.
    QTest::newRow("top of the chapter's page") << NavigationPlace::at(3, QPointF(0, 0)) << "Chapter 2";
    QTest::newRow("below the section") << NavigationPlace::at(3, QPointF(0, 500)) << "Section 2.1";
    QTest::newRow("pages after") << NavigationPlace::onPage(5) << "Section 2.1";
    QTest::newRow("between") << NavigationPlace::onPage(2) << "Intro";
}

void TestBookmarks::defaultName()
{
    QFETCH(NavigationPlace, place);
    QFETCH(QString, name);
    PdfOutlineEntry intro{QStringLiteral("Intro"), 1, QPointF(0, 100), true};
    PdfOutlineEntry chapter{QStringLiteral("Chapter 2"), 3, QPointF(0, 0), true};
    chapter.children << PdfOutlineEntry{QStringLiteral("Section 2.1"), 3, QPointF(0, 392), true};
    // Page 0 means no target. Although it comes last in the outline, it must not be offered for
    // page 5, where the nearest earlier entry is Section 2.1.
    PdfOutlineEntry nowhere{QStringLiteral("Nowhere"), 0};
    QCOMPARE(ReaderBookmarks::defaultName({intro, chapter, nowhere}, place), name);
}

void TestBookmarks::windowAddsListsAndSteps()
{
    if (!facilities().full_engine)
        QSKIP("Engine modules are not built");
    const QString file = writeBytes(path(QStringLiteral("outlined.pdf")), makeNavigationPdf(outlinedFixture()));
    PromptRecorder prompts;
    QString offered;
    QString typed;
    prompts.on_dialog = [&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        // A failed check in here returns from the lambda only; the test function goes on, though
        // it is marked as failed.
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("Add Bookmark"));
        offered = input->textValue();
        // With nothing typed the offered name stays in the field, which is how the first bookmark
        // gets its default name.
        if (!typed.isEmpty())
            input->setTextValue(typed);
    };
    {
        TarvikPDFReader window;
        window.show();
        // Shortcuts such as Ctrl+B fire only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.load_pdf_file(file);
        QVERIFY(window.is_pdf_loaded);
        // The outline can arrive after the load has returned, and the default names checked below
        // are taken from it.
        QTRY_VERIFY(window.navigation->documentNavigation()->outlineKnown());
        ReaderBookmarks *bookmarks = window.bookmarks;
        QTabWidget *tabs = window.navigation->sidebar()->tabs();
        QCOMPARE(tabs->tabText(tabs->indexOf(bookmarks->list())), QStringLiteral("Bookmarks"));

        QVERIFY(window.pdf_view->goToPage(3));
        QTRY_COMPARE(window.session->currentPage(), 3);
        // The answer has to be queued before the key press, since the dialog opens and closes
        // inside it. With no answer queued the dialog counts as cancelled.
        prompts.dialog_results << QDialog::Accepted;
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(offered, QStringLiteral("Chapter 2"));
        QVERIFY(window.pdf_view->goToPage(5));
        QTRY_COMPARE(window.session->currentPage(), 5);
        typed = QStringLiteral("The End");
        prompts.dialog_results << QDialog::Accepted;
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(offered, QStringLiteral("Section 2.1"));
        QCOMPARE(window.status_label->text(), QStringLiteral("Bookmark added: The End"));
        // Cancelled: nothing added.
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(rowTexts(bookmarks->model()),
                 (QStringList{QStringLiteral("Chapter 2 \u2014 page 3"), QStringLiteral("The End \u2014 page 5")}));

        // Next and Previous Bookmark from page 1.
        QVERIFY(window.pdf_view->goToPage(1));
        QTRY_COMPARE(window.session->currentPage(), 1);
        QTest::keyClick(&window, Qt::Key_PageDown, Qt::AltModifier);
        QTRY_COMPARE(window.session->currentPage(), 3);
        QTest::keyClick(&window, Qt::Key_PageDown, Qt::AltModifier);
        QTRY_COMPARE(window.session->currentPage(), 5);
        QTest::keyClick(&window, Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(window.status_label->text(), QStringLiteral("No bookmark after this place"));
        QTest::keyClick(&window, Qt::Key_PageUp, Qt::AltModifier);
        QTRY_COMPARE(window.session->currentPage(), 3);
        // Back returns from a bookmark jump.
        window.navigation->backAction()->trigger();
        QTRY_COMPARE(window.session->currentPage(), 5);

        // The Bookmarks menu lists them and goes there.
        QMenu *menu = window.bookmarks_menu;
        // The menu fills itself on this signal, so emitting it is enough and no popup has to open.
        Q_EMIT menu->aboutToShow();
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Chapter 2 \u2014 page 3"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
        QTRY_COMPARE(window.session->currentPage(), 3);

        // Renamed in the tab.
        QVERIFY(bookmarks->model()->setData(bookmarks->model()->index(0, 0), QStringLiteral("Chapter Two")));
    }

    // After a restart the file has them still; a new version without
    // page 5 keeps that one, marked, and going there says why not.
    {
        TarvikPDFReader window;
        window.load_pdf_file(file);
        QVERIFY(window.is_pdf_loaded);
        QCOMPARE(rowTexts(window.bookmarks->model()),
                 (QStringList{QStringLiteral("Chapter Two \u2014 page 3"), QStringLiteral("The End \u2014 page 5")}));
        // Overwrites the same path, so the bookmarks still belong to the file while page 5 is
        // gone.
        writeBytes(file, makeNavigationPdf(outlinedFixture(4)));
        window.load_pdf_file(file);
        QVERIFY(window.is_pdf_loaded);
        QCOMPARE(rowTexts(window.bookmarks->model()),
                 (QStringList{QStringLiteral("Chapter Two \u2014 page 3"),
                              QStringLiteral("The End \u2014 page 5 (not in this document)")}));
        BookmarkList *list = window.bookmarks->list();
        Q_EMIT list->chosen(1);
        QCOMPARE(window.status_label->text(),
                 QStringLiteral("Bookmark \"The End\" is on page 5, which this document does not have"));
        QCOMPARE(window.session->currentPage(), 1);
        // Deleted with the Delete key.
        list->selectRow(1);
        QTest::keyClick(list->list_view, Qt::Key_Delete);
        QCOMPARE(rowTexts(window.bookmarks->model()), QStringList{QStringLiteral("Chapter Two \u2014 page 3")});
    }
    // Ten thousand in one file: the menu lists those near the page and
    // leads to the tab for all of them.
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.load_pdf_file(file);
    QCOMPARE(window.bookmarks->store()->count(), 1);
    // Adds 9999 to the one left from before, spread over pages 1 to 4, so all of them exist in the
    // four-page file.
    for (int i = 1; i < 10000; ++i)
        window.bookmarks->store()->add(Bookmark{QStringLiteral("b%1").arg(i), NavigationPlace::onPage(1 + i % 4)});
    QVERIFY(window.pdf_view->goToPage(3));
    QTRY_COMPARE(window.session->currentPage(), 3);
    QMenu *menu = window.bookmarks_menu;
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text();
    }
    // Three fixed commands, the nearby bookmarks up to the limit, and the entry for all of them;
    // separators are left out.
    QCOMPARE(entries.size(), 3 + ReaderBookmarks::MENU_ENTRIES + 1);
    QVERIFY(entries.contains(QStringLiteral("Chapter Two \u2014 page 3")));
    QCOMPARE(entries.last(), QStringLiteral("All 10000 Bookmarks..."));
    // Shown again, the menu is rebuilt, not grown.
    Q_EMIT menu->aboutToShow();
    // Separators count here: three commands, a separator, the bookmarks, then another separator
    // and the closing entry.
    QCOMPARE(menu->actions().size(), 3 + 1 + ReaderBookmarks::MENU_ENTRIES + 2);
    menu->actions().last()->trigger();
    QTRY_VERIFY(window.navigation->sidebar()->isVisible());
    QCOMPARE(window.navigation->sidebar()->tabs()->currentWidget(), window.bookmarks->list());
    QCOMPARE(window.bookmarks->model()->rowCount(), 10000);
}

QTEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
