/*
 * Checks the list of places behind back and forward, without any PDF or window. Jumps are recorded
 * with the place left and the place reached; back and forward are told where the reader is now and
 * return the place to show, or an invalid one at either end. A table of short step scripts covers
 * the order of places, and separate tests cover the size limit, clearing and exact positions.
 */
#include "session/NavigationHistory.h"

#include <QTest>

// Steps are written as text: "3>9" jumps from page 3 to page 9; "back@7"
// and "forward@7" go back or forward while the reader is on page 7 and
// give the page shown ("-" when there is nowhere to go).
class TestNavigationHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backAndForward_data();
    void backAndForward();
    void keepsTheLastHundredPlaces();
    void clearStartsAfresh();
    void keepsPositions();
};

void TestNavigationHistory::backAndForward_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown"); // the pages back and forward gave, in order

    QTest::newRow("nothing yet") << QStringList{"back@1", "forward@1"} << "- -";
    QTest::newRow("one jump") << QStringList{"1>9", "back@9", "back@1", "forward@1", "forward@9"}
                              << "1 - 9 -";
    // Going back stores the page the reader had reached: 11 takes the place of 9, so forward
    // returns to 11.
    QTest::newRow("paging after a jump is not a place")
        << QStringList{"1>9", "back@11", "forward@1"} << "1 11";
    // Here the next jump starts on 12, not 9, and both are kept: the places are 1, 9, 12 and 30.
    QTest::newRow("paging then jumping keeps where the jump started")
        << QStringList{"1>9", "12>30", "back@30", "back@12", "back@9", "back@1"} << "12 9 1 -";
    // After two steps back to page 1, the jump to 5 removes 9 and 20, so forward has nowhere to
    // go.
    QTest::newRow("a jump drops the places ahead")
        << QStringList{"1>9", "9>20", "back@20", "back@9", "1>5", "forward@5", "back@5"} << "9 1 - 1";
    QTest::newRow("jump to the same page is no jump") << QStringList{"4>4", "back@4"} << "-";
    QTest::newRow("back then paging then forward")
        << QStringList{"2>50", "back@50", "forward@3"} << "2 50";
}

void TestNavigationHistory::backAndForward()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    NavigationHistory history;
    QStringList pages;
    for (const QString &step : steps) {
        if (step.contains(QLatin1Char('>'))) {
            history.recordJump(NavigationPlace::onPage(step.section(QLatin1Char('>'), 0, 0).toInt()),
                               NavigationPlace::onPage(step.section(QLatin1Char('>'), 1).toInt()));
            // A jump adds nothing to the output; only back and forward do.
            continue;
        }
        const NavigationPlace current = NavigationPlace::onPage(step.section(QLatin1Char('@'), 1).toInt());
        const NavigationPlace place = step.startsWith(QLatin1String("back")) ? history.back(current)
                                                                             : history.forward(current);
        pages << (place.isValid() ? QString::number(place.page) : QStringLiteral("-"));
    }
    QCOMPARE(pages.join(QLatin1Char(' ')), shown);
}

void TestNavigationHistory::keepsTheLastHundredPlaces()
{
    NavigationHistory history;
    // 299 jumps in a row, each starting where the last one ended, pass through pages 1 to 300.
    for (int page = 1; page < 300; ++page)
        history.recordJump(NavigationPlace::onPage(page), NavigationPlace::onPage(page + 1));
    QCOMPARE(history.places().size(), NavigationHistory::MAX_PLACES);
    int steps = 0;
    NavigationPlace place = NavigationPlace::onPage(300);
    while (history.canGoBack()) {
        place = history.back(place);
        ++steps;
    }
    // The current place is one of those kept, so there is one step fewer than places. From 300, 99
    // steps back end on 201, which shows that the oldest places are dropped.
    QCOMPARE(steps, NavigationHistory::MAX_PLACES - 1);
    QCOMPARE(place.page, 201);
}

void TestNavigationHistory::clearStartsAfresh()
{
    NavigationHistory history;
    int changes = 0;
    connect(&history, &NavigationHistory::changed, this, [&changes] { ++changes; });
    history.recordJump(NavigationPlace::onPage(1), NavigationPlace::onPage(8));
    history.clear();
    // One signal for the jump and one for clearing.
    QCOMPARE(changes, 2);
    QVERIFY(!history.canGoBack());
    QVERIFY(!history.canGoForward());
    QVERIFY(!history.back(NavigationPlace::onPage(8)).isValid());
}

void TestNavigationHistory::keepsPositions()
{
    NavigationHistory history;
    history.recordJump(NavigationPlace::at(3, QPointF(0, 400)), NavigationPlace::at(7, QPointF(72, 92)));
    // The reader has scrolled on page 7 since the jump, from 92 to 300. Forward must later return
    // to 300, the point given here.
    const NavigationPlace back = history.back(NavigationPlace::at(7, QPointF(72, 300)));
    QCOMPARE(back, NavigationPlace::at(3, QPointF(0, 400)));
    QCOMPARE(history.forward(back), NavigationPlace::at(7, QPointF(72, 300)));
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestNavigationHistory)
#include "tst_navigation_history.moc"
