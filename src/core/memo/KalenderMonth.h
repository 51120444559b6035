#pragma once

#include <QDate>
#include <QList>
#include <QVariant>
#include <array>

// The month grid of the calendar control: seven columns (Monday … Sunday) and six day rows under
// a header row. Knows where each day sits, which cells carry a symbol, and how the chosen date
// steps by months and years. No drawing here.
class KalenderMonth final
{
public:
    enum class Symbol { None, Mark, Today };

    struct Cell
    {
        int row = 0; // 1 … 6 (0 is the header)
        int column = 0; // 0 Monday … 6 Sunday
    };

    // Shows the month of `date`; an invalid date means today.
    explicit KalenderMonth(const QDate &date = QDate());

    QDate DateValue() const { return m_date; }
    // Writing anything that is not a date chooses today. Redraws the month: marks are cleared.
    void setDateValue(const QVariant &value);
    void setDate(const QDate &date);

    int DaysOfMonth() const { return m_daysOfMonth; }

    // Cell number p = row × 7 + column − 6 (1 … 42) of day d; 0 for days the month does not have.
    int cellNumber(int day) const;
    static Cell cellOf(int cellNumber);
    // The day shown in a cell, 0 for an empty cell or the header row.
    int dayAt(int row, int column) const;

    Symbol symbol(int day) const;
    void SetSingleDate(int day);
    void ResetSingleDate(int day);
    // Only the first `count` day numbers, and only when count is 1 … 31; a count beyond the
    // list's end stops at its end.
    void SetDates(const QList<qint16> &days, int count);
    void ResetDates(const QList<qint16> &days, int count);
    bool IsDateSet(int day) const;

    void stepMonths(int months);
    void stepYears(int years);

    // "2005年 03月"
    QString heading() const;
    // "星期一" … "星期日"
    static QString weekdayName(int column);

private:
    void layOut();
    bool validDay(int day) const { return day >= 1 && day <= m_daysOfMonth; }

    QDate m_date;
    int m_daysOfMonth = 0;
    std::array<quint8, 31> m_dayMap {};
    std::array<Symbol, 31> m_symbols {};
};
