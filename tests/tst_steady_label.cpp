/*
 * Checks that a label held by SteadyLabel can change its text without making the row around it lay
 * out again. Each layout test builds a fresh Row, applies or releases a hold, then sets texts
 * through the row, which counts the layout requests reaching the parent widget. Zero requests
 * means the hold works, and more than zero means the label is driving the layout. The last test
 * needs no widgets and compares text widths from font metrics.
 */
#include "support/EventCounter.h"
#include "view/SteadyLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

namespace {
// Set during static initialisation, before QTEST_MAIN builds the QApplication, because Qt reads
// the platform name at that point.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A label in a row, as in a status bar, shown on screen.
struct Row
{
    QWidget parent;
    QLabel *label = new QLabel(QStringLiteral("Page 1/311"));
    QLabel *neighbour = new QLabel(QStringLiteral("100%"));

    explicit Row(const QString &style = QString())
    {
        // The layout is installed on the parent, so adding the labels reparents them and they are
        // deleted with it.
        auto *layout = new QHBoxLayout(&parent);
        label->setStyleSheet(style);
        layout->addWidget(label);
        layout->addWidget(neighbour);
        parent.show();
        // Delivers the events caused by showing the row, so they are not counted later as the
        // effect of a text change.
        QCoreApplication::processEvents();
    }

    // Layout requests the parent receives when the label's text changes.
    int requestsAfterSetting(const QString &text)
    {
        const EventCounter layout_requests(&parent, QEvent::LayoutRequest);
        label->setText(text);
        // Layout requests are posted, not sent at once, so they must be delivered before the count
        // is read.
        QCoreApplication::processEvents();
        return layout_requests.count();
    }
};
} // namespace

class TestSteadyLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heldLabelChangesTextWithoutNewLayout_data();
    void heldLabelChangesTextWithoutNewLayout();
    void releasedLabelFollowsItsText();
    void heightHeldUnderAFixedWidth();
    void digitsAreMeasuredAsTheWidest();
};

void TestSteadyLabel::heldLabelChangesTextWithoutNewLayout_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("texts");
    const QStringList pages{QStringLiteral("Page 2/311"), QStringLiteral("Page 99/311"), QStringLiteral("Page 311/311")};
    QTest::newRow("plain") << QString() << QStringLiteral("Page 311/311") << pages;
    QTest::newRow("styled, bold and padded")
        << QStringLiteral("font-weight: bold; font-size: 15px; padding: 2px 6px;") << QStringLiteral("Page 311/311")
        << pages;
}

void TestSteadyLabel::heldLabelChangesTextWithoutNewLayout()
{
    QFETCH(QString, style);
    QFETCH(QString, pattern);
    QFETCH(QStringList, texts);
    Row row(style);
    // Unheld, a new text asks the row for a new layout.
    QVERIFY(row.requestsAfterSetting(QStringLiteral("Page 12/311")) > 0);

    SteadyLabel::holdSizeFor(row.label, pattern);
    // Lets the hold's own layout finish first; otherwise the geometry could be stale and the first
    // text would be charged with that request.
    QCoreApplication::processEvents();
    const QRect held = row.label->geometry();
    for (const QString &text : texts) {
        QCOMPARE(row.requestsAfterSetting(text), 0);
        QCOMPARE(row.label->text(), text);
        QCOMPARE(row.label->geometry(), held);
        // Every text shown fits the held size.
        QVERIFY(row.label->sizeHint().width() <= held.width());
        QVERIFY(row.label->sizeHint().height() <= held.height());
    }
}

void TestSteadyLabel::releasedLabelFollowsItsText()
{
    Row row;
    SteadyLabel::holdSizeFor(row.label, QStringLiteral("Page 311/311"));
    SteadyLabel::release(row.label);
    QVERIFY(row.requestsAfterSetting(QStringLiteral("A much longer status text than any page number")) > 0);
    QCOMPARE(row.label->width(), row.label->sizeHint().width());
}

void TestSteadyLabel::heightHeldUnderAFixedWidth()
{
    Row row;
    // With the width fixed, height is the remaining dimension a new text could change.
    row.label->setFixedWidth(120);
    SteadyLabel::holdHeight(row.label);
    QCoreApplication::processEvents();
    QCOMPARE(row.requestsAfterSetting(QStringLiteral("Page 17 of 311")), 0);
    QCOMPARE(row.label->width(), 120);
    QCOMPARE(row.label->height(), row.label->sizeHint().height());
}

void TestSteadyLabel::digitsAreMeasuredAsTheWidest()
{
    const QFontMetrics metrics(QApplication::font());
    const QString widest = SteadyLabel::withWidestDigits(metrics, QStringLiteral("Page 10/10"));
    QCOMPARE(widest.left(5), QStringLiteral("Page "));
    // Five characters of "Page " and two digits put the slash at index 7.
    QCOMPARE(widest.at(7), QLatin1Char('/'));
    for (int number = 0; number <= 99; ++number) {
        // Pads to two digits and fills both places, so 7 gives "Page 07/07", as long as the
        // measured pattern.
        const QString text = QStringLiteral("Page %1/%1").arg(number, 2, 10, QLatin1Char('0'));
        QVERIFY2(metrics.horizontalAdvance(text) <= metrics.horizontalAdvance(widest), qPrintable(text));
    }
}

QTEST_MAIN(TestSteadyLabel)
#include "tst_steady_label.moc"
