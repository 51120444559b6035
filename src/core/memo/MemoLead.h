#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The lead times a memo's reminder and its notice by message may be given (Wake_Time,
// Inform_Time): codes 0 to 27, "0 分钟" to "4 周".
class MemoLead final
{
public:
    static constexpr int CodeCount = 28;
    // What the list shows for a memo without an on-screen reminder.
    static inline const QString NoReminder = QStringLiteral("没有提示");

    // The length of the lead in minutes; 0 for code 0 and for a code outside the list.
    static int minutes(int code);
    // When a notice or reminder with this lead is due for a memo starting at `startTime` (as
    // stored); invalid, so never due, when the start time cannot be read.
    static QDateTime dueAt(const QString &startTime, int code);
    // The text shown for the code; empty outside the list.
    static QString text(int code);
    static bool isValid(int code) { return code >= 0 && code < CodeCount; }
    // The reminder column's text: the lead's text, or NoReminder when the reminder is off.
    static QString reminderText(bool on, int code);
    // The codes whose shown text contains `typed` (ignoring case), for searches by the text the
    // operator sees rather than by the stored digits.
    static QList<int> codesShowing(const QString &typed);

private:
    MemoLead() = delete;
};
