#pragma once

#include "core/store/MessageCodes.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class Prompt;
class QCheckBox;
class QDateEdit;
class QTimeEdit;

// "短信定时发送设置": when a message from the editor goes out, once at a date and time or every
// day at a time of day. The editor asks with choose() and saves the message with the answer; a
// cancelled dialog gives nothing and the editor stays as it was.
class Frm_Timing_Send final : public QDialog
{
    Q_OBJECT
public:
    struct Choice
    {
        // Once: the moment. Daily: the time of day on the zero date 1899-12-30, as the message
        // table keeps it. Either way the value for the message's Timming_Send.
        QDateTime due;
        bool daily = false;
        // Info_Read_State of the saved message: TimedDaily or TimedOnce.
        MessageCodes::ReadState readState() const { return daily ? MessageCodes::TimedDaily : MessageCodes::TimedOnce; }
    };

    explicit Frm_Timing_Send(Prompt &prompt, QWidget *parent = nullptr);

    // Shows the dialog modally; the chosen time, or nothing when cancelled.
    static std::optional<Choice> choose(Prompt &prompt, QWidget *parent = nullptr);

    QDateEdit *DT_Date() const { return m_date; }
    QTimeEdit *DT_Time() const { return m_time; }
    QCheckBox *Every_OR() const { return m_every; }

    // What the pickers show now.
    Choice choice() const;
    // "确定(&Y)": a once-only time that TimedSend refuses (not later than now, or more than a
    // year ahead) is refused and the dialog stays.
    void confirm();

private:
    Prompt &m_prompt;
    QDateEdit *m_date;
    QTimeEdit *m_time;
    QCheckBox *m_every;
};
