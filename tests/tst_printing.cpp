// Printing into a PDF file through the engine: pages with Type 3 fonts
// (sound, broken and recursive), pages that can only go in as rasters, and
// pages that cannot be printed at all; the print dialog's choice about the
// last; and the print preview's page range.

#include "support/PdfFixtures.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/DocumentSource.h"
#include "tools/PagePrinter.h"
#include "tools/PageRasterJob.h"
#include "tools/PreviewPageCache.h"
#include "tools/PreviewPageItem.h"
#include "tools/PreviewPageRange.h"
#include "view/PDFView.h"

#include <QComboBox>
#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>

namespace {

// A PDF of the given objects (numbered from 1; object 1 is the catalog)
// with an exact cross-reference table.
QByteArray assemble(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray stream(const QByteArray &data, const QByteArray &dict = {})
{
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Glyph procedures of the Type 3 font: `a` a filled square, `b` as given.
struct Type3Page
{
    QByteArray glyph_b = "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f";
    QByteArray text = "(aaaa) Tj";
    // The font's own resources (for glyphs that use fonts).
    QByteArray font_resources;
    // Not empty: the page's /Contents instead of its content stream.
    QByteArray contents;
    // A second page that cannot be found: the page tree lists itself.
    bool missing_second_page = false;
};

// One Letter page, "aaaa" in a Type 3 font at 100 points from (72, 500).
QByteArray type3Pdf(const Type3Page &page)
{
    const QByteArray kids = page.missing_second_page ? "[3 0 R 2 0 R]" : "[3 0 R]";
    const QByteArray count = page.missing_second_page ? "2" : "1";
    const QByteArray contents = page.contents.isEmpty() ? "4 0 R" : page.contents;
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids " + kids + " /Count " + count + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents "
            + contents + " >>",
        stream("BT /F1 100 Tf 72 500 Td " + page.text + " ET"),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >>"
        " /FirstChar 97 /LastChar 98 /Widths [1000 1000]"
            + (page.font_resources.isEmpty() ? QByteArray() : " /Resources " + page.font_resources) + " >>",
        stream("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
        stream(page.glyph_b),
        // Free for tests that need one more object.
        "<< >>",
    });
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

std::unique_ptr<PdfEngineDocument> openWithEngine(const QString &path)
{
    QString error;
    auto document = DocumentSource::ofFile(path)->open(facilities().full_engine, &error);
    if (!document)
        qWarning("open %s: %s", qPrintable(path), qPrintable(error));
    return document;
}

// The share of dark pixels of `image` inside `rect` (in image pixels).
double darkShare(const QImage &image, const QRect &rect)
{
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return 0;
    qint64 dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    return double(dark) / double(area.width() * area.height());
}

// A4 paper, with the whole sheet as the printable area.
PdfPrintFileJob a4Job(const QString &path, const QList<int> &pages)
{
    PdfPrintFileJob job;
    job.path = path;
    job.page_indexes = pages;
    job.paper = QSizeF(595, 842);
    job.area = QRectF(0, 0, 595, 842);
    job.raster_dpi = 150;
    return job;
}

// Where the glyph squares of type3Pdf's text land on A4 rendered at
// 1 pixel per point: the Letter page is scaled by 595 / 612 and centred.
QRect glyphArea(int first_glyph, int glyphs)
{
    const double scale = 595.0 / 612.0;
    const double top = (842 - 792 * scale) / 2;
    const double left = (72 + 100 * first_glyph) * scale;
    // Baseline at 500 points from the bottom, squares 100 points high;
    // a margin of 5 points stays clear of edges.
    return QRectF(QPointF(left + 5, top + (792 - 600) * scale + 5),
                  QPointF(left + 100 * glyphs * scale - 5, top + (792 - 500) * scale - 5))
        .toAlignedRect();
}

} // namespace

Q_DECLARE_METATYPE(Type3Page)

class TestPrinting : public QObject, private WindowTestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // Each page goes into the file copied as it is (its text still text),
    // or as a raster when it cannot be copied; the glyphs are on the
    // printed sheet either way.
    void printFileKeepsTheGlyphs_data()
    {
        QTest::addColumn<Type3Page>("page");
        QTest::addColumn<bool>("rasterised");
        QTest::addColumn<int>("inked_glyphs"); // of "aaaa" / "abab", from the left
        Type3Page sound;
        QTest::newRow("type 3 font") << sound << false << 4;

        Type3Page broken;
        broken.glyph_b = "1000 0 0 0 1000 1000 d1 0 0 m 1000 zz ) >> ] Tj 1000 re BT ET ET f*";
        broken.text = "(ab) Tj";
        QTest::newRow("broken glyph procedure") << broken << false << 1;

        Type3Page recursive;
        recursive.glyph_b = "1000 0 0 0 1000 1000 d1 BT /F1 1 Tf (b) Tj ET";
        recursive.font_resources = "<< /Font << /F1 5 0 R >> >>";
        recursive.text = "(ab) Tj";
        QTest::newRow("font used recursively") << recursive << false << 1;

        Type3Page uncopyable;
        uncopyable.contents = "[4 0 R 8 0 R]"; // the second part is no stream
        QTest::newRow("contents that cannot be copied") << uncopyable << true << 4;
    }
    void printFileKeepsTheGlyphs()
    {
        QFETCH(Type3Page, page);
        QFETCH(bool, rasterised);
        QFETCH(int, inked_glyphs);
        useEngineMode(EngineMode::Full);
        auto source = openWithEngine(writeFile(path(QStringLiteral("type3.pdf")), type3Pdf(page)));
        QVERIFY(source);

        const QString printed = path(QStringLiteral("printed.pdf"));
        QList<int> done;
        PdfPrintFileJob job = a4Job(printed, {0});
        job.page_done = [&](int pages) {
            done.append(pages);
            return true;
        };
        PdfPrintFileResult result;
        QString error;
        QVERIFY2(source->writePrintFile(job, &result, &error), qPrintable(error));
        QCOMPARE(done, QList<int>{1});
        QCOMPARE(result.rasterised, rasterised ? QList<int>{0} : QList<int>{});
        QVERIFY(result.skipped.isEmpty());

        auto output = openWithEngine(printed);
        QVERIFY(output);
        int count = 0;
        QVERIFY(output->pageCount(&count, &error));
        QCOMPARE(count, 1);
        QSizeF sheet;
        QVERIFY(output->pageSize(0, &sheet, &error));
        QCOMPARE(sheet.toSize(), QSize(595, 842));
        QImage image;
        QVERIFY2(output->renderPage(0, 1.0, nullptr, &image, &error), qPrintable(error));
        QVERIFY(darkShare(image, glyphArea(0, inked_glyphs)) > 0.9);
        // Nothing outside the text is inked.
        QVERIFY(darkShare(image, QRect(0, 0, 595, 200)) == 0);
        QString text;
        QVERIFY(output->pageText(0, &text, &error));
        if (rasterised)
            QVERIFY(text.trimmed().isEmpty());
        else
            QVERIFY2(text.contains(QStringLiteral("a")), qPrintable(text));
    }

    // The pages of an encrypted file go into the print file readable, and
    // the file is not encrypted.
    void printFileOfAnEncryptedDocument()
    {
        useEngineMode(EngineMode::Full);
        FixtureOptions options;
        options.pages = 2;
        options.user_password = QStringLiteral("secret");
        QString error;
        auto source = facilities().full_engine->open(writePdf(path(QStringLiteral("locked.pdf")), options), &error);
        QVERIFY2(source && source->isLocked(), qPrintable(error));
        QVERIFY(source->unlock(QStringLiteral("secret")));
        const QString printed = path(QStringLiteral("printed.pdf"));
        PdfPrintFileResult result;
        QVERIFY2(source->writePrintFile(a4Job(printed, {1}), &result, &error), qPrintable(error));
        QVERIFY(result.rasterised.isEmpty());
        auto output = openWithEngine(printed);
        QVERIFY(output && !output->isEncrypted());
        QString text;
        QVERIFY(output->pageText(0, &text, &error));
        QCOMPARE(text.trimmed(), QStringLiteral("Page 2"));
    }

    // A page that can be neither copied nor drawn is left out or stops the
    // job, as the job's caller decides; a stopped job writes nothing.
    void pageThatFailsBothWays_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("left out") << true;
        QTest::newRow("stops the print") << false;
    }
    void pageThatFailsBothWays()
    {
        QFETCH(bool, skip);
        useEngineMode(EngineMode::Full);
        Type3Page page;
        page.missing_second_page = true;
        auto source = openWithEngine(writeFile(path(QStringLiteral("hole.pdf")), type3Pdf(page)));
        QVERIFY(source);
        const QString printed = path(QStringLiteral("printed.pdf"));
        PdfPrintFileJob job = a4Job(printed, {1, 0});
        QList<int> asked;
        job.page_failed = [&](int index, const QString &message) {
            asked.append(index);
            if (message.isEmpty())
                qWarning("no reason given");
            return skip ? PdfPageFailureChoice::SkipPage : PdfPageFailureChoice::Stop;
        };
        PdfPrintFileResult result;
        QString error;
        const bool written = source->writePrintFile(job, &result, &error);
        QCOMPARE(asked, QList<int>{1});
        QCOMPARE(written, skip);
        if (!skip) {
            QVERIFY2(error.startsWith(QStringLiteral("Page 2 could not be printed")), qPrintable(error));
            QVERIFY(!QFile::exists(printed));
            return;
        }
        QCOMPARE(result.skipped, QList<int>{1});
        auto output = openWithEngine(printed);
        QVERIFY(output);
        int count = 0;
        QVERIFY(output->pageCount(&count, &error));
        QCOMPARE(count, 1);
        QImage image;
        QVERIFY(output->renderPage(0, 1.0, nullptr, &image, &error));
        QVERIFY(darkShare(image, glyphArea(0, 4)) > 0.9);
    }

    // Printing to a printer renders every page; one that cannot be rendered
    // is left out, or fails the job, as the job's failure rule says.
    void rasterJobLeavesOutAPageThatFails_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("left out") << true;
        QTest::newRow("fails the job") << false;
    }
    void rasterJobLeavesOutAPageThatFails()
    {
        QFETCH(bool, skip);
        useEngineMode(EngineMode::Full);
        Type3Page page;
        page.missing_second_page = true;
        PageRasterJob job(DocumentSource::ofFile(writeFile(path(QStringLiteral("hole.pdf")), type3Pdf(page))),
                          {2, 1}, [](const QSizeF &) { return 0.25; });
        QList<int> failed;
        job.setFailureRule([&](int page_number, const QString &) {
            failed.append(page_number);
            return skip;
        });
        QList<int> delivered;
        const bool completed = job.runHere([&](const QImage &, int page_number) {
            delivered.append(page_number);
            return true;
        });
        QCOMPARE(completed, skip);
        QCOMPARE(failed, QList<int>{2});
        QCOMPARE(delivered, skip ? QList<int>{1} : QList<int>{});
        if (!skip)
            QVERIFY(job.errorString().contains(QStringLiteral("cycle")));
    }

    // Through the print dialog: the user leaves the page out (the box after
    // the print names it) or stops (the file that was there stays as it was).
    void printDialogAsksAboutAPageThatFails_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("leave it out") << QMessageBox::Yes;
        QTest::newRow("leave out all that fail") << QMessageBox::YesToAll;
        QTest::newRow("stop") << QMessageBox::No;
    }
    void printDialogAsksAboutAPageThatFails()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        newWindow(EngineMode::Full);
        Type3Page page;
        page.missing_second_page = true;
        window->open_file(writeFile(path(QStringLiteral("hole.pdf")), type3Pdf(page)));
        QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded && !window->pdf_view->currentPixmap().isNull(), 20000);
        const QString printed = writeFile(path(QStringLiteral("printed.pdf")), "earlier contents");
        prompts->clear();
        prompts->dialog_results = {QDialog::Accepted};
        prompts->buttons = {answer};
        prompts->on_dialog = [&](QDialog *dialog) {
            QPrinter *printer = qobject_cast<QPrintDialog *>(dialog)->printer();
            printer->setOutputFileName(printed);
            printer->setPrintRange(QPrinter::AllPages);
        };
        window->print_document();

        QCOMPARE(prompts->records.size(), 3);
        QCOMPARE(prompts->records[1].kind, PromptRecord::Kind::Question);
        QVERIFY2(prompts->records[1].text.startsWith(QStringLiteral("Page 2 could not be printed:\n")),
                 qPrintable(prompts->records[1].text));
        if (answer == QMessageBox::No) {
            QCOMPARE(prompts->last().title, QStringLiteral("Print Failed"));
            QVERIFY(prompts->last().text.contains(QStringLiteral("Page 2 could not be printed")));
            QFile file(printed);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("earlier contents"));
            return;
        }
        QCOMPARE(prompts->last().title, QStringLiteral("Print"));
        QCOMPARE(prompts->last().text, QStringLiteral("Printed to file:\n%1\n\nPage 2 could not be printed and was "
                                                      "left out.")
                                           .arg(printed));
        auto output = openWithEngine(printed);
        QVERIFY(output);
        int count = 0;
        QString error;
        QVERIFY(output->pageCount(&count, &error));
        QCOMPARE(count, 1);
    }

    // Paging through a whole document, the preview's cache holds no more
    // than its budget: the pages shown last stay, the earliest go.
    void previewCacheKeepsToItsBudget()
    {
        useEngineMode(EngineMode::Full);
        FixtureOptions options;
        options.pages = 12;
        const QSize box(120, 160);
        // An image fitting the box: 120 x 156 RGB pixels for a Letter page.
        const qint64 page_bytes = QImage(120, 156, QImage::Format_RGB888).sizeInBytes();
        PreviewPageCache cache(DocumentSource::ofFile(writePdf(path(QStringLiteral("twelve.pdf")), options)),
                               3 * page_bytes);
        QSignalSpy ready(&cache, &PreviewPageCache::pageReady);
        for (int page = 1; page <= 12; ++page) {
            QVERIFY(cache.page(page, box).isNull());
            QTRY_VERIFY_WITH_TIMEOUT(!cache.page(page, box).isNull(), 20000);
            QVERIFY(cache.heldBytes() <= cache.budget());
        }
        QCOMPARE(cache.page(12, box).size(), QSize(120, 156));
        QCOMPARE(cache.heldPages(), 3);
        QVERIFY(cache.peakBytes() <= cache.budget());
        for (int page = 10; page <= 12; ++page)
            QVERIFY(!cache.page(page, box).isNull());
        QVERIFY(cache.page(1, QSize()).isNull());
        // A page held at the size asked is not rendered again.
        const int renders = int(ready.size());
        cache.page(11, box);
        QTest::qWait(50);
        QCOMPARE(int(ready.size()), renders);
    }

    // The preview of all pages shows the page scrolled to, rendered from
    // the cache at the size it is shown, and holds few pages.
    void previewOfAllPagesShowsThePageScrolledTo()
    {
        newWindow(EngineMode::Full);
        FixtureOptions options;
        options.pages = 40;
        window->open_file(writePdf(path(QStringLiteral("forty.pdf")), options));
        QTRY_VERIFY_WITH_TIMEOUT(window->is_pdf_loaded && !window->pdf_view->currentPixmap().isNull(), 20000);
        prompts->clear();
        int sheets = 0;
        QList<int> drawn_pages;
        double inked = 0;
        prompts->on_dialog = [&](QDialog *dialog) {
            dialog->resize(900, 700);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            auto *range = dialog->findChild<PreviewPageRange *>();
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            auto *cache = dialog->findChild<PreviewPageCache *>();
            QVERIFY(range && preview && cache);
            range->choice->setCurrentText(QStringLiteral("All Pages"));
            QCoreApplication::processEvents();
            sheets = preview->pageCount();
            auto *view = preview->findChild<QGraphicsView *>();
            QVERIFY(view);
            QList<PreviewPageItem *> items;
            for (QGraphicsItem *item : view->scene()->items()) {
                if (item->type() == PreviewPageItem::Type)
                    items.append(static_cast<PreviewPageItem *>(item));
            }
            std::sort(items.begin(), items.end(),
                      [](const PreviewPageItem *a, const PreviewPageItem *b) { return a->page() < b->page(); });
            for (const PreviewPageItem *item : items)
                drawn_pages.append(item->page());
            QVERIFY(!items.isEmpty());
            PreviewPageItem *last = items.last();
            view->ensureVisible(last, 0, 0);
            QTRY_VERIFY_WITH_TIMEOUT(cache->heldPages() > 0 && !cache->page(40, QSize()).isNull(), 20000);
            QVERIFY(cache->heldBytes() <= cache->budget());
            QVERIFY(cache->heldPages() < 40);
            // The text line near the top of the last page is on screen.
            QCoreApplication::processEvents();
            const QImage shown = view->viewport()->grab().toImage();
            const QRect page_on_screen =
                view->mapFromScene(last->mapToScene(last->boundingRect())).boundingRect() & shown.rect();
            QVERIFY(!page_on_screen.isEmpty());
            inked = darkShare(shown, page_on_screen);
            dialog->hide();
        };
        window->print_preview();
        QCOMPARE(sheets, 40);
        QCOMPARE(drawn_pages.size(), 40);
        QCOMPARE(drawn_pages.first(), 1);
        QCOMPARE(drawn_pages.last(), 40);
        QVERIFY2(inked > 0.0005, qPrintable(QString::number(inked)));
    }

    // The preview's range never ends before it starts, whichever end moves.
    void previewRangeNeverRunsBackwards()
    {
        QPrinter printer;
        PreviewPageRange range(printer, 3, 9);
        range.choice->setCurrentText(QStringLiteral("Range"));
        range.last_page->setValue(5);
        range.first_page->setValue(7);
        QCOMPARE(range.last_page->value(), 7);
        QCOMPARE(printer.fromPage(), 7);
        QCOMPARE(printer.toPage(), 7);
        range.last_page->setValue(2);
        QCOMPARE(range.first_page->value(), 2);
        QCOMPARE(printer.fromPage(), 2);
        QCOMPARE(printer.toPage(), 2);
        range.last_page->setValue(6);
        QCOMPARE(printer.fromPage(), 2);
        QCOMPARE(printer.toPage(), 6);
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
