// SyncTeX: forward search shows and tints the box of a source line,
// inverse search starts the editor command with its arguments and no shell,
// and a bad or changed .synctex.gz is handled.

#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/SyncTexFixtures.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "integration/EditorCommand.h"
#include "workflow/SettingsDialog.h"
#include "integration/SyncTexHighlight.h"
#include "integration/SyncTexIndex.h"
#include "integration/SyncTexSearch.h"
#include "view/PDFView.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>


// Each test drives a real reader window, or the editor command or settings dialog alone, and reads
// the outcome where a user would see it. The window tests begin with openWithIndex(), which puts
// main.pdf and its index side by side, builds `_window` and `_search` and waits until the index
// has been read. Forward search is then called directly, while inverse search goes through a mouse
// click on the page area. Results come from the status label, the highlight, the pixels on screen,
// or a file that a recorder script writes. cleanup() drops the search before the window it was
// built on.
class TestSyncTex : public QObject, public WindowTestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void forward_search_shows_the_line_data();
    void forward_search_shows_the_line();
    void inverse_search_runs_the_editor_without_a_shell_data();
    void inverse_search_runs_the_editor_without_a_shell();
    void editor_command_fills_whole_arguments_data();
    void editor_command_fills_whole_arguments();
    void editor_that_cannot_start_is_reported_data();
    void editor_that_cannot_start_is_reported();
    void bad_index_files_turn_synctex_off_data();
    void bad_index_files_turn_synctex_off();
    void index_is_reread_when_it_changes();
    void settings_dialog_sets_the_inverse_search();

private:
    // A window showing main.pdf with SyncTeX on it; false when it did not open.
    bool openWithIndex(const QByteArray &index_bytes);
    // The name is chosen to be awkward: quotes, spaces, and a command substitution that would
    // create a file called `pwned` if a shell expanded it. The data rows repeat the same literal
    // and pass it through path(), so the two must stay identical.
    QString chapter() const { return path(QStringLiteral("chapter \"one\" $(touch pwned).tex")); }
    // A program that writes its arguments, one a line, into `output`.
    QString writeRecorder(const QString &output);
    bool waitForIndex();

    // Points at the window that newWindow() returned by reference. Nothing in this class deletes
    // it.
    TarvikPDFReader *_window = nullptr;
    std::unique_ptr<SyncTexSearch> _search;
};

void TestSyncTex::initTestCase() {}

// Without libsynctex SyncTeX is off; the editor command and the dialog
// are still there.
#define REQUIRE_SYNCTEX()                                                                                       \
    do {                                                                                                       \
        if (!SyncTexIndex::available())                                                                        \
            QSKIP("libsynctex is not installed here: SyncTeX is off");                                         \
    } while (false)

// When this check fails, Qt Test does not run the test function, so the tests can count on a
// working fixture.
void TestSyncTex::init() { QVERIFY(setUp()); }

void TestSyncTex::cleanup()
{
    // The search was constructed from the window's session, view and settings, so it has to go
    // before tearDown().
    _search.reset();
    _window = nullptr;
    tearDown();
}

// True means that the PDF loaded and the reading of the index has ended, not that the index was
// good: the bad index rows expect true here as well.
bool TestSyncTex::openWithIndex(const QByteArray &index_bytes)
{
    FixtureOptions options;
    options.pages = 2;
    const QString pdf = writePdf(path(QStringLiteral("main.pdf")), options);
    // The index is found by the PDF's base name, `main`, and is written before open_file() so that
    // it is there when the document opens.
    writeBytes(path(QStringLiteral("main.synctex.gz")), index_bytes);
    _window = &newWindow(EngineMode::Full);
    _window->resize(900, 1000);
    _window->show();
    _search = std::make_unique<SyncTexSearch>(*_window->session, *_window->pdf_view, *_window->settings);
    _window->open_file(pdf);
    // A PDF that did not load returns false at once, without the wait of up to ten seconds for the
    // index.
    return _window->is_pdf_loaded && waitForIndex();
}

bool TestSyncTex::waitForIndex()
{
    // qWaitFor() keeps the event loop running between checks, so work that reports back through
    // events can finish; after ten seconds it gives up and returns false.
    return QTest::qWaitFor([this] { return _search->index().isReady(); }, 10000);
}

QString TestSyncTex::writeRecorder(const QString &output)
{
    // The space in the name means that a command template must put the program in quotes.
    const QString program = path(QStringLiteral("my editor.sh"));
    QFile file(program);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The script writes to a `.part` file and renames it at the end, so once `output` exists it is
    // complete. The quoted "$@" keeps an argument with spaces whole, and printf puts one argument
    // on a line.
    file.write("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
               + QFile::encodeName(output) + ".part'\nmv '" + QFile::encodeName(output) + ".part' '"
               + QFile::encodeName(output) + "'\n");
    file.close();
    // A script started through its #! line has to be both readable, for the shell, and executable.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// `page` 0 stands for "no place found". `box` is not compared with the highlight's own rectangle;
// it says where the test samples colours.
void TestSyncTex::forward_search_shows_the_line_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("page");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("continuous");
    QTest::newRow("main, by absolute path") << QStringLiteral("main.tex") << 5 << 1 << QRectF(72, 390, 300, 12)
                                            << QStringLiteral("Line 5 of main.tex: page 1") << false;
    QTest::newRow("main, continuous scrolling") << QStringLiteral("main.tex") << 6 << 1 << QRectF(72, 490, 300, 12)
                                                << QStringLiteral("Line 6 of main.tex: page 1") << true;
    QTest::newRow("a line with no box: the nearest one's") << QStringLiteral("main.tex") << 4 << 1
                                                           << QRectF(72, 390, 300, 12)
                                                           << QStringLiteral("Line 4 of main.tex: page 1") << false;
    QTest::newRow("chapter with quotes and spaces, on page 2")
        << QStringLiteral("chapter \"one\" $(touch pwned).tex") << 3 << 2 << QRectF(90, 290, 200, 12)
        << QStringLiteral("Line 3 of chapter \"one\" $(touch pwned).tex: page 2") << false;
    QTest::newRow("chapter, continuous scrolling")
        << QStringLiteral("chapter \"one\" $(touch pwned).tex") << 3 << 2 << QRectF(90, 290, 200, 12)
        << QStringLiteral("Line 3 of chapter \"one\" $(touch pwned).tex: page 2") << true;
    QTest::newRow("a source the PDF was not made from") << QStringLiteral("other.tex") << 5 << 0 << QRectF()
                                                         << QStringLiteral("No place in the document for line 5 of other.tex")
                                                         << false;
}

void TestSyncTex::forward_search_shows_the_line()
{
    REQUIRE_SYNCTEX();
    QFETCH(QString, source);
    QFETCH(int, line);
    QFETCH(int, page);
    QFETCH(QRectF, box);
    QFETCH(QString, status);
    QFETCH(bool, continuous);
    QVERIFY(openWithIndex(gzip(synctexText(chapter()))));
    PDFView &view = *_window->pdf_view;
    view.setContinuousScrolling(continuous);
    // The view starts on the other page, 1 for a target on page 2 and 2 otherwise, so reaching
    // `page` shows that the search moved it.
    if (page == 2)
        view.setCurrentPage(1);
    else
        view.setCurrentPage(2);
    QTRY_VERIFY(view.currentPage() != page);

    _search->forwardSearch(path(QStringLiteral("main.pdf")), line, 0, path(source));
    // Compared without waiting: the index is ready, so the status has to be set by the time
    // forwardSearch() returns.
    QCOMPARE(_window->status_label->text(), status);
    if (page == 0) {
        QVERIFY(!_search->highlight().isShown());
        return;
    }
    QTRY_COMPARE(view.currentPage(), page);
    QTRY_VERIFY(_search->highlight().isShown());
    // The box is tinted on screen; the page beside it is not.
    const QSizeF page_size(612, 792);
    QTRY_VERIFY(!pageAreaImage(view).isNull());
    const auto colourAt = [&](const QPointF &point) {
        return pageAreaImage(view).pixelColor(shownPagePoint(view, point, page_size).toPoint());
    };
    // For the box (72, 390, 300, 12) the centre is (222, 396), so this samples (222, 399). The
    // next sample is 40 below the bottom edge, at (222, 442).
    const QColor inside = colourAt(box.center() + QPointF(0, 3));
    const QColor beside = colourAt(QPointF(box.center().x(), box.bottom() + 40));
    // The tint is recognised by its missing blue: with red at 255, blue must be under 215.
    // Untinted paper has both above 240.
    QVERIFY2(inside.blue() < inside.red() - 40, qPrintable(inside.name()));
    QVERIFY2(beside.blue() > 240 && beside.red() > 240, qPrintable(beside.name()));
}

// A null `modifier_setting` leaves the setting unwritten, which tests the default. `line` 0 means
// that the click must start nothing.
void TestSyncTex::inverse_search_runs_the_editor_without_a_shell_data()
{
    QTest::addColumn<QString>("modifier_setting");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("line");
    QTest::newRow("Ctrl+click on line 5") << QString() << Qt::KeyboardModifiers(Qt::ControlModifier) << 1
                                          << QPointF(150, 396) << QStringLiteral("main.tex") << 5;
    QTest::newRow("Ctrl+click on line 6") << SyncTexSearch::CTRL << Qt::KeyboardModifiers(Qt::ControlModifier) << 1
                                          << QPointF(150, 496) << QStringLiteral("main.tex") << 6;
    QTest::newRow("Shift+click on the chapter, set to Shift")
        << SyncTexSearch::SHIFT << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << QPointF(150, 296)
        << QStringLiteral("chapter \"one\" $(touch pwned).tex") << 3;
    QTest::newRow("Ctrl+click while set to Shift does nothing")
        << SyncTexSearch::SHIFT << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << QPointF(150, 396) << QString()
        << 0;
}

void TestSyncTex::inverse_search_runs_the_editor_without_a_shell()
{
    REQUIRE_SYNCTEX();
    QFETCH(QString, modifier_setting);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(int, page);
    QFETCH(QPointF, point);
    QFETCH(QString, source);
    QFETCH(int, line);
    QVERIFY(openWithIndex(gzip(synctexText(chapter()))));
    const QString output = path(QStringLiteral("arguments.txt"));
    const QString editor = writeRecorder(output);
    // arg() replaces %1 alone, since %l and %f carry no digit; they stay in the text for the
    // editor command to fill in.
    _window->settings->setValue(SyncTexSearch::COMMAND_KEY, QStringLiteral("\"%1\" --line=%l %f").arg(editor));
    if (!modifier_setting.isNull())
        _window->settings->setValue(SyncTexSearch::MODIFIER_KEY, modifier_setting);

    PDFView &view = *_window->pdf_view;
    view.setCurrentPage(page);
    QTRY_COMPARE(view.currentPage(), page);
    // The click position is worked out from where the page is shown, so the page must have an area
    // on screen first.
    QTRY_VERIFY(!shownPageRect(view, page).isEmpty());
    // The spy has to exist before the click, because its count is read straight afterwards without
    // a wait.
    QSignalSpy started(_search.get(), &SyncTexSearch::editorStarted);
    const QPoint at = view.viewportPositionOf(page, point).toPoint();
    QTest::mouseClick(pageArea(view), Qt::LeftButton, held, at);

    if (line == 0) {
        QCOMPARE(started.count(), 0);
        QVERIFY(!QFile::exists(output));
        return;
    }
    QCOMPARE(started.count(), 1);
    // The recorder is a separate process, so its file turns up some time after editorStarted.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The script does not record its own name, so two entries are expected. For the chapter they
    // are `--line=3` and the full path, unbroken in spite of its spaces.
    QCOMPARE(arguments, (QStringList{QStringLiteral("--line=%1").arg(line), path(source)}));
    // Nothing of the file name ran as a command.
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    // A relative `touch` would land in the working directory of the process that ran it, so the
    // test's own directory is checked too.
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestSyncTex::editor_command_fills_whole_arguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("arguments");
    const QString spaced = QStringLiteral("/home/a b/it's \"x\".tex");
    QTest::newRow("file and line apart") << QStringLiteral("kate --line %l %f") << spaced
                                         << QStringList{QStringLiteral("kate"), QStringLiteral("--line"),
                                                        QStringLiteral("42"), spaced};
    QTest::newRow("file and line in one argument") << QStringLiteral("code --goto %f:%l") << spaced
                                                   << QStringList{QStringLiteral("code"), QStringLiteral("--goto"),
                                                                  spaced + QStringLiteral(":42")};
    QTest::newRow("quoted program with spaces")
        << QStringLiteral("\"/opt/My Editor/bin/edit\" \"+%l\" \"%f\"") << QStringLiteral("/a.tex")
        << QStringList{QStringLiteral("/opt/My Editor/bin/edit"), QStringLiteral("+42"), QStringLiteral("/a.tex")};
    // The command is split before it is filled in, and filled-in text is not scanned again.
    // Otherwise this path would break at its space, or its own %l would turn into 42.
    QTest::newRow("a file named like placeholders stays as it is")
        << QStringLiteral("ed %f") << QStringLiteral("/t/%l %f.tex")
        << QStringList{QStringLiteral("ed"), QStringLiteral("/t/%l %f.tex")};
    // Words are divided at spaces alone, so the semicolon stays attached to the file: `%f;`
    // becomes `/a.tex;`.
    QTest::newRow("shell syntax is no more than text")
        << QStringLiteral("ed %f; rm -rf ~ | cat") << QStringLiteral("/a.tex")
        << QStringList{QStringLiteral("ed"), QStringLiteral("/a.tex;"), QStringLiteral("rm"), QStringLiteral("-rf"),
                       QStringLiteral("~"), QStringLiteral("|"), QStringLiteral("cat")};
    // A doubled percent gives a single one, and an unknown placeholder such as %x is left as
    // written.
    QTest::newRow("percent kept") << QStringLiteral("ed 100%% %x") << QStringLiteral("/a.tex")
                                  << QStringList{QStringLiteral("ed"), QStringLiteral("100%"), QStringLiteral("%x")};
    QTest::newRow("empty") << QString() << QStringLiteral("/a.tex") << QStringList();
}

void TestSyncTex::editor_command_fills_whole_arguments()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QCOMPARE(EditorCommand(command).argumentsFor(file, 42), arguments);
}

void TestSyncTex::editor_that_cannot_start_is_reported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such program") << QStringLiteral("no-such-editor-here --line %l %f")
                                     << QStringLiteral("Inverse search: program not found: no-such-editor-here");
    QTest::newRow("no such path, quoted with spaces")
        << QStringLiteral("\"/no where/my editor\" %f")
        << QStringLiteral("Inverse search: program not found: /no where/my editor");
    QTest::newRow("nothing set") << QString()
                                 << QStringLiteral("No inverse search command is set (Settings, SyncTeX)");
}

void TestSyncTex::editor_that_cannot_start_is_reported()
{
    REQUIRE_SYNCTEX();
    QFETCH(QString, command);
    QFETCH(QString, error);
    QVERIFY(openWithIndex(gzip(synctexText(chapter()))));
    // The search was built before this value is written, so it must pick up the command from the
    // settings afterwards.
    _window->settings->setValue(SyncTexSearch::COMMAND_KEY, command);
    PDFView &view = *_window->pdf_view;
    QTRY_VERIFY(!shownPageRect(view, 1).isEmpty());
    QSignalSpy started(_search.get(), &SyncTexSearch::editorStarted);
    QTest::mouseClick(pageArea(view), Qt::LeftButton, Qt::ControlModifier,
                      view.viewportPositionOf(1, QPointF(150, 396)).toPoint());
    QCOMPARE(started.count(), 0);
    QCOMPARE(_window->status_label->text(), error);
}

void TestSyncTex::bad_index_files_turn_synctex_off_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = gzip(synctexText(QStringLiteral("/c.tex")));
    QTest::newRow("gzip cut short") << good.left(good.size() / 2);
    // A gzip header takes at least ten bytes, so six end inside it.
    QTest::newRow("gzip cut in its header") << good.left(6);
    QTest::newRow("not gzip") << QByteArray("\x89PNG\r\n\x1a\n not an index at all", 26);
    QTest::newRow("text, not an index") << QByteArray("Hello\nworld\n");
    QTest::newRow("empty") << QByteArray();
}

void TestSyncTex::bad_index_files_turn_synctex_off()
{
    REQUIRE_SYNCTEX();
    QFETCH(QByteArray, bytes);
    QVERIFY(openWithIndex(bytes));
    QVERIFY(_window->is_pdf_loaded);
    _search->forwardSearch(path(QStringLiteral("main.pdf")), 5, 0, path(QStringLiteral("main.tex")));
    const QString status = _window->status_label->text();
    // Either message will do, because a damaged file may be refused outright or merely yield no
    // place. The prefix comparison leaves out the line and file name.
    QVERIFY2(status == QStringLiteral("No SyncTeX data for main.pdf")
                 || status.startsWith(QStringLiteral("No place in the document")),
             qPrintable(status));
    QVERIFY(!_search->highlight().isShown());
    // isReady() was already true in openWithIndex(); hasIndex() is what tells a usable index from
    // a failed read.
    QVERIFY(!_search->index().hasIndex());
    // A Ctrl+click goes on to the page as without SyncTeX.
    QVERIFY(!_search->inverseSearchAt(_window->pdf_view->viewportPositionOf(1, QPointF(150, 396)).toPoint()));
}

void TestSyncTex::index_is_reread_when_it_changes()
{
    REQUIRE_SYNCTEX();
    QVERIFY(openWithIndex(gzip(synctexText(chapter(), 2))));
    // Page 2 is confirmed first, so that page 1 later on can come from the rewritten file alone.
    QCOMPARE(_search->index().forward(chapter(), 3, 0)->page, 2);
    // The next TeX run moves the chapter's line to page 1.
    QTest::qWait(1100); // a modification time of its own
    writeBytes(path(QStringLiteral("main.synctex.gz")), gzip(synctexText(chapter(), 1)));
    // The order of the conditions matters: the index may be in the middle of a reread, and
    // forward() may have no result, so both are checked before `page` is read.
    QTRY_VERIFY_WITH_TIMEOUT(_search->index().isReady() && _search->index().forward(chapter(), 3, 0)
                                 && _search->index().forward(chapter(), 3, 0)->page == 1,
                             10000);
}

void TestSyncTex::settings_dialog_sets_the_inverse_search()
{
    // An INI file in the test's own folder keeps these values apart from the reader's stored
    // settings.
    QSettings settings(path(QStringLiteral("dialog.conf")), QSettings::IniFormat);
    {
        SettingsDialog dialog(settings, nullptr);
        QCOMPARE(dialog.tabs->tabText(2), QStringLiteral("SyncTeX"));
        QCOMPARE(dialog.inverse_search_edit->text(), QString());
        QCOMPARE(dialog.inverse_search_click->currentText(), QStringLiteral("Ctrl+click"));
        // A preset fills the command in; it can be edited from there.
        const int kate = dialog.inverse_search_presets->findText(QStringLiteral("Kate"));
        // findText() returns -1 for a missing entry, and 0 would be the first entry in the list,
        // so Kate has to come after it.
        QVERIFY(kate > 0);
        dialog.inverse_search_presets->setCurrentIndex(kate);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the test emits it.
        Q_EMIT dialog.inverse_search_presets->activated(kate);
        QCOMPARE(dialog.inverse_search_edit->text(), QStringLiteral("kate --line %l %f"));
        dialog.inverse_search_click->setCurrentIndex(dialog.inverse_search_click->findText(QStringLiteral("Shift+click")));
        QVERIFY(dialog.apply_settings());
    }
    QCOMPARE(settings.value(SyncTexSearch::COMMAND_KEY).toString(), QStringLiteral("kate --line %l %f"));
    QCOMPARE(settings.value(SyncTexSearch::MODIFIER_KEY).toString(), SyncTexSearch::SHIFT);
    // A second dialog on the same settings shows that the stored values are read back, including
    // the modifier turned into its label again.
    SettingsDialog again(settings, nullptr);
    QCOMPARE(again.inverse_search_edit->text(), QStringLiteral("kate --line %l %f"));
    QCOMPARE(again.inverse_search_click->currentText(), QStringLiteral("Shift+click"));
}

QTEST_MAIN(TestSyncTex)
#include "tst_synctex.moc"
