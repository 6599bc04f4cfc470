// Page colours: the pixel mapping of each mode, pictures left as they are,
// the render path that finds them, the stored choice, and the window that
// switches every page on screen at once.

#include "support/ObjectPdf.h"
#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/WindowTestFixture.h"

#include "app/ModernSplashScreen.h"
#include "app/ReaderStartup.h"
#include "app/window/DocumentTab.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "document/EarlyPreparation.h"
#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"
#include "document/PageRecolour.h"
#include "navigation/ThumbnailRenderer.h"
#include "session/DocumentSession.h"
#include "session/RenderScheduler.h"
#include "tools/PageImageSource.h"
#include "view/PDFView.h"
#include "view/PresentationView.h"
#include "workflow/PageColourCommands.h"
#include "workflow/PageColourPreferences.h"
#include "workflow/PageColourSettingsGroup.h"
#include "workflow/SettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QThread>

// Follows a choice of page colours from a single pixel up to the window. The first tests give
// PageRecolour pixels and small images and compare exact values; the next ones render a hand-made
// PDF with renderWith() and look at chosen areas of it. The later ones go through settings, menu
// actions and the RenderScheduler, then read colours back from what is drawn. init() and cleanup()
// set the window fixture up and down around each data row, so rows share no window. The
// declaration below lets PageColours values travel in data rows.
Q_DECLARE_METATYPE(PageColours)

namespace {

using Mode = PageColours::Mode;

// Page 612 x 792 pt: "Text" in black at (72, 700); a 2 x 2 picture (white,
// black / red, blue) over (72, 400)-(272, 500); the same picture over
// (250, 150)-(450, 250) clipped to (300, 200)-(400, 300), so only
// (300, 200)-(400, 250) of it shows.
QByteArray pageWithPicture()
{
    // The references such as 2 0 R count on the order of the add() calls: catalogue 1, page tree
    // 2, page 3, content 4, font 5, picture 6. An object put in between shifts the numbers behind
    // it.
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >> >>");
    // Each q and Q pair saves and restores the matrix and the clip. Without the first Q the second
    // cm would build on the first placement, and the picture would land elsewhere.
    pdf.add(ObjectPdf::stream("", "BT /F1 48 Tf 72 700 Td (Text) Tj ET\n"
                                  "q 200 0 0 100 72 400 cm /Im1 Do Q\n"
                                  "q 300 200 100 100 re W n 200 0 0 100 250 150 cm /Im1 Do Q\n"));
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.add(ObjectPdf::stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB"
                              " /BitsPerComponent 8",
                              QByteArray::fromHex("ffffff000000ff00000000ff")));
    return pdf.bytes();
}

// A rectangle of the page (points, PDF's y upwards) in the pixels of a
// render at `scale`, shrunk by `inset` pixels on every side.
QRect pixelsOf(const QRectF &points, double scale, int inset = 3)
{
    // PDF's y grows upwards, so bottom() of the QRectF is the upper edge on the page. At scale 1
    // the picture (72, 400, 200, 100) gets the top 792 - 500 = 292, and with the inset of 3 it
    // becomes x 75, y 295, 194 x 94 pixels.
    const QRectF shown(points.left() * scale, (792 - points.bottom()) * scale, points.width() * scale,
                       points.height() * scale);
    // toAlignedRect() rounds outwards and edges are drawn blended with their surroundings, so the
    // inset keeps exact comparisons away from mixed pixels.
    return shown.toAlignedRect().adjusted(inset, inset, -inset, -inset);
}

// The area must lie inside both images, as pixel() has no defined result outside. QRect's right()
// and bottom() are the last pixels inside, hence the <= in the loops. An empty area counts as
// equal.
bool samePixels(const QImage &a, const QImage &b, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Alpha is masked out, so that formats with and without it compare by colour alone.
bool allPixels(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff))
                return false;
    return true;
}

// Renders page 1 at zoom 1.0 without a thread pool: run() is called directly, and the result is in
// image by the time it returns. The connection has to be made before that call. If no result is
// signalled, a null image comes back.
QImage renderWith(PDFDocument &document, const PageColours &colours)
{
    PDFRenderWorker worker(&document, 1, 1.0, colours);
    QImage image;
    QObject::connect(worker.signals, &PDFRenderSignals::render_finished, worker.signals,
                     [&image](const QImage &finished, int) { image = finished; });
    worker.run();
    return image;
}

// Colours are compared as #rrggbb text, which leaves alpha out and makes a failure readable.
QString hex(QRgb colour)
{
    return QColor(colour).name();
}

} // namespace

// QObject has to stay the first base class, because moc requires it with multiple inheritance.
class TestPageColours : public QObject, public WindowTestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void recolourPixel_data()
    {
        QTest::addColumn<PageColours>("colours");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        const PageColours dark = PageColours::make(Mode::Dark);
        const PageColours sepia = PageColours::make(Mode::Sepia);
        const PageColours light_custom = PageColours::make(Mode::Custom, qRgb(255, 255, 224), qRgb(0, 0, 128));
        const PageColours dark_custom = PageColours::make(Mode::Custom, qRgb(32, 32, 32), qRgb(224, 224, 192));
        // A default PageColours is the Normal mode and has to hand a pixel back unchanged.
        QTest::newRow("normal leaves it") << PageColours() << qRgb(12, 34, 56) << qRgb(12, 34, 56);
        QTest::newRow("dark: white to black") << dark << qRgb(255, 255, 255) << qRgb(0, 0, 0);
        QTest::newRow("dark: black to white") << dark << qRgb(0, 0, 0) << qRgb(255, 255, 255);
        // Dark mirrors lightness and keeps the hue: a grey of 100 becomes 255 - 100 = 155.
        QTest::newRow("dark: grey mirrored") << dark << qRgb(100, 100, 100) << qRgb(155, 155, 155);
        // For colours, the sum of the largest and smallest channel is mirrored at 510. Here 128 +
        // 0 turns into 382, which is 255 + 127. Pure red has the sum 255, half of 510, and so maps
        // to itself in the next row.
        QTest::newRow("dark: dark red to light red") << dark << qRgb(128, 0, 0) << qRgb(255, 127, 127);
        QTest::newRow("dark: pure red stays") << dark << qRgb(255, 0, 0) << qRgb(255, 0, 0);
        QTest::newRow("dark: navy to light blue") << dark << qRgb(0, 0, 128) << qRgb(127, 127, 255);
        QTest::newRow("sepia: white to paper") << sepia << qRgb(255, 255, 255) << PageColours::SEPIA_PAPER;
        QTest::newRow("sepia: black to ink") << sepia << qRgb(0, 0, 0) << PageColours::SEPIA_INK;
        QTest::newRow("custom: white to paper") << light_custom << qRgb(255, 255, 255) << qRgb(255, 255, 224);
        QTest::newRow("custom: black to ink") << light_custom << qRgb(0, 0, 0) << qRgb(0, 0, 128);
        // With a dark paper the two ends are simply swapped in brightness: white still goes to the
        // paper and black to the ink.
        QTest::newRow("dark paper: white to paper") << dark_custom << qRgb(255, 255, 255) << qRgb(32, 32, 32);
        QTest::newRow("dark paper: black to ink") << dark_custom << qRgb(0, 0, 0) << qRgb(224, 224, 192);
    }
    void recolourPixel()
    {
        QFETCH(PageColours, colours);
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        QCOMPARE(hex(PageRecolour::recolour(pixel, colours)), hex(expected));
    }

    // Coloured text and lines keep their hue: a red mark stays red on a
    // dark page, in Dark and on a dark custom paper alike.
    void hueIsKept_data()
    {
        QTest::addColumn<PageColours>("colours");
        QTest::addColumn<QRgb>("pixel");
        const PageColours dark = PageColours::make(Mode::Dark);
        const PageColours dark_custom = PageColours::make(Mode::Custom, qRgb(24, 24, 24), qRgb(240, 240, 240));
        // Four colours in two modes, eight rows. addRow() formats its name like printf, which
        // newRow() does not.
        for (const auto &[name, colour] : {std::pair{"red", qRgb(200, 20, 20)}, std::pair{"green", qRgb(0, 100, 0)},
                                           std::pair{"blue link", qRgb(0, 0, 238)},
                                           std::pair{"orange", qRgb(230, 120, 20)}}) {
            QTest::addRow("dark, %s", name) << dark << colour;
            QTest::addRow("dark paper, %s", name) << dark_custom << colour;
        }
    }
    void hueIsKept()
    {
        QFETCH(PageColours, colours);
        QFETCH(QRgb, pixel);
        const QColor before(pixel);
        const QColor after(PageRecolour::recolour(pixel, colours));
        // Three degrees of play allow for rounding to 8-bit channels.
        QVERIFY2(std::abs(after.hslHue() - before.hslHue()) <= 3,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.name(), after.name())));
        // A result washed out to grey has the hue -1, which the check above would let pass for
        // red, whose hue is 0. The saturation, out of 255, rules that out.
        QVERIFY(after.hslSaturation() > 100);
    }

    // A whole image comes out as its pixels one by one do, whatever mixes
    // runs of paper, runs of ink, greys and colours in each row.
    void imageMatchesItsPixels_data()
    {
        QTest::addColumn<PageColours>("colours");
        QTest::addColumn<QImage::Format>("format");
        const std::pair<const char *, PageColours> modes[] = {
            {"dark", PageColours::make(Mode::Dark)},
            {"sepia", PageColours::make(Mode::Sepia)},
            {"dark paper", PageColours::make(Mode::Custom, qRgb(20, 30, 40), qRgb(250, 240, 200))},
        };
        for (const auto &[name, colours] : modes) {
            // Three modes in two pixel layouts, three bytes and four bytes per pixel, make six
            // rows.
            QTest::addRow("%s, engine raster", name) << colours << QImage::Format_RGB888;
            QTest::addRow("%s, placeholder", name) << colours << QImage::Format_RGB32;
        }
    }
    void imageMatchesItsPixels()
    {
        QFETCH(PageColours, colours);
        QFETCH(QImage::Format, format);
        // At three bytes per pixel, 37 pixels take 111 bytes, and QImage pads the row to 112. Code
        // that steps through the rows by width alone would slip out of place from the second row
        // on.
        QImage image(37, 5, format);
        quint32 seed = 7;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A small generator with a fixed seed, so that a failure repeats itself exactly.
                // The unsigned product wraps at 32 bits, which is intended. A top byte of 204
                // gives the grey 204 and the colour (204, 51, 148), since 204 * 7 = 1428 and 1428
                // & 255 = 148.
                seed = seed * 1103515245u + 12345u;
                const int grey = int(seed >> 24);
                const QRgb colours_in_row[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(grey, grey, grey),
                                               qRgb(grey, 255 - grey, (grey * 7) & 255)};
                // Long runs of white and black, broken by greys and colours.
                image.setPixel(x, y, colours_in_row[x < 17 ? y % 2 : int(seed >> 8) % 4]);
            }
        }
        // The copy is recoloured while image keeps the source pixels, which the loop feeds to the
        // single-pixel function that recolourPixel() checks against fixed values.
        QImage recoloured = image;
        PageRecolour::apply(recoloured, colours);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(hex(recoloured.pixel(x, y)), hex(PageRecolour::recolour(image.pixel(x, y), colours)));
    }

    void keptAreasStayAsTheyAre_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("keep");
        QTest::newRow("engine raster") << QImage::Format_RGB888 << true;
        QTest::newRow("placeholder page") << QImage::Format_RGB32 << true;
        // A third layout besides the two above; it has to give the same result.
        QTest::newRow("other format") << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("pictures recoloured too") << QImage::Format_RGB888 << false;
    }
    void keptAreasStayAsTheyAre()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, keep);
        QImage image(60, 40, format);
        // Pure white gives two clearly different outcomes in Dark: black where the page was
        // recoloured, white where it was kept.
        image.fill(Qt::white);
        // Overlapping, touching the edge, reaching out of the image, empty.
        const QList<QRect> kept{QRect(5, 5, 10, 10), QRect(12, 8, 10, 10), QRect(50, 30, 30, 30), QRect(0, 0, 1, 1),
                                QRect(20, 20, 0, 5)};
        PageRecolour::apply(image, PageColours::make(Mode::Dark, {}, {}, keep), kept);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // With keep off the list is still passed in, and the expected result is that it
                // has no effect: the entire image turns black.
                const bool inside = keep && std::any_of(kept.begin(), kept.end(), [x, y](const QRect &rect) {
                                        return rect.contains(x, y);
                                    });
                QCOMPARE(hex(image.pixel(x, y)), inside ? hex(qRgb(255, 255, 255)) : hex(qRgb(0, 0, 0)));
            }
        }
    }

    // Very many pictures are kept as their union, still untouched.
    void manyKeptAreas()
    {
        // Every second column is kept, which gives MAX_KEPT_AREAS + 10 areas, ten over the limit.
        // The width is derived from the constant, so the test stays above the limit if that
        // changes.
        QImage image(2 * PageRecolour::MAX_KEPT_AREAS + 20, 3, QImage::Format_RGB888);
        image.fill(Qt::white);
        QList<QRect> kept;
        for (int x = 0; x < image.width(); x += 2)
            kept.append(QRect(x, 1, 1, 1));
        PageRecolour::apply(image, PageColours::make(Mode::Dark), kept);
        // The kept areas all lie in row 1, so their union leaves row 0 to be recoloured.
        QCOMPARE(hex(image.pixel(0, 0)), hex(qRgb(0, 0, 0)));
        // This pixel lies between two kept ones and belongs to no area itself. That it stays white
        // shows that the union was used; the next check is on a pixel that was asked for.
        QCOMPARE(hex(image.pixel(1, 1)), hex(qRgb(255, 255, 255)));
        QCOMPARE(hex(image.pixel(2, 1)), hex(qRgb(255, 255, 255)));
    }

    // A page with text and pictures drawn dark: the pictures' pixels are
    // the page's own, clipped to what shows of them; text and paper turn.
    void darkPageKeepsItsPictures()
    {
        useEngineMode(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        PDFDocument document;
        QVERIFY(document.load(writeBytes(path(QStringLiteral("picture.pdf")), pageWithPicture())));
        const double scale = PDFRenderWorker::RASTER_SCALE_PER_ZOOM;
        // The same page three times: as the reference, dark with pictures kept, and dark with
        // pictures recoloured. The comparisons below are between these renders, so they do not
        // depend on how the engine scales the picture.
        const QImage normal = renderWith(document, PageColours());
        const QImage dark = renderWith(document, PageColours::make(Mode::Dark));
        const QImage all_dark = renderWith(document, PageColours::make(Mode::Dark, {}, {}, false));
        QCOMPARE(dark.size(), normal.size());

        const QRect picture = pixelsOf(QRectF(72, 400, 200, 100), scale);
        const QRect clipped_shown = pixelsOf(QRectF(300, 200, 100, 50), scale);
        // This part lies within the second picture's placement but outside its clip, so nothing
        // but paper shows there. Keeping the whole placement would leave a white patch.
        const QRect clipped_hidden = pixelsOf(QRectF(255, 155, 40, 40), scale);
        QVERIFY(samePixels(dark, normal, picture));
        QVERIFY(samePixels(dark, normal, clipped_shown));
        // The picture's white and black quarters, and the paper around it.
        QCOMPARE(hex(dark.pixel(picture.left() + 2, picture.top() + 2)), hex(qRgb(255, 255, 255)));
        // The upper right quarter is black in the picture itself and has to stay so; recoloured it
        // would be white.
        QCOMPARE(hex(dark.pixel(picture.right() - 2, picture.top() + 2)), hex(qRgb(0, 0, 0)));
        QVERIFY(allPixels(dark, clipped_hidden, qRgb(0, 0, 0)));
        QVERIFY(allPixels(dark, QRect(5, 5, 40, 40), qRgb(0, 0, 0)));
        // The black text is light now.
        const QRect text = pixelsOf(QRectF(72, 695, 100, 40), scale, 0);
        // One light pixel in the text's box is enough, as the exact shape of the letters depends
        // on the engine's font. The paper around them is black, so the light pixel can only come
        // from a letter.
        bool light_text = false;
        for (int y = text.top(); y <= text.bottom() && !light_text; ++y)
            for (int x = text.left(); x <= text.right() && !light_text; ++x)
                light_text = qGray(dark.pixel(x, y)) > 200;
        QVERIFY(light_text);

        // The counterpart with keeping switched off: the picture's white quarter turns black, so
        // the agreement above comes from the keep setting and not from the engine.
        QCOMPARE(hex(all_dark.pixel(picture.left() + 2, picture.top() + 2)), hex(qRgb(0, 0, 0)));
        QVERIFY(!samePixels(all_dark, normal, picture));
    }

    void storedPreferences_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("night");
        QTest::addColumn<PageColours>("colours");
        const QString mode = PageColourPreferences::MODE_KEY;
        QTest::newRow("nothing stored") << QVariantMap{} << true << PageColours();
        QTest::newRow("dark") << QVariantMap{{mode, "dark"}} << false << PageColours::make(Mode::Dark);
        // A mode name that is not known reads as Normal.
        QTest::newRow("unknown mode") << QVariantMap{{mode, "purple"}} << false << PageColours();
        QTest::newRow("sepia without pictures kept")
            << QVariantMap{{mode, "sepia"}, {PageColourPreferences::KEEP_IMAGES_KEY, false}} << false
            << PageColours::make(Mode::Sepia, {}, {}, false);
        QTest::newRow("custom")
            << QVariantMap{{mode, "custom"}, {PageColourPreferences::PAPER_KEY, "#102030"},
                           {PageColourPreferences::INK_KEY, "#f0e0d0"}}
            << false << PageColours::make(Mode::Custom, qRgb(0x10, 0x20, 0x30), qRgb(0xf0, 0xe0, 0xd0));
        // Neither a word that is no colour nor a number is accepted. The expected values come from
        // a default PageColourPreferences, so the row follows a change of those defaults.
        QTest::newRow("custom, bad colours read as the defaults")
            << QVariantMap{{mode, "custom"}, {PageColourPreferences::PAPER_KEY, "paper"},
                           {PageColourPreferences::INK_KEY, 17}}
            << false
            << PageColours::make(Mode::Custom, PageColourPreferences().custom_paper,
                                 PageColourPreferences().custom_ink);
        // Night mode darkens pages only when this option is on and the stored mode is Normal. A
        // mode chosen explicitly wins, as the sepia row shows, and by day the option does nothing.
        const QString tie = PageColourPreferences::DARK_IN_NIGHT_MODE_KEY;
        QTest::newRow("night mode darkens normal pages") << QVariantMap{{tie, true}} << true
                                                         << PageColours::make(Mode::Dark);
        QTest::newRow("day with the tie") << QVariantMap{{tie, true}} << false << PageColours();
        QTest::newRow("night mode leaves sepia") << QVariantMap{{tie, true}, {mode, "sepia"}} << true
                                                 << PageColours::make(Mode::Sepia);
    }
    void storedPreferences()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, night);
        QFETCH(PageColours, colours);
        QSettings settings(path(QStringLiteral("colours.ini")), QSettings::IniFormat);
        for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry)
            settings.setValue(entry.key(), entry.value());
        // load() reads the options, and colours(night) then works out what is in force. The rows
        // compare that outcome, not the separate fields.
        const PageColourPreferences preferences = PageColourPreferences::load(settings);
        QVERIFY(preferences.colours(night) == colours);
        // What is saved reads back the same.
        QSettings copy(path(QStringLiteral("copy.ini")), QSettings::IniFormat);
        // Saved to a second file, so that load() has to find what save() wrote and cannot fall
        // back on the row's own entries.
        preferences.save(copy);
        QVERIFY(PageColourPreferences::load(copy).colours(night) == colours);
    }

    // The Settings dialog writes the options and the window takes them.
    void settingsDialogWritesTheOptions()
    {
        TarvikPDFReader &w = newWindow();
        // The handler must be in place before open_settings() is called, since it fills in the
        // dialog and presses OK. A failing QVERIFY leaves only the lambda, not the test.
        prompts->on_dialog = [](QDialog *shown) {
            auto *dialog = qobject_cast<SettingsDialog *>(shown);
            QVERIFY(dialog);
            QVERIFY(dialog->page_colours->chk_keep_images->isChecked());
            QVERIFY(!dialog->page_colours->chk_dark_in_night_mode->isChecked());
            dialog->page_colours->chk_keep_images->setChecked(false);
            dialog->page_colours->chk_dark_in_night_mode->setChecked(true);
            dialog->page_colours->paper_edit->setText(QStringLiteral("#223344"));
            // Text that is no colour must not be stored as one: the ink read back below is still
            // the default.
            dialog->page_colours->ink_edit->setText(QStringLiteral("not a colour"));
            dialog->ok_btn->click();
        };
        w.open_settings();
        // Read from the window's settings and not from the dialog's fields, so this checks what
        // was really written.
        const PageColourPreferences stored = PageColourPreferences::load(*w.settings);
        QVERIFY(!stored.keep_images);
        QVERIFY(stored.dark_in_night_mode);
        QCOMPARE(hex(stored.custom_paper), QStringLiteral("#223344"));
        QCOMPARE(hex(stored.custom_ink), hex(PageColourPreferences().custom_ink));
        QVERIFY(!w.page_colours->keepImagesAction()->isChecked());

        // Night mode now darkens the pages.
        w.toggle_night_mode();
        // Dark comes from night mode here, and the keep flag is false because the dialog switched
        // it off. After the second toggle the colours equal a plain default again, although that
        // option is still off.
        QVERIFY(w.session->renderScheduler().pageColours() == PageColours::make(Mode::Dark, {}, {}, false));
        w.toggle_night_mode();
        QVERIFY(w.session->renderScheduler().pageColours() == PageColours());
    }

    // The pages on screen change as soon as a mode is chosen, in both
    // scrolling modes, and the choice holds after a restart; export and
    // copy hand out the page's own colours.
    void switchRedrawsThePagesOnScreen_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::newRow("single page") << false;
        QTest::newRow("continuous") << true;
    }
    void switchRedrawsThePagesOnScreen()
    {
        QFETCH(bool, continuous);
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.resize(1000, 800);
        w.show();
        // The checks below read pixels of the view, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (continuous)
            w.toggle_continuous_scrolling(true);
        FixtureOptions options;
        options.pages = 3;
        w.open_file(writePdf(path(QStringLiteral("doc.pdf")), options));
        // Loading and rendering go on in the background, so the test waits for the document and
        // for a first image of the page.
        QTRY_VERIFY_WITH_TIMEOUT(w.is_pdf_loaded && !w.pdf_view->currentPixmap().isNull(), 20000);
        // Takes the colour 8 pixels in from the page's top left corner, in the margin where the
        // paper shows. It is taken afresh at each call, which lets the QTRY macros poll it until
        // the redraw has arrived.
        const auto paper = [&w] {
            const QRectF page = shownPageRect(*w.pdf_view);
            const QImage shot = pageAreaImage(*w.pdf_view);
            return QColor(shot.pixel(page.toRect().topLeft() + QPoint(8, 8))).name();
        };
        QTRY_COMPARE(paper(), QStringLiteral("#ffffff"));

        QAction *dark = w.page_colours->modeAction(Mode::Dark);
        QVERIFY(dark && !dark->isChecked());
        dark->trigger();
        QVERIFY(dark->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(paper(), QStringLiteral("#000000"), 10000);
        // Asked for while the screen shows a dark page, the image for export and copying still has
        // white paper.
        QCOMPARE(PageImageSource::current_page_image(*w.session).toImage().pixelColor(4, 4).name(),
                 QStringLiteral("#ffffff"));

        // Switches directly from one mode to another, without going back to Normal in between.
        w.page_colours->modeAction(Mode::Sepia)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(paper(), hex(PageColours::SEPIA_PAPER), 10000);

        // A second window stands in for a restart. It has been told nothing, so the ticked entry
        // and the scheduler's colours can only come from the stored choice.
        TarvikPDFReader &again = newWindow(EngineMode::Full);
        QVERIFY(again.page_colours->modeAction(Mode::Sepia)->isChecked());
        QVERIFY(again.session->renderScheduler().pageColours() == PageColours::make(Mode::Sepia));
    }

    // A page still on its way shows the paper of the colours in force, not
    // a white sheet, nor an image of it in other colours.
    void pageOnItsWayShowsThePaper()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.resize(1000, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.toggle_continuous_scrolling(true);
        // Set before the file is opened, so that no page is ever drawn in white first.
        w.page_colours->modeAction(Mode::Dark)->trigger();
        FixtureOptions options;
        options.pages = 60;
        options.busy_operations = 20000; // slow to draw
        w.open_file(writePdf(path(QStringLiteral("slow.pdf")), options));
        QTRY_VERIFY_WITH_TIMEOUT(w.is_pdf_loaded && !w.pdf_view->currentPixmap().isNull(), 20000);
        QVERIFY(w.pdf_view->goToPage(45));
        // There is no waiting between the jump and the grab. That page 45 is still being drawn is
        // part of the test: with its image already there, the colour below would say nothing about
        // the placeholder.
        QVERIFY(w.pdf_view->isRendering());
        const QRectF page = shownPageRect(*w.pdf_view, 45);
        QVERIFY(!page.isEmpty());
        const QImage shot = pageAreaImage(*w.pdf_view);
        // The top of the page may lie above the visible area and be negative, so it is cut off at
        // 0: a top of -35 gives y 20, a top of 12 gives y 32.
        const QPoint inside(int(page.left()) + 20, int(std::max(page.top(), 0.0)) + 20);
        QCOMPARE(QColor(shot.pixel(inside)).name(), QStringLiteral("#000000"));
    }

    // The presentation and the thumbnails follow a switch too.
    void otherViewsFollow()
    {
        useEngineMode(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        PDFDocument document;
        // Refers to the document and so is declared after it, which makes it go first at the end
        // of the test.
        DocumentSession session{document};
        FixtureOptions options;
        options.pages = 3;
        QVERIFY(document.load(writePdf(path(QStringLiteral("slides.pdf")), options)));
        RenderScheduler &scheduler = session.renderScheduler();

        PresentationView slides(session, 1);
        slides.resize(800, 600);
        slides.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slides));
        // Takes a fixed point of the 800 x 600 view, where the slide shows bare paper.
        const auto slideMiddle = [&slides] { return slides.grab().toImage().pixelColor(400, 400).name(); };
        QTRY_COMPARE_WITH_TIMEOUT(slideMiddle(), QStringLiteral("#ffffff"), 10000);
        // Set on the scheduler directly, without a window or menu, so the view has to notice the
        // change by itself.
        scheduler.setPageColours(PageColours::make(Mode::Dark));
        QTRY_COMPARE_WITH_TIMEOUT(slideMiddle(), QStringLiteral("#000000"), 10000);

        // Created while Dark is in force, so the first wait checks the colours it starts with and
        // the second one the switch to Sepia.
        ThumbnailRenderer thumbnails(&document, &scheduler);
        thumbnails.setPagesInSight(1, 1);
        const auto thumbnailMiddle = [&thumbnails] {
            const QImage image = thumbnails.thumbnail(1).toImage();
            // Until the thumbnail exists this gives an empty string, which matches no colour, so
            // the wait goes on instead of reading a pixel from a null image.
            return image.isNull() ? QString() : image.pixelColor(image.width() / 2, image.height() / 2).name();
        };
        QTRY_COMPARE_WITH_TIMEOUT(thumbnailMiddle(), QStringLiteral("#000000"), 10000);
        scheduler.setPageColours(PageColours::make(Mode::Sepia));
        QTRY_COMPARE_WITH_TIMEOUT(thumbnailMiddle(), hex(PageColours::SEPIA_PAPER), 10000);
    }

    // A choice made in one tab holds in every tab.
    void everyTabFollows()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        w.open_file(writePdf(path(QStringLiteral("one.pdf"))));
        w.open_file(writePdf(path(QStringLiteral("two.pdf"))));
        QTRY_COMPARE_WITH_TIMEOUT(w.tabs().size(), 2, 10000);
        w.page_colours->modeAction(Mode::Sepia)->trigger();
        // Each tab has its own session and its own actions, so both the colours used for rendering
        // and the ticked menu entry are checked per tab.
        for (DocumentTab *tab : w.tabs()) {
            QVERIFY(tab->parts.session->renderScheduler().pageColours() == PageColours::make(Mode::Sepia));
            QVERIFY(tab->parts.page_colours->modeAction(Mode::Sepia)->isChecked());
        }
    }

    // Opened from the command line with dark pages stored, the first page
    // rendered while the window is built is dark, and it is the one shown.
    void firstPageAtStartUpInTheStoredColours()
    {
        useEngineMode(EngineMode::Full);
        if (!FULL_ENGINE_AVAILABLE())
            QSKIP("needs the full engine");
        // Has to be stored before ReaderStartup begins, because the first page is prepared ahead
        // of the window. The temporary QSettings writes its value out when it is destroyed at the
        // end of the statement.
        QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"))
            .setValue(PageColourPreferences::MODE_KEY, QStringLiteral("dark"));
        const QString file = writePdf(path(QStringLiteral("early.pdf")));
        ReaderStartup startup({QStringLiteral("reader"), file});
        // The order matters: the page is being prepared before the splash screen and the window
        // come up, and the window then offers that preparation through early_preparation.
        startup.startPreparing(file);
        startup.showSplash();
        startup.startMainWindow();
        TarvikPDFReader *reader = startup.window();
        EarlyPreparation *preparation = reader->early_preparation;
        QVERIFY(preparation);
        // Only the preparation's own messages: the window has not drawn yet.
        QDeadlineTimer deadline(20000);
        while (preparation->renderedFirstPage().image.isNull() && !deadline.hasExpired()) {
            // Delivers just the queued calls addressed to the preparation and leaves other events
            // in the queue. A normal event loop would let the window draw as well. The short sleep
            // gives the background work time, and the deadline keeps a failure from hanging the
            // test.
            QCoreApplication::sendPostedEvents(preparation, QEvent::MetaCall);
            QThread::msleep(2);
        }
        // Both images are brought to one format, since QImage treats different formats as unequal.
        const QImage early = preparation->renderedFirstPage().image.convertToFormat(QImage::Format_RGB888);
        QCOMPARE(early.pixelColor(2, 2).name(), QStringLiteral("#000000"));

        QTRY_VERIFY_WITH_TIMEOUT(reader->is_pdf_loaded && !reader->pdf_view->currentPixmap().isNull()
                                     && !reader->pdf_view->isRendering(),
                                 20000);
        // The entire image is compared, so the window must show the same pixels that were prepared
        // early, with no later render that differs.
        QCOMPARE(reader->pdf_view->currentPixmap().toImage().convertToFormat(QImage::Format_RGB888), early);
        // Window and splash screen belong to the startup object and not to newWindow(), so they
        // are closed here by hand.
        reader->close();
        startup.splash()->close();
    }

    // The submenu sits in the View menu with its entries.
    void viewMenuEntries()
    {
        TarvikPDFReader &w = newWindow();
        QMenu *submenu = nullptr;
        for (QAction *action : w.view_menu->actions()) {
            // The & marks the keyboard shortcut letter in a menu text; it is removed so that
            // moving the shortcut does not break the test.
            if (action->menu() && action->text().remove(QLatin1Char('&')) == QStringLiteral("Page Colours"))
                submenu = action->menu();
        }
        QVERIFY(submenu);
        QStringList texts;
        for (QAction *action : submenu->actions()) {
            if (!action->isSeparator())
                texts << action->text().remove(QLatin1Char('&'));
        }
        // Compares the order as well as the wording, separators left out. A new entry has to be
        // added here in its place.
        QCOMPARE(texts, (QStringList{QStringLiteral("Normal"), QStringLiteral("Dark (keep colours)"),
                                     QStringLiteral("Sepia"), QStringLiteral("Custom"),
                                     QStringLiteral("Keep images as they are")}));
        // With nothing chosen yet, Normal is ticked and pictures are kept.
        QVERIFY(w.page_colours->modeAction(Mode::Normal)->isChecked());
        QVERIFY(w.page_colours->keepImagesAction()->isChecked());
    }
};

QTEST_MAIN(TestPageColours)
#include "tst_page_colours.moc"
