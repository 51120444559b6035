/*
 * Checks the month calendar: KalenderMonth's placement of days in a 7-column grid, its day marks
 * and today's symbol. It also checks the ctlKalender widget, which shows a month, steps through
 * months and years and picks a day by mouse. Grid rows for days start at 1 below header row 0, and
 * columns run from Monday at 0 to Sunday at 6. FixedClock pins today's date for the tests that
 * depend on it, so marks and the fallback for non-date values give fixed answers.
 */
#include "FixedClock.h"
#include "core/memo/KalenderMonth.h"
#include "gui/memo/ctlKalender.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestKalender : public QObject
{
    Q_OBJECT

private slots:
    void monthGrid_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        // With day 1 in column 1, day 31 is cell 32: row 5, column 3.
        QTest::newRow("March 2005 starts on a Tuesday") << QDate(2005, 3, 17) << 31 << 1 << 5 << 3;
        QTest::newRow("February 2004 has 29 days") << QDate(2004, 2, 1) << 29 << 6 << 5 << 6;
        QTest::newRow("February 2005 has 28") << QDate(2005, 2, 28) << 28 << 1 << 5 << 0;
        // Day 1 in column 5 pushes day 31 into a sixth row at column 0.
        QTest::newRow("a month over six rows") << QDate(2010, 5, 2) << 31 << 5 << 6 << 0;
    }
    void monthGrid()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        QFETCH(int, firstColumn);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        const KalenderMonth month(date);
        QCOMPARE(month.DaysOfMonth(), days);
        // cellNumber turns a day into a cell index, and cellOf splits that index into row and
        // column.
        const KalenderMonth::Cell first = KalenderMonth::cellOf(month.cellNumber(1));
        QCOMPARE(first.row, 1);
        QCOMPARE(first.column, firstColumn);
        const KalenderMonth::Cell last = KalenderMonth::cellOf(month.cellNumber(days));
        QCOMPARE(last.row, lastRow);
        QCOMPARE(last.column, lastColumn);
        QCOMPARE(month.dayAt(lastRow, lastColumn), days);
        // A day past the month's end has cell 0.
        QCOMPARE(month.cellNumber(days + 1), 0);
        // The cell just before day 1 holds no day, so dayAt returns 0.
        QCOMPARE(month.dayAt(1, firstColumn - 1), 0);
    }

    void cellNumbers()
    {
        const KalenderMonth month(QDate(2005, 3, 1));
        // p = row × 7 + column − 6
        QCOMPARE(month.cellNumber(1), 2);
        QCOMPARE(month.cellNumber(6), 7); // Sunday of the first week
        // Day 31 is 5 × 7 + 3 − 6 = 32.
        QCOMPARE(month.cellNumber(31), 32);
        QCOMPARE(KalenderMonth::cellOf(7).row, 1);
        QCOMPARE(KalenderMonth::cellOf(7).column, 6);
        // Cell 8 wraps to the next row's column 0.
        QCOMPARE(KalenderMonth::cellOf(8).row, 2);
        QCOMPARE(KalenderMonth::cellOf(8).column, 0);
        QCOMPARE(month.heading(), QStringLiteral("2005年 03月"));
    }

    void nonDateMeansToday_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("明天"));
        QTest::newRow("number") << QVariant(42);
        QTest::newRow("invalid date") << QVariant(QDate(2005, 2, 30));
        QTest::newRow("nothing") << QVariant();
    }
    void nonDateMeansToday()
    {
        QFETCH(QVariant, value);
        // Today is pinned to 12 March 2005 while clock lives.
        FixedClock clock(QDateTime(QDate(2005, 3, 12), QTime(10, 0)));
        ctlKalender calendar;
        // Starting far from today makes the fallback a real change, so it emits once.
        calendar.setDateValue(QDate(1999, 1, 1));
        // The spy starts after the first set, so only the second emission is counted.
        QSignalSpy changed(&calendar, &ctlKalender::DateChanged);
        calendar.setDateValue(value);
        QCOMPARE(calendar.DateValue(), QDate(2005, 3, 12));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDate(), QDate(2005, 3, 12));
        QCOMPARE(calendar.heading(), QStringLiteral("2005年 03月"));
        // DateValue is also readable as a Qt property.
        QCOMPARE(calendar.property("DateValue").toDate(), QDate(2005, 3, 12));
    }

    void marks()
    {
        FixedClock clock(QDateTime(QDate(2005, 3, 12), QTime(10, 0)));
        KalenderMonth month(QDate(2005, 3, 1));
        QVERIFY(month.IsDateSet(12)); // today's symbol
        QVERIFY(!month.IsDateSet(3));
        // Counts of 0 and 32 are both ignored, so neither call marks anything.
        month.SetDates({ 3, 4 }, 0);
        month.SetDates({ 3, 4 }, 32);
        QVERIFY(!month.IsDateSet(3));
        QVERIFY(!month.IsDateSet(4));
        // Count 3 marks the first three listed days; 12 was already marked as today.
        month.SetDates({ 3, 4, 12 }, 3);
        QVERIFY(month.IsDateSet(3));
        QVERIFY(month.IsDateSet(4));
        QCOMPARE(month.symbol(12), KalenderMonth::Symbol::Today);
        month.SetDates({ 5 }, 31); // a count beyond the list stops at its end
        QVERIFY(month.IsDateSet(5));
        // ResetDates also ignores a count of 32. The following count of 3 clears 3 and 4 but not
        // today.
        month.ResetDates({ 3, 4, 12 }, 32);
        QVERIFY(month.IsDateSet(3));
        month.ResetDates({ 3, 4, 12 }, 3);
        QVERIFY(!month.IsDateSet(3));
        QVERIFY(month.IsDateSet(12)); // today keeps its symbol
        // Days 0 and 32 lie outside any month and are ignored.
        month.SetSingleDate(0);
        month.SetSingleDate(32);
        QVERIFY(!month.IsDateSet(0));
        QVERIFY(!month.IsDateSet(32));
        // A day the month does not have is ignored.
        KalenderMonth february(QDate(2005, 2, 1));
        february.SetSingleDate(30);
        QVERIFY(!february.IsDateSet(30));
        // Drawing another month clears the marks.
        month.setDate(QDate(2005, 4, 1));
        QVERIFY(!month.IsDateSet(5));
    }

    void stepping_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("years");
        QTest::addColumn<QDate>("to");
        // Stepping clamps the day to the target month's length, so 31 January becomes 28 February.
        QTest::newRow("31 January plus a month") << QDate(2005, 1, 31) << 1 << 0 << QDate(2005, 2, 28);
        QTest::newRow("leap year") << QDate(2004, 1, 31) << 1 << 0 << QDate(2004, 2, 29);
        QTest::newRow("back over the year") << QDate(2005, 1, 15) << -1 << 0 << QDate(2004, 12, 15);
        // A year back from 29 February lands on 28 February of a non-leap year.
        QTest::newRow("29 February minus a year") << QDate(2004, 2, 29) << 0 << -1 << QDate(2003, 2, 28);
        QTest::newRow("next year") << QDate(2005, 3, 12) << 0 << 1 << QDate(2006, 3, 12);
    }
    void stepping()
    {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(int, years);
        QFETCH(QDate, to);
        ctlKalender calendar;
        calendar.setDateValue(from);
        // A zero count skips that step.
        if (months)
            calendar.stepMonths(months);
        if (years)
            calendar.stepYears(years);
        QCOMPARE(calendar.DateValue(), to);
    }

    void arrowsAndClicks()
    {
        ctlKalender calendar;
        // A fixed size gives the cells real rectangles for the mouse clicks.
        calendar.resize(420, 320);
        calendar.setDateValue(QDate(2005, 3, 17));
        calendar.show();
        // Clicks need the window mapped first.
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QSignalSpy changed(&calendar, &ctlKalender::DateChanged);
        // The arrow buttons are found by object name.
        calendar.findChild<QToolButton *>(QStringLiteral("cmdNextMonth"))->click();
        QCOMPARE(calendar.DateValue(), QDate(2005, 4, 17));
        calendar.findChild<QToolButton *>(QStringLiteral("cmdPrevYear"))->click();
        QCOMPARE(calendar.DateValue(), QDate(2004, 4, 17));
        // Going back to March 2005 makes the cell coordinates below match the March grid in
        // monthGrid.
        calendar.setDateValue(QDate(2005, 3, 17));
        // Day 31 of March 2005 sits in row 5, column 3.
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(5, 3).center());
        QCOMPARE(calendar.DateValue(), QDate(2005, 3, 31));
        // An empty cell and the header row choose nothing.
        const int before = int(changed.count());
        // Row 1, column 0 comes before day 1 of March 2005, and row 0 is the weekday header.
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(1, 0).center());
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.cellRect(0, 2).center());
        QCOMPARE(calendar.DateValue(), QDate(2005, 3, 31));
        QCOMPARE(changed.count(), before);
        // DaysOfMonth follows the shown month.
        QCOMPARE(calendar.DaysOfMonth(), 31);
    }

    void headerColours()
    {
        // Columns 0 to 4 share the grey, column 5 is green and column 6 red.
        QCOMPARE(ctlKalender::columnColour(0), QColor(60, 60, 60));
        QCOMPARE(ctlKalender::columnColour(4), QColor(60, 60, 60));
        QCOMPARE(ctlKalender::columnColour(5), QColor(0, 128, 0));
        QCOMPARE(ctlKalender::columnColour(6), QColor(255, 0, 0));
        QCOMPARE(KalenderMonth::weekdayName(0), QStringLiteral("星期一"));
        QCOMPARE(KalenderMonth::weekdayName(6), QStringLiteral("星期日"));
    }
};

// The widget tests need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestKalender)
#include "tst_kalender.moc"
