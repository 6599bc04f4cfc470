// Opening and closing documents through the real main window, headless,
// with every box answered by the prompt recorder.

#include "support/EventCounter.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "app/window/TarvikPDFReader.h"
#include "session/DocumentSession.h"
#include "workflow/WelcomeLabel.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"
#include "workflow/DocumentPath.h"
#include "workflow/FileSizeText.h"
#include "workflow/ReaderPreferences.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <memory>

// Drives the real main window headless through opening, closing, page turning, zooming, key
// presses and drops, and checks the session, labels, tabs and stored settings afterwards. Most
// tests make a window, write PDFs into the test's own folder, open one through openCleanly() and
// then act by a direct call, a sent event or an emitted signal. Message boxes and file dialogs are
// answered from lists in the prompt recorder, so answers must be queued before the call that asks.
// The declaration here lets EngineMode travel in a QVariant, which the test data tables need.
Q_DECLARE_METATYPE(EngineMode)

namespace {
// Window title while nothing is open. With a document the tests expect this text followed by " - "
// and the bare file name.
const QString PLAIN_TITLE = QStringLiteral("%1 v%2").arg(APP_NAME, APP_VERSION);

// Makes a fresh settings object on each call. QSettings cannot be copied, so this relies on the
// returned temporary being built in place. Objects for the same organisation and application share
// their values within the process, so what a test writes here can be read elsewhere at once.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// Delivers the key straight to the widget and waits for it to be handled, without needing focus or
// an active window. An ignored key climbs through the parent widgets up to the window, so the
// result tells whether anyone on that path accepted it.
bool sendKey(QWidget *target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Sends one wheel step aimed at the middle of the widget and returns whether it was accepted. The
// delta is in eighths of a degree, so 120 is one notch of an ordinary mouse wheel (15 degrees),
// and positive means away from the user.
bool sendWheel(QWidget *target, int vertical_delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, vertical_delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// The caller owns the result. Drag and drop events only borrow their mime data, so it has to live
// until the event has been handled; the tests hold it in a unique_ptr declared before the event.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}
} // namespace

// QObject must stay the first base, because moc requires it. Only the functions under the private
// slots section are run as tests; those above it are helpers. A slot named with a trailing _data
// fills the table for its namesake, which then runs once for each row.
class TestOpenClose : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // Writes a PDF into the test's folder and returns its path. Tests that don't give a page count
    // rely on the default of three in their expected texts, such as "Page 2/3".
    QString fixture(const QString &name, int pages = 3)
    {
        FixtureOptions options;
        options.pages = pages;
        return writePdf(path(name), options);
    }
    // Opens `file` in the window, which must succeed without any box.
    void openCleanly(TarvikPDFReader &w, const QString &file)
    {
        // The index the next box would get. If the open does raise one, the check below reports
        // that box's text; value() is used because with no new box this index is past the end,
        // where it gives an empty record.
        const qsizetype before = prompts->records.size();
        w.open_file(file);
        QVERIFY2(prompts->records.size() == before, qPrintable(prompts->records.value(before).text));
        // A failed check returns from this helper only and not from the test that called it,
        // though the test is still marked as failed.
        QVERIFY(w.is_pdf_loaded);
        prompts->clear();
    }
    // The full resting state of a window without a document. It is used for a new window, after a
    // cancelled file dialog and after a close, so a field that a close must reset belongs here.
    void verifyNoDocumentState(TarvikPDFReader &w)
    {
        QVERIFY(!w.is_pdf_loaded);
        QVERIFY(w.current_file.isEmpty());
        QCOMPARE(w.total_pages, 0);
        QCOMPARE(w.session->currentPage(), 1);
        QCOMPARE(w.session->zoomFactor(), 1.0);
        // QCOMPARE wants both sides to have the same type, hence the cast of the page to a plain
        // QWidget pointer here and in the other tests.
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.welcome_page));
        QCOMPARE(w.windowTitle(), PLAIN_TITLE);
        QVERIFY(!w.close_action->isEnabled());
        QVERIFY(!w.close_btn->isEnabled());
        QCOMPARE(w.file_info_label->text(), QString());
        QCOMPARE(w.page_info_label->text(), QString());
        QCOMPARE(w.zoom_label->text(), QStringLiteral("100%"));
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void fileSizeText_data()
    {
        // The column type must match the streamed type exactly, which is why each number below is
        // wrapped in qint64; a bare int would not be accepted for this column.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("largest bytes") << qint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("rounds to nearest") << qint64(1587) << "1.5 KB"; // 1.5498
        QTest::newRow("rounds up") << qint64(1588) << "1.6 KB";         // 1.5508
        // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays
        // in KB, and 1023.999 then rounds to 1024.0.
        QTest::newRow("largest kilobytes") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.0 MB";
        // Starting with a qint64 keeps the whole product in 64 bits, as 3221225472 does not fit a
        // 32-bit int. Megabytes are the largest unit, so three gigabytes show as 3072.0 MB.
        QTest::newRow("large") << qint64(3) * 1024 * 1024 * 1024 << "3072.0 MB";
    }
    void fileSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileSizeText::format(bytes), text);
    }

    // Fixes the order of the stacked pages as well: the welcome page at index 0, wrapping its
    // label, and the page area at index 1.
    void startsWithoutDocument()
    {
        TarvikPDFReader &w = newWindow();
        verifyNoDocumentState(w);
        QCOMPARE(w.view_stack->count(), 2);
        QCOMPARE(w.view_stack->widget(0), static_cast<QWidget *>(w.welcome_page));
        QCOMPARE(w.welcome_page->widget(), static_cast<QWidget *>(w.welcome_label));
        QCOMPARE(w.view_stack->widget(1), static_cast<QWidget *>(w.pdf_view));
        QCOMPARE(w.welcome_label->alignment(), Qt::AlignCenter);
    }

    void openSucceeds_data()
    {
        // The status message and the file information name the engine separately, and the two
        // differ outside full mode. In virtual mode the status says "virtual mode" while the
        // information field says "Basic mode".
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QString>("status_engine");
        QTest::addColumn<QString>("info_engine");
        QTest::newRow("full") << EngineMode::Full << FULL_ENGINE_LABEL << FULL_ENGINE_LABEL;
        QTest::newRow("basic") << EngineMode::Basic << BASIC_ENGINE_LABEL << "Basic mode";
        QTest::newRow("virtual") << EngineMode::Virtual << "virtual mode" << "Basic mode";
    }
    void openSucceeds()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QString, status_engine);
        QFETCH(QString, info_engine);
        TarvikPDFReader &w = newWindow(mode);
        // Rows whose engine was not built in are skipped. The virtual row has no such condition
        // and runs in every build.
        if ((mode == EngineMode::Full && !FULL_ENGINE_AVAILABLE()) || (mode == EngineMode::Basic && !BASIC_ENGINE_AVAILABLE()))
            QSKIP("engine module not built");
        // A path with ".." must come out normalised.
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        const QString file = fixture(QStringLiteral("doc.pdf"));
        // The folder "sub" is really created, since a path through "sub/.." can only be followed
        // on a POSIX file system if "sub" exists. The file itself lies one level up, so the
        // expected path has no "sub" in it.
        const QString given = path(QStringLiteral("sub/../doc.pdf"));
        const QString normalised = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());

        openCleanly(w, given);

        QCOMPARE(w.current_file, normalised);
        QCOMPARE(w.total_pages, w.pdf_document->pageCount());
        QCOMPARE(w.total_pages, 3);
        QCOMPARE(w.session->currentPage(), 1);
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));
        QCOMPARE(w.windowTitle(), PLAIN_TITLE + QStringLiteral(" - doc.pdf"));
        QVERIFY(w.close_action->isEnabled());
        QVERIFY(w.close_btn->isEnabled());
        QCOMPARE(w.status_label->text(), QStringLiteral("Opened doc.pdf, 3 pages, using %1 engine").arg(status_engine));
        QCOMPARE(w.file_info_label->text(), QStringLiteral("doc.pdf | %1 | 3 pages | %2")
                                                .arg(FileSizeText::format(QFileInfo(file).size()), info_engine));
        // A plain open leaves the page field empty; it gets its text when the view reports a page,
        // as pageAndZoomFields() shows.
        QCOMPARE(w.page_info_label->text(), QString());
        // Still 100% because the event loop has not run since the open, so the delayed fit to the
        // window has not yet changed the zoom.
        QCOMPARE(w.zoom_label->text(), QStringLiteral("100%"));
        QCOMPARE(w.recent_files, QStringList{normalised});
        QCOMPARE(store().value(QStringLiteral("last_open_dir")).toString(), QFileInfo(given).absolutePath());
    }

    // Runs the dialog twice. With no path queued the recorder acts as a user who cancels, which
    // must leave the window and the settings untouched; with a path queued the chosen file opens.
    void openDialog()
    {
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("doc.pdf"));

        w.open_file(); // cancelled
        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::OpenFile);
        QCOMPARE(prompts->last().parent, static_cast<QWidget *>(&w));
        QCOMPARE(prompts->last().title, QStringLiteral("Open PDF File"));
        // In a record of a file dialog the text field holds the start folder. It is empty while no
        // folder has been remembered, and equals last_open_dir in the second round.
        QCOMPARE(prompts->last().text, QString());
        QCOMPARE(prompts->last().filter, QStringLiteral("PDF Files (*.pdf);;All Files (*.*)"));
        QVERIFY(!store().contains(QStringLiteral("last_open_dir")));
        verifyNoDocumentState(w);

        store().setValue(QStringLiteral("last_open_dir"), dir->path());
        prompts->paths << file;
        w.open_file();
        QCOMPARE(prompts->records.size(), 2);
        QCOMPARE(prompts->last().text, dir->path());
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.current_file, DocumentPath::normalised(file));
    }

    void missingOrEmptyFileKeepsDocument_data()
    {
        QTest::addColumn<bool>("create_empty");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << "File does not exist";
        QTest::newRow("empty") << true << "File is empty";
    }
    // A file refused before any engine looks at it must cost the user nothing: the earlier
    // document stays loaded and shown. The bad file lies in a folder of its own so that the
    // remembered folder can be told from that of the good file.
    void missingOrEmptyFileKeepsDocument()
    {
        QFETCH(bool, create_empty);
        QFETCH(QString, message);
        TarvikPDFReader &w = newWindow();
        const QString good = fixture(QStringLiteral("good.pdf"));
        openCleanly(w, good);
        QDir(dir->path()).mkdir(QStringLiteral("other"));
        const QString bad = path(QStringLiteral("other/bad.pdf"));
        if (create_empty)
            writeBytes(bad, QByteArray());

        w.open_file(bad);

        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Warning);
        QCOMPARE(prompts->last().parent, static_cast<QWidget *>(&w));
        QCOMPARE(prompts->last().title, QStringLiteral("Open Failed"));
        QCOMPARE(prompts->last().text, message);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(w.pdf_document->isLoaded());
        QCOMPARE(w.current_file, DocumentPath::normalised(good));
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));
        QCOMPARE(w.windowTitle(), PLAIN_TITLE + QStringLiteral(" - good.pdf"));
        QVERIFY(w.close_action->isEnabled());
        // The refused open also replaces the earlier "Opened good.pdf" message, so the status
        // reads "Ready" although a document is still open.
        QCOMPARE(w.status_label->text(), QStringLiteral("Ready"));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        // The folder is remembered even though the open failed, so the next file dialog starts
        // where the user last tried. The recent files, checked next, do not take in the refused
        // file.
        QCOMPARE(store().value(QStringLiteral("last_open_dir")).toString(), path(QStringLiteral("other")));
        QCOMPARE(w.recent_files, QStringList{DocumentPath::normalised(good)});
    }

    // A file that cannot be opened, for whatever reason, leaves the open
    // document open and shown; one the engine finds no readable page in is
    // not "opened" either.
    void refusedFileKeepsPrevious_data()
    {
        QTest::addColumn<EngineMode>("mode");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason"); // empty: the engine's words
        FixtureOptions no_pages;
        // Makes a file that is otherwise built like the normal fixture but gives its page count as
        // 0.
        no_pages.count_text = "0";
        const QByteArray whole = makePdf();
        QTest::newRow("text file, virtual mode")
            << EngineMode::Virtual << QByteArray("just some text, no header\n") << "File is not a valid PDF";
        QTest::newRow("text file, MuPDF")
            << EngineMode::Full << QByteArray("just some text, no header\n") << "File is not a valid PDF";
        QTest::newRow("header only, MuPDF") << EngineMode::Full << QByteArray("%PDF-1.4\n") << QString();
        // Keeps the header and the first objects but drops all from 20 bytes before the first
        // "/Type /Page" onwards. The search text also matches "/Type /Pages", so the cut falls
        // before whichever of the two comes first.
        QTest::newRow("cut before the page, MuPDF")
            << EngineMode::Full << whole.left(whole.indexOf("/Type /Page") - 20) << QString();
        QTest::newRow("no pages, MuPDF") << EngineMode::Full << makePdf(no_pages) << "The document has no pages";
        QTest::newRow("no pages, poppler") << EngineMode::Basic << makePdf(no_pages) << "The document has no pages";
    }
    void refusedFileKeepsPrevious()
    {
        QFETCH(EngineMode, mode);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TarvikPDFReader &w = newWindow(mode);
        const QString good = fixture(QStringLiteral("good.pdf"));
        openCleanly(w, good);
        // Moves off page 1 so that a document which was silently reset or read again would show up
        // as page 1 in the check on the current page below.
        w.pdf_view->setCurrentPage(2);
        const QString bad = writeBytes(path(QStringLiteral("bad.pdf")), content);

        w.open_file(bad);

        QCOMPARE(prompts->records.size(), 1);
        QCOMPARE(prompts->last().kind, PromptRecord::Kind::Warning);
        QCOMPARE(prompts->last().title, QStringLiteral("Open Failed"));
        QVERIFY2(prompts->last().text.startsWith(QStringLiteral("Unable to open PDF file: ")),
                 qPrintable(prompts->last().text));
        // When the engine supplies the wording, which may vary with its library, the test asks
        // only that some reason follows the fixed prefix. Rows with a reason of their own are
        // compared in full.
        QVERIFY(prompts->last().text.size() > QStringLiteral("Unable to open PDF file: ").size());
        if (!reason.isEmpty())
            QCOMPARE(prompts->last().text, QStringLiteral("Unable to open PDF file: ") + reason);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(w.pdf_document->isLoaded());
        QCOMPARE(w.current_file, DocumentPath::normalised(good));
        QCOMPARE(w.total_pages, 3);
        QCOMPARE(w.session->currentPage(), 2);
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));
        QCOMPARE(w.windowTitle(), PLAIN_TITLE + QStringLiteral(" - good.pdf"));
        QVERIFY(w.close_action->isEnabled());
        QCOMPARE(w.status_label->text(), QStringLiteral("Ready"));
        QCOMPARE(w.recent_files, QStringList{DocumentPath::normalised(good)});
    }

    // In its own tab the first file is still open and is shown again; in
    // one tab it is read again.
    void reopeningReloadsAndMovesToFront_data()
    {
        QTest::addColumn<bool>("new_tabs");
        QTest::addColumn<QString>("page_text");
        // Going back to a tab that is still open shows its page text again. Reading the file anew
        // in the same tab leaves the field empty, as after any first open.
        QTest::newRow("in new tabs") << true << QStringLiteral("Page 1/2");
        QTest::newRow("in the same tab") << false << QString();
    }
    void reopeningReloadsAndMovesToFront()
    {
        QFETCH(bool, new_tabs);
        QFETCH(QString, page_text);
        // Written before the window is made, so the setting is in place whenever the window reads
        // it.
        store().setValue(ReaderPreferences::OPEN_IN_NEW_TABS_KEY, new_tabs);
        TarvikPDFReader &w = newWindow();
        const QString first = fixture(QStringLiteral("first.pdf"), 2);
        const QString second = fixture(QStringLiteral("second.pdf"), 4);
        openCleanly(w, first);
        openCleanly(w, second);
        // Page 3 does not exist in the two-page first file, so a page number carried over from the
        // second document would be caught.
        w.pdf_view->setCurrentPage(3);
        openCleanly(w, first);
        QCOMPARE(w.tabs().size(), new_tabs ? 2 : 1);
        QCOMPARE(w.total_pages, 2);
        QCOMPARE(w.session->currentPage(), 1);
        QCOMPARE(w.page_info_label->text(), page_text);
        // The latest file comes first and a file is listed once: after three opens the list has
        // gone from first, to second and first, to first and second.
        QCOMPARE(w.recent_files, (QStringList{DocumentPath::normalised(first), DocumentPath::normalised(second)}));
    }

    // An open starts by closing what was shown; the window goes straight
    // to the new document's page area, without the welcome page between.
    void openGoesStraightToThePageArea_data()
    {
        QTest::addColumn<bool>("another_open");
        QTest::newRow("from the welcome page") << false;
        QTest::newRow("over another document") << true;
    }
    void openGoesStraightToThePageArea()
    {
        QFETCH(bool, another_open);
        TarvikPDFReader &w = newWindow();
        if (another_open)
            openCleanly(w, fixture(QStringLiteral("first.pdf"), 2));
        QList<QWidget *> shown;
        // Declared after the list it guards, so it is destroyed first and the connection is gone
        // before the list is.
        const QObject listening; // ends the listening with the test
        // Connected only after the first document is open, so just the changes made by the open
        // under test are recorded. Exactly one entry is expected; a detour over the welcome page
        // would add another.
        connect(w.view_stack, &QStackedWidget::currentChanged, &listening,
                [&w, &shown](int index) { shown << w.view_stack->widget(index); });
        openCleanly(w, fixture(QStringLiteral("second.pdf"), 4));
        // Over another document, the new one comes in a tab of its own.
        QCOMPARE(shown, QList<QWidget *>{static_cast<QWidget *>(w.pdf_view)});
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));
    }

    // Goes through the three outcomes in turn: nothing open and so no question, the answer No
    // which changes nothing, and the answer Yes which returns the window to its resting state. No
    // is also the default button, so a stray Return does not close the file.
    void closeCommand()
    {
        TarvikPDFReader &w = newWindow();
        w.close_current_file(); // nothing open: no box
        QVERIFY(prompts->records.isEmpty());

        openCleanly(w, fixture(QStringLiteral("doc.pdf")));
        prompts->buttons << QMessageBox::No;
        w.close_current_file();
        QCOMPARE(prompts->records.size(), 1);
        const PromptRecord asked = prompts->last();
        QCOMPARE(asked.kind, PromptRecord::Kind::Question);
        QCOMPARE(asked.parent, static_cast<QWidget *>(&w));
        QCOMPARE(asked.title, QStringLiteral("Close File"));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to close the current file?\n\ndoc.pdf"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.default_button, QMessageBox::No);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(w.pdf_document->isLoaded());
        QCOMPARE(w.windowTitle(), PLAIN_TITLE + QStringLiteral(" - doc.pdf"));

        prompts->buttons << QMessageBox::Yes;
        w.close_current_file();
        QCOMPARE(prompts->records.size(), 2);
        verifyNoDocumentState(w);
        QVERIFY(!w.pdf_document->isLoaded());
        QCOMPARE(w.status_label->text(), QStringLiteral("Ready"));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

        // The fit after the open fires into a closed document and does nothing.
        QTest::qWait(150);
        verifyNoDocumentState(w);
        QCOMPARE(prompts->records.size(), 2);
    }

    void fileInfoWhenFileHasGone()
    {
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("gone.pdf"));
        openCleanly(w, file);
        QVERIFY(QFile::remove(file));
        w.update_file_info();
        // With the file gone its size can't be read, and the text shrinks to the name and the
        // engine: both the size and the page count are left out, although the document is still
        // open.
        QCOMPARE(w.file_info_label->text(), QStringLiteral("gone.pdf | Basic mode"));
    }

    void pageAndZoomFields_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("shown");
        QTest::newRow("truncates 1.255") << 1.255 << "125%";
        // This row tells cutting off from rounding: 98.7 would round to 99.
        QTest::newRow("truncates 0.987") << 0.987 << "98%";
        QTest::newRow("product below whole") << 0.29 << "28%"; // 0.29 * 100 = 28.999...
        QTest::newRow("minimum") << 0.1 << "10%";
        QTest::newRow("maximum") << 4.0 << "400%";
    }
    void pageAndZoomFields()
    {
        QFETCH(double, factor);
        QFETCH(QString, shown);
        TarvikPDFReader &w = newWindow();
        openCleanly(w, fixture(QStringLiteral("doc.pdf")));
        // Emitting the view's signal by hand tests only how the window follows it. The session and
        // the label must take the reported value as it is, without asking the view for its own
        // zoom.
        Q_EMIT w.pdf_view->zoomChanged(factor);
        QCOMPARE(w.session->zoomFactor(), factor);
        QCOMPARE(w.zoom_label->text(), shown);
        Q_EMIT w.pdf_view->pageChanged(2);
        QCOMPARE(w.session->currentPage(), 2);
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 2/3"));
    }

    // Turning pages changes the status bar's page field without a new
    // layout of the status bar (which would repaint it whole on every turn).
    void pageFieldKeepsItsSizeWhilePagesTurn()
    {
        TarvikPDFReader &w = newWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("doc.pdf"), 12));
        // Lets the fit after opening run first: it changes the zoom field,
        // which rightly asks for a new layout.
        QTest::qWait(500);
        // Measured before the first page turn, so the room for the longest text, "Page 12/12",
        // must already be set aside. Going from page 9 to 10 adds a digit and would widen a field
        // that follows its text.
        const QSize held = w.page_info_label->size();
        // Created after the wait, so layout requests caused by the open and the fit are not
        // counted.
        const EventCounter layout_requests(w.statusBar(), QEvent::LayoutRequest);
        for (int page = 2; page <= 12; ++page) {
            Q_EMIT w.pdf_view->pageChanged(page);
            // Layout requests are posted rather than sent at once, so they must be delivered here
            // to be counted within the turn that caused them.
            QCoreApplication::processEvents();
            QCOMPARE(w.page_info_label->size(), held);
            // A fixed size alone could hide a text that is cut off; the text must also fit into
            // the room held for it.
            QVERIFY(w.page_info_label->sizeHint().width() <= held.width());
        }
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 12/12"));
        QCOMPARE(layout_requests.count(), 0);

        // Without a document the field takes the size of its text again.
        prompts->buttons << QMessageBox::Yes;
        w.close_current_file();
        // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the cap on the field's width is
        // lifted with the close.
        QCOMPARE(w.page_info_label->maximumWidth(), QWIDGETSIZE_MAX);
    }

    void pageKeysWithoutDocument()
    {
        TarvikPDFReader &w = newWindow();
        // The window accepts its page keys even with nothing to turn, so they do not travel on;
        // the page stays 1 and the page field empty.
        for (int key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_Escape})
            QVERIFY2(sendKey(&w, key), qPrintable(QString::number(key, 16)));
        QCOMPARE(w.session->currentPage(), 1);
        QCOMPARE(w.page_info_label->text(), QString());
        QVERIFY(!sendKey(&w, Qt::Key_A)); // other keys go to the base class
    }

    void pageKeysWithDocument()
    {
        TarvikPDFReader &w = newWindow();
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("doc.pdf"), 5));
        // Where the whole page is in view, a page key turns the page.
        QTRY_VERIFY(!w.pdf_view->currentPixmap().isNull());
        w.fit_to_page();
        QTRY_VERIFY(!w.pdf_view->isRendering());
        // Each step gives the key and the page expected after it, starting from page 1 of 5: 2, 3,
        // then End to 5, PageUp to 4, Home to 1, and Escape, which leaves the page alone.
        const QList<QPair<int, int>> steps = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_End, 5},
                                              {Qt::Key_PageUp, 4},   {Qt::Key_Home, 1},     {Qt::Key_Escape, 1}};
        for (const auto &[key, page] : steps) {
            QVERIFY(sendKey(&w, key));
            QCOMPARE(w.session->currentPage(), page);
            QCOMPARE(w.pdf_view->currentPage(), page);
        }
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page 1/5"));
    }

    // PageDown reads on by a screen whether the focus is on the page or on
    // a toolbar button; on the page's last screen it turns the page.
    void pageDownIsTheSameWhereverTheFocusIs_data()
    {
        QTest::addColumn<bool>("focus_on_page");
        QTest::newRow("focus on the page") << true;
        QTest::newRow("focus on a toolbar button") << false;
    }
    void pageDownIsTheSameWhereverTheFocusIs()
    {
        QFETCH(bool, focus_on_page);
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openCleanly(w, fixture(QStringLiteral("doc.pdf"), 3));
        w.pdf_view->setZoomFactor(2.0);
        QTRY_VERIFY(!w.pdf_view->currentPixmap().isNull() && !w.pdf_view->isRendering());
        QScrollBar *bar = w.pdf_view->graphics_view->verticalScrollBar();
        // The test needs a page of more than three screens in all, so that one PageDown from the
        // top cannot come near the bottom and turn the page.
        QVERIFY(bar->maximum() > 2 * bar->pageStep());
        bar->setValue(0);

        QWidget *target = w.pdf_view->graphics_view;
        if (!focus_on_page) {
            const QList<QToolButton *> buttons = w.main_toolbar->findChildren<QToolButton *>();
            QVERIFY(!buttons.isEmpty());
            target = buttons.last();
        }
        QTest::keyClick(target, Qt::Key_PageDown);
        QCOMPARE(w.session->currentPage(), 1);
        QVERIFY(bar->value() > 0);
        // Moving by no more than one page step means that no line is skipped between two screens.
        QVERIFY(bar->value() <= bar->pageStep());

        // From the very bottom there is nothing left to scroll, so the same key now has to turn
        // the page.
        bar->setValue(bar->maximum());
        QTest::keyClick(target, Qt::Key_PageDown);
        QCOMPARE(w.session->currentPage(), 2);
    }

    void ctrlWheelZooms_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<double>("change");
        QTest::newRow("ctrl up") << 120 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0.25;
        QTest::newRow("ctrl down") << -120 << Qt::KeyboardModifiers(Qt::ControlModifier) << -0.25;
        // Only a positive delta zooms in; a delta of zero is treated like a turn towards the user.
        QTest::newRow("ctrl zero delta") << 0 << Qt::KeyboardModifiers(Qt::ControlModifier) << -0.25;
        // Combining two modifiers already gives the flags type of the column. A single one is a
        // plain enum value and needs the explicit wrapping seen in the other rows.
        QTest::newRow("ctrl shift up") << 120 << (Qt::ControlModifier | Qt::ShiftModifier) << 0.25;
        QTest::newRow("no ctrl") << 120 << Qt::KeyboardModifiers(Qt::NoModifier) << 0.0;
    }
    void ctrlWheelZooms()
    {
        QFETCH(int, delta);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(double, change);
        TarvikPDFReader &w = newWindow();
        openCleanly(w, fixture(QStringLiteral("doc.pdf")));
        const double before = w.pdf_view->zoomFactor();
        const bool accepted = sendWheel(&w, delta, modifiers);
        QCOMPARE(accepted, modifiers.testFlag(Qt::ControlModifier));
        QCOMPARE(w.pdf_view->zoomFactor(), before + change);
        if (change != 0.0)
            QCOMPARE(w.session->zoomFactor(), before + change);
    }

    void zoomCommandsNeedDocument()
    {
        TarvikPDFReader &w = newWindow();
        // The wheel event is accepted when Ctrl is held even without a document, yet the zoom must
        // not move.
        QVERIFY(sendWheel(&w, 120, Qt::ControlModifier));
        w.zoom_in();
        w.zoom_out();
        w.fit_to_width();
        w.fit_to_page();
        QCOMPARE(w.pdf_view->zoomFactor(), 1.0);
        QCOMPARE(w.zoom_label->text(), QStringLiteral("100%"));
    }

    void dragEnter_data()
    {
        // None of these files is created: the answer is expected from the address and name alone.
        // One local PDF among the files is enough, letter case does not matter, and only the last
        // extension counts.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text and upper-case PDF")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/notes.txt"), QUrl::fromLocalFile("/tmp/REPORT.PDF")} << true;
        QTest::newRow("mixed case") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.Pdf")} << true;
        QTest::newRow("text only") << QList<QUrl>{QUrl::fromLocalFile("/tmp/notes.txt")} << false;
        QTest::newRow("remote pdf") << QList<QUrl>{QUrl("https://example.com/a.pdf")} << false;
        QTest::newRow("pdf inside name") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.pdf.txt")} << false;
        QTest::newRow("no urls") << QList<QUrl>{} << false;
    }
    void dragEnter()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        TarvikPDFReader &w = newWindow();
        std::unique_ptr<QMimeData> data(urlData(urls));
        // Gives the row without addresses some content, a path to a PDF as plain text, which must
        // not be mistaken for a dropped file.
        if (urls.isEmpty())
            data->setText(QStringLiteral("/tmp/a.pdf"));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &event);
        QCOMPARE(event.isAccepted(), accepted);
    }

    // The first PDF dropped opens; the other PDFs wait in tabs behind it.
    void dropOpensFirstPdf()
    {
        TarvikPDFReader &w = newWindow();
        // Starts like a PDF on purpose, so that only the .txt name speaks against it; it must be
        // passed over without a warning box.
        const QString text = writeBytes(path(QStringLiteral("notes.txt")), "%PDF-1.4 not really\n");
        const QString upper = fixture(QStringLiteral("REPORT.PDF"), 2);
        const QString other = fixture(QStringLiteral("other.pdf"), 4);
        std::unique_ptr<QMimeData> data(urlData({QUrl("https://example.com/remote.pdf"), QUrl::fromLocalFile(text),
                                                 QUrl::fromLocalFile(upper), QUrl::fromLocalFile(other)}));
        // Handed over below through a QObject reference, because event() is public there but
        // protected in QWidget; being virtual, the call still reaches the window's own handler.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's event handler: outside a real drag the
        // application's drop routing has no drag to look at.
        static_cast<QObject &>(w).event(&event);
        QVERIFY(prompts->records.isEmpty());
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.current_file, DocumentPath::normalised(upper));
        QCOMPARE(w.total_pages, 2);
        // Only the file brought to the front counts as recent; the one waiting in the second tab
        // is not listed.
        QCOMPARE(w.recent_files, QStringList{DocumentPath::normalised(upper)});
        QCOMPARE(w.tabs().size(), 2);
        QVERIFY(w.tab_showing(other));
    }

    // Read half a screen down page 1 (Space), the next file still opens at
    // the top of its first page.
    void newFileOpensAtTheTopAfterSpace()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Looks up the view anew on each call, so after the second open it asks about the new
        // tab's view and not the first one's.
        const auto shown = [&] { return !w.pdf_view->currentPixmap().isNull() && !w.pdf_view->isRendering(); };
        openCleanly(w, fixture(QStringLiteral("first.pdf"), 3));
        QTRY_VERIFY(shown());
        QScrollBar *bar = w.pdf_view->graphicsView()->verticalScrollBar();
        // Without room to scroll, Space could not move down within page 1 and the test would prove
        // nothing.
        QTRY_VERIFY(bar->maximum() > bar->minimum()); // taller than the page area
        sendKey(w.pdf_view->graphicsView()->viewport(), Qt::Key_Space);
        QTRY_VERIFY(bar->value() > bar->minimum());
        QCOMPARE(w.session->currentPage(), 1);

        openCleanly(w, fixture(QStringLiteral("second.pdf"), 3));
        bar = w.pdf_view->graphicsView()->verticalScrollBar(); // the new tab's
        QTRY_VERIFY(shown());
        QTest::qWait(200); // past the fit to the width that follows an open
        // The fit may start another rendering, so the page has to settle once more before its
        // scroll position is read.
        QTRY_VERIFY(shown());
        QCOMPARE(w.session->currentPage(), 1);
        QCOMPARE(bar->value(), bar->minimum());
    }

    // Keys users of other readers try first: j and k scroll a line, Right
    // and Left turn the page where it does not scroll sideways, bare + and -
    // zoom, Ctrl+G (or Ctrl+L) takes a typed page number.
    void keysOfOtherReaders()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.resize(1000, 700);
        w.show();
        // Active and not merely exposed, because the page number part below depends on keyboard
        // focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        openCleanly(w, fixture(QStringLiteral("doc.pdf"), 4));
        // Fitting to the width removes sideways scrolling, the condition for Right and Left to
        // turn pages, while leaving height to scroll for j and k. Both conditions are checked
        // before the first key.
        w.fit_to_width();
        QTRY_VERIFY(!w.pdf_view->currentPixmap().isNull() && !w.pdf_view->isRendering());
        QWidget *page = w.pdf_view->graphics_view;
        QScrollBar *bar = w.pdf_view->graphics_view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(w.pdf_view->graphics_view->horizontalScrollBar()->maximum(), 0);
        bar->setValue(0);

        QTest::keyClick(page, Qt::Key_J);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(page, Qt::Key_K);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(w.session->currentPage(), 2);
        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(w.session->currentPage(), 1);

        w.pdf_view->setZoomFactor(1.0);
        QTest::keyClick(page, Qt::Key_Plus);
        QCOMPARE(w.pdf_view->zoomFactor(), 1.25);
        QTest::keyClick(page, Qt::Key_Minus);
        QCOMPARE(w.pdf_view->zoomFactor(), 1.0);

        for (const int letter : {int(Qt::Key_G), int(Qt::Key_L)}) {
            // The round before may have left the focus in the page number field, so it is put back
            // on the page first.
            page->setFocus();
            QTest::keyClick(page, Qt::Key(letter), Qt::ControlModifier);
            QWidget *field = QApplication::focusWidget();
            QVERIFY(field && field != page);
            // The two shortcuts ask for different pages, so each has to move the document itself:
            // from 1 to 3, then from 3 to 4.
            const int target = letter == Qt::Key_G ? 3 : 4;
            QTest::keyClicks(field, QString::number(target));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(w.session->currentPage(), target);
        }
    }

    // The page area takes drops while a document is shown on it, through
    // the page view's own event path.
    void dropOnPageArea_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("opened"); // empty: refused, the first document stays
        QTest::newRow("a PDF") << QStringList{QStringLiteral("dropped.pdf")} << QStringLiteral("dropped.pdf");
        QTest::newRow("a PDF without extension")
            << QStringList{QStringLiteral("download")} << QStringLiteral("download");
        QTest::newRow("a folder") << QStringList{QStringLiteral("folder/")} << QString();
        QTest::newRow("a text file") << QStringList{QStringLiteral("notes.txt")} << QString();
        // Files 0 to 2 are text files and 3 to 9 are PDFs, so file3.pdf is the first that can
        // open.
        QStringList ten;
        for (int file = 0; file < 10; ++file)
            ten << (file < 3 ? QStringLiteral("notes%1.txt") : QStringLiteral("file%1.pdf")).arg(file);
        QTest::newRow("ten files at once") << ten << QStringLiteral("file3.pdf");
    }
    void dropOnPageArea()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, opened);
        TarvikPDFReader &w = newWindow();
        const QString first = fixture(QStringLiteral("first.pdf"), 3);
        openCleanly(w, first);
        QList<QUrl> urls;
        // The name decides what is created: a trailing slash makes a folder, .txt a text file with
        // a PDF header, and anything else a real two-page PDF. The name "download" therefore has
        // PDF content without the extension, and is expected to open.
        for (const QString &name : names) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(dir->path()).mkdir(name.chopped(1)));
            else if (name.endsWith(QStringLiteral(".txt")))
                writeBytes(path(name), "%PDF-1.4 but a text file\n");
            else
                fixture(name, 2);
            urls << QUrl::fromLocalFile(path(name));
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // In a scroll area the viewport is the widget under the pointer, so it is the one that
        // receives drag events.
        QWidget *page_area = w.pdf_view->graphicsView()->viewport();
        const QPoint centre = page_area->rect().center();
        std::unique_ptr<QMimeData> data(urlData(urls));
        QDragEnterEvent enter(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page_area, &enter);
        QCOMPARE(enter.isAccepted(), !opened.isEmpty());
        // A drop follows only an accepted drag, so a refused one ends with the enter event.
        if (!opened.isEmpty()) {
            QDropEvent drop(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(page_area, &drop);
            QVERIFY(drop.isAccepted());
        }
        QVERIFY(prompts->records.isEmpty());
        QVERIFY(w.is_pdf_loaded);
        const QString shown = opened.isEmpty() ? first : path(opened);
        QCOMPARE(w.current_file, DocumentPath::normalised(shown));
        // The first document has three pages and the dropped ones two, so the count shows which of
        // them is really loaded.
        QCOMPARE(w.total_pages, opened.isEmpty() ? 3 : 2);
    }

    // The relative name must be resolved against the current folder at the time of the call. The
    // folder is changed back before the event loop runs, so a late lookup would miss the file. The
    // open itself must wait for the event loop, which QTRY_VERIFY keeps running.
    void commandLineOpensOnceEventLoopRuns()
    {
        TarvikPDFReader &w = newWindow();
        const QString file = fixture(QStringLiteral("cli.pdf"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir->path()));
        w.open_file_when_shown(QStringLiteral("cli.pdf"));
        QVERIFY(QDir::setCurrent(previous)); // resolved when asked, not when run
        QVERIFY(!w.is_pdf_loaded);
        QTRY_VERIFY(w.is_pdf_loaded);
        QVERIFY(prompts->records.isEmpty());
        QCOMPARE(w.current_file, DocumentPath::normalised(file));
    }
};

// The order matters: the environment is set before the QApplication is built, as the platform
// plugin is chosen there, and the test object comes after it because widgets need an application.
// Destruction runs the other way round, so the temporary home is removed last.
int main(int argc, char **argv)
{
    // Settings and everything else the window writes go to a private home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestOpenClose test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_open_close.moc"
