// Start-up: facility report, the missing-engine question, splash screen,
// the last-resort exception handler and the real executable's console.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/ScriptedEngine.h"
#include "support/StdoutCapture.h"
#include "support/TestFacilities.h"

#include "core/AppConstants.h"
#include "app/CommandLine.h"
#include "core/DeferredEngine.h"
#include "app/DisplayCheck.h"
#include "core/EngineModuleLoader.h"
#include "app/ExceptionHandler.h"
#include "core/FacilityDetection.h"
#include "app/HiddenWindowLayout.h"
#include "app/ImageFormatWarmUp.h"
#include "app/ModernSplashScreen.h"
#include "app/ReaderApplication.h"
#include "app/ReaderStartup.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "document/EarlyPreparation.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "core/PdfEngine.h"
#include "view/PDFView.h"
#include "workflow/WelcomeLabel.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QDir>
#include <QMutexLocker>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QToolBar>
#include <QToolButton>

#include <csignal>
#include <limits>
#include <stdexcept>

#include <signal.h>

namespace merolin_test {
// Sits in a named namespace because the exception test compares the reported type name in full, as
// "merolin_test::RenderFailure". In the unnamed namespace below, the name would carry an extra
// qualifier and the comparison would fail. The inherited constructor passes the message on to
// what().
struct RenderFailure : std::logic_error
{
    using std::logic_error::logic_error;
};
} // namespace merolin_test

namespace {
// Stands in for a loaded engine where only its presence matters.
class PresentEngine : public PdfEngine
{
public:
    QString name() const override { return QStringLiteral("present"); }
    bool canRender() const override { return false; }
    std::unique_ptr<PdfEngineDocument> open(const QString &, QString *) override { return nullptr; }
    std::unique_ptr<PdfRenderCookie> createCookie() override { return nullptr; }
};

// The engine is a function-local static, so the pointer stays valid until the process ends.
// Facilities takes plain engine pointers, and one object can fill both engine fields because the
// report test asks no more than whether they are null.
PresentEngine *presentEngine()
{
    static PresentEngine engine;
    return &engine;
}

// Returns the first reader window among the top-level widgets, or null if none has been built. The
// cast skips other top-level widgets such as the splash screen, so a visible splash does not count
// as a main window.
TarvikPDFReader *findMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TarvikPDFReader *>(widget))
            return window;
    }
    return nullptr;
}

// Kept outside the test function because it is compared in full, line breaks included. A change to
// the wording of the question must be made here too.
const QString ENGINE_MISSING_TEXT = QStringLiteral(
    "No PDF rendering engine detected!\n\nThe program will use virtual mode and cannot display real PDF content."
    "\n\nDo you want to install PDF modules now?");
} // namespace

// Qt Test runs these slots in the order they are declared, and that order matters for the tests
// that look at process-wide state: loaded image plugins and mapped libraries. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row, with init()
// before and cleanup() after each row. Rows share the process, the application object and the
// settings location, so a test that changes facilities, the current folder or a prompt responder
// has to leave them usable for the next.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // First: nothing has read an image yet.
    void image_formats_read_after_their_warm_up_data();
    void image_formats_read_after_their_warm_up();
    void console_lines_per_facility_data();
    void console_lines_per_facility();
    void detection_without_modules();
    // Has to stay ahead of the tests that use the basic engine, because it checks the memory map
    // of the whole process. One earlier load of Poppler makes its first check fail.
    void detection_defers_the_basic_engine();
    void deferred_module_that_does_not_load_data();
    void deferred_module_that_does_not_load();
    void executable_folder_is_this_program_folder();
    void command_line_file_data();
    void command_line_file();
    void command_line_requests_data();
    void command_line_requests();
    void command_line_page_data();
    void command_line_page();
    void qt_options_taken_out_data();
    void qt_options_taken_out();
    void display_check_data();
    void display_check();
    void real_executable_without_display_data();
    void real_executable_without_display();

    void engine_missing_question_data();
    void engine_missing_question();
    void engine_question_comes_before_the_window();
    void start_shows_window_and_opens_command_line_file_data();
    void start_shows_window_and_opens_command_line_file();
    void start_opens_the_page_asked_for_data();
    void start_opens_the_page_asked_for();
    void start_prepares_the_file_while_the_window_is_built_data();
    void start_prepares_the_file_while_the_window_is_built();
    void window_first_frame_shows_the_early_first_page_data();
    void window_first_frame_shows_the_early_first_page();
    void window_first_frame_waits_for_the_open_under_way_data();
    void window_first_frame_waits_for_the_open_under_way();
    void window_laid_out_before_it_shows_knows_the_opening_zoom_data();
    void window_laid_out_before_it_shows_knows_the_opening_zoom();

    void splash_layout();
    void splash_progress_data();
    void splash_progress();
    void splash_icon();
    void splash_animations();

    void uncaught_exception_reaches_program_exception_data();
    void uncaught_exception_reaches_program_exception();
    void throwing_command_leaves_window_working();

    void real_executable_reports_engines_and_ignores_interrupt();
};

// Empties the settings before each row, so that recent files or view settings saved by one row
// cannot change the next. main() has pointed HOME and XDG_CONFIG_HOME at a temporary folder by
// then, which keeps the user's own settings out of reach.
void TestStartup::init() { QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")).clear(); }

// Runs after each row, also after one that a failed check left halfway. It therefore closes
// whatever windows remain instead of relying on the test's own last lines.
void TestStartup::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->close();
    // Some rows select virtual mode or settle facilities on a ScriptedEngine that lives on the
    // test's stack. That engine is already destroyed here, so the full engine is selected again
    // before the next row can reach for it.
    useEngineMode(EngineMode::Full);
}

// The plugins loaded on the warm-up's thread serve the GUI thread once
// it is gone, writing and reading alike.
void TestStartup::image_formats_read_after_their_warm_up_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg") << QByteArray("jpg");
    QTest::newRow("ico") << QByteArray("ico");
}

void TestStartup::image_formats_read_after_their_warm_up()
{
    QFETCH(QByteArray, format);
    { const ImageFormatWarmUp warm_up; }
    // The warm-up object in the line above lives only inside its own braces. Its destructor has
    // finished before the first picture is written, which is the situation this test is about.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QBuffer file;
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(QImageWriter(&file, format).write(picture));
    // Writing leaves the buffer's position at the end, and the reader starts from the current
    // position. Without going back to 0 it would find no data.
    QVERIFY(file.seek(0));
    const QImage read = QImageReader(&file, format).read();
    QCOMPARE(read.size(), picture.size());
    // JPEG is lossy, so the red value at the centre may drift: 193 to 207 pass for the 200 that
    // was painted. A picture that failed to decode has already been caught by the size check.
    QVERIFY(qAbs(QColor(read.pixel(16, 12)).red() - 200) < 8);
}

// The expected lines come in a fixed order: full engine, basic engine, then printing. A missing
// print facility adds a line and a present one adds none. The tray adds no line either way, as the
// row without a tray shows by expecting just the two engine lines.
void TestStartup::console_lines_per_facility_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("basic");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QStringList>("expected");

    const QString full_ok = QStringLiteral("PDF rendering module: MuPDF available");
    const QString full_missing = QStringLiteral("Warning: MuPDF not installed, will use fallback mode");
    const QString basic_ok = QStringLiteral("PDF processing module: Poppler available");
    const QString basic_missing = QStringLiteral("Warning: Poppler not installed, will use basic mode");
    const QString no_print = QStringLiteral("Warning: Print functionality not available");

    QTest::newRow("everything") << true << true << true << true << QStringList{full_ok, basic_ok};
    QTest::newRow("full only, no tray") << true << false << true << false << QStringList{full_ok, basic_missing};
    QTest::newRow("basic only") << false << true << true << true << QStringList{full_missing, basic_ok};
    QTest::newRow("nothing") << false << false << false << false
                             << QStringList{full_missing, basic_missing, no_print};
    QTest::newRow("engines, no print") << true << true << false << true << QStringList{full_ok, basic_ok, no_print};
}

void TestStartup::console_lines_per_facility()
{
    QFETCH(bool, full);
    QFETCH(bool, basic);
    QFETCH(bool, print);
    QFETCH(bool, tray);
    QFETCH(QStringList, expected);

    Facilities facilities;
    facilities.full_engine = full ? presentEngine() : nullptr;
    facilities.basic_engine = basic ? presentEngine() : nullptr;
    facilities.print = print;
    facilities.tray = tray;

    // Capturing starts right before the report, so output from Qt Test or from setting up the row
    // cannot get into the compared lines.
    StdoutCapture capture;
    FacilityDetection::report(facilities);
    // Plain lines: no log prefix, nothing else.
    QCOMPARE(capture.lines(), expected);
}

// Searches a folder that holds no modules, so both engine pointers must be null. Printing and the
// tray must still be reported as present, which shows that they do not depend on engine modules
// being found.
void TestStartup::detection_without_modules()
{
    QTemporaryDir empty_folder;
    const Facilities found = FacilityDetection::detect({empty_folder.path()});
    QVERIFY(!found.full_engine);
    QVERIFY(!found.basic_engine);
    QVERIFY(found.print);
    QVERIFY(found.tray);
}

namespace {
// Looks for the library's name in the list of files that Linux has mapped into this process. The
// answer is also false when the list cannot be opened, so on a system without /proc the closing
// check of the next test fails instead of passing unnoticed.
bool popplerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpoppler");
}
} // namespace

// Beside the full engine, the basic one is checked at start but its
// libraries come into the process only when it is first used.
void TestStartup::detection_defers_the_basic_engine()
{
    // States the precondition on its own, with a message. Otherwise a change in test order would
    // show up further down as if deferral itself had broken.
    QVERIFY2(!popplerMapped(), "an earlier test loaded the basic engine");
    const Facilities found = FacilityDetection::detect({QStringLiteral(MEROLIN_MODULE_DIR)});
    QVERIFY(found.full_engine);
    // The cast tells a deferred wrapper from an engine loaded directly. If detection ever returned
    // the real engine here, the result would be null and the next check would stop the test before
    // isLoaded() is called.
    auto *basic = dynamic_cast<DeferredEngine *>(found.basic_engine);
    QVERIFY(basic);
    QVERIFY(!basic->isLoaded());
    QVERIFY(!popplerMapped());

    QTemporaryDir dir;
    FixtureOptions three_pages;
    three_pages.pages = 3;
    QString error;
    // The first real use of the engine: open() has to bring in the module and then pass the call
    // on. Reading the three pages back shows that the loaded engine does the work, not just that a
    // library was mapped.
    const auto document = basic->open(writePdf(dir.filePath(QStringLiteral("a.pdf")), three_pages), &error);
    QVERIFY2(document, qPrintable(error));
    int pages = 0;
    QVERIFY(document->pageCount(&pages, &error));
    QCOMPARE(pages, 3);
    QVERIFY(basic->isLoaded());
    QVERIFY(popplerMapped());
}

void TestStartup::deferred_module_that_does_not_load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    // The literal is split on purpose. A hexadecimal escape takes as many hex digits as follow it,
    // so in one piece the E of ELF would become part of the number. The bytes begin like a real
    // library and then stop, which gets further than the empty file before being rejected.
    QTest::newRow("not a library") << QByteArray("\x7f" "ELF but nothing more");
}

// Deferral must not postpone the discovery that a module is unusable. A file with the right name
// and bad content is refused when the loader is asked for it, not at the first document.
void TestStartup::deferred_module_that_does_not_load()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    // The file gets the name under which the loader searches for the module. With any other name
    // the result would be the same for a different reason, a file that was not found.
    writeBytes(folder.filePath(QStringLiteral("lib%1.so").arg(BASIC_ENGINE_MODULE)), content);
    QVERIFY(!EngineModuleLoader({folder.path()}).loadDeferred(BASIC_ENGINE_MODULE));
}

// The argument names no folder, so the result can only match if the function finds the program's
// folder by other means than the name it was started under.
void TestStartup::executable_folder_is_this_program_folder()
{
    QCOMPARE(FacilityDetection::executable_folder("ignored"), QCoreApplication::applicationDirPath());
}

// Relative names are expected against the folder that is current when the table is filled. The
// files named here need not exist: the path is worked out without looking at the disk for a
// result.
void TestStartup::command_line_file_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QString here = QDir::currentPath();
    QTest::newRow("no argument") << QStringList{QStringLiteral("reader")} << QString();
    // An empty argument must give an empty result. Resolved like a relative name it would turn
    // into the current folder, and the reader would try to open that.
    QTest::newRow("empty argument") << QStringList{QStringLiteral("reader"), QString()} << QString();
    QTest::newRow("relative") << QStringList{QStringLiteral("reader"), QStringLiteral("docs/a.pdf")}
                              << here + QStringLiteral("/docs/a.pdf");
    QTest::newRow("absolute, extra ignored")
        << QStringList{QStringLiteral("reader"), QStringLiteral("/tmp/b.pdf"), QStringLiteral("/tmp/c.pdf")}
        << QStringLiteral("/tmp/b.pdf");
    // As file managers pass it.
    QTest::newRow("file URL") << QStringList{QStringLiteral("reader"), QStringLiteral("file:///tmp/My%20Files/c.pdf")}
                              << QStringLiteral("/tmp/My Files/c.pdf");
    QTest::newRow("file URL on localhost")
        << QStringList{QStringLiteral("reader"), QStringLiteral("file://localhost/tmp/d.pdf")}
        << QStringLiteral("/tmp/d.pdf");
    // Everything after a lone "--" is a name, so "-e.pdf" is resolved like any other relative
    // file.
    QTest::newRow("name starting with a dash, after --")
        << QStringList{QStringLiteral("reader"), QStringLiteral("--"), QStringLiteral("-e.pdf")}
        << here + QStringLiteral("/-e.pdf");
    QTest::newRow("unknown option is no file")
        << QStringList{QStringLiteral("reader"), QStringLiteral("--bogus")} << QString();
}

void TestStartup::command_line_file()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(ReaderStartup::commandLineFile(arguments), expected);
}

// The action is carried as an int, which test tables and comparisons handle and print without
// further help for the enum.
void TestStartup::command_line_requests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("error");
    using Action = CommandLine::Action;
    // Puts the program name in front, as in a real argument list. The row without arguments still
    // expects Start with no error, so the parser must not take that first element for a file.
    auto with = [](const QStringList &rest) { return QStringList{QStringLiteral("reader")} + rest; };
    QTest::newRow("nothing") << with({}) << int(Action::Start) << QString();
    QTest::newRow("a file") << with({QStringLiteral("a.pdf")}) << int(Action::Start) << QString();
    QTest::newRow("--help") << with({QStringLiteral("--help")}) << int(Action::ShowHelp) << QString();
    QTest::newRow("-h with a file") << with({QStringLiteral("a.pdf"), QStringLiteral("-h")}) << int(Action::ShowHelp)
                                    << QString();
    QTest::newRow("--version") << with({QStringLiteral("--version")}) << int(Action::ShowVersion) << QString();
    QTest::newRow("-v") << with({QStringLiteral("-v")}) << int(Action::ShowVersion) << QString();
    // The unknown option comes first here, so the parser cannot stop at the first problem: a
    // request for help anywhere in the list outranks it.
    QTest::newRow("help beats an unknown option")
        << with({QStringLiteral("--bogus"), QStringLiteral("--help")}) << int(Action::ShowHelp) << QString();
    QTest::newRow("unknown long option") << with({QStringLiteral("--bogus"), QStringLiteral("a.pdf")})
                                         << int(Action::Refuse) << QStringLiteral("Unknown option 'bogus'.");
    // The message quotes the option without its dashes, for short and long options alike.
    QTest::newRow("unknown short option") << with({QStringLiteral("-x")}) << int(Action::Refuse)
                                          << QStringLiteral("Unknown option 'x'.");
    // Qt's own options, before the application object takes them out.
    QTest::newRow("Qt's -reverse is no -v") << with({QStringLiteral("-reverse")}) << int(Action::Refuse)
                                            << QStringLiteral("Unknown option 'reverse'.");
    QTest::newRow("Qt's -platformtheme is no -h")
        << with({QStringLiteral("-platformtheme"), QStringLiteral("gtk3")}) << int(Action::Refuse)
        << QStringLiteral("Unknown option 'platformtheme'.");
    // After "--" even the name of a known option is an ordinary file name, so the result is Start
    // and not ShowVersion.
    QTest::newRow("--version after -- is a file")
        << with({QStringLiteral("--"), QStringLiteral("--version")}) << int(Action::Start) << QString();
}

void TestStartup::command_line_requests()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, error);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.error, error);
    // A refused request must carry no file, even when one was given: the row with "--bogus" and
    // "a.pdf" expects the file to be dropped, so a caller cannot open it by mistake.
    if (request.action == CommandLine::Action::Refuse)
        QVERIFY(request.file.isEmpty());
    if (request.action == CommandLine::Action::ShowVersion)
        QCOMPARE(CommandLine::versionText(), QStringLiteral("Merolin PDF Reader 6.3.0"));
    // The help text is not compared in full. Its first line is fixed, and after that only the ways
    // to name a page and a file have to be mentioned, so the rest can be reworded freely.
    if (request.action == CommandLine::Action::ShowHelp) {
        const QString help = CommandLine::helpText();
        QVERIFY2(help.startsWith(QStringLiteral("Usage: merolin-pdf-reader [options] [file]\n")), qPrintable(help));
        QVERIFY(help.contains(QStringLiteral("--version")));
        QVERIFY(help.contains(QStringLiteral("--page <N>")));
        QVERIFY(help.contains(QStringLiteral("#page=N")));
        QVERIFY(help.contains(QStringLiteral("file://")));
    }
}

void TestStartup::command_line_page_data()
{
    // "HERE" stands for the test's folder, where "odd#page=2.pdf" exists.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page"); // -1000: none
    QTest::addColumn<QString>("error");
    // Marks a request without a page. It must differ from the page numbers in the rows, because 0
    // and -2 are passed on as given and cannot serve as "none".
    const int none = -1000;
    const QString a = QStringLiteral("HERE/a.pdf");
    auto with = [](const QStringList &rest) { return QStringList{QStringLiteral("reader")} + rest; };
    QTest::newRow("no page") << with({QStringLiteral("a.pdf")}) << a << none << QString();
    QTest::newRow("--page in range") << with({QStringLiteral("--page"), QStringLiteral("3"), QStringLiteral("a.pdf")})
                                     << a << 3 << QString();
    // Zero and negative pages are not errors at this stage. The number of pages is unknown until
    // the file is open, so the parser hands them on and start_opens_the_page_asked_for() covers
    // what becomes of them.
    QTest::newRow("--page=0") << with({QStringLiteral("--page=0"), QStringLiteral("a.pdf")}) << a << 0 << QString();
    QTest::newRow("negative") << with({QStringLiteral("a.pdf"), QStringLiteral("--page"), QStringLiteral("-2")}) << a
                              << -2 << QString();
    // 99999999999 does not fit an int, whose largest value is 2147483647 here. It is clamped to
    // that limit instead of being refused or wrapping round, so it still means a page past the
    // end.
    QTest::newRow("beyond any document")
        << with({QStringLiteral("--page"), QStringLiteral("99999999999"), QStringLiteral("a.pdf")}) << a
        << std::numeric_limits<int>::max() << QString();
    // A bad page number refuses the whole request, so the file is expected to be empty although
    // "a.pdf" was given.
    QTest::newRow("not a number") << with({QStringLiteral("--page"), QStringLiteral("two"), QStringLiteral("a.pdf")})
                                  << QString() << none << QStringLiteral("Invalid page number 'two'.");
    QTest::newRow("no value") << with({QStringLiteral("a.pdf"), QStringLiteral("--page")}) << QString() << none
                              << QStringLiteral("Missing value after '--page'.");
    QTest::newRow("#page= on a path") << with({QStringLiteral("a.pdf#page=4")}) << a << 4 << QString();
    // The part after # is read as parameters separated by &, so page=7 is found behind zoom=50 and
    // the zoom has no effect on the request.
    QTest::newRow("#page= among parameters") << with({QStringLiteral("a.pdf#zoom=50&page=7")}) << a << 7 << QString();
    QTest::newRow("#page= not a number") << with({QStringLiteral("a.pdf#page=x")}) << QString() << none
                                         << QStringLiteral("Invalid page number 'x'.");
    QTest::newRow("#page= on a file URL") << with({QStringLiteral("file:///tmp/My%20Files/c.pdf#page=5")})
                                          << QStringLiteral("/tmp/My Files/c.pdf") << 5 << QString();
    // Both ways of naming a page are given, 4 in the fragment and 2 as an option. The option wins,
    // and the fragment is still cut off the file name.
    QTest::newRow("--page over #page=")
        << with({QStringLiteral("a.pdf#page=4"), QStringLiteral("--page"), QStringLiteral("2")}) << a << 2 << QString();
    // The same text could mean page 2 of a file called "odd". Because a file with the complete
    // name exists, the name is taken whole and no page is set.
    QTest::newRow("existing file named with #page=") << with({QStringLiteral("odd#page=2.pdf")})
                                                     << QStringLiteral("HERE/odd#page=2.pdf") << none << QString();
    // A # that is not followed by a page parameter belongs to the file name, even though no such
    // file exists.
    QTest::newRow("# without a page") << with({QStringLiteral("notes#1.pdf")}) << QStringLiteral("HERE/notes#1.pdf")
                                      << none << QString();
}

void TestStartup::command_line_page()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(QString, error);
    QTemporaryDir folder;
    writeBytes(folder.filePath(QStringLiteral("odd#page=2.pdf")), "%PDF-1.4\n");
    const QString previous_folder = QDir::currentPath();
    // Relative names, and the check for an existing file with # in its name, depend on the current
    // folder. It is changed for the parse alone and put back before the comparisons: a failing
    // comparison leaves the function at once, and later tests would then run in a folder that has
    // been deleted.
    QDir::setCurrent(folder.path());
    const CommandLine::Request request = CommandLine::parse(arguments);
    QDir::setCurrent(previous_folder);

    QCOMPARE(request.error, error);
    QCOMPARE(int(request.action), int(error.isEmpty() ? CommandLine::Action::Start : CommandLine::Action::Refuse));
    // Replacing works in place, so it is done on a copy of the fetched value. Rows that expect no
    // file stay empty, since there is no HERE in them to replace.
    QCOMPARE(request.file, QString(file).replace(QStringLiteral("HERE"), folder.path()));
    // Turns an absent page into the table's marker, so that a single comparison covers rows with
    // and without a page.
    QCOMPARE(request.page.value_or(-1000), page);
}

void TestStartup::qt_options_taken_out_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("platform");
    const QString reader = QStringLiteral("reader");
    const QString file = QStringLiteral("a.pdf");
    QTest::newRow("none") << QStringList{reader, file} << QStringList{reader, file} << QString();
    // The value after "-platform" is removed along with the option. Left behind, "offscreen" would
    // be read as the file to open.
    QTest::newRow("platform with its value")
        << QStringList{reader, QStringLiteral("-platform"), QStringLiteral("offscreen"), file}
        << QStringList{reader, file} << QStringLiteral("offscreen");
    // Covers the other spellings: two dashes, a value joined with =, and a flag without a value.
    // "-reverse" must not swallow what comes after it.
    QTest::newRow("double dash and =value, flags")
        << QStringList{reader, QStringLiteral("--platform=xcb"), QStringLiteral("-reverse"),
                       QStringLiteral("-style=Fusion"), file}
        << QStringList{reader, file} << QStringLiteral("xcb");
    // "-display" is one of Qt's own and disappears together with ":1", while the unknown option
    // stays so that the later parse can refuse it.
    QTest::newRow("unknown options stay")
        << QStringList{reader, QStringLiteral("--no-such-option"), QStringLiteral("-display"), QStringLiteral(":1")}
        << QStringList{reader, QStringLiteral("--no-such-option")} << QString();
    // The scan stops at "--". "-platform" after it is a file name, so it remains in the list and
    // no platform value is reported for it.
    QTest::newRow("nothing after -- is an option")
        << QStringList{reader, QStringLiteral("--"), QStringLiteral("-platform"), file}
        << QStringList{reader, QStringLiteral("--"), QStringLiteral("-platform"), file} << QString();
}

void TestStartup::qt_options_taken_out()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rest);
    QFETCH(QString, platform);
    // Removing the options and looking up a value are two separate functions. They are checked on
    // the same arguments because they must agree on what counts as an option, above all after
    // "--".
    QCOMPARE(CommandLine::withoutQtOptions(arguments), rest);
    QCOMPARE(CommandLine::qtOptionValue(arguments, QStringLiteral("platform")), platform);
}

void TestStartup::display_check_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("missing");
    const QString reader = QStringLiteral("reader");
    QTest::newRow("nothing set") << QStringList{reader} << QStringList{} << true;
    QTest::newRow("X11 platform chosen") << QStringList{reader} << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}
                                         << true;
    // A variable that is set but empty counts the same as one that is not set.
    QTest::newRow("empty DISPLAY") << QStringList{reader} << QStringList{QStringLiteral("DISPLAY=")} << true;
    QTest::newRow("DISPLAY") << QStringList{reader} << QStringList{QStringLiteral("DISPLAY=:0")} << false;
    QTest::newRow("WAYLAND_DISPLAY") << QStringList{reader} << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
                                     << false;
    QTest::newRow("-display") << QStringList{reader, QStringLiteral("-display"), QStringLiteral(":1")}
                              << QStringList{} << false;
    // The offscreen platform draws without any display, so its choice alone is enough, whether
    // made in the environment or, as in the next row, on the command line.
    QTest::newRow("offscreen") << QStringList{reader} << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}
                               << false;
    QTest::newRow("-platform offscreen")
        << QStringList{reader, QStringLiteral("-platform"), QStringLiteral("offscreen")} << QStringList{} << false;
    // The command line outranks the environment. With xcb chosen there, the offscreen setting no
    // longer applies and the absent display is reported.
    QTest::newRow("-platform xcb over offscreen")
        << QStringList{reader, QStringLiteral("-platform"), QStringLiteral("xcb")}
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << true;
    // With a list of platforms it cannot be told in advance which one will work. No display is
    // reported missing, and the decision falls when Qt starts.
    QTest::newRow("list with wayland, left to Qt")
        << QStringList{reader} << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb")} << false;
}

void TestStartup::display_check()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);
    // Starts out empty instead of as a copy of the real environment, so the display of the machine
    // running the tests cannot influence the result.
    QProcessEnvironment variables;
    // Splits at the first = only: "DISPLAY=" gives the name DISPLAY and an empty value, which is
    // what the row with an empty DISPLAY needs. Everything behind the first = belongs to the
    // value.
    for (const QString &variable : environment)
        variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    const QString reason = DisplayCheck::missing_display(arguments, variables);
    // The check reports by text: an empty reason means that a window can be opened.
    QCOMPARE(reason.isEmpty(), !missing);
    if (missing)
        QCOMPARE(DisplayCheck::cannot_open_window_text(reason),
                 QStringLiteral("merolin-pdf-reader: cannot open a window: no display (DISPLAY is not set)\n"));
}

// Exit status 2 stands for a command line that was refused, 1 for a missing display and 0 for a
// request answered without a window. The option rows expect no word about the display, so the
// arguments have to be judged before the display is looked for.
void TestStartup::real_executable_without_display_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error_output");
    const QString no_window =
        QStringLiteral("merolin-pdf-reader: cannot open a window: no display (DISPLAY is not set)\n");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--no-such-option")} << 2
        << QStringLiteral("merolin-pdf-reader: Unknown option 'no-such-option'.\n"
                          "Try 'merolin-pdf-reader --help' for more information.\n");
    QTest::newRow("unknown option after a file")
        << QStringList{QStringLiteral("a.pdf"), QStringLiteral("-x")} << 2
        << QStringLiteral("merolin-pdf-reader: Unknown option 'x'.\n"
                          "Try 'merolin-pdf-reader --help' for more information.\n");
    QTest::newRow("a file") << QStringList{QStringLiteral("a.pdf")} << 1 << no_window;
    QTest::newRow("no argument") << QStringList{} << 1 << no_window;
    // command_line_requests() shows that the parser alone refuses "-reverse". Here the program
    // gets as far as the display check, so it must take Qt's options out before parsing.
    QTest::newRow("Qt's own option is no error") << QStringList{QStringLiteral("-reverse")} << 1 << no_window;
    // Asking for the version must work on a machine without a display and leave the error output
    // empty.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << QString();
}

void TestStartup::real_executable_without_display()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error_output);
    QTemporaryDir folder;
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // main() sets QT_QPA_PLATFORM to offscreen for this process, and a child would inherit it. All
    // three variables have to go, or the program would find a way to start and would not report a
    // missing display.
    for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(variable);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    reader.setProcessEnvironment(environment);
    reader.setWorkingDirectory(folder.path());
    reader.start(QStringLiteral(MEROLIN_EXECUTABLE), arguments);
    // Waits up to a minute. If the program opened a window after all, it would keep running and
    // the test would fail here.
    QVERIFY(reader.waitForFinished(60000));
    // Checked before the exit code, because the code means something only if the process ended by
    // itself.
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), status);
    QCOMPARE(QString::fromLocal8Bit(reader.readAllStandardError()), error_output);
}

void TestStartup::engine_missing_question_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("virtual, No") << int(EngineMode::Virtual) << QMessageBox::No
                                 << QStringList{QStringLiteral("PDF Engine Missing")};
    // Closing the question without an answer must count as No, so the second box with the install
    // instructions does not appear.
    QTest::newRow("virtual, dismissed") << int(EngineMode::Virtual) << QMessageBox::Escape
                                        << QStringList{QStringLiteral("PDF Engine Missing")};
    QTest::newRow("virtual, Yes") << int(EngineMode::Virtual) << QMessageBox::Yes
                                  << QStringList{QStringLiteral("PDF Engine Missing"),
                                                 QStringLiteral("Install PDF Modules")};
    // The answer prepared for these rows is Yes. Should the question be asked by mistake, it would
    // be recorded and its title would show up in a list that is expected to be empty.
    QTest::newRow("basic engine") << int(EngineMode::Basic) << QMessageBox::Yes << QStringList();
    QTest::newRow("full engine") << int(EngineMode::Full) << QMessageBox::Yes << QStringList();
}

void TestStartup::engine_missing_question()
{
    QFETCH(int, mode);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, titles);

    useEngineMode(EngineMode(mode));
    PromptRecorder recorder;
    recorder.buttons = {answer};
    ReaderStartup(QStringList()).warnWhenNoEngine();

    QStringList shown;
    for (const PromptRecord &record : recorder.records) {
        shown << record.title;
        // No window exists yet when the question is asked, so no box may name a parent.
        QVERIFY(!record.parent);
    }
    QCOMPARE(shown, titles);
    if (titles.isEmpty())
        return;
    // The titles were found equal and not empty, so there is a first record to read.
    const PromptRecord &question = recorder.records.first();
    QCOMPARE(question.kind, PromptRecord::Kind::Question);
    QCOMPARE(question.text, ENGINE_MISSING_TEXT);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // Two titles occur only in the row answered with Yes: the question and then the note with the
    // command to run.
    if (titles.size() == 2) {
        const PromptRecord &note = recorder.records.at(1);
        QCOMPARE(note.kind, PromptRecord::Kind::Information);
        QCOMPARE(note.text, QStringLiteral("Please run the following command to install PDF modules:\n\n%1\n\n"
                                           "Or use the installation function within the program.")
                                .arg(FULL_ENGINE_INSTALL_HINT));
    }
}

void TestStartup::engine_question_comes_before_the_window()
{
    useEngineMode(EngineMode::Virtual);
    ReaderStartup startup({QStringLiteral("reader")});
    startup.showSplash();

    int splash_value = -1;
    QString splash_text;
    // The three values start out as the opposite of what is expected. If the question were never
    // asked, they would stay that way and the checks below would fail.
    bool window_existed = true;
    UiPrompts::setResponder([&](const PromptRecord &) {
        // Read while the question is being asked, since that is the moment in doubt: afterwards
        // the splash may have moved on and a window may have been built.
        splash_value = startup.splash()->progress_bar->value();
        splash_text = startup.splash()->status_label->text();
        window_existed = findMainWindow() != nullptr;
        PromptAnswer answer;
        answer.button = QMessageBox::No;
        return answer;
    });
    startup.warnWhenNoEngine();
    // The responder refers to local variables of this test. It is removed before the checks,
    // because a failing check returns at once and a later prompt would then write to variables
    // that no longer exist.
    UiPrompts::setResponder({});

    QCOMPARE(splash_value, 0);
    QCOMPARE(splash_text, QStringLiteral("Starting..."));
    QVERIFY(!window_existed);
    QVERIFY(startup.splash()->isVisible());
}

void TestStartup::start_shows_window_and_opens_command_line_file_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("failure");
    QTest::newRow("a PDF") << QStringLiteral("given.pdf") << true << QString();
    QTest::newRow("a missing file") << QStringLiteral("missing.pdf") << false
                                    << QStringLiteral("File does not exist");
    // This file exists but has the wrong content, so it takes a different path from the missing
    // one: the page area is shown first, and the welcome page comes back after the open has
    // failed.
    QTest::newRow("not a PDF") << QStringLiteral("notes.pdf") << false
                               << QStringLiteral("Unable to open PDF file: ");
}

void TestStartup::start_shows_window_and_opens_command_line_file()
{
    QFETCH(QString, argument);
    QFETCH(bool, opens);
    QFETCH(QString, failure);
    QTemporaryDir folder;
    writePdf(folder.filePath(QStringLiteral("given.pdf")), FixtureOptions{.pages = 2});
    writeBytes(folder.filePath(QStringLiteral("notes.pdf")), "plain notes, not a PDF\n");
    const bool exists = QFileInfo::exists(folder.filePath(argument));
    const QString previous_folder = QDir::currentPath();
    // The argument is relative, so the reader has to be started with the right folder as the
    // current one.
    QDir::setCurrent(folder.path());

    PromptRecorder recorder;
    ReaderStartup startup({QStringLiteral("reader"), argument});
    startup.showSplash();
    startup.startMainWindow();
    // Put back before the event loop runs, and so before the file is opened. The open can succeed
    // only if the relative name was turned into a full path while the folder was still current.
    QDir::setCurrent(previous_folder);

    TarvikPDFReader *window = startup.window();
    QVERIFY(window->isVisible());
    // The progress must have reached its end by the time startMainWindow() returns, although the
    // file is not open yet.
    QCOMPARE(startup.splash()->progress_bar->value(), 100);
    QCOMPARE(startup.splash()->status_label->text(), QStringLiteral("Startup complete!"));
    // The file opens and the splash closes only once the event loop runs.
    QVERIFY(window->current_file.isEmpty());
    QVERIFY(startup.splash()->isVisible());
    // Meanwhile a window about to show a file shows the page area, not a
    // welcome page about to go, whose text is never laid out.
    QWidget *first_page = exists ? static_cast<QWidget *>(window->pdf_view) : window->welcome_page;
    QCOMPARE(window->view_stack->currentWidget(), first_page);
    if (exists)
        QVERIFY(window->welcome_label->text().isEmpty());
    // Runs the event loop until the splash closes. The checks that follow expect the open to have
    // finished, well or badly, by that moment.
    QTRY_VERIFY(!startup.splash()->isVisible());

    if (opens) {
        // The window records the full path, although just the file name was given.
        QCOMPARE(window->current_file, folder.filePath(argument));
        QCOMPARE(window->total_pages, 2);
        QVERIFY(recorder.records.isEmpty());
        QVERIFY(window->welcome_label->text().isEmpty());
        // Closing the file brings the welcome page, filled in for the first time.
        window->pdf_document->close();
        QCOMPARE(window->view_stack->currentWidget(), static_cast<QWidget *>(window->welcome_page));
        QTRY_VERIFY(window->welcome_label->text().contains(QStringLiteral("System Status")));
        return;
    }
    // A file that does not open leaves the welcome page, filled in.
    QVERIFY(!window->is_pdf_loaded);
    // One failed open gives one message. A second would mean that the failure was reported again
    // on the way back to the welcome page.
    QCOMPARE(recorder.records.size(), 1);
    QVERIFY2(recorder.records.first().text.startsWith(failure), qPrintable(recorder.records.first().text));
    QCOMPARE(window->view_stack->currentWidget(), static_cast<QWidget *>(window->welcome_page));
    QVERIFY(window->welcome_label->text().contains(QStringLiteral("System Status")));
}

namespace {
// The open document's first page rendered directly at the zoom the view
// shows it at; null if it cannot be rendered.
QImage firstPageAsRenderedAtTheViewZoom(TarvikPDFReader *window)
{
    // Serves as the reference for the tests that compare the picture on screen. It renders page 0
    // through the same engine document with the same factors as the view, zoom times raster scale,
    // so that both pictures have equal size and can be compared pixel by pixel.
    QImage image;
    QString error;
    // The render worker uses the same engine document, so the lock has to be held for the whole
    // render. It is released on return, also when rendering fails.
    QMutexLocker locker(&window->pdf_document->engineLock());
    if (!window->pdf_document->engineDocument()->renderPage(
            0, window->pdf_view->zoomFactor() * PDFRenderWorker::RASTER_SCALE_PER_ZOOM, nullptr, &image, &error))
        return QImage();
    return image;
}
} // namespace

void TestStartup::start_prepares_the_file_while_the_window_is_built_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QString>("password");
    // The scripted engine counts how often a file is opened, so it serves the plain row. The
    // protected file goes through the real engine instead, and that row checks the number of
    // password prompts.
    QTest::newRow("plain file") << true << QString();
    QTest::newRow("password-protected file") << false << QStringLiteral("secret");
}

// The file named on the command line is prepared, and its first page
// rendered, while the window is built; the open after show() takes that
// over: the file is opened once, the page shown is the page as the view
// renders it (and not rendered again), and a password is still asked for
// once, after show().
void TestStartup::start_prepares_the_file_while_the_window_is_built()
{
    QFETCH(bool, scripted);
    QFETCH(QString, password);
    // Declared before the startup object and therefore destroyed after it. The facilities keep the
    // engine's address, and the window and its document still use it while they are taken down.
    ScriptedEngine engine;
    if (scripted)
        settle_facilities(Facilities{&engine, nullptr, false, false});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("early.pdf"));
    if (scripted)
        writeBytes(file, ScriptedEngine::versionedFile(1));
    else
        writePdf(file, FixtureOptions{.pages = 3, .user_password = password});
    PromptRecorder recorder;
    // Prepares one answer for the password prompt. In the plain row no prompt may use it, as the
    // count of records further down confirms.
    recorder.passwords << password;

    ReaderStartup startup({QStringLiteral("reader"), file});
    // Called before the splash and the window, so that the preparation has the whole time of
    // building them to work in.
    startup.startPreparing(file);
    startup.showSplash();
    startup.startMainWindow();
    TarvikPDFReader *window = startup.window();
    QVERIFY(recorder.records.isEmpty()); // nothing asked before the window shows
    QTRY_VERIFY(window->is_pdf_loaded);
    PDFView *view = window->pdf_view;
    // Waits for both conditions: a picture may already be there while a render is still running,
    // and the comparison below needs the final one.
    QTRY_VERIFY(!view->currentPixmap().isNull() && !view->isRendering());

    // The page rendered early is the one shown: the view started no render
    // of its own for it only to throw it away.
    QCOMPARE(view->renderScheduler().abortedCount(), 0);
    QCOMPARE(window->total_pages, 3);
    // Asking once is the point here. A preparation that prompted on its own, or an open that lost
    // the password, would change the count.
    QCOMPARE(recorder.records.size(), password.isEmpty() ? 0 : 1);
    if (scripted)
        QCOMPARE(engine.script().opens.load(), 1);
    // The first page as the view renders it itself at the zoom it shows.
    const QImage expected = firstPageAsRenderedAtTheViewZoom(window);
    QVERIFY(!expected.isNull());
    // Both pictures are brought to one format first. Images in different formats do not compare
    // equal, and the trip through a pixmap may change the format without changing a colour.
    QCOMPARE(view->currentPixmap().toImage().convertToFormat(QImage::Format_RGB888),
             expected.convertToFormat(QImage::Format_RGB888));
    window->close();
    startup.splash()->close();
}

namespace {
// Gives an empty array when the file cannot be opened. A settings file that has not been written
// yet is therefore simply one that does not contain the text looked for.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the page area of a window is about to put on screen, taken at its
// first paint, with what the settings file held on disk by then.
class FirstPaintProbe : public QObject
{
public:
    // The filter goes on the viewport and not on the view, because a scroll area paints its
    // contents there. The window is held by a plain pointer and has to outlive the painting.
    FirstPaintProbe(TarvikPDFReader *window)
        : _window(window)
    {
        window->pdf_view->graphicsView()->viewport()->installEventFilter(this);
    }
    bool painted = false;
    bool loaded = false;
    QString page_text;
    QString zoom_text;
    QImage page;
    QByteArray settings_on_disk;

protected:
    // A filter sees the event before the widget does, so the values are those the frame is about
    // to be drawn from. Returning false lets the paint event go on, and the window draws as it
    // would without the probe.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first paint is recorded. Later ones would overwrite the very state that the
        // tests ask about.
        if (event->type() != QEvent::Paint || painted)
            return false;
        painted = true;
        PDFView *view = _window->pdf_view;
        loaded = _window->is_pdf_loaded;
        page_text = view->page_info_label->text();
        zoom_text = view->zoom_label->text();
        // Reads the file itself instead of asking the settings object, which also knows values
        // that it has not written to disk yet.
        settings_on_disk = fileContents(_window->settings->fileName());
        const QRectF area = view->scene->sceneRect();
        // An empty scene has no page to draw, so the picture stays null and tells the test that
        // nothing was shown.
        if (!area.isEmpty()) {
            // The scene is drawn at one pixel per unit into an image of its own size. Scroll
            // position and window size therefore play no part when it is compared with the
            // rendered page.
            page = QImage(area.size().toSize(), QImage::Format_RGB888);
            page.fill(Qt::black);
            QPainter painter(&page);
            view->scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        }
        return false;
    }

private:
    TarvikPDFReader *_window;
};
} // namespace

void TestStartup::window_first_frame_shows_the_early_first_page_data()
{
    QTest::addColumn<bool>("file_changes");
    QTest::newRow("file unchanged") << false;
    QTest::newRow("file rewritten before the open") << true;
}

// A first page rendered before the window reaches the screen comes with the
// window's first frame, with the controls of the document it belongs to:
// drawn ahead of the open, or held until the open is done. The open then
// shows that same page. Should the file change in between, the open takes
// it away again and opens what is there now. What the open
// writes to the settings (its folder, the recent files) waits for that frame
// instead of holding it up, and reaches the disk once it is drawn.
void TestStartup::window_first_frame_shows_the_early_first_page()
{
    QFETCH(bool, file_changes);
    QTemporaryDir folder;
    const QString file = writePdf(folder.filePath(QStringLiteral("early.pdf")), FixtureOptions{.pages = 3});
    PromptRecorder recorder;

    ReaderStartup startup({QStringLiteral("reader"), file});
    startup.startPreparing(file);
    startup.showSplash();
    startup.startMainWindow();
    TarvikPDFReader *window = startup.window();
    EarlyPreparation *preparation = window->early_preparation;
    QVERIFY(preparation);
    // Only the preparation's own messages are handled: the window has not
    // drawn a frame yet.
    QDeadlineTimer deadline(20000);
    // Running the normal event loop here would also draw the window. Results from other threads
    // arrive as queued calls, so just those addressed to the preparation are delivered, with a
    // short sleep between rounds until the page is there or 20 seconds have passed.
    while (preparation->renderedFirstPage().image.isNull() && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(preparation, QEvent::MetaCall);
        QThread::msleep(2);
    }
    // Kept in a variable of its own, because the open takes the preparation over and the picture
    // is still needed for comparison after that.
    const EarlyPreparation::FirstPage early = preparation->renderedFirstPage();
    QVERIFY(!early.image.isNull());
    // Rewritten after the early page was rendered and before the event loop can start the open.
    // The new page count, 5 instead of 3, tells in the labels which version is being shown.
    if (file_changes)
        writePdf(file, FixtureOptions{.pages = 5, .page_texts = {QStringLiteral("Rewritten")}});
    // Installed before the event loop gets to run, so the first paint cannot slip past it.
    FirstPaintProbe probe(window);

    QTRY_VERIFY(window->is_pdf_loaded);
    QVERIFY(recorder.records.isEmpty());
    QTRY_VERIFY(probe.painted);
    // Drawn before the open (the early page) or held until it was done (the
    // page opened): never a page without the controls of its document.
    const bool drawn_after_open = probe.loaded;
    // Only a frame drawn after the open of a rewritten file may say 5. With the file unchanged, or
    // with the early page drawn ahead of the open, the label must say 3.
    QCOMPARE(probe.page_text, drawn_after_open && file_changes ? QStringLiteral("Page 1 of 5") : QStringLiteral("Page 1 of 3"));
    // Leaves out the one case in which the first frame shows the new content and so cannot equal
    // the early picture.
    if (!drawn_after_open || !file_changes)
        QCOMPARE(probe.page, early.image.convertToFormat(QImage::Format_RGB888));

    PDFView *view = window->pdf_view;
    QTRY_VERIFY(!view->currentPixmap().isNull() && !view->isRendering());
    QCOMPARE(window->total_pages, file_changes ? 5 : 3);
    QCOMPARE(view->page_info_label->text(), file_changes ? QStringLiteral("Page 1 of 5") : QStringLiteral("Page 1 of 3"));
    // The same size of page: the open keeps the zoom the first frame showed.
    QCOMPARE(view->zoom_label->text(), probe.zoom_text);
    const QImage expected = firstPageAsRenderedAtTheViewZoom(window);
    QVERIFY(!expected.isNull());
    QCOMPARE(view->currentPixmap().toImage().convertToFormat(QImage::Format_RGB888),
             expected.convertToFormat(QImage::Format_RGB888));
    // Proves that rewriting the file really changes the picture. Were both versions to look alike,
    // the comparisons above could not tell a stale page from a fresh one.
    QCOMPARE(expected == early.image, !file_changes);
    // The temporary folder has a name of its own, so finding it in the settings file means that
    // the entries of this very open were written.
    const QByteArray folder_name = QFileInfo(folder.path()).fileName().toUtf8();
    QVERIFY(!probe.settings_on_disk.contains(folder_name));
    // The write happens some time after the frame, so it is waited for. Together with the check
    // before, this fixes the order: first the frame, then the disk.
    QTRY_VERIFY(fileContents(window->settings->fileName()).contains(folder_name));
    window->close();
    startup.splash()->close();
}

void TestStartup::window_first_frame_waits_for_the_open_under_way_data()
{
    QTest::addColumn<bool>("page_comes_in_time");
    QTest::newRow("page rendered within the wait") << true;
    QTest::newRow("page rendered after the wait") << false;
}

// When the window is about to draw its first frame while the open begun at
// start-up still waits for its first page, the frame waits for the open, a
// moment at most: the window then appears with the opened document rather
// than empty and again a moment later. A page that takes longer does not
// keep the window off the screen.
void TestStartup::window_first_frame_waits_for_the_open_under_way()
{
    QFETCH(bool, page_comes_in_time);
    ScriptedEngine engine;
    settle_facilities(Facilities{&engine, nullptr, false, false});
    {
        // Renders run on another thread and read the script too, so it is changed under its mutex.
        // The braces end the lock before the preparation starts, or the render would be stuck on
        // the mutex instead of on the held page.
        std::unique_lock locker(engine.script().mutex);
        engine.script().held_pages = {1};
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("slow.pdf"));
    writeBytes(file, ScriptedEngine::versionedFile(1));
    PromptRecorder recorder;

    ReaderStartup startup({QStringLiteral("reader"), file});
    startup.startPreparing(file);
    startup.showSplash();
    startup.startMainWindow();
    TarvikPDFReader *window = startup.window();
    // However slowly the test runs, a page in time comes within the wait.
    if (page_comes_in_time)
        window->first_frame_hold_ms = 60000;
    FirstPaintProbe probe(window);

    // The open waits for the page in an event loop of its own: the test
    // acts from a timer, which that loop runs too.
    bool painted_while_waiting = true;
    // Becomes true once the situation under test has really occurred. Its check at the end keeps
    // the test from passing when the render finished before the window was ready.
    bool waited = false;
    QTimer step;
    step.setInterval(2);
    QObject::connect(&step, &QTimer::timeout, [&] {
        // Takes the mutex just for reading the counter. Holding it longer would block the render
        // thread whose progress is being watched.
        const bool render_waits = [&] {
            std::unique_lock locker(engine.script().mutex);
            return engine.script().held_entered > 0;
        }();
        // Samples once, at the first tick at which the window is exposed and the render is being
        // held. From then on a first frame is due, so any paint already recorded would be one that
        // did not wait for the open.
        if (!waited && window->windowHandle()->isExposed() && render_waits) {
            waited = true;
            painted_while_waiting = probe.painted;
        }
        // The two rows part here. For the page in time, the render is let go at once, while the
        // frame still waits. For the late page, it is let go only after a paint has been seen, so
        // the window must have given up waiting by itself.
        if (waited && (page_comes_in_time || probe.painted)) {
            // Stopped before the release, so that no further tick can release the engine a second
            // time.
            step.stop();
            engine.release();
        }
    });
    step.start();
    QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded, 20000);
    QVERIFY(waited);
    QVERIFY(!painted_while_waiting);
    QTRY_VERIFY(probe.painted);
    // In the first row the first frame must already show the opened document. In the second it
    // must have been drawn before the open was done.
    QCOMPARE(probe.loaded, page_comes_in_time);
    if (page_comes_in_time) {
        QCOMPARE(probe.page_text, QStringLiteral("Page 1 of 3"));
        // Reads the version back out of the drawn picture. The label alone could be right while
        // the page area was still empty.
        QCOMPARE(ScriptedEngine::versionOf(probe.page), 1);
    }
    window->close();
    startup.splash()->close();
}

void TestStartup::window_laid_out_before_it_shows_knows_the_opening_zoom_data()
{
    QTest::addColumn<QSize>("window_size");
    QTest::addColumn<QSizeF>("page_points");
    QTest::newRow("default window, portrait page") << QSize(1200, 800) << QSizeF(612, 792);
    QTest::newRow("default window, landscape page") << QSize(1200, 800) << QSizeF(842, 595);
    QTest::newRow("smaller window, portrait page") << QSize(950, 650) << QSizeF(595, 842);
}

// The first page can be rendered before the window is on screen: laid out
// while still hidden, the window gives the zoom the page will open at once
// it shows.
void TestStartup::window_laid_out_before_it_shows_knows_the_opening_zoom()
{
    QFETCH(QSize, window_size);
    QFETCH(QSizeF, page_points);
    TarvikPDFReader window(nullptr, nullptr);
    // The size is set while the window is hidden, since the zoom depends on the room that the page
    // area gets.
    window.resize(window_size);
    window.view_stack->setCurrentWidget(window.pdf_view);
    // Zero means that the zoom is not known yet. A hidden window has not been laid out, and a
    // figure based on its provisional size would render the first page at the wrong scale.
    QCOMPARE(window.pdf_view->openingZoom(page_points), 0.0);

    // Lays the window out without showing it. From here on the zoom has to be the final one, so it
    // is kept and compared with the value after show().
    HiddenWindowLayout::settle(window);
    const double before_show = window.pdf_view->openingZoom(page_points);
    QVERIFY(before_show > 0);
    // Laid out for that page, the window shows the page's scroll bar from
    // its first frame on, and the page still fits as it would have.
    window.pdf_view->reserveFirstPageArea(page_points, before_show);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.pdf_view->graphicsView()->verticalScrollBar()->isVisible());
    QVERIFY(!window.pdf_view->graphicsView()->horizontalScrollBar()->isVisible());
    // If the scroll bar or anything else changed the room for the page on showing, the zoom would
    // differ and a page rendered early would have to be rendered again.
    QCOMPARE(window.pdf_view->openingZoom(page_points), before_show);
}

void TestStartup::start_opens_the_page_asked_for_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("page_field");
    QTest::addColumn<QString>("status");
    const QString opened = QStringLiteral("Opened three.pdf, 3 pages");
    const QString file = QStringLiteral("three.pdf");
    QTest::newRow("in range") << QStringList{QStringLiteral("--page"), QStringLiteral("2"), file}
                              << QStringLiteral("Page 2/3") << opened;
    QTest::newRow("the last") << QStringList{QStringLiteral("--page=3"), file} << QStringLiteral("Page 3/3") << opened;
    // A page outside the document is moved to the nearest one that exists, here within 1 to 3: 0
    // and -4 lead to page 1, and 999 to page 3. The status line names the number asked for as well
    // as the page shown.
    QTest::newRow("0") << QStringList{QStringLiteral("--page=0"), file} << QStringLiteral("Page 1/3")
                       << QStringLiteral("Page 0 does not exist; showing page 1 of 3");
    QTest::newRow("negative") << QStringList{QStringLiteral("--page"), QStringLiteral("-4"), file}
                              << QStringLiteral("Page 1/3") << QStringLiteral("Page -4 does not exist; showing page 1 of 3");
    QTest::newRow("beyond the last") << QStringList{QStringLiteral("--page"), QStringLiteral("999"), file}
                                     << QStringLiteral("Page 3/3")
                                     << QStringLiteral("Page 999 does not exist; showing page 3 of 3");
    QTest::newRow("#page= on the path") << QStringList{QStringLiteral("three.pdf#page=2")} << QStringLiteral("Page 2/3")
                                        << opened;
    QTest::newRow("#page= on a file URL") << QStringList{QStringLiteral("URL#page=3")} << QStringLiteral("Page 3/3")
                                          << opened;
}

void TestStartup::start_opens_the_page_asked_for()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, page_field);
    QFETCH(QString, status);
    QTemporaryDir folder;
    const QString pdf = writePdf(folder.filePath(QStringLiteral("three.pdf")), FixtureOptions{.pages = 3});
    // The full file URL is known only after the folder has been made, so the table holds a
    // placeholder. "URL#page=3" becomes the URL of three.pdf with the fragment behind it.
    arguments.replaceInStrings(QStringLiteral("URL"), QUrl::fromLocalFile(pdf).toString());
    const QString previous_folder = QDir::currentPath();
    QDir::setCurrent(folder.path());

    PromptRecorder recorder;
    ReaderStartup startup(QStringList{QStringLiteral("reader")} + arguments);
    // Called without showSplash() before it, so the main window must also start when there is no
    // splash to update.
    startup.startMainWindow();
    QDir::setCurrent(previous_folder);

    TarvikPDFReader *window = startup.window();
    // The open waits for the event loop, so this check runs the loop until the file is there. The
    // labels are compared right after it and must be final by then.
    QTRY_COMPARE(window->current_file, pdf);
    QCOMPARE(window->page_info_label->text(), page_field);
    QVERIFY2(window->status_label->text().startsWith(status), qPrintable(window->status_label->text()));
    // A page that does not exist is mentioned in the status line alone and must not bring up a
    // dialog.
    QVERIFY(recorder.records.isEmpty());
}

void TestStartup::splash_layout()
{
    ModernSplashScreen splash;
    QVERIFY(splash.isVisible());
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::SplashScreen));
    QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
    // Equal minimum and maximum sizes make the splash a fixed 600 by 400.
    QCOMPARE(splash.minimumSize(), QSize(600, 400));
    QCOMPARE(splash.maximumSize(), QSize(600, 400));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred by halving the space left over. An available area of 800 by 800 gives the position
    // (100, 200).
    QCOMPARE(splash.pos(), QPoint((available.width() - 600) / 2, (available.height() - 400) / 2));

    QCOMPARE(splash.background_container->objectName(), QStringLiteral("splashBackground"));
    QVERIFY(splash.background_container->styleSheet().contains(QStringLiteral("#splashBackground")));
    QVERIFY(splash.background_container->styleSheet().contains(QStringLiteral("stop:0 #1e3c72")));
    QCOMPARE(splash.title_label->text(), APP_NAME);
    QCOMPARE(splash.subtitle_label->text(), STARTUP_MOTTO);
    QCOMPARE(splash.version_label->text(), QStringLiteral("Version v6.3.0"));
    QCOMPARE(splash.status_label->text(), QStringLiteral("Starting..."));
    QVERIFY(splash.copyright_label->text().contains(COMPANY));

    QCOMPARE(splash.progress_bar->minimum(), 0);
    QCOMPARE(splash.progress_bar->maximum(), 100);
    QCOMPARE(splash.progress_bar->value(), 0);
    QVERIFY(!splash.progress_bar->isTextVisible());
    QCOMPARE(splash.progress_bar->height(), 6);

    // Top to bottom: icon and title, version, bar, status, notice.
    auto top = [&](QWidget *widget) { return widget->mapTo(&splash, QPoint(0, 0)).y(); };
    // Positions are taken relative to the splash itself. The labels may sit in different
    // containers, where their own y values could not be compared.
    QVERIFY(top(splash.icon_label) < top(splash.version_label));
    QVERIFY(top(splash.version_label) < top(splash.progress_bar));
    QVERIFY(top(splash.progress_bar) < top(splash.status_label));
    QVERIFY(top(splash.status_label) < top(splash.copyright_label));
    // The title's place (where its slide-in ends) is right of the icon's.
    QVERIFY(splash.title_animation->endValue().toPoint().x() > splash.icon_animation->endValue().toRect().right());
}

void TestStartup::splash_progress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value only keeps the text") << QString() << QStringLiteral("Starting...");
    QTest::newRow("value and text") << QStringLiteral("x") << QStringLiteral("x");
}

void TestStartup::splash_progress()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ModernSplashScreen splash;
    // An empty text means "keep the present one", so the first row still expects "Starting..."
    // after this call.
    splash.update_progress(40, text);
    QCOMPARE(splash.progress_bar->value(), 40);
    QCOMPARE(splash.status_label->text(), expected);
    // Without a text argument only the bar moves: the value goes from 40 to 55 and the earlier
    // text stays.
    splash.update_progress(55);
    QCOMPARE(splash.progress_bar->value(), 55);
    QCOMPARE(splash.status_label->text(), expected);
}

void TestStartup::splash_icon()
{
    const QImage icon = ModernSplashScreen::create_app_icon().toImage();
    QCOMPARE(icon.size(), QSize(80, 80));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);   // outside the rounded corner
    QCOMPARE(qAlpha(icon.pixel(79, 79)), 0);
    // A point near the left edge at half height, clear of the rounded corners. It must be fully
    // opaque and more blue than red.
    const QColor edge = icon.pixelColor(5, 40);
    QCOMPARE(edge.alpha(), 255);
    QVERIFY(edge.blue() > edge.red());
}

void TestStartup::splash_animations()
{
    ModernSplashScreen splash;
    QCOMPARE(splash.title_animation->targetObject(), splash.title_label);
    QCOMPARE(splash.title_animation->propertyName(), QByteArray("pos"));
    QCOMPARE(splash.title_animation->duration(), 800);
    QCOMPARE(splash.title_animation->easingCurve().type(), QEasingCurve::OutCubic);
    // The title slides in from 100 pixels to the left of its final place, at the same height.
    QCOMPARE(splash.title_animation->startValue().toPoint(),
             splash.title_animation->endValue().toPoint() - QPoint(100, 0));

    QCOMPARE(splash.icon_animation->targetObject(), splash.icon_label);
    QCOMPARE(splash.icon_animation->propertyName(), QByteArray("geometry"));
    QCOMPARE(splash.icon_animation->duration(), 1000);
    QCOMPARE(splash.icon_animation->easingCurve().type(), QEasingCurve::OutBack);
    const QRect placed = splash.icon_animation->endValue().toRect();
    QCOMPARE(placed.size(), QSize(80, 80));
    // The icon drops in from 50 pixels above its final place and keeps its size on the way.
    QCOMPARE(splash.icon_animation->startValue().toRect(), placed.translated(0, -50));

    // Both animations run as soon as the splash has been constructed, without a call to start
    // them.
    QCOMPARE(splash.title_animation->state(), QAbstractAnimation::Running);
    QCOMPARE(splash.icon_animation->state(), QAbstractAnimation::Running);
    // This easing curve overshoots its target before settling, so the label's geometry says
    // nothing until the animation has stopped.
    QTRY_COMPARE(splash.icon_animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(splash.icon_label->geometry(), placed);
}

void TestStartup::uncaught_exception_reaches_program_exception_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("standard") << 0 << QStringLiteral("std::runtime_error") << QStringLiteral("disk full");
    QTest::newRow("own class") << 1 << QStringLiteral("merolin_test::RenderFailure") << QStringLiteral("bad page");
    // An int has no what(), so a fixed phrase takes the place of the message while the type name
    // is still reported.
    QTest::newRow("not an exception class") << 2 << QStringLiteral("int")
                                            << QStringLiteral("no message available");
}

void TestStartup::uncaught_exception_reaches_program_exception()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(QString, message);

    PromptRecorder recorder;
    StdoutCapture capture;
    QObject context;
    bool after_ran = false;
    // Thrown from a timer so that the exception leaves a callback run by the event loop, with no
    // caller in between that could catch it.
    QTimer::singleShot(0, &context, [kind] {
        if (kind == 0)
            throw std::runtime_error("disk full");
        if (kind == 1)
            throw merolin_test::RenderFailure("bad page");
        throw 7;
    });
    // Queued behind the throwing timer. It can only run if the loop survived the exception, so
    // waiting for it proves that and also ensures the report has been made.
    QTimer::singleShot(0, &context, [&after_ran] { after_ran = true; });
    QTRY_VERIFY(after_ran); // the loop went on after the failure

    QCOMPARE(recorder.records.size(), 1);
    const PromptRecord &box = recorder.last();
    QCOMPARE(box.kind, PromptRecord::Kind::Exception);
    QCOMPARE(box.title, QStringLiteral("Program Exception"));
    QCOMPARE(box.text, QStringLiteral("An unexpected error occurred"));
    QCOMPARE(box.informative_text, QStringLiteral("Error type: %1\nError message: %2").arg(type, message));
    // The detailed text ends the way a traceback does, with the type and the message in one line.
    // What comes before that line is left open.
    QVERIFY(box.detailed_text.endsWith(type + QStringLiteral(": ") + message));
    QVERIFY(!box.parent);
    // The details also go to the console in full, so the failure can still be read there after the
    // dialog is gone.
    QVERIFY(capture.text().contains(QStringLiteral("Program exception:\n") + box.detailed_text + QLatin1Char('\n')));
}

void TestStartup::throwing_command_leaves_window_working()
{
    PromptRecorder recorder;
    TarvikPDFReader window;
    window.show();
    auto *command_button = new QToolButton(&window);
    command_button->setGeometry(0, 0, 20, 20);
    // A child added to a window that is already visible stays hidden until it is shown, and the
    // click below needs a visible button.
    command_button->show();
    connect(command_button, &QToolButton::clicked, &window,
            [] { throw std::runtime_error("command failed"); });

    QTest::mouseClick(command_button, Qt::LeftButton);
    // The click is delivered before mouseClick() returns, so the failure has been reported by now
    // and nothing has to be waited for.
    QCOMPARE(recorder.records.size(), 1);
    QCOMPARE(recorder.last().informative_text,
             QStringLiteral("Error type: std::runtime_error\nError message: command failed"));

    // Input still reaches the window's own commands.
    QToolButton *open_button = nullptr;
    // The toolbar's buttons are searched by their text, since it offers no direct way to this one
    // here. A changed label makes the check below fail with a null pointer instead of clicking
    // something else.
    for (QToolButton *button : window.main_toolbar->findChildren<QToolButton *>()) {
        if (button->text() == QStringLiteral("Open"))
            open_button = button;
    }
    QVERIFY(open_button);
    QTest::mouseClick(open_button, Qt::LeftButton);
    QCOMPARE(recorder.records.size(), 2);
    // The file prompt shows that the click ran the real Open command and that the second record is
    // not another exception report.
    QCOMPARE(recorder.last().kind, PromptRecord::Kind::OpenFile);
    QVERIFY(window.isVisible());
}

void TestStartup::real_executable_reports_engines_and_ignores_interrupt()
{
    const QString module = QStringLiteral(MEROLIN_MODULE_DIR "/libmerolin-engine-poppler.so");
    // Without the module the expected console lines cannot appear, so the test is skipped instead
    // of failing in a build that leaves it out.
    if (!QFile::exists(module))
        QSKIP("The basic engine module is not built here");

    // The program is copied to a folder of its own with just the basic module beside it. In the
    // build folder it might find the full engine too, and the first line would then differ.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("merolin-pdf-reader"));
    QVERIFY(QFile::copy(QStringLiteral(MEROLIN_EXECUTABLE), program));
    QVERIFY(QFile::copy(module, folder.filePath(QStringLiteral("libmerolin-engine-poppler.so"))));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("config"))));

    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Stated explicitly although main() sets it as well, because this test needs the program to
    // keep running without a display until the signal is sent.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    reader.setProcessEnvironment(environment);
    reader.setWorkingDirectory(folder.path());
    // Keeps messages on the error output away from the standard output, where the first two lines
    // are compared by position.
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.start(program, {});
    QVERIFY2(reader.waitForStarted(), qPrintable(reader.errorString()));

    QByteArray output;
    const QByteArray started = "[INFO] Starting Merolin PDF Reader v6.3.0";
    // Output arrives in pieces, so it is collected until the start message is complete. The second
    // condition ends the loop if the program dies early, and the checks below then show what it
    // had printed.
    while (!output.contains(started) && reader.state() == QProcess::Running) {
        reader.waitForReadyRead(1000);
        output += reader.readAllStandardOutput();
    }
    const QList<QByteArray> lines = output.split('\n');
    // Ensures that the two lines read by index below exist. On failure it prints the whole output,
    // which says more than a missing line would.
    QVERIFY2(lines.size() >= 3, output.constData());
    // The module beside the executable is found; MuPDF is not there.
    QCOMPARE(lines.at(0), QByteArray("Warning: MuPDF not installed, will use fallback mode"));
    QCOMPARE(lines.at(1), QByteArray("PDF processing module: Poppler available"));
    QVERIFY(output.contains(started));

    // Ctrl+C keeps its default effect: the process ends, no dialog, no report.
    ::kill(reader.processId(), SIGINT);
    QVERIFY(reader.waitForFinished(30000));
    // QProcess reports a process ended by a signal as a crash. A normal exit here would mean that
    // the program had caught the interrupt and shut itself down.
    QCOMPARE(reader.exitStatus(), QProcess::CrashExit);
    // Collects what was written between the last read and the end, so that a report printed in
    // reaction to the signal would be noticed.
    output += reader.readAllStandardOutput();
    QVERIFY(!output.contains("Program exception"));
}

int main(int argc, char **argv)
{
    // Declared first and therefore removed last, after the application and the tests have stopped
    // using the folder.
    QTemporaryDir home;
    // The environment has to be in place before the application object exists, because Qt picks
    // its platform when that object is constructed. The real executables started by the tests
    // begin from these values as well.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The reader's own application class is needed here: the tests for uncaught exceptions depend
    // on its event loop going on after a handler has thrown.
    ReaderApplication app(argc, argv);
    useEngineMode(EngineMode::Full);
    TestStartup test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
