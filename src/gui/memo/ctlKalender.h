#pragma once

#include "core/memo/KalenderMonth.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The month calendar: one month as weeks from Monday to Sunday, today marked, a day chosen by a
// click, months and years stepped with the four arrows, and days marked with a symbol.
class ctlKalender final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant DateValue READ dateValueProperty WRITE setDateValue NOTIFY DateChanged)
    Q_PROPERTY(int DaysOfMonth READ DaysOfMonth)
public:
    explicit ctlKalender(QWidget *parent = nullptr);

    QDate DateValue() const { return m_month.DateValue(); }
    // Anything that is not a date chooses today. Every write redraws the month and raises
    // DateChanged.
    void setDateValue(const QVariant &value);
    int DaysOfMonth() const { return m_month.DaysOfMonth(); }

    void SetSingleDate(int dayNumber);
    void ResetSingleDate(int dayNumber);
    void SetDates(const QList<qint16> &dates, int elementCount);
    void ResetDates(const QList<qint16> &dates, int elementCount);
    bool IsDateSet(int dayNumber) const { return m_month.IsDateSet(dayNumber); }

    void stepMonths(int months);
    void stepYears(int years);

    const KalenderMonth &month() const { return m_month; }
    QString heading() const;
    // Where a cell of the grid is drawn (row 0 is the header), for clicks and tests.
    QRect cellRect(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor columnColour(int column);

signals:
    void DateChanged(const QDate &NewDate);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVariant dateValueProperty() const { return m_month.DateValue(); }
    QRect gridRect() const;
    void redraw();

    KalenderMonth m_month;
    QLabel *m_heading;
    QToolButton *m_arrows[4];
};
