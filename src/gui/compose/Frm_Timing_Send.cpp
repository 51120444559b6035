/*
 * Lets the operator pick when a message goes out, once at a date and time or daily at a time of
 * day, and hands that back as a Choice. choose() runs the dialog modally and reads choice() only
 * when it was accepted. The OK button runs confirm(), which checks a once-only moment with
 * TimedSend against the current clock and keeps the dialog open when it is refused. A daily time
 * is never checked.
 */
#include "Frm_Timing_Send.h"

#include "core/base/Clock.h"
#include "core/compose/TimedSend.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/Prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The date a time of day alone is kept on.
const QDate ZeroDate(1899, 12, 30);
} // namespace

Frm_Timing_Send::Frm_Timing_Send(Prompt &prompt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("Frm_Timing_Send"));
    const QString caption = QStringLiteral("短信定时发送设置");
    setWindowTitle(caption);
    auto *header = new QLabel(caption, this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    header->setFont(bold);

    // Both pickers start at the current moment taken from Clock.
    const QDateTime now = Clock::now();
    m_date = new QDateEdit(now.date(), this);
    m_date->setObjectName(QStringLiteral("DT_Date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_time = new QTimeEdit(now.time(), this);
    m_time->setObjectName(QStringLiteral("DT_Time"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_every = new QCheckBox(QStringLiteral("定时为每天有效"), this);
    m_every->setObjectName(QStringLiteral("Every_OR"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("日  期："), m_date);
    form->addRow(QStringLiteral("时  间："), m_time);
    form->addRow(QString(), m_every);

    const DialogButtons buttons(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(header);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons.row);
    // The dialog is fixed at its natural size, but never narrower than 300 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    // Every day: the date does not matter.
    connect(m_every, &QCheckBox::toggled, m_date, &QWidget::setDisabled);
    connect(buttons.ok, &QPushButton::clicked, this, &Frm_Timing_Send::confirm);
}

std::optional<Frm_Timing_Send::Choice> Frm_Timing_Send::choose(Prompt &prompt, QWidget *parent)
{
    Frm_Timing_Send dialog(prompt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

Frm_Timing_Send::Choice Frm_Timing_Send::choice() const
{
    // Whole seconds: the message table keeps no more.
    const QTime time = m_time->time();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 14:05:09.750
    // becomes 14:05:09.
    const QTime picked(time.hour(), time.minute(), time.second());
    Choice c;
    c.daily = m_every->isChecked();
    // A daily choice ignores the date picker and keeps the time on ZeroDate, so 08:30:00 daily
    // gives 1899-12-30 08:30:00.
    c.due = QDateTime(c.daily ? ZeroDate : m_date->date(), picked);
    return c;
}

void Frm_Timing_Send::confirm()
{
    const Choice c = choice();
    // The check runs for both kinds, but only a once-only time with a problem shows the error and
    // keeps the dialog open.
    if (const TimedSend::Problem problem = TimedSend::check(c.due, Clock::now());
        !c.daily && problem != TimedSend::Problem::None) {
        m_prompt.error(this, TimedSend::text(problem));
        return;
    }
    accept();
}
