/*
 * Lays out and paints one month as a grid under a heading with four arrow buttons, and turns
 * clicks on day cells into a newly chosen date. What the month holds comes from the KalenderMonth
 * member: the chosen date, the day in each cell, the heading text and each day's symbol. Every
 * date change goes through setDateValue, which refreshes the heading and raises DateChanged;
 * marking days only repaints. Painting and click handling both place cells through cellRect, so
 * they agree on where each day lies.
 */
#include "ctlKalender.h"

#include "gui/shell/IconSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The grid starts this many pixels from the top, below the heading and arrows; paintEvent tints
// the same band.
constexpr int kHeadingHeight = 34;
const QColor kFrame(132, 130, 132);
} // namespace

ctlKalender::ctlKalender(QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
{
    setObjectName(QStringLiteral("ctlKalender"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 3);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setObjectName(QStringLiteral("lblHeading"));

    // The order matters: indexes 0 to 3 are wired below to previous year, previous month, next
    // month and next year, and placed around the heading in that order.
    const struct
    {
        const char *name;
        int icon;
        const char *tip;
    } arrows[4] = {
        { "cmdPrevYear", IconSet::PreviousYear, "上一年" },
        { "cmdPrevMonth", IconSet::PreviousMonth, "上一月" },
        { "cmdNextMonth", IconSet::NextMonth, "下一月" },
        { "cmdNextYear", IconSet::NextYear, "下一年" },
    };
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(arrows[i].name));
        b->setIcon(IconSet::icon(arrows[i].icon));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(arrows[i].tip));
        m_arrows[i] = b;
    }
    connect(m_arrows[0], &QToolButton::clicked, this, [this] { stepYears(-1); });
    connect(m_arrows[1], &QToolButton::clicked, this, [this] { stepMonths(-1); });
    connect(m_arrows[2], &QToolButton::clicked, this, [this] { stepMonths(1); });
    connect(m_arrows[3], &QToolButton::clicked, this, [this] { stepYears(1); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(m_arrows[0]);
    top->addWidget(m_arrows[1]);
    top->addWidget(m_heading, 1);
    top->addWidget(m_arrows[2]);
    top->addWidget(m_arrows[3]);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addLayout(top);
    // The stretch keeps the arrow row at the top and leaves the rest of the widget empty for the
    // painted grid.
    layout->addStretch(1);
    // Sets the heading from the month before the first paint.
    redraw();
}

void ctlKalender::setDateValue(const QVariant &value)
{
    m_month.setDateValue(value);
    redraw();
    // The signal carries the date as the month holds it after the write, so a value that is not a
    // date reports today rather than the raw value.
    emit DateChanged(m_month.DateValue());
}

void ctlKalender::stepMonths(int months)
{
    // QDate::addMonths clamps the day to the target month's length, e.g. 31 January plus one month
    // gives the last day of February; stepYears behaves the same for 29 February.
    setDateValue(m_month.DateValue().addMonths(months));
}

void ctlKalender::stepYears(int years)
{
    setDateValue(m_month.DateValue().addYears(years));
}

void ctlKalender::SetSingleDate(int dayNumber)
{
    // Marking or unmarking days changes only symbols, so a repaint is enough and the heading is
    // left alone; the three methods below do the same.
    m_month.SetSingleDate(dayNumber);
    update();
}

void ctlKalender::ResetSingleDate(int dayNumber)
{
    m_month.ResetSingleDate(dayNumber);
    update();
}

void ctlKalender::SetDates(const QList<qint16> &dates, int elementCount)
{
    m_month.SetDates(dates, elementCount);
    update();
}

void ctlKalender::ResetDates(const QList<qint16> &dates, int elementCount)
{
    m_month.ResetDates(dates, elementCount);
    update();
}

QString ctlKalender::heading() const
{
    return m_heading->text();
}

void ctlKalender::redraw()
{
    m_heading->setText(m_month.heading());
    update();
}

// In the Monday-first week columns 5 and 6 are Saturday and Sunday, drawn green and red; the
// weekdays are dark grey.
QColor ctlKalender::columnColour(int column)
{
    if (column == 5)
        return QColor(0, 128, 0);
    if (column == 6)
        return QColor(255, 0, 0);
    return QColor(60, 60, 60);
}

QRect ctlKalender::gridRect() const
{
    // The columns share the inner width evenly; the grid narrows to a multiple of 7.
    const QRect inner = rect().adjusted(1, kHeadingHeight, -1, -1);
    // Example: an inner width of 450 gives 450 / 7 * 7 = 448, and the grid moves (450 − 448) / 2 =
    // 1 pixel right so the spare pixels are split between the sides.
    const int width = inner.width() / 7 * 7;
    return QRect(inner.left() + (inner.width() - width) / 2, inner.top(), width, inner.height());
}

QRect ctlKalender::cellRect(int row, int column) const
{
    const QRect grid = gridRect();
    const int cellWidth = grid.width() / 7;
    // The header row is at least 20 pixels tall and grows with the font.
    const int headerHeight = qMax(20, fontMetrics().height() + 8);
    if (row == 0)
        return QRect(grid.left() + column * cellWidth, grid.top(), cellWidth, headerHeight);
    // The six day rows share the height below the header row.
    const int rowsTop = grid.top() + headerHeight;
    // All six rows get the same height and the remainder stays blank at the bottom; e.g. 200
    // pixels below the header give rows of 33 with 2 pixels left over.
    const int rowHeight = (grid.bottom() - rowsTop + 1) / 6;
    return QRect(grid.left() + column * cellWidth, rowsTop + (row - 1) * rowHeight, cellWidth, rowHeight);
}

QSize ctlKalender::sizeHint() const
{
    // Seven 64-pixel columns plus the one-pixel frame on each side; the minimum below uses
    // 36-pixel columns.
    return QSize(7 * 64 + 2, 360);
}

QSize ctlKalender::minimumSizeHint() const
{
    return QSize(7 * 36 + 2, 220);
}

void ctlKalender::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(1, 1, width() - 2, kHeadingHeight - 1), QColor(236, 241, 248));

    QFont headerFont = font();
    headerFont.setPointSize(10);
    p.setFont(headerFont);
    for (int c = 0; c < 7; ++c) {
        const QRect cell = cellRect(0, c);
        p.fillRect(cell, QColor(246, 246, 246));
        p.setPen(columnColour(c));
        p.drawText(cell, Qt::AlignCenter, KalenderMonth::weekdayName(c));
    }

    QFont dayFont = font();
    dayFont.setPointSize(11);
    const QDate chosen = m_month.DateValue();
    for (int row = 1; row <= 6; ++row) {
        for (int c = 0; c < 7; ++c) {
            const QRect cell = cellRect(row, c);
            const int day = m_month.dayAt(row, c);
            // Only the chosen day's cell is tinted; dayAt gives 0 for cells outside the month,
            // which are outlined but left without a number.
            if (day == chosen.day() && day > 0)
                p.fillRect(cell.adjusted(1, 1, 0, 0), QColor(204, 224, 250));
            p.setPen(QColor(225, 225, 225));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            if (day == 0)
                continue;
            p.setFont(dayFont);
            p.setPen(columnColour(c));
            p.drawText(cell.adjusted(5, 3, -3, -3), Qt::AlignLeft | Qt::AlignTop, QString::number(day));
            const KalenderMonth::Symbol symbol = m_month.symbol(day);
            // The symbol is a quarter of the cell's smaller side, at least 6 pixels, set 4 pixels
            // in from the bottom-right corner: a red dot for today, a blue corner triangle for a
            // marked day.
            const int size = qMax(6, qMin(cell.width(), cell.height()) / 4);
            const QRect corner(cell.right() - size - 4, cell.bottom() - size - 4, size, size);
            if (symbol == KalenderMonth::Symbol::Today) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(220, 60, 50));
                p.drawEllipse(corner);
            } else if (symbol == KalenderMonth::Symbol::Mark) {
                QPainterPath flag;
                flag.moveTo(corner.topRight());
                flag.lineTo(corner.bottomRight());
                flag.lineTo(corner.bottomLeft());
                flag.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(40, 110, 200));
                p.drawPath(flag);
            }
        }
    }
    // The brush left by the symbols is cleared so the outer frame is drawn unfilled.
    p.setBrush(Qt::NoBrush);
    p.setPen(kFrame);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ctlKalender::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only day cells (rows 1 to 6) are tested; a click on a blank cell is taken without changing
    // the date, and a release outside the grid goes on to QWidget.
    for (int row = 1; row <= 6; ++row) {
        for (int c = 0; c < 7; ++c) {
            if (!cellRect(row, c).contains(pos))
                continue;
            const int day = m_month.dayAt(row, c);
            if (day > 0) {
                const QDate shown = m_month.DateValue();
                // The clicked day keeps the shown year and month, so the new date always lies in
                // the displayed month.
                setDateValue(QDate(shown.year(), shown.month(), day));
            }
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}
