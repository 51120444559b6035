#pragma once

#include "Memo.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The memo editor's rules, apart from its widgets: how start, end and duration follow each other,
// the default notice text, and the checks a memo passes before it is saved.
class MemoRules final
{
public:
    // What stops a memo from being saved, in the order the checks run.
    enum class Problem {
        None,
        NoSubject,
        NoTime,
        EndBeforeStart,
        NoticeIncomplete,
        NoticeTooLate,
        NoReminderLead,
        ReminderTooLate,
    };

    // The duration a new memo starts with: half an hour.
    static inline const QString DefaultDuration = QStringLiteral("0.50");
    static inline const QString HoursUnit = QStringLiteral("小时");

    // The end for a duration typed in hours; nothing when the text is not a number.
    static std::optional<QDateTime> endFor(const QDateTime &start, const QString &hours);
    // The duration from start to end in hours, "0.00".
    static QString durationBetween(const QDateTime &start, const QDateTime &end);
    // The notice text a ticked notice is given: the start as shown, "与", the contact and the type.
    static QString noticeText(const QString &startText, const QString &linker, const QString &subjectType);
    // The notice text to save or send for `memo`. A text that noticeText() built (any start in the
    // editor's format, then "与", the contact and the type) is built again from the memo's
    // current start, so that it follows a moved start; a text written by hand stays as written.
    // `before` is the memo as it was saved: a text left untouched by an edit that also changed the
    // contact or the type was built from those earlier values.
    static QString currentNoticeText(const Memo &memo, const std::optional<Memo> &before = std::nullopt);

    // Checks `memo` at `now`. `saved` is the row as it was loaded for an existing memo: a lead that
    // has already passed is refused only when the reminder or notice would still come (a new memo,
    // a notice not sent yet, or a changed time, lead, number or text), so an old memo whose notice
    // went out can still be edited.
    static Problem check(const Memo &memo, const std::optional<Memo> &saved, const QDateTime &now);
    // The box each problem shows.
    static QString text(Problem problem);

private:
    MemoRules() = delete;
};
