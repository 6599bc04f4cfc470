// The document session: page and zoom followed from the page view, the page
// tools working on a session without a main window, and every further
// handle opened from the session's own source.
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "document/DocumentSource.h"
#include "document/PDFDocument.h"
#include "document/TextSearchEngine.h"
#include "tools/DocumentPropertiesDialog.h"
#include "tools/PageImageExporter.h"
#include "tools/PagePrinter.h"
#include "tools/PageRasterJob.h"
#include "tools/TextExtractionDialog.h"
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

#include <functional>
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
