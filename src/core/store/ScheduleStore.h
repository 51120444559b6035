#pragma once

#include "MessageStore.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// The statements of the scheduler (daily messages, memo notices) and of the automation dialogs.
// Each queuing is one transaction: what is marked as done is queued, and nothing else.
class ScheduleStore final
{
public:
    // A memo's notice by message.
    struct MemoNotice
    {
        qint64 id = 0;
        QString startTime; // Start_Time as stored
        int leadCode = 0; // Inform_Time
        QString number; // Inform_Number, trimmed
        QString text; // Inform_Matter
        bool sent = false; // Snote_Label

        // Whether the two are the same notice: editing any of these makes a sent notice due again.
        bool sameNotice(const MemoNotice &other) const;
    };

    // What queuing one daily run came to.
    enum class DailyRun {
        Queued,
        Skipped, // no longer a daily message in the pending or sent folder: nothing to do
        Failed, // the database refused; nothing changed
    };

    // Who the generated messages are filed under.
    struct Author
    {
        qint64 userId = 0;
        QString userName;
    };

    explicit ScheduleStore(QSqlDatabase db);

    QString lastError() const { return m_lastError.text(); }

    // Daily messages in the pending or sent folder whose time of day was passed after `after` and
    // up to `upTo` (at most a day later; on another date the span wraps over midnight, and a whole
    // day covers every time). A message in the queue is being sent and is left alone.
    // nullopt when the database could not be read.
    std::optional<QList<qint64>> dailyDue(const QDateTime &after, const QDateTime &upTo) const;
    // Queues one daily message for a new run, in a transaction of its own: every recipient waits
    // again and the counters start over, together with the move to the queue.
    DailyRun queueDailyRun(qint64 messageId);

    // Daily messages whose time of day is still ahead, in the pending or the sent folder, go back
    // to pending (at login). Never one in the queue: its numbers may be with devices.
    int restoreDailyAhead(const QTime &now);

    // What the workstations sharing the database agree on, so that only one of them queues each
    // daily run and each day's greetings. The moment up to which daily messages were queued, as
    // stored ("" before the first, or without the row); nullopt when it cannot be read.
    std::optional<QString> sharedLastTick() const;
    // Moves that moment from `previous` (as read) to `now`; false when another workstation moved
    // it meanwhile (which then queues what is due up to its time) or the database refused.
    bool advanceSharedTick(const QString &previous, const QDateTime &now);
    // Marks `day` as the day birthdays were greeted; false when it already was (by any workstation),
    // nullopt when the database failed.
    std::optional<bool> markGreeted(const QDate &day);

    // Memos with a notice by message not sent yet, with a number to send it to.
    QList<MemoNotice> openMemoNotices() const;
    // Every memo with a notice by message and a number, sent or not.
    QList<MemoNotice> memoNotices() const;
    // Marks a memo's notice as sent without queuing it.
    bool markMemoNoticeSent(qint64 memoId);
    // Marks the memo's notice as sent and queues it as a message, in one transaction; nothing is
    // queued when the mark fails or the memo was marked meanwhile. The new message's ID, or -1.
    qint64 queueMemoNotice(const MemoNotice &memo, const Author &author);

    // One queued message with the greeting to every contact; the new message's ID, or -1.
    qint64 queueGreeting(const QString &text, const QList<MessageStore::Recipient> &recipients, const Author &author);

    // The operator's last choice in the automation dialogs (kept for the record; nothing reads it).
    bool recordAutoReplyChoice(qint64 userId, bool on, const QString &text);
    bool recordBirthdayChoice(qint64 userId, bool on, const QString &text);

private:
    QList<MemoNotice> selectMemoNotices(bool openOnly) const;
    qint64 queueGenerated(const QString &text, const QList<MessageStore::Recipient> &recipients, const Author &author);
    int exec(const QString &sql, const QList<QVariant> &values);

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
