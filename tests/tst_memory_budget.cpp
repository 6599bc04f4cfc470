// The document's memory budget as the full engine keeps it: MuPDF's store
// has the size the budget gives it, a font shared by pages is read once and
// stays while pages of images come and go, and the store stays within its
// limit whatever the order of the pages.
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/DocumentMemoryBudget.h"
#include "support/TestFacilities.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int FONT_OBJECT = 3;
constexpr int FONT_PAGES = 2;   // pages 1 and 2 write with the font
constexpr int IMAGE_PAGES = 24; // then pages of one image each
constexpr int IMAGE_SIDE = 600; // 1 MiB decoded: more images than the store holds

// A file whose first pages share one font object and whose other pages
// each show an image of their own, full page width, so that drawing them
// at scale 1 decodes every image whole.
QByteArray budgetFixture()
{
    QList<QByteArray> objects; // objects[i] is object i + 1
    const int pages = FONT_PAGES + IMAGE_PAGES;
    const int first_page = 4;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(first_page + 3 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages; ++i) {
        const QByteArray own = QByteArray::number(first_page + 3 * i + 1);
        const QByteArray image = QByteArray::number(first_page + 3 * i + 2);
        QByteArray content;
        QByteArray resources;
        QByteArray image_object = "<< >>";
        if (i < FONT_PAGES) {
            content = "BT /F1 24 Tf 72 700 Td (Shared font, page " + QByteArray::number(i + 1) + ") Tj ET";
            resources = "<< /Font << /F1 3 0 R >> >>";
        } else {
            content = "q 612 0 0 612 0 90 cm /Im Do Q";
            resources = "<< /XObject << /Im " + image + " 0 R >> >>";
            QByteArray pixels(IMAGE_SIDE * IMAGE_SIDE * 3, '\0');
            for (int p = 0; p < pixels.size(); p += 3) {
                pixels[p] = char(i * 9);
                pixels[p + 1] = char(p / (IMAGE_SIDE * 3));
                pixels[p + 2] = char(255 - i * 9);
            }
            const QByteArray deflated = qCompress(pixels).mid(4); // zlib data, as FlateDecode reads it
            image_object = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(IMAGE_SIDE)
                           + " /Height " + QByteArray::number(IMAGE_SIDE)
                           + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
                           + QByteArray::number(deflated.size()) + " >>\nstream\n" + deflated + "\nendstream";
        }
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources
                       + " /Contents " + own + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                       + "\nendstream";
        objects << image_object;
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Items read from `object`, leaving out those of documents closed before.
QList<PdfEngineStoreItem> itemsOf(const PdfEngineStoreCensus &census, int object,
                                  const QSet<quintptr> &earlier)
{
    QList<PdfEngineStoreItem> found;
    for (const PdfEngineStoreItem &item : census.items)
        if (item.object == object && !earlier.contains(item.value))
            found << item;
    return found;
}

int decodedImages(const PdfEngineStoreCensus &census)
{
    int count = 0;
    for (const PdfEngineStoreItem &item : census.items)
        count += item.kind == QLatin1String("fz_image");
    return count;
}

} // namespace

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private:
    PdfEngine *_engine = nullptr;
    QTemporaryDir _folder;
    QString _path;

private Q_SLOTS:
    void initTestCase();
    void storeHasTheBudgetsSize();
    void fontsStayWhileImagesGo_data();
    void fontsStayWhileImagesGo();
};

void TestMemoryBudget::initTestCase()
{
    useEngineMode(EngineMode::Full);
    _engine = facilities().full_engine;
    QVERIFY(_engine);
    _path = _folder.filePath(QStringLiteral("budget.pdf"));
    QFile file(_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(budgetFixture());
}

// A larger store is a memory regression nothing else would notice.
void TestMemoryBudget::storeHasTheBudgetsSize()
{
    PdfEngineStoreCensus census;
    QVERIFY(_engine->storeCensus(&census));
    QCOMPARE(census.limit, DocumentMemoryBudget::ENGINE_STORE);
    QVERIFY(census.bytes <= census.limit);
}

void TestMemoryBudget::fontsStayWhileImagesGo_data()
{
    QTest::addColumn<QList<int>>("order"); // zero-based pages, in the order they are drawn

    QList<int> forward, font_then_backward, interleaved;
    for (int page = 0; page < FONT_PAGES + IMAGE_PAGES; ++page)
        forward << page;
    font_then_backward << 0 << 1;
    for (int page = FONT_PAGES + IMAGE_PAGES - 1; page >= FONT_PAGES; --page)
        font_then_backward << page;
    interleaved << 0;
    for (int page = FONT_PAGES; page < FONT_PAGES + IMAGE_PAGES; ++page)
        interleaved << page << page;
    interleaved << 1;
    for (int page = FONT_PAGES; page < FONT_PAGES + IMAGE_PAGES; page += 2)
        interleaved << page;
    QTest::newRow("font pages, then the images in order") << forward;
    QTest::newRow("font pages, then the images from the end") << font_then_backward;
    QTest::newRow("images drawn twice between the font pages") << interleaved;
}

// The font of pages 1 and 2 is one item of the store from the first page
// that uses it to the end (read once, never evicted), while the decoded
// images, a store's worth many times over, leave it; the store never holds
// more than its limit.
void TestMemoryBudget::fontsStayWhileImagesGo()
{
    QFETCH(QList<int>, order);
    QSet<quintptr> earlier;
    PdfEngineStoreCensus before;
    QVERIFY(_engine->storeCensus(&before));
    for (const PdfEngineStoreItem &item : itemsOf(before, FONT_OBJECT, {}))
        earlier.insert(item.value);
    QString error;
    std::unique_ptr<PdfEngineDocument> document = _engine->open(_path, &error);
    QVERIFY2(document, qPrintable(error));

    quintptr font = 0;
    int most_images = 0;
    for (const int page : order) {
        QImage image;
        QVERIFY2(document->renderPage(page, 1.0, nullptr, &image, &error), qPrintable(error));
        PdfEngineStoreCensus census;
        QVERIFY(_engine->storeCensus(&census));
        QVERIFY2(census.bytes <= census.limit,
                 qPrintable(QStringLiteral("page %1: %2 bytes stored").arg(page + 1).arg(census.bytes)));
        most_images = qMax(most_images, decodedImages(census));
        const QList<PdfEngineStoreItem> fonts = itemsOf(census, FONT_OBJECT, earlier);
        if (page < FONT_PAGES || font) {
            QCOMPARE(fonts.size(), 1);
            if (!font)
                font = fonts.first().value;
            QVERIFY2(fonts.first().value == font, qPrintable(QStringLiteral("font read again on page %1").arg(page + 1)));
        }
    }
    QVERIFY(font);
    QVERIFY(most_images >= 1);
    QVERIFY(most_images < IMAGE_PAGES);
}

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memory_budget.moc"
