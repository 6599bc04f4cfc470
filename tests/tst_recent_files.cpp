// The recent-files list: its stored JSON form, the add rule, the submenu
// and the clear command, through the list helper and the real main window.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "app/window/TarvikPDFReader.h"
#include "workflow/DocumentPath.h"
#include "workflow/RecentFilesList.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The tests read and plant stored values under this key, so it has to equal the one the window
// saves to and loads from; otherwise storedText() comes back empty.
const QString KEY = QStringLiteral("recent_files");

// QSettings objects opened with the same organisation and application names see one store within a
// process, so a fresh object per call still sees what the window has just written.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// Turns separators into "---", so one list comparison checks the entries, their order and the
// place of the separator.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Finds the first entry whose text matches exactly, icon prefix included, or null. The pointer is
// good only until the menu is rebuilt, which adding, opening or clearing does.
QAction *menuEntry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Builds the text of a file entry from its display name, which may carry folders or a cut-off
// ending.
QString entryText(const QString &name) { return QStringLiteral("📄 ") + name; }
const QString CLEAR_TEXT = QStringLiteral("🗑️ Clear Recent Files");
} // namespace

// Runs each test with a new temporary folder and an emptied store. Windows are built on demand
// through newWindow(), because the constructor already loads the stored list and fills the
// submenu: a test that needs certain stored content has to write it first.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TarvikPDFReader> window;

    // Only computes the path, which makes it the way to name a file that does not exist. fixture()
    // writes a PDF there as well. Both normalise, since the list holds normalised paths and the
    // tests compare them as exact text.
    QString path(const QString &name) const { return DocumentPath::normalised(dir->filePath(name)); }
    QString fixture(const QString &name) { return DocumentPath::normalised(writePdf(dir->filePath(name))); }
    TarvikPDFReader &newWindow()
    {
        // The old window goes before the new one is built; assignment alone would construct the
        // second while the first still lives. References from an earlier call dangle after this.
        window.reset();
        window = std::make_unique<TarvikPDFReader>();
        return *window;
    }
    // A missing key gives an empty string, which differs from the "[]" stored for an emptied list.
    QString storedText() const { return store().value(KEY).toString(); }

private Q_SLOTS:
    void initTestCase() { useEngineMode(EngineMode::Virtual); }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Removes what the previous test stored, before any window of this test can load it.
        QSettings settings = store();
        settings.clear();
        settings.sync();
    }
    void cleanup()
    {
        // The window goes first, so it is no longer alive when the folder with its files is
        // deleted.
        window.reset();
        dir.reset();
    }

    // --- The list helper ---

    void jsonText_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("json");
        // An empty list is still written as an array, not as empty text.
        QTest::newRow("empty") << QStringList{} << "[]";
        // The path has single backslashes and its JSON has doubled ones; the C++ literal doubles
        // them once more, hence four.
        QTest::newRow("windows path") << QStringList{"C:\\Docs\\a.pdf"} << "[\"C:\\\\Docs\\\\a.pdf\"]";
        // Entries are parted by a comma and one space and keep their order: /b stays ahead of /a.
        QTest::newRow("two entries") << QStringList{"/b/x.pdf", "/a/y.pdf"} << "[\"/b/x.pdf\", \"/a/y.pdf\"]";
        QTest::newRow("non-ascii letters")
            << QStringList{QStringLiteral("/home/zoë/文档.pdf")} << "[\"/home/zo\\u00eb/\\u6587\\u6863.pdf\"]";
        // A character above U+FFFF is written as its two UTF-16 surrogates. For U+1F4C4,
        // subtracting 0x10000 leaves 0xF4C4; its upper bits 0x3D give d83d and its lower ten bits
        // 0x0C4 give dcc4.
        QTest::newRow("outside the basic plane")
            << QStringList{QStringLiteral("/tmp/📄.pdf")} << "[\"/tmp/\\ud83d\\udcc4.pdf\"]";
        // Quotes and the tab take the short escapes. DEL (0x7f) is escaped too, although JSON
        // would allow it unescaped.
        QTest::newRow("quotes and controls")
            << QStringList{QStringLiteral("/tmp/say \"hi\"\tnow\x7f.pdf")} << "[\"/tmp/say \\\"hi\\\"\\tnow\\u007f.pdf\"]";
    }
    void jsonText()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, json);
        // Each row is checked in both directions: the exact text written, then the same list read
        // back from it.
        QCOMPARE(RecentFilesList::toJson(list), json);
        QCOMPARE(RecentFilesList::fromStoredValue(QVariant(json)), list);
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("list");
        // An invalid QVariant is what QSettings returns for a key that was never set.
        QTest::newRow("missing") << QVariant() << QStringList{};
        // Text that does not parse as JSON counts as one path, not as an error.
        QTest::newRow("plain text") << QVariant("/old/file.pdf") << QStringList{"/old/file.pdf"};
        // A truncated array is not salvaged element by element; the whole text becomes the single
        // entry.
        QTest::newRow("broken array") << QVariant("[\"/a.pdf\", ") << QStringList{"[\"/a.pdf\", "};
        // The leading 1 would parse alone, but the text as a whole is not one JSON value, so it
        // falls under the plain text rule.
        QTest::newRow("two values") << QVariant("1, 2") << QStringList{"1, 2"};
        // Empty text does not parse either, yet it must give no entry instead of one empty path.
        QTest::newRow("empty text") << QVariant(QString()) << QStringList{};
        // This row and the next three parse as JSON but are not arrays, so they give an empty
        // list; the plain text rule does not apply to them.
        QTest::newRow("object") << QVariant("{\"a\": \"/x.pdf\"}") << QStringList{};
        QTest::newRow("number") << QVariant("42") << QStringList{};
        QTest::newRow("string") << QVariant("\"/x.pdf\"") << QStringList{};
        QTest::newRow("null") << QVariant("null") << QStringList{};
        QTest::newRow("spaced array") << QVariant("  [ \"/x.pdf\" ,\"/y.pdf\"] ") << QStringList{"/x.pdf", "/y.pdf"};
        // Reading does not remove duplicates, so a stored list comes back as it was saved.
        QTest::newRow("duplicates kept") << QVariant("[\"/x.pdf\", \"/x.pdf\"]") << QStringList{"/x.pdf", "/x.pdf"};
        // Elements that are not strings are dropped one by one and the rest keep their order. The
        // nested array is skipped whole, so /y.pdf is not pulled out of it.
        QTest::newRow("non-text elements skipped")
            << QVariant("[\"/x.pdf\", 3, null, [\"/y.pdf\"], \"/z.pdf\"]") << QStringList{"/x.pdf", "/z.pdf"};
        // A value stored as a string list is taken over as it is, without any JSON parsing.
        QTest::newRow("list of texts") << QVariant(QStringList{"/x.pdf", "not checked"})
                                       << QStringList{"/x.pdf", "not checked"};
        QTest::newRow("integer") << QVariant(7) << QStringList{};
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, list);
        QCOMPARE(RecentFilesList::fromStoredValue(stored), list);
    }

    void addingRule()
    {
        // Fills the list to its limit with /f0.pdf to /f9.pdf. The literal sizes below tie the
        // limit to 10, so changing MAX_ENTRIES means changing them too.
        QStringList list;
        for (int i = 0; i < RecentFilesList::MAX_ENTRIES; ++i)
            list.append(QStringLiteral("/f%1.pdf").arg(i));

        // The new path goes in front and the oldest drops off: new, f0 to f8, with f9 gone.
        const QStringList grown = RecentFilesList::withAdded(list, QStringLiteral("/new.pdf"));
        QCOMPARE(grown.size(), 10);
        QCOMPARE(grown.first(), QStringLiteral("/new.pdf"));
        QCOMPARE(grown.last(), QStringLiteral("/f8.pdf"));

        // A path already in the list is moved, not added again: f1, f0, f2 and so on. The size
        // stays 10 and nothing falls off the end.
        const QStringList moved = RecentFilesList::withAdded(list, QStringLiteral("/f1.pdf"));
        QCOMPARE(moved.size(), 10);
        QCOMPARE(moved.mid(0, 3), (QStringList{"/f1.pdf", "/f0.pdf", "/f2.pdf"}));

        // Exact text equality; only the first of stored duplicates goes.
        const QStringList stored{"/a.pdf", "/b.pdf", "/a.pdf"};
        // Taking out the first /a.pdf leaves /b.pdf and /a.pdf; putting the path in front gives
        // three entries again, the later duplicate included.
        QCOMPARE(RecentFilesList::withAdded(stored, QStringLiteral("/a.pdf")), (QStringList{"/a.pdf", "/b.pdf", "/a.pdf"}));
        // A difference in case makes another path, so nothing is removed and the list grows to
        // four.
        QCOMPARE(RecentFilesList::withAdded(stored, QStringLiteral("/A.pdf")),
                 (QStringList{"/A.pdf", "/a.pdf", "/b.pdf", "/a.pdf"}));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // 36 letters plus ".pdf" make exactly 40 characters, the longest name shown whole.
        const QString forty = QString(36, QLatin1Char('n')) + QStringLiteral(".pdf");
        const QString fortyOne = QString(37, QLatin1Char('n')) + QStringLiteral(".pdf");
        QTest::newRow("short") << "/dir/a.pdf" << "a.pdf";
        QTest::newRow("40 characters") << "/dir/" + forty << forty;
        // One character over the limit, the name keeps its first 37 characters and gets three
        // dots, which makes 40 again. The extension is lost in the cut.
        QTest::newRow("41 characters") << "/dir/" + fortyOne << QString(37, QLatin1Char('n')) + "...";
        // Each of these emoji takes two UTF-16 units, so 36 of them have a QString size of 72.
        // Measuring by size() would cut a name that is just 40 code points long.
        QString emoji40;
        for (int i = 0; i < 36; ++i)
            emoji40 += QStringLiteral("📄");
        QTest::newRow("40 code points") << "/dir/" + emoji40 + ".pdf" << emoji40 + ".pdf";
        // 36 emoji, the x and ".pdf" are 41 code points. The first 37 are kept, which ends the cut
        // right after the x and never inside a surrogate pair.
        QTest::newRow("41 code points") << "/dir/" + emoji40 + "x.pdf" << emoji40 + "x..." ;
    }
    void displayName()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(RecentFilesList::displayName(path), shown);
    }

    void displayNamesTellTwinsApart_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("distinct names") << QStringList{"/a/x.pdf", "/b/y.pdf"} << QStringList{"x.pdf", "y.pdf"};
        // Only the names that clash get their parent folder; other.pdf stays bare.
        QTest::newRow("shared name") << QStringList{"/docs/lily/notation.pdf", "/tmp/notation.pdf", "/a/other.pdf"}
                                     << QStringList{"lily/notation.pdf", "tmp/notation.pdf", "other.pdf"};
        // One folder is not enough here, as both would read man/notation.pdf, so a further level
        // is added until they differ.
        QTest::newRow("shared name and folder")
            << QStringList{"/one/man/notation.pdf", "/two/man/notation.pdf", "/two/x.pdf"}
            << QStringList{"one/man/notation.pdf", "two/man/notation.pdf", "x.pdf"};
        // A file in the root has no folder name to add, so its twin is told apart by the leading
        // slash.
        QTest::newRow("name in the root") << QStringList{"/n.pdf", "/home/n.pdf"} << QStringList{"/n.pdf", "home/n.pdf"};
        const QString longName = QString(37, QLatin1Char('L')) + QStringLiteral(".pdf");
        // The limit applies after the folder is added. "abc/" takes 4 of the 37 kept characters,
        // which leaves 33 of the letters before the dots.
        QTest::newRow("long twin names are cut")
            << QStringList{"/abc/" + longName, "/def/" + longName}
            << QStringList{"abc/" + QString(33, QLatin1Char('L')) + "...", "def/" + QString(33, QLatin1Char('L')) + "..."};
    }
    void displayNamesTellTwinsApart()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, shown);
        QCOMPARE(RecentFilesList::displayNames(paths), shown);
    }

    // Two files called notation.pdf in different folders: the menu names
    // each with its folder and shows its full path as a tool tip.
    void menuTellsSameNamedFilesApart()
    {
        TarvikPDFReader &w = newWindow();
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("lily")));
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("manuals")));
        const QString first = fixture(QStringLiteral("lily/notation.pdf"));
        const QString second = fixture(QStringLiteral("manuals/notation.pdf"));
        const QString single = fixture(QStringLiteral("single.pdf"));
        // The latest addition goes to the front, so adding in reverse yields the order first,
        // second, single.
        for (const QString &file : {single, second, first})
            w.add_to_recent_files(file);
        QCOMPARE(menuTexts(w.recent_menu),
                 (QStringList{entryText("lily/notation.pdf"), entryText("manuals/notation.pdf"), entryText("single.pdf"),
                              "---", CLEAR_TEXT}));
        // QMenu does not show the tool tips of its actions by default, so the full paths would
        // stay hidden without this property.
        QVERIFY(w.recent_menu->toolTipsVisible());
        // The result is used without a null check because the text comparison above ends the test
        // if the entry is not there.
        QCOMPARE(menuEntry(w.recent_menu, entryText("lily/notation.pdf"))->toolTip(), first);
        QCOMPARE(menuEntry(w.recent_menu, entryText("manuals/notation.pdf"))->toolTip(), second);
        QCOMPARE(menuEntry(w.recent_menu, entryText("single.pdf"))->toolTip(), single);
    }

    // --- The main window ---

    void addStoresExactJson()
    {
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("résumé.pdf"));
        // The "./" in the path has to vanish: the entry must equal the normalised path, or one
        // file could be listed under several spellings.
        w.add_to_recent_files(dir->filePath(QStringLiteral("./résumé.pdf")));
        QCOMPARE(w.recent_files, QStringList{file});
        // Backslashes in the folder name, if there are any, have to be doubled as in the JSON the
        // window writes.
        const QString escapedDir = QString(dir->path()).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        QCOMPARE(storedText(), QStringLiteral("[\"%1/r\\u00e9sum\\u00e9.pdf\"]").arg(escapedDir));

        // An empty path and a file that does not exist are both ignored, and neither changes the
        // list or the store.
        w.add_to_recent_files(QString());
        w.add_to_recent_files(path(QStringLiteral("missing.pdf")));
        QCOMPARE(w.recent_files, QStringList{file});
        QCOMPARE(RecentFilesList::fromStoredValue(store().value(KEY)), QStringList{file});
    }

    void addKeepsTenNewest()
    {
        TarvikPDFReader &w = newWindow();
        QStringList files;
        // All eleven files must really exist, since adding a missing one does nothing.
        for (int i = 0; i < 11; ++i)
            files.append(fixture(QStringLiteral("f%1.pdf").arg(i)));
        for (int i = 0; i < 10; ++i)
            w.add_to_recent_files(files[i]);
        QCOMPARE(w.recent_files.first(), files[9]);
        QCOMPARE(w.recent_files.last(), files[0]);

        // The eleventh file pushes out files[0], the oldest entry, in the list and in the store
        // alike.
        w.add_to_recent_files(files[10]);
        QCOMPARE(w.recent_files.size(), 10);
        QCOMPARE(w.recent_files.first(), files[10]);
        QVERIFY(!w.recent_files.contains(files[0]));
        QCOMPARE(RecentFilesList::fromStoredValue(store().value(KEY)), w.recent_files);
        QCOMPARE(menuTexts(w.recent_menu).size(), 12); // ten entries, separator, clear
    }

    void openingAnEntryMovesItToFront()
    {
        TarvikPDFReader &w = newWindow();
        const QString a = fixture(QStringLiteral("a.pdf"));
        const QString b = fixture(QStringLiteral("b.pdf"));
        const QString c = fixture(QStringLiteral("c.pdf"));
        for (const QString &file : {c, b, a})
            w.add_to_recent_files(file);
        QCOMPARE(w.recent_files, (QStringList{a, b, c}));

        QAction *entry = menuEntry(w.recent_menu, entryText(QStringLiteral("b.pdf")));
        QVERIFY(entry);
        QCOMPARE(entry->toolTip(), b);
        // Made before the trigger so that any message box shown while opening is recorded; a
        // successful open must show none.
        PromptRecorder prompts;
        // Opening rebuilds the submenu, so the entry pointer is not used again after this call.
        entry->trigger();
        QVERIFY(prompts.records.isEmpty());
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.current_file, b);
        QCOMPARE(w.recent_files, (QStringList{b, a, c}));
        QCOMPARE(menuTexts(w.recent_menu),
                 (QStringList{entryText("b.pdf"), entryText("a.pdf"), entryText("c.pdf"), "---", CLEAR_TEXT}));
    }

    // Through the shown menu, as a user clicks: the entry being clicked is
    // replaced while the menu is still handling the click.
    void clickingEntriesOfShownMenu()
    {
        TarvikPDFReader &w = newWindow();
        const QString a = fixture(QStringLiteral("a.pdf"));
        const QString b = fixture(QStringLiteral("b.pdf"));
        w.add_to_recent_files(b);
        w.add_to_recent_files(a);
        PromptRecorder prompts;

        // A failing QVERIFY in here returns from the lambda alone: the test is marked as failed,
        // but its body goes on with the checks after the call.
        const auto click = [&](const QString &text) {
            w.recent_menu->popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(w.recent_menu));
            QAction *entry = menuEntry(w.recent_menu, text);
            QVERIFY(entry);
            QTest::mouseClick(w.recent_menu, Qt::LeftButton, {}, w.recent_menu->actionGeometry(entry).center());
            // Carries out pending deleteLater() calls now, so that an entry wrongly used after its
            // replacement would show up here and not at some later time.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        click(entryText(QStringLiteral("b.pdf")));
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.current_file, b);
        QCOMPARE(w.recent_files, (QStringList{b, a}));
        QCOMPARE(menuTexts(w.recent_menu), (QStringList{entryText("b.pdf"), entryText("a.pdf"), "---", CLEAR_TEXT}));

        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        prompts.buttons << QMessageBox::Yes;
        click(CLEAR_TEXT);
        // The two records are the question and the notice that follows it, which also shows that
        // opening b.pdf prompted nothing.
        QCOMPARE(prompts.records.size(), 2);
        QVERIFY(w.recent_files.isEmpty());
        QCOMPARE(menuTexts(w.recent_menu), QStringList{"No Recent Files"});
    }

    void menuLeavesOutMissingFiles()
    {
        TarvikPDFReader &w = newWindow();
        // With an empty list the submenu holds a single disabled placeholder, with no separator
        // and no clear command.
        QCOMPARE(menuTexts(w.recent_menu), QStringList{"No Recent Files"});
        QVERIFY(!w.recent_menu->actions().first()->isEnabled());

        const QString longName = QString(37, QLatin1Char('L')) + QStringLiteral(".pdf");
        const QString kept = fixture(QStringLiteral("kept.pdf"));
        const QString longFile = fixture(longName);
        // Sets the list directly because add_to_recent_files() would refuse the missing file. That
        // route does not refresh the submenu, hence the explicit update.
        w.recent_files = {path(QStringLiteral("gone.pdf")), kept, longFile};
        w.update_recent_menu();
        QCOMPARE(menuTexts(w.recent_menu),
                 (QStringList{entryText("kept.pdf"), entryText(QString(37, QLatin1Char('L')) + "..."), "---", CLEAR_TEXT}));
        QCOMPARE(menuEntry(w.recent_menu, entryText(QString(37, QLatin1Char('L')) + "..."))->toolTip(), longFile);

        // When every listed file is missing, the list is still not empty, so the separator and
        // clear command stay and the placeholder does not appear.
        w.recent_files = {path(QStringLiteral("gone.pdf")), path(QStringLiteral("also-gone.pdf"))};
        w.update_recent_menu();
        QCOMPARE(menuTexts(w.recent_menu), (QStringList{"---", CLEAR_TEXT}));
        // Missing files are left out of the submenu only; the list keeps them, so they can show
        // again once the files are back.
        QCOMPARE(w.recent_files.size(), 2);
    }

    void entryWhoseFileWentAway()
    {
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("brief.pdf"));
        w.add_to_recent_files(file);
        // The entry is fetched while the file exists. Removing the file does not refresh the
        // submenu, so the stale entry can still be triggered.
        QAction *entry = menuEntry(w.recent_menu, entryText(QStringLiteral("brief.pdf")));
        QVERIFY(entry);
        QVERIFY(QFile::remove(file));

        PromptRecorder prompts;
        entry->trigger();
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Open Failed"));
        QCOMPARE(prompts.last().text, QStringLiteral("File does not exist"));
        // A failed open leaves the path in the list.
        QCOMPARE(w.recent_files, QStringList{file});
    }

    void saveFailureIsLoggedAndListStillChanges()
    {
        // A folder where the store's file should be makes every write fail.
        const QString storePath = store().fileName();
        // mkpath() cannot create a folder where a regular file stands, so any existing store file
        // has to go first.
        QFile::remove(storePath);
        QVERIFY(QDir().mkpath(storePath));
        // Runs on early returns from failed checks too; a folder left behind would make the writes
        // of later tests fail.
        const auto removeFolder = qScopeGuard([&] { QDir(storePath).removeRecursively(); });
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("doc.pdf"));

        // Capturing begins after the window is built, so lines logged during its start are not
        // counted.
        StdoutCapture capture;
        w.add_to_recent_files(file);
        const QStringList errors = capture.logLines().filter(QStringLiteral("[ERROR] "));

        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("[ERROR] Save recent files failed: ")), qPrintable(errors.first()));
        // A failed save does not undo the addition: the list and submenu change for this session
        // though nothing was stored.
        QCOMPARE(w.recent_files, QStringList{file});
        QCOMPARE(menuTexts(w.recent_menu), (QStringList{entryText("doc.pdf"), "---", CLEAR_TEXT}));
    }

    void malformedStoreIsStillSaved()
    {
        // Qt reads past the broken line and reports a format error, but the
        // write itself succeeds and is no failure.
        const QString storePath = store().fileName();
        // The folder for the settings may not exist yet, and writing the file does not depend on
        // the store having made it.
        QVERIFY(QDir().mkpath(QFileInfo(storePath).path()));
        // The malformed file must be in place before the window is built and opens the store.
        writeBytes(storePath, "[broken\nother=1\n");
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("doc.pdf"));

        StdoutCapture capture;
        w.add_to_recent_files(file);
        QCOMPARE(capture.logLines().filter(QStringLiteral("[ERROR] ")), QStringList());
        QCOMPARE(RecentFilesList::fromStoredValue(store().value(KEY)), QStringList{file});
    }

    void loadsStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("plain text") << QVariant("not json at all") << QStringList{"not json at all"};
        QTest::newRow("empty text") << QVariant(QString()) << QStringList{};
        QTest::newRow("object") << QVariant("{\"recent\": []}") << QStringList{};
        QTest::newRow("number") << QVariant("12") << QStringList{};
        QTest::newRow("list of texts") << QVariant(QStringList{"/x/one.pdf", "/x/two.pdf"})
                                       << QStringList{"/x/one.pdf", "/x/two.pdf"};
    }
    void loadsStoredValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, list);
        {
            // The inner scope destroys this object, which writes out its changes, before the
            // window reads the value.
            QSettings settings = store();
            settings.setValue(KEY, stored);
        }
        TarvikPDFReader &w = newWindow();
        QCOMPARE(w.recent_files, list);
        // A second load must replace the list; appending would double every entry.
        w.load_recent_files();
        QCOMPARE(w.recent_files, list);
        // None of these names an existing file.
        const QStringList expectedMenu =
            list.isEmpty() ? QStringList{"No Recent Files"} : QStringList{"---", CLEAR_TEXT};
        // A list of missing files leaves the separator and clear command, while an empty list
        // gives the placeholder.
        QCOMPARE(menuTexts(w.recent_menu), expectedMenu);
    }

    void roundTripThroughStore()
    {
        const QStringList list{QStringLiteral("C:\\Docs\\a.pdf"), QStringLiteral("/home/zoë/文档.pdf"),
                               QStringLiteral("/tmp/\"q\".pdf")};
        {
            TarvikPDFReader &w = newWindow();
            // These paths stand for files that are not there, so they are set directly and saved
            // by hand instead of being added.
            w.recent_files = list;
            w.save_recent_files();
        }
        QCOMPARE(storedText(), QStringLiteral("[\"C:\\\\Docs\\\\a.pdf\", \"/home/zo\\u00eb/\\u6587\\u6863.pdf\", \"/tmp/\\\"q\\\".pdf\"]"));
        window.reset();
        // The first window is gone by now, so the list can come only from the store.
        TarvikPDFReader &again = newWindow();
        QCOMPARE(again.recent_files, list);
    }

    void clearCommand_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("no") << QMessageBox::No;
        // Closing the question without choosing must count as a refusal, just like No.
        QTest::newRow("dismissed") << QMessageBox::Escape;
        QTest::newRow("yes") << QMessageBox::Yes;
    }
    void clearCommand()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("doc.pdf"));
        w.add_to_recent_files(file);
        // Store and submenu are noted before the command, so that a refusal can be shown to change
        // neither.
        const QString storedBefore = storedText();
        const QStringList menuBefore = menuTexts(w.recent_menu);

        PromptRecorder prompts;
        prompts.buttons << answer;
        QAction *clear = menuEntry(w.recent_menu, CLEAR_TEXT);
        QVERIFY(clear);
        clear->trigger();

        // value(0) gives a default record when nothing was asked, so the comparisons below fail
        // cleanly instead of indexing an empty list.
        const PromptRecord asked = prompts.records.value(0);
        QCOMPARE(asked.kind, PromptRecord::Kind::Question);
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class
        // pointer.
        QCOMPARE(asked.parent, static_cast<QWidget *>(&w));
        QCOMPARE(asked.title, QStringLiteral("Clear Recent Files"));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to clear the recent files list?"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so pressing Enter by habit does not clear the list.
        QCOMPARE(asked.default_button, QMessageBox::No);

        if (answer != QMessageBox::Yes) {
            QCOMPARE(prompts.records.size(), 1);
            QCOMPARE(w.recent_files, QStringList{file});
            QCOMPARE(storedText(), storedBefore);
            QCOMPARE(menuTexts(w.recent_menu), menuBefore);
            return;
        }
        // After Yes, a second prompt confirms the clearing.
        QCOMPARE(prompts.records.size(), 2);
        QCOMPARE(prompts.last().kind, PromptRecord::Kind::Information);
        QCOMPARE(prompts.last().title, QStringLiteral("Cleared"));
        QCOMPARE(prompts.last().text, QStringLiteral("Recent files list cleared"));
        QVERIFY(w.recent_files.isEmpty());
        // Clearing stores an empty array and does not remove the key.
        QCOMPARE(storedText(), QStringLiteral("[]"));
        QCOMPARE(menuTexts(w.recent_menu), QStringList{"No Recent Files"});
    }
};

int main(int argc, char **argv)
{
    // Settings and everything else the window writes go to a private home.
    QTemporaryDir home;
    // Both variables have to be set before QApplication is built, since it picks its platform
    // plugin then. This is why main() is written out instead of using QTEST_MAIN. As home is
    // declared first, it is deleted last, after the tests and the application are gone.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Moves the QStandardPaths locations to separate test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestRecentFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recent_files.moc"
