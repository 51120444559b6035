/*
 * Holds the memo editor's rules, which use no widget and no database. endFor() and
 * durationBetween() convert between an end time and a duration in hours. noticeText() and
 * currentNoticeText() build the default notice text and keep it up to date. check() runs the save
 * checks in the order of Problem and returns the first one that fails, and text() turns that
 * result into the box's message.
 */
#include "MemoRules.h"

#include "MemoFormat.h"
#include "MemoLead.h"

#include <cmath>

namespace {

// These are the fields that change how a notice goes out; when all of them are equal, a notice
// that was sent stays settled.
bool noticeUnchanged(const Memo &a, const Memo &b)
{
    return a.start == b.start && a.notice == b.notice && a.noticeLead == b.noticeLead
        && a.noticeNumber == b.noticeNumber && a.noticeText == b.noticeText;
}

bool reminderUnchanged(const Memo &a, const Memo &b)
{
    return a.start == b.start && a.remind == b.remind && a.remindLead == b.remindLead;
}

// Whether the lead has already begun: now plus the lead reaches the start.
bool leadPassed(const QDateTime &start, int leadCode, const QDateTime &now)
{
    // Example: with a 30-minute lead and a start at 10:00, a now of 09:35 gives 10:05, so the lead
    // has passed; a now of 09:20 gives 09:50, so it has not.
    return now.addSecs(60LL * MemoLead::minutes(leadCode)) >= start;
}

} // namespace

std::optional<QDateTime> MemoRules::endFor(const QDateTime &start, const QString &hours)
{
    bool ok = false;
    const double value = hours.trimmed().toDouble(&ok);
    // Refuses text that is not a number, NaN, infinity and any size beyond 878,400 hours. A
    // negative value gives an end before the start, which check() then reports as EndBeforeStart.
    if (!ok || !start.isValid() || !std::isfinite(value) || std::abs(value) > 24.0 * 366 * 100)
        return std::nullopt;
    // Rounded to whole seconds: "0.50" gives 1800 s and "1.25" gives 4500 s.
    return start.addSecs(std::llround(value * 3600.0));
}

QString MemoRules::durationBetween(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return QString();
    // Example: 5400 s gives "1.50"; an end before the start gives a negative figure.
    return QString::number(start.secsTo(end) / 3600.0, 'f', 2);
}

QString MemoRules::noticeText(const QString &startText, const QString &linker, const QString &subjectType)
{
    return startText + QStringLiteral("与") + linker + subjectType;
}

QString MemoRules::currentNoticeText(const Memo &memo, const std::optional<Memo> &before)
{
    const auto builtFrom = [](const QString &text, const Memo &m) {
        const QString tail = noticeText(QString(), m.linker, m.subjectType);
        // The text counts as built when it ends in "与", the contact and the type, and what comes
        // before that parses as a start in the editor's format.
        return text.endsWith(tail) && MemoFormat::fromEditorTime(text.chopped(tail.size())).isValid();
    };
    // The text is rebuilt when it fits the current contact and type, or when it is unchanged from
    // the saved row and fitted that row's contact and type. Either way it also needs a valid
    // start.
    const bool built = builtFrom(memo.noticeText, memo)
        || (before && memo.noticeText == before->noticeText && builtFrom(before->noticeText, *before));
    if (!built || !memo.start.isValid())
        return memo.noticeText;
    return noticeText(MemoFormat::editorTime(memo.start), memo.linker, memo.subjectType);
}

MemoRules::Problem MemoRules::check(const Memo &memo, const std::optional<Memo> &saved, const QDateTime &now)
{
    if (memo.subject.trimmed().isEmpty() || memo.subjectType.trimmed().isEmpty())
        return Problem::NoSubject;
    if (!memo.start.isValid() || !memo.end.isValid())
        return Problem::NoTime;
    if (memo.end < memo.start)
        return Problem::EndBeforeStart;
    if (memo.notice) {
        if (!MemoLead::isValid(memo.noticeLead) || memo.noticeNumber.size() != 11
            || memo.noticeText.trimmed().isEmpty())
            return Problem::NoticeIncomplete;
        // A saved notice is settled only once it was sent and is unchanged. A reminder, below,
        // only has to be unchanged, since it has no sent mark.
        const bool settled = saved && saved->noticeSent && noticeUnchanged(memo, *saved);
        if (!settled && leadPassed(memo.start, memo.noticeLead, now))
            return Problem::NoticeTooLate;
    }
    if (memo.remind) {
        if (!MemoLead::isValid(memo.remindLead))
            return Problem::NoReminderLead;
        const bool settled = saved && reminderUnchanged(memo, *saved);
        if (!settled && leadPassed(memo.start, memo.remindLead, now))
            return Problem::ReminderTooLate;
    }
    return Problem::None;
}

QString MemoRules::text(Problem problem)
{
    switch (problem) {
    // None has no message and falls through to the empty string.
    case Problem::None:
        break;
    case Problem::NoSubject:
        return QStringLiteral("备忘主题还未设置好！");
    case Problem::NoTime:
        return QStringLiteral("还未设置时间！");
    case Problem::EndBeforeStart:
        return QStringLiteral("结束时间不能早于开始时间！");
    case Problem::NoticeIncomplete:
        return QStringLiteral("短信息通知部分还未设置好！");
    case Problem::NoticeTooLate:
    case Problem::ReminderTooLate:
        return QStringLiteral("短信息提醒时间有误，请检查！");
    case Problem::NoReminderLead:
        return QStringLiteral("提醒时间还未设置好！");
    }
    return QString();
}
