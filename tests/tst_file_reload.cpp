// A file that changes on disk while it is open, through the real main
// window: reloaded at the same page and zoom once the writer is done, the
// last good version kept while the file cannot be read, a deleted file's
// pages kept, the switch in Settings, and no page of one version shown
// beside pages of another.

#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/ScriptedEngine.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "core/Facilities.h"
#include "app/window/TarvikPDFReader.h"
#include "document/PDFDocument.h"
#include "document/PreparedDocument.h"
#include "core/PdfEngine.h"
#include "session/DocumentNavigation.h"
#include "navigation/NavigationSidebar.h"
#include "navigation/OutlineModel.h"
#include "navigation/ReaderNavigation.h"
#include "view/PDFView.h"
#include "session/PageRasterKey.h"
#include "workflow/DocumentReloader.h"
#include "workflow/ReaderPreferences.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QMutexLocker>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {
constexpr int RELOAD_WAIT_MS = 10000;
const QString NAME = QStringLiteral("report.pdf");

QByteArray version(int number, int pages)
{
    FixtureOptions options;
    options.pages = pages;
    for (int page = 1; page <= pages; ++page)
        options.page_texts << QStringLiteral("Version %1 page %2").arg(number).arg(page);
    return makePdf(options);
}

// Writes the file anew in place (same inode), as an editor saving over it does.
void rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes a new file beside it and renames it over the old one.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".part");
    writeBytes(temporary, bytes);
    QVERIFY(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
}
} // namespace

class TestFileReload : public QObject, private WindowTestFixture
{
    Q_OBJECT

private:
    // The text of a page of the document the view draws from.
    QString shownText(TarvikPDFReader &w, int page)
    {
        QMutexLocker locker(&w.pdf_document->engineLock());
        PdfEngineDocument *document = w.pdf_document->engineDocument();
        QString text;
        QString error;
        if (!document || !document->pageText(page - 1, &text, &error))
            return QStringLiteral("unreadable: ") + error;
        return text.trimmed();
    }

    TarvikPDFReader &openVersionOne(int pages = 4)
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        w.open_file(writeBytes(path(NAME), version(1, pages)));
        // Past the fit to the width that follows an open.
        QTest::qWait(300);
        return w;
    }

    bool waitForStatus(TarvikPDFReader &w, const QString &text)
    {
        return QTest::qWaitFor([&] { return w.status_label->text() == text; }, RELOAD_WAIT_MS);
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void reloadKeepsPageAndZoom_data()
    {
        QTest::addColumn<bool>("in_place");
        QTest::addColumn<int>("new_pages");
        QTest::addColumn<int>("expected_page");
        QTest::newRow("rewritten in place") << true << 5 << 3;
        QTest::newRow("replaced by rename") << false << 5 << 3;
        QTest::newRow("shorter: last page") << true << 2 << 2;
    }
    void reloadKeepsPageAndZoom()
    {
        QFETCH(bool, in_place);
        QFETCH(int, new_pages);
        QFETCH(int, expected_page);
        TarvikPDFReader &w = openVersionOne();
        QVERIFY(w.is_pdf_loaded);
        w.pdf_view->setCurrentPage(3);
        w.pdf_view->setZoomFactor(1.5);

        if (in_place)
            rewriteInPlace(path(NAME), version(2, new_pages));
        else
            replaceByRename(path(NAME), version(2, new_pages));

        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(w.total_pages, new_pages);
        QCOMPARE(w.pdf_view->currentPage(), expected_page);
        QCOMPARE(w.pdf_view->zoomFactor(), 1.5);
        QCOMPARE(w.page_info_label->text(), QStringLiteral("Page %1/%2").arg(expected_page).arg(new_pages));
        QCOMPARE(shownText(w, expected_page), QStringLiteral("Version 2 page %1").arg(expected_page));
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.view_stack->currentWidget(), static_cast<QWidget *>(w.pdf_view));

        // Watched still after the replace: the next change is seen too.
        rewriteInPlace(path(NAME), version(3, new_pages));
        QVERIFY(QTest::qWaitFor([&] { return shownText(w, 1) == QStringLiteral("Version 3 page 1"); },
                                RELOAD_WAIT_MS));
    }

    // A fit the reader chose holds after a reload: the page still follows
    // the window's width.
    void reloadKeepsTheFitInForce()
    {
        TarvikPDFReader &w = openVersionOne();
        QVERIFY(w.is_pdf_loaded);
        w.resize(1300, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.fit_to_width();
        QVERIFY(QTest::qWaitFor([&] { return w.pdf_view->fitMode() == FitMode::Width; }, 2000));
        const double fitted = w.pdf_view->zoomFactor();

        rewriteInPlace(path(NAME), version(2, 5));
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(w.pdf_view->fitMode(), FitMode::Width);
        w.resize(1000, 900);
        QVERIFY(QTest::qWaitFor([&] { return w.pdf_view->zoomFactor() < fitted - 0.05; }, 3000));
    }

    // A version that cannot be read leaves the pages on screen readable from
    // the copy opened before; the next good version is taken.
    void unreadableVersionKeepsTheLastGoodOne_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<bool>("directory");
        const QByteArray good = version(2, 4);
        QTest::newRow("0 bytes") << QByteArray() << false;
        QTest::newRow("a few bytes") << QByteArray("%PDF-1") << false;
        QTest::newRow("cut mid-object") << good.left(good.indexOf("/Type /Page") - 20) << false;
        QTest::newRow("not a PDF") << QByteArray("plain text\n") << false;
        QTest::newRow("a directory") << QByteArray() << true;
    }
    void unreadableVersionKeepsTheLastGoodOne()
    {
        QFETCH(QByteArray, bad);
        QFETCH(bool, directory);
        TarvikPDFReader &w = openVersionOne();
        w.pdf_view->setCurrentPage(2);

        if (directory) {
            QVERIFY(QFile::remove(path(NAME)));
            QVERIFY(QDir(dir->path()).mkdir(NAME));
        } else {
            rewriteInPlace(path(NAME), bad);
        }

        QVERIFY2(waitForStatus(w, QStringLiteral("report.pdf changed on disk and cannot be read; showing the "
                                                 "last good version")),
                 qPrintable(w.status_label->text()));
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(w.total_pages, 4);
        QCOMPARE(w.pdf_view->currentPage(), 2);
        QCOMPARE(shownText(w, 4), QStringLiteral("Version 1 page 4"));

        if (directory)
            QVERIFY(QDir(dir->path()).rmdir(NAME));
        rewriteInPlace(path(NAME), version(3, 4));
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(shownText(w, 4), QStringLiteral("Version 3 page 4"));
        QCOMPARE(w.pdf_view->currentPage(), 2);
    }

    void deletedFileKeepsItsPages()
    {
        TarvikPDFReader &w = openVersionOne();
        QVERIFY(QFile::remove(path(NAME)));
        QVERIFY2(waitForStatus(w, QStringLiteral("report.pdf was removed from disk")),
                 qPrintable(w.status_label->text()));
        QVERIFY(w.is_pdf_loaded);
        QCOMPARE(shownText(w, 3), QStringLiteral("Version 1 page 3"));

        // Written again under the same name, it is reloaded.
        writeBytes(path(NAME), version(2, 4));
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(shownText(w, 3), QStringLiteral("Version 2 page 3"));
    }

    void settingSwitchesReloadingOff()
    {
        TarvikPDFReader &w = openVersionOne();
        QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"))
            .setValue(ReaderPreferences::RELOAD_ON_CHANGE_KEY, false);
        w.apply_preferences();
        const QString before = w.status_label->text();

        rewriteInPlace(path(NAME), version(2, 4));
        QTest::qWait(1500);
        QCOMPARE(w.status_label->text(), before);
        QCOMPARE(shownText(w, 1), QStringLiteral("Version 1 page 1"));
    }

    // A writer that keeps changing the file (50 times a second for five
    // seconds, half of the writes cut short) ends with its last version on
    // screen, and nothing hangs on the way.
    void fileChangingFastEndsOnItsLastVersion()
    {
        TarvikPDFReader &w = openVersionOne(3);
        w.pdf_view->setCurrentPage(3);
        const QString file = path(NAME);
        std::atomic_bool done{false};
        std::thread writer([&] {
            for (int write = 0; write < 250; ++write) {
                const QByteArray bytes = version(write + 2, 3);
                QFile out(file);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(write % 2 ? bytes.left(bytes.size() / 2) : bytes);
                out.close();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            QFile out(file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(version(999, 3));
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 30000));
        writer.join();
        QVERIFY(QTest::qWaitFor([&] { return shownText(w, 3) == QStringLiteral("Version 999 page 3"); },
                                RELOAD_WAIT_MS));
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(w.pdf_view->currentPage(), 3);
    }

    // A writer that pauses longer than the quiet period between chunks of a
    // file: no cut-short version is shown, however readable its repair
    // makes it; the whole file is, once.
    void slowlyWrittenFileIsNeverSwappedInHalf()
    {
        TarvikPDFReader &w = openVersionOne(8);
        int reloads = 0;
        QStringList last_pages;
        connect(w.pdf_document, &PDFDocument::documentLoaded, this, [&] {
            ++reloads;
            last_pages << shownText(w, 8);
        });
        const QByteArray whole = version(2, 8);
        const qsizetype chunk = whole.size() / 4 + 1;
        QFile file(path(NAME));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (qsizetype at = 0; at < whole.size(); at += chunk) {
            QCOMPARE(file.write(whole.mid(at, chunk)), std::min(chunk, whole.size() - at));
            QVERIFY(file.flush());
            if (at + chunk < whole.size())
                QTest::qWait(DocumentReloader::QUIET_MS + 300); // a pause the quiet period sees
        }
        file.close();
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(reloads, 1);
        QCOMPARE(last_pages, QStringList{QStringLiteral("Version 2 page 8")});
        QCOMPARE(w.total_pages, 8);
    }

    // A file cut short that stays so is still taken, by repair, once it has
    // also been left alone a while; until then the last good version stays.
    void unfinishedFileIsTakenOnceItStaysSo()
    {
        TarvikPDFReader &w = openVersionOne(4);
        const QByteArray whole = version(2, 4);
        const QByteArray cut = whole.left(whole.lastIndexOf("xref"));
        QVERIFY(!cut.contains("startxref"));
        rewriteInPlace(path(NAME), cut);
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QCOMPARE(shownText(w, 4), QStringLiteral("Version 2 page 4"));
    }

    // A change that comes while a version is being read is read after it:
    // the newest version ends on screen.
    void changeDuringAReadIsReadAgain()
    {
        ScriptedEngine engine;
        engine.script().pages = 3;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        settle_facilities(Facilities{&engine, nullptr, false, false});
        const QString file = writeBytes(path(NAME), ScriptedEngine::versionedFile(1));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        const auto shown_version = [&] {
            QMutexLocker locker(&w.pdf_document->engineLock());
            QImage page;
            QString error;
            w.pdf_document->engineDocument()->renderPage(0, 0.05, nullptr, &page, &error);
            return ScriptedEngine::versionOf(page);
        };
        QCOMPARE(shown_version(), 1);

        engine.holdOpens(true);
        rewriteInPlace(file, ScriptedEngine::versionedFile(2));
        QVERIFY(engine.waitForHeldOpen());
        rewriteInPlace(file, ScriptedEngine::versionedFile(3));
        // Past the second change's quiet period, while version 2 is read.
        QTest::qWait(DocumentReloader::QUIET_MS * 3);
        engine.holdOpens(false);
        QVERIFY(QTest::qWaitFor([&] { return shown_version() == 3; }, RELOAD_WAIT_MS));
        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
    }

    // Nothing is read while the writer keeps at it: each write starts the
    // quiet period again, and one version, the last, is taken after it.
    void reloadWaitsForTheQuietPeriod()
    {
        TarvikPDFReader &w = openVersionOne(3);
        int reloads = 0;
        connect(w.pdf_document, &PDFDocument::documentLoaded, this, [&] { ++reloads; });
        for (int write = 2; write <= 4; ++write) {
            rewriteInPlace(path(NAME), version(write, 3));
            QTest::qWait(DocumentReloader::QUIET_MS / 6);
        }
        QCOMPARE(reloads, 0);
        QCOMPARE(shownText(w, 3), QStringLiteral("Version 1 page 3"));
        QVERIFY(QTest::qWaitFor([&] { return shownText(w, 3) == QStringLiteral("Version 4 page 3"); },
                                RELOAD_WAIT_MS));
        QCOMPARE(reloads, 1);
    }

    // An engine handle on a file not held in memory reads the file as it
    // renders: between a change on disk and the reload, a page that is not
    // on hand waits for the new version instead of mixing the two.
    void pagesWaitForTheReloadOfAFileNotHeldInMemory()
    {
        ScriptedEngine engine;
        engine.script().pages = 6;
        engine.script().reads_file_at_render = true;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        settle_facilities(Facilities{&engine, nullptr, false, false});
        w.pdf_view->setRenderAhead(false);
        const QString file = writeBytes(path(NAME), ScriptedEngine::versionedFile(1));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        QVERIFY(QTest::qWaitFor([&] { return !w.pdf_view->currentPixmap().isNull() && !w.pdf_view->isRendering(); },
                                RELOAD_WAIT_MS));

        int document_version = 1;
        int mixed = 0;
        connect(w.pdf_document, &PDFDocument::documentLoaded, this, [&] { document_version = 2; });
        connect(w.pdf_view, &PDFView::pageImageShown, this, [&](int) {
            if (ScriptedEngine::versionOf(w.pdf_view->currentPixmap().toImage()) != document_version)
                ++mixed;
        });
        rewriteInPlace(file, ScriptedEngine::versionedFile(2));
        QVERIFY(QTest::qWaitFor([&] { return w.pdf_document->rendersHeld(); }, RELOAD_WAIT_MS));
        w.pdf_view->setCurrentPage(3);

        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QVERIFY(QTest::qWaitFor([&] { return !w.pdf_view->isRendering(); }, RELOAD_WAIT_MS));
        QCOMPARE(w.pdf_view->currentPage(), 3);
        QCOMPARE(ScriptedEngine::versionOf(w.pdf_view->currentPixmap().toImage()), 2);
        QCOMPARE(mixed, 0);
        QVERIFY(!w.pdf_document->rendersHeld());
    }

    // Outline entries and links come from the version on screen: asked for
    // while the reload of a file not held in memory is pending, they wait
    // for the new version instead of reading the changed file through the
    // old handle.
    void outlineAndLinksWaitForTheReloadOfAFileNotHeldInMemory()
    {
        ScriptedEngine engine;
        engine.script().pages = 6;
        engine.script().reads_file_at_render = true;
        engine.script().navigation_names_version = true;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        settle_facilities(Facilities{&engine, nullptr, false, false});
        const QString file = writeBytes(path(NAME), ScriptedEngine::versionedFile(1));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        DocumentNavigation *navigation = w.navigation->documentNavigation();
        const OutlineModel *outline = w.navigation->sidebar()->outlineModel();
        const auto outline_title = [&] {
            return outline->rowCount() > 0 ? outline->index(0, 0).data().toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(outline_title(), QStringLiteral("Version 1"), RELOAD_WAIT_MS);
        // Page 2, rendered ahead, is on hand: turning to it shows it at once.
        const PageRasterKey page_two{2, w.pdf_view->zoomFactor(),
                                     w.pdf_view->graphicsView()->viewport()->devicePixelRatioF(), true};
        QTRY_VERIFY_WITH_TIMEOUT(w.pdf_view->pageCache().contains(page_two), RELOAD_WAIT_MS);

        rewriteInPlace(file, ScriptedEngine::versionedFile(2));
        QVERIFY(QTest::qWaitFor([&] { return w.pdf_document->rendersHeld(); }, RELOAD_WAIT_MS));
        w.pdf_view->setCurrentPage(2);
        QVERIFY(!navigation->links(2));

        QVERIFY2(waitForStatus(w, QStringLiteral("Reloaded report.pdf")), qPrintable(w.status_label->text()));
        QTRY_COMPARE_WITH_TIMEOUT(outline_title(), QStringLiteral("Version 2"), RELOAD_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(navigation->links(2), RELOAD_WAIT_MS);
        QCOMPARE(navigation->links(2)->links.value(0).uri, QStringLiteral("https://example.com/version/2"));
        QCOMPARE(engine.script().stale_navigation_reads.load(), 0);
    }

    // Links read for the version before a reload, arriving after it, are
    // dropped: the first links the new version reports are its own.
    void linksReadBeforeAReloadAreDropped()
    {
        ScriptedEngine engine;
        engine.script().pages = 3;
        engine.script().navigation_names_version = true;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        settle_facilities(Facilities{&engine, nullptr, false, false});
        QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"))
            .setValue(ReaderPreferences::RELOAD_ON_CHANGE_KEY, false);
        w.apply_preferences();
        const QString file = writeBytes(path(NAME), ScriptedEngine::versionedFile(1));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        DocumentNavigation *navigation = w.navigation->documentNavigation();
        QVERIFY(QTest::qWaitFor([&] { return !w.pdf_view->isRendering(); }, RELOAD_WAIT_MS));

        rewriteInPlace(file, ScriptedEngine::versionedFile(2));
        const std::shared_ptr<PreparedDocument> next(PreparedDocument::prepare(file).release());
        QVERIFY(next->isReady());
        QStringList reported;
        connect(navigation, &DocumentNavigation::linksReady, this, [&](int page) {
            if (page == 3)
                reported << navigation->links(3)->links.value(0).uri;
        });
        // Read from version 1, but delivered only once version 2 is in.
        QVERIFY(!navigation->links(3));
        QDeadlineTimer deadline(RELOAD_WAIT_MS);
        while (engine.script().last_links_page.load() != 3 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(engine.script().last_links_page.load(), 3);
        QVERIFY(w.pdf_document->adoptReloaded(*next));
        QVERIFY(!navigation->links(3));

        QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty(), RELOAD_WAIT_MS);
        QCOMPARE(reported.first(), QStringLiteral("https://example.com/version/2"));
    }

    // Every page image on screen comes from the version the document holds:
    // a reload never leaves an image of the version before it.
    void noPageOfAnOlderVersionIsShown()
    {
        ScriptedEngine engine;
        engine.script().pages = 6;
        settle_facilities(Facilities{&engine, nullptr, false, false});
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        settle_facilities(Facilities{&engine, nullptr, false, false});
        const QString file = writeBytes(path(NAME), ScriptedEngine::versionedFile(1));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);

        int current_version = 1;
        int mixed = 0;
        int shown = 0;
        connect(w.pdf_view, &PDFView::pageImageShown, this, [&](int) {
            ++shown;
            if (ScriptedEngine::versionOf(w.pdf_view->currentPixmap().toImage()) != current_version)
                ++mixed;
        });
        // The version the document now holds, as its own engine handle draws it.
        connect(w.pdf_document, &PDFDocument::documentLoaded, this, [&] {
            QMutexLocker locker(&w.pdf_document->engineLock());
            QImage page;
            QString error;
            if (w.pdf_document->engineDocument()->renderPage(0, 0.05, nullptr, &page, &error))
                current_version = ScriptedEngine::versionOf(page);
        });
        for (int next = 2; next <= 12; ++next) {
            rewriteInPlace(file, ScriptedEngine::versionedFile(next));
            for (int step = 0; step < 8; ++step) {
                w.pdf_view->go_next_page();
                QTest::qWait(40);
                w.pdf_view->go_prev_page();
            }
            QTest::qWait(next % 3 ? 100 : 400);
        }
        QVERIFY(QTest::qWaitFor([&] { return current_version == 12 && !w.pdf_view->isRendering(); },
                                RELOAD_WAIT_MS));
        QTest::qWait(200);
        QVERIFY(shown > 0);
        QCOMPARE(mixed, 0);
        QCOMPARE(ScriptedEngine::versionOf(w.pdf_view->currentPixmap().toImage()), 12);
    }
};

QTEST_MAIN(TestFileReload)
#include "tst_file_reload.moc"
