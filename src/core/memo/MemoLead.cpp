/*
 * Maps lead codes to minutes and to the texts shown, from one table indexed by code. Every lookup
 * checks the range first and gives 0 or an empty text outside it. dueAt turns a stored start time
 * and a code into the moment the reminder or notice falls due.
 */
#include "MemoLead.h"

#include "core/store/DbTime.h"

namespace {

struct Lead
{
    int minutes;
    const char *text;
};

constexpr Lead kLeads[MemoLead::CodeCount] = {
    { 0, "0 分钟" },
    { 5, "5 分钟" },
    { 10, "10 分钟" },
    { 15, "15 分钟" },
    { 30, "30 分钟" },
    { 45, "45 分钟" },
    { 60, "1 小时" },
    { 120, "2 小时" },
    { 180, "3 小时" },
    { 240, "4 小时" },
    { 300, "5 小时" },
    { 360, "6 小时" },
    { 420, "7 小时" },
    { 480, "8 小时" },
    { 540, "9 小时" },
    { 600, "10 小时" },
    { 660, "11 小时" },
    { 720, "12 小时" },
    { 1440, "1 天" },
    { 2880, "2 天" },
    { 4320, "3 天" },
    { 5760, "4 天" },
    { 7200, "5 天" },
    { 8640, "6 天" },
    { 10080, "1 周" },
    { 20160, "2 周" },
    { 30240, "3 周" },
    { 40320, "4 周" },
};

} // namespace

int MemoLead::minutes(int code)
{
    return code >= 0 && code < CodeCount ? kLeads[code].minutes : 0;
}

QDateTime MemoLead::dueAt(const QString &startTime, int code)
{
    const QDateTime start = DbTime::fromText(startTime);
    // A start of 09:00 with code 6 (60 minutes) is due at 08:00; code 0 or an unknown code is due
    // at the start itself.
    return start.isValid() ? start.addSecs(-60LL * minutes(code)) : QDateTime();
}

QString MemoLead::text(int code)
{
    return code >= 0 && code < CodeCount ? QString::fromUtf8(kLeads[code].text) : QString();
}

QString MemoLead::reminderText(bool on, int code)
{
    return on ? text(code) : NoReminder;
}

QList<int> MemoLead::codesShowing(const QString &typed)
{
    QList<int> codes;
    for (int code = 0; code < CodeCount; ++code) {
        // An empty typed text is contained in every text, so it returns all 28 codes; "小时" returns
        // codes 6 to 17.
        if (text(code).contains(typed, Qt::CaseInsensitive))
            codes.append(code);
    }
    return codes;
}
