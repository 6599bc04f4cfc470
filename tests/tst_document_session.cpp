// The document session: page and zoom followed from the page view, the page
// tools working on a session without a main window, and every further
// handle opened from the session's own source.
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/DocumentSource.h"
#include "document/FileIdentity.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "tools/DocumentPropertiesDialog.h"
#include "tools/PageImageExporter.h"
#include "tools/PagePrinter.h"
#include "tools/PageRasterJob.h"
#include "tools/TextExtractionDialog.h"
#include "tools/TextExtractor.h"
#include "view/PDFView.h"
#include "session/DocumentSession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <memory>

Q_DECLARE_METATYPE(std::function<void(DocumentSession &)>)

namespace {

// A document model, its page view on screen and the session over both:
// what the main window holds, without the window.
struct ShownSession
{
    PDFDocument document;
    std::unique_ptr<DocumentSession> session = std::make_unique<DocumentSession>(document);
    PDFView view{*session};

    ShownSession()
    {
        view.resize(900, 700);
        view.setRenderAhead(false);
        view.setDocument(&document);
        view.show();
    }
};

// Where the password's characters may be left behind: the heap and every
// other writable mapping not backed by a file. The password is given as
// UTF-16 with every byte XOR-ed with MASK, so the search keeps no plain copy
// of its own; `buffer` is allocated by the caller beforehand, so the search
// allocates nothing that could land on the memory it looks at.
constexpr unsigned char MASK = 0x5a;

bool inWritableMemory(const QByteArray &masked, std::vector<char> &buffer)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY);
    const int memory = ::open("/proc/self/mem", O_RDONLY);
    if (maps < 0 || memory < 0)
        return false;
    // The mappings first, into the front of the buffer.
    const qsizetype maps_room = qsizetype(buffer.size()) / 4;
    qsizetype maps_size = 0;
    for (ssize_t got; (got = ::read(maps, buffer.data() + maps_size, maps_room - maps_size)) > 0;)
        maps_size += got;
    ::close(maps);
    char *const chunk = buffer.data() + maps_room;
    const qsizetype chunk_room = qsizetype(buffer.size()) - maps_room;
    const qsizetype length = masked.size();
    bool found = false;
    for (qsizetype line = 0; line < maps_size && !found;) {
        qsizetype end = line;
        while (end < maps_size && buffer[end] != '\n')
            ++end;
        const char *text = buffer.data() + line;
        char *after = nullptr;
        const unsigned long long start = std::strtoull(text, &after, 16);
        const unsigned long long stop = std::strtoull(after + 1, &after, 16);
        const char *perms = after + 1;
        // Fields: range, perms, offset, device, inode, then the path if any.
        int field = 1;
        const char *path = perms;
        while (path < buffer.data() + end && field < 5) {
            if (*path == ' ') {
                while (*path == ' ')
                    ++path;
                ++field;
            } else {
                ++path;
            }
        }
        while (path < buffer.data() + end && *path != ' ')
            ++path;
        while (path < buffer.data() + end && *path == ' ')
            ++path;
        const bool anonymous = path >= buffer.data() + end || *path == '[';
        const bool special = path < buffer.data() + end
                             && (std::strncmp(path, "[vvar]", 6) == 0 || std::strncmp(path, "[vsyscall]", 10) == 0);
        if (perms[0] == 'r' && perms[1] == 'w' && anonymous && !special) {
            for (unsigned long long at = start; at < stop && !found;) {
                const qsizetype want = qsizetype(std::min<unsigned long long>(chunk_room, stop - at));
                const ssize_t got = ::pread(memory, chunk, size_t(want), off_t(at));
                if (got <= 0)
                    break;
                for (qsizetype i = 0; i + length <= got && !found; ++i) {
                    qsizetype j = 0;
                    while (j < length && (static_cast<unsigned char>(chunk[i + j]) ^ MASK)
                                             == static_cast<unsigned char>(masked[j]))
                        ++j;
                    found = j == length;
                }
                // Overlap the next read, so the pattern is seen across chunks.
                at += got > length ? got - length : got;
            }
        }
        line = end + 1;
    }
    ::close(memory);
    return found;
}

QString formRow(QDialog *dialog, const QString &label)
{
    auto *form = static_cast<DocumentPropertiesDialog *>(dialog)->form;
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *name = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto *field = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        if (name && field && name->text() == label)
            return field->text();
    }
    return QString();
}

} // namespace

class TestDocumentSession : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    QString path(const QString &name) const { return _dir.filePath(name); }

    QString fourPages(const QString &name, const QStringList &texts = {})
    {
        FixtureOptions options;
        options.pages = 4;
        options.page_texts = texts;
        return writePdf(path(name), options);
    }

    // Extracts the current page through the dialog, as the user would.
    static QString extractedText(DocumentSession &session)
    {
        TextExtractionDialog dialog(session, nullptr);
        dialog.page_choice->setCurrentText(QStringLiteral("Current Page"));
        dialog.extract();
        return dialog.text_area->toPlainText();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        useEngineMode(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("the full engine module is not built");
    }

    // Page and zoom come from the view's signals; closing starts afresh and
    // says which file went at which page.
    void followsThePageView()
    {
        ShownSession shown;
        DocumentSession &session = *shown.session;
        QSignalSpy pages(&session, &DocumentSession::currentPageChanged);
        QSignalSpy leaving(&session, &DocumentSession::documentLeaving);
        QVERIFY(!session.isOpen());
        QVERIFY(!session.source());

        const QString file = fourPages(QStringLiteral("four.pdf"));
        QVERIFY(shown.document.load(file));
        QVERIFY(session.isOpen());
        QCOMPARE(session.pageCount(), 4);
        QCOMPARE(session.currentPage(), 1);
        QVERIFY(session.source());

        shown.view.setCurrentPage(3);
        shown.view.setZoomFactor(1.5);
        QCOMPARE(session.currentPage(), 3);
        QCOMPARE(session.zoomFactor(), 1.5);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().first().toInt(), 3);

        shown.document.close();
        QVERIFY(!session.isOpen());
        QCOMPARE(session.currentPage(), 1);
        QCOMPARE(session.zoomFactor(), 1.0);
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(leaving.first().at(0).toString(), QDir::cleanPath(file));
        QCOMPARE(leaving.first().at(1).toInt(), 3);
        QVERIFY(!session.source());
    }

    // Every page tool works on a session alone, with no main window: with
    // nothing open each gives the same warning and does nothing else.
    void toolsWarnWithNothingOpen_data()
    {
        QTest::addColumn<std::function<void(DocumentSession &)>>("command");
        QTest::newRow("print") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { PagePrinter(s, nullptr).print_document(); });
        QTest::newRow("print preview") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { PagePrinter(s, nullptr).print_preview(); });
        QTest::newRow("export") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { PageImageExporter(s, nullptr).export_as_image(); });
        QTest::newRow("copy") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { PageImageExporter(s, nullptr).copy_page(); });
        QTest::newRow("extract") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { TextExtractionDialog::run_for(s, nullptr); });
        QTest::newRow("properties") << std::function<void(DocumentSession &)>(
            [](DocumentSession &s) { DocumentPropertiesDialog::show_for(s, nullptr); });
    }
    void toolsWarnWithNothingOpen()
    {
        QFETCH(std::function<void(DocumentSession &)>, command);
        ShownSession shown;
        PromptRecorder prompts;
        command(*shown.session);
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.last().kind, PromptRecord::Kind::Warning);
        QCOMPARE(prompts.last().text, QStringLiteral("Please open a PDF file first"));
    }

    // What the tools show comes from the session: the page and zoom the
    // reader is at, and the text of that page.
    void toolsShowTheSessionsPlace()
    {
        ShownSession shown;
        DocumentSession &session = *shown.session;
        QVERIFY(shown.document.load(fourPages(QStringLiteral("places.pdf"))));
        shown.view.setCurrentPage(3);
        shown.view.setZoomFactor(1.5);
        QSignalSpy status(&session, &DocumentSession::statusMessage);

        PromptRecorder prompts;
        QString page_row;
        QString zoom_row;
        prompts.on_dialog = [&](QDialog *dialog) {
            page_row = formRow(dialog, QStringLiteral("Current Page:"));
            zoom_row = formRow(dialog, QStringLiteral("Zoom:"));
        };
        DocumentPropertiesDialog::show_for(session, nullptr);
        QCOMPARE(page_row, QStringLiteral("3 / 4"));
        QCOMPARE(zoom_row, QStringLiteral("150%"));

        QCOMPARE(extractedText(session).trimmed(), QStringLiteral("Page 3"));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().first().toString(), QStringLiteral("Text extraction complete"));
    }

    // A file not held in memory that changed on disk since it was opened is
    // refused by the parts that open the document again (extraction,
    // printing and export), not read as if it were the same document.
    void changedFileIsRefusedByThePartsThatOpenItAgain()
    {
        const QString file = fourPages(QStringLiteral("changing.pdf"), {QStringLiteral("First")});
        const auto source =
            std::make_shared<const DocumentSource>(file, FileIdentity::of(file), QByteArray(), QString());
        QVERIFY(!source->heldInMemory());
        PdfEngine *engine = facilities().full_engine;
        QString error;
        QVERIFY2(source->open(engine, &error), qPrintable(error));

        fourPages(QStringLiteral("changing.pdf"), {QStringLiteral("A longer first page")});
        const QString refused = QStringLiteral("changing.pdf has changed on disk since it was opened");
        QVERIFY(!source->open(engine, &error));
        QCOMPARE(error, refused);

        TextExtractor::Request request;
        request.source = source;
        request.choice = TextExtractor::Choice::AllPages;
        request.total_pages = 4;
        request.full_engine = true;
        request.engine = engine;
        TextExtractor extractor;
        QString text;
        QVERIFY(!extractor.extract(request, &text, &error));
        QVERIFY2(error.contains(refused), qPrintable(error));
        QVERIFY(!text.contains(QStringLiteral("longer")));

        PageRasterJob job(source, {1}, [](const QSizeF &) { return 0.25; });
        int drawn = 0;
        QVERIFY(!job.run([&](const QImage &, int) { return ++drawn > 0; }));
        QCOMPARE(drawn, 0);
        QVERIFY2(job.errorString().contains(refused), qPrintable(job.errorString()));
    }

    // The password a document was unlocked with is overwritten when the
    // document lets it go, not left in freed memory.
    void passwordIsWipedWhenTheDocumentGoes()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's memory through /proc");
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The sanitizers' shadow maps make the walk over memory take hours,
        // and their quarantine keeps freed blocks as they were.
        QSKIP("not under a sanitizer");
#endif
        constexpr int LENGTH = 2000; // past the small-block caches, kept whole when freed
        std::vector<char> buffer(8 << 20);
        QByteArray masked(LENGTH * 2, Qt::Uninitialized);
        for (int i = 0; i < LENGTH; ++i) {
            const char16_t unit = char16_t(u'A' + (i * 7 + i / 26) % 26);
            masked[2 * i] = char((unit & 0xff) ^ MASK);
            masked[2 * i + 1] = char((unit >> 8) ^ MASK);
        }
        // The middle of it: the ends of a freed block take the allocator's links.
        const QByteArray pattern = masked.mid(400, 256);

        QString password(LENGTH, Qt::Uninitialized);
        for (int i = 0; i < LENGTH; ++i)
            password[i] = QChar(char16_t((static_cast<unsigned char>(masked[2 * i]) ^ MASK)
                                         | ((static_cast<unsigned char>(masked[2 * i + 1]) ^ MASK) << 8)));
        const QString file = fourPages(QStringLiteral("locked.pdf"));
        auto source = std::make_shared<const DocumentSource>(file, FileIdentity::of(file), QByteArray(),
                                                             std::move(password));
        const std::vector<char> after_it(64); // keeps the block off the heap's top
        QVERIFY(inWritableMemory(pattern, buffer));
        source.reset();
        QVERIFY(!inWritableMemory(pattern, buffer));
    }

    // Two documents open on the same path, one from before the file was
    // replaced: each session's search, extraction and rasters read its own
    // version, not whichever was opened last under that path.
    void eachSessionReadsItsOwnVersion()
    {
        const QString file = fourPages(QStringLiteral("versions.pdf"),
                                       {QStringLiteral("Old one"), QStringLiteral("Old two")});
        ShownSession old_version;
        QVERIFY(old_version.document.load(file));
        QVERIFY(old_version.session->source()->heldInMemory());

        // Replaced as a writer does it: a new file renamed over the old one.
        const QString next = fourPages(QStringLiteral("versions.next"),
                                       {QStringLiteral("New one"), QStringLiteral("New two")});
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(next, file));
        ShownSession new_version;
        QVERIFY(new_version.document.load(file));

        QCOMPARE(extractedText(*old_version.session).trimmed(), QStringLiteral("Old one"));
        QCOMPARE(extractedText(*new_version.session).trimmed(), QStringLiteral("New one"));

        for (ShownSession *shown : {&old_version, &new_version}) {
            TextSearchEngine &search = shown->session->textSearch();
            QSignalSpy finished(&search, &TextSearchEngine::searchFinished);
            TextSearchRequest request;
            request.query = QStringLiteral("Old two");
            search.find(request);
            QVERIFY(finished.wait(10000));
            const auto result = finished.first().first().value<TextSearchResult>();
            const bool old = shown == &old_version;
            QCOMPARE(result.outcome, old ? TextSearchResult::Outcome::Found : TextSearchResult::Outcome::NotFound);
        }

        PageRasterJob job(old_version.session->source(), {2}, [](const QSizeF &) { return 0.25; });
        QVERIFY2(job.run([](const QImage &image, int) { return !image.isNull(); }), qPrintable(job.errorString()));
    }
};

QTEST_MAIN(TestDocumentSession)
#include "tst_document_session.moc"
