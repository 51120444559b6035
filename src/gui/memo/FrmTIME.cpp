/*
 * A modal date-and-time picker. The constructor presets both editors to Clock::now() and lays out
 * two labelled rows above the confirm and cancel buttons. After exec() returns Accepted, the
 * caller reads the result through chosen(). A caller can call setChosen() before exec() to replace
 * the preset moment.
 */
#include "FrmTIME.h"

#include "core/base/Clock.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

FrmTIME::FrmTIME(QWidget *parent)
    : QDialog(parent)
    , m_date(new QDateEdit(this))
    , m_time(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("FrmTIME"));
    setWindowTitle(QStringLiteral("设置时间"));
    m_date->setObjectName(QStringLiteral("DTPicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_time->setObjectName(QStringLiteral("DTPicker2"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Presetting here means a caller that never calls setChosen() still gets the current moment
    // back from chosen().
    setChosen(Clock::now());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("日    期："), m_date);
    form->addRow(QStringLiteral("时    间："), m_time);

    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // SetFixedSize locks the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QDateTime FrmTIME::chosen() const
{
    // Joins the two editors' values into one moment; for example, 2024-03-05 and 14:30:00 give
    // 2024-03-05 14:30:00.
    return QDateTime(m_date->date(), m_time->time());
}

void FrmTIME::setChosen(const QDateTime &moment)
{
    m_date->setDate(moment.date());
    m_time->setTime(moment.time());
}
