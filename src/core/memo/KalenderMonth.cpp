/*
 * Holds one month as a map from day to grid cell number and a symbol per day. Every date change
 * goes through setDate, which falls back to today for an invalid date and calls layOut, so the
 * grid and the symbols are rebuilt together and earlier marks are lost. Marks are added and
 * removed by day number and never replace the Today symbol.
 */
#include "KalenderMonth.h"

#include "core/base/Clock.h"

KalenderMonth::KalenderMonth(const QDate &date)
{
    setDate(date);
}

void KalenderMonth::setDateValue(const QVariant &value)
{
    QDate date;
    // A date, a date-time or ISO text are read; any other value leaves date invalid, which setDate
    // turns into today.
    if (value.metaType().id() == QMetaType::QDate)
        date = value.toDate();
    else if (value.metaType().id() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.canConvert<QString>())
        date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
    setDate(date);
}

void KalenderMonth::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : Clock::today();
    layOut();
}

void KalenderMonth::layOut()
{
    m_dayMap.fill(0);
    m_symbols.fill(Symbol::None);
    m_daysOfMonth = m_date.daysInMonth();
    // dayOfWeek runs from 1 (Monday) to 7, so Monday lands in column 0.
    const int firstColumn = QDate(m_date.year(), m_date.month(), 1).dayOfWeek() - 1;
    int row = 1;
    int column = firstColumn;
    for (int day = 1; day <= m_daysOfMonth; ++day) {
        // A month starting on a Wednesday has firstColumn 2, so day 1 gets 1 × 7 + 2 − 6 = 3, and
        // day 6, the next Monday in row 2, gets 14 − 6 = 8. The largest number is 42, so it fits
        // in quint8.
        m_dayMap[day - 1] = quint8(row * 7 + column - 6);
        if (++column == 7) {
            column = 0;
            ++row;
        }
    }
    const QDate today = Clock::today();
    // Today is marked only while the shown month is the current one.
    if (today.year() == m_date.year() && today.month() == m_date.month())
        m_symbols[today.day() - 1] = Symbol::Today;
}

int KalenderMonth::cellNumber(int day) const
{
    return day >= 1 && day <= 31 ? m_dayMap[day - 1] : 0;
}

KalenderMonth::Cell KalenderMonth::cellOf(int cellNumber)
{
    // Inverse of cellNumber: 7 is row 1, column 6, and 8 is row 2, column 0. Multiples of 7 need
    // their own case because % gives 0 there.
    if (cellNumber % 7 == 0)
        return { cellNumber / 7, 6 };
    return { cellNumber / 7 + 1, cellNumber % 7 - 1 };
}

int KalenderMonth::dayAt(int row, int column) const
{
    if (row < 1 || row > 6 || column < 0 || column > 6)
        return 0;
    const int p = row * 7 + column - 6;
    // A linear search; days beyond the month are never compared, so their zero entries cannot
    // match.
    for (int day = 1; day <= m_daysOfMonth; ++day) {
        if (m_dayMap[day - 1] == p)
            return day;
    }
    return 0;
}

KalenderMonth::Symbol KalenderMonth::symbol(int day) const
{
    return validDay(day) ? m_symbols[day - 1] : Symbol::None;
}

void KalenderMonth::SetSingleDate(int day)
{
    // Only an empty day takes a Mark, so marking never replaces Today.
    if (validDay(day) && m_symbols[day - 1] == Symbol::None)
        m_symbols[day - 1] = Symbol::Mark;
}

void KalenderMonth::ResetSingleDate(int day)
{
    // Only a Mark is cleared; Today stays.
    if (validDay(day) && m_symbols[day - 1] == Symbol::Mark)
        m_symbols[day - 1] = Symbol::None;
}

void KalenderMonth::SetDates(const QList<qint16> &days, int count)
{
    // A count outside 1 … 31 does nothing at all rather than being clamped.
    if (count < 1 || count > 31)
        return;
    for (int i = 0; i < count && i < days.size(); ++i)
        SetSingleDate(days.at(i));
}

void KalenderMonth::ResetDates(const QList<qint16> &days, int count)
{
    if (count < 1 || count > 31)
        return;
    for (int i = 0; i < count && i < days.size(); ++i)
        ResetSingleDate(days.at(i));
}

bool KalenderMonth::IsDateSet(int day) const
{
    // True for Today as well as for a Mark.
    return symbol(day) != Symbol::None;
}

void KalenderMonth::stepMonths(int months)
{
    // QDate::addMonths keeps the day where it can and otherwise takes the month's last day.
    setDate(m_date.addMonths(months));
}

void KalenderMonth::stepYears(int years)
{
    // addYears moves 29 February to 28 February when the target year is not a leap year.
    setDate(m_date.addYears(years));
}

QString KalenderMonth::heading() const
{
    return QStringLiteral("%1年 %2月")
        .arg(m_date.year(), 4, 10, QLatin1Char('0'))
        .arg(m_date.month(), 2, 10, QLatin1Char('0'));
}

QString KalenderMonth::weekdayName(int column)
{
    static const char *const names[] = { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
    return column >= 0 && column < 7 ? QString::fromUtf8(names[column]) : QString();
}
