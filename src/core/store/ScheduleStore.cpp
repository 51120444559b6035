/*
 * Runs the scheduler's SQL against one connection and records the last SQL error for lastError().
 * Daily messages are found by time-of-day window with dailyDue(), then moved to the queue one at a
 * time with queueDailyRun(). sharedLastTick()/advanceSharedTick() and markGreeted() act as
 * compare-and-set marks, so only one workstation queues each run and each day's greetings. Memo
 * notices are read, then marked and queued together through queueGenerated(), which builds queued
 * messages through MessageStore.
 */
#include "ScheduleStore.h"

#include "DbTime.h"
#include "SqlTransaction.h"

#include <QSqlQuery>
#include <QVariant>

using namespace MessageCodes;

ScheduleStore::ScheduleStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// Values bind positionally in list order. The result is -1 with m_lastError set on failure,
// otherwise the affected row count.
int ScheduleStore::exec(const QString &sql, const QList<QVariant> &values)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return -1;
    }
    return q.numRowsAffected();
}

std::optional<QList<qint64>> ScheduleStore::dailyDue(const QDateTime &after, const QDateTime &upTo) const
{
    // Times of day are texts on one date, so they compare as texts; past midnight the span is the
    // end of one day and the start of the next.
    const bool wraps = after.date() != upTo.date();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID FROM SJNote WHERE Info_Read_State=? AND Info_Sort IN (?, ?)"
                             " AND Info_Del_State=0 AND (Timming_Send > ? %1 Timming_Send <= ?) ORDER BY ID")
                  .arg(wraps ? QStringLiteral("OR") : QStringLiteral("AND")));
    // Binding order must follow the placeholders: read state, the two folders, then the two
    // bounds.
    q.addBindValue(int(TimedDaily));
    q.addBindValue(int(Pending));
    q.addBindValue(int(Sent));
    q.addBindValue(DbTime::timeOfDay(after.time()));
    q.addBindValue(DbTime::timeOfDay(upTo.time()));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return std::nullopt;
    }
    QList<qint64> ids;
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

bool ScheduleStore::MemoNotice::sameNotice(const MemoNotice &other) const
{
    // The sent flag is left out, so marking a notice sent does not make it a different notice.
    return id == other.id && startTime == other.startTime && leadCode == other.leadCode && number == other.number
        && text == other.text;
}

ScheduleStore::DailyRun ScheduleStore::queueDailyRun(qint64 messageId)
{
    // Every early return below leaves the transaction uncommitted.
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return DailyRun::Failed;
    }
    // The move is guarded by the folder, so a message that reached the queue some other way is
    // never reset under the devices sending it.
    const int moved
        = exec(QStringLiteral("UPDATE SJNote SET Info_Sort=?, SEND_YF=0,"
                              " SEND_Err=(SELECT COUNT(ID) FROM NUM_INFO WHERE NO_Relation=? AND Fail_Cause=?),"
                              " SEND_WF=(SELECT COUNT(ID) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State<>?"
                              " AND Fail_Cause<>?)"
                              " WHERE ID=? AND Info_Read_State=? AND Info_Sort IN (?, ?) AND Info_Del_State=0"),
            { int(Queue), messageId, int(InvalidNumber), messageId, int(SenderRow), int(InvalidNumber), messageId,
                int(TimedDaily), int(Pending), int(Sent) });
    // No matching row means the message left the daily folders meanwhile (Skipped); -1 means
    // Failed.
    if (moved != 1)
        return moved < 0 ? DailyRun::Failed : DailyRun::Skipped;
    // An invalid number stays what it is: no day makes it one a device could send to.
    if (exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=?, Send_DateTime=NULL WHERE NO_Relation=?"
                            " AND SMS_State IN (?, ?) AND Fail_Cause<>?"),
            { int(Waiting), messageId, int(SentOk), int(SendFailed), int(InvalidNumber) })
        < 0)
        return DailyRun::Failed;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return DailyRun::Failed;
    }
    return DailyRun::Queued;
}

std::optional<QString> ScheduleStore::sharedLastTick() const
{
    QSqlQuery q(m_db);
    // COALESCE turns a NULL mark into "", and a missing row also yields "", so both read as never
    // ticked.
    if (!q.exec(QStringLiteral("SELECT COALESCE(Last_Tick, '') FROM SMS_Scheduler WHERE ID=1"))) {
        m_lastError = q.lastError();
        return std::nullopt;
    }
    return q.next() ? q.value(0).toString() : QString();
}

bool ScheduleStore::advanceSharedTick(const QString &previous, const QDateTime &now)
{
    const QString moment = DbTime::toText(now);
    // The update succeeds only if the stored mark still equals what this workstation read; of two
    // that read the same value, only one changes a row.
    const int moved
        = exec(QStringLiteral("UPDATE SMS_Scheduler SET Last_Tick=? WHERE ID=1 AND COALESCE(Last_Tick, '')=?"),
            { moment, previous });
    // The row is only created when nothing matched and the mark read was "". The NOT EXISTS guard
    // makes a second creator insert nothing and get false.
    if (moved != 0 || !previous.isEmpty())
        return moved == 1;
    // Without its row the mark could never move, and no daily message would go out again.
    return exec(QStringLiteral("INSERT INTO SMS_Scheduler (ID, Last_Tick) SELECT 1, ?"
                               " WHERE NOT EXISTS (SELECT 1 FROM SMS_Scheduler WHERE ID=1)"),
               { moment })
        == 1;
}

std::optional<bool> ScheduleStore::markGreeted(const QDate &day)
{
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    const int marked
        = exec(QStringLiteral("UPDATE SMS_Scheduler SET Greeted_On=? WHERE ID=1 AND COALESCE(Greeted_On, '')<>?"),
            { text, text });
    if (marked < 0)
        return std::nullopt;
    return marked == 1;
}

int ScheduleStore::restoreDailyAhead(const QTime &now)
{
    // The result is the number of messages moved back, or -1.
    return exec(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE Info_Read_State=? AND Info_Sort IN (?, ?)"
                               " AND Info_Del_State=0 AND Timming_Send > ?"),
        { int(Pending), int(TimedDaily), int(Pending), int(Sent), DbTime::timeOfDay(now) });
}

QList<ScheduleStore::MemoNotice> ScheduleStore::openMemoNotices() const
{
    return selectMemoNotices(true);
}

QList<ScheduleStore::MemoNotice> ScheduleStore::memoNotices() const
{
    return selectMemoNotices(false);
}

QList<ScheduleStore::MemoNotice> ScheduleStore::selectMemoNotices(bool openOnly) const
{
    // Start times are compared by the caller after reading them: memos typed by hand or imported
    // may hold them in other forms than the columns' usual text.
    QSqlQuery q(m_db);
    // With openOnly, the filter adds Snote_Label=0, so notices already sent are left out.
    q.prepare(QStringLiteral("SELECT ID, Start_Time, Inform_Time, Inform_Number, Inform_Matter, Snote_Label"
                             " FROM BeiWang_Info WHERE %1 Snote_Inform_OR=1 AND Inform_Number<>'' ORDER BY ID")
                  .arg(openOnly ? QStringLiteral("Snote_Label=0 AND") : QString()));
    QList<MemoNotice> memos;
    if (!q.exec()) {
        m_lastError = q.lastError();
        return memos;
    }
    while (q.next()) {
        MemoNotice m;
        m.id = q.value(0).toLongLong();
        m.startTime = q.value(1).toString();
        m.leadCode = q.value(2).toInt();
        m.number = q.value(3).toString().trimmed();
        m.text = q.value(4).toString();
        m.sent = q.value(5).toInt() == 1;
        // Numbers made only of spaces pass the SQL filter and are dropped here after trimming.
        if (!m.number.isEmpty())
            memos.append(m);
    }
    return memos;
}

bool ScheduleStore::markMemoNoticeSent(qint64 memoId)
{
    // This succeeds even when no memo has that ID.
    return exec(QStringLiteral("UPDATE BeiWang_Info SET Snote_Label=1 WHERE ID=?"), { memoId }) >= 0;
}

qint64 ScheduleStore::queueMemoNotice(const MemoNotice &memo, const Author &author)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    // The mark must change exactly one row: a missing memo, or one already marked by another
    // workstation, queues nothing.
    if (exec(QStringLiteral("UPDATE BeiWang_Info SET Snote_Label=1 WHERE ID=? AND Snote_Label=0"), { memo.id }) != 1)
        return -1;
    // The notice goes to a single recipient that has only a number.
    const qint64 id = queueGenerated(memo.text, { { QString(), memo.number, QString() } }, author);
    if (id < 0)
        return -1;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    return id;
}

qint64 ScheduleStore::queueGreeting(
    const QString &text, const QList<MessageStore::Recipient> &recipients, const Author &author)
{
    return queueGenerated(text, recipients, author);
}

qint64 ScheduleStore::queueGenerated(
    const QString &text, const QList<MessageStore::Recipient> &recipients, const Author &author)
{
    // The message and its numbers are written together, already in the queue.
    MessageStore::NewMessage message;
    // Generated messages start in the queue, with the fixed priority and validity used for
    // generated messages, and are filed under the author.
    message.sort = Queue;
    message.readState = Ordinary;
    message.text = text;
    message.priority = GeneratedPriority;
    message.validity = GeneratedValidity;
    message.userId = author.userId;
    message.userName = author.userName;
    message.origin = ScheduledMessage;
    MessageStore store(m_db);
    const qint64 id = store.insertMessage(message, recipients);
    if (id < 0)
        m_lastError = store.lastSqlError();
    return id;
}

bool ScheduleStore::recordAutoReplyChoice(qint64 userId, bool on, const QString &text)
{
    // The choice is stored as 1 or 0; an unknown user ID still returns true.
    return exec(QStringLiteral("UPDATE USER_Info SET Restore_OR=?, Restore_SMS=? WHERE ID=?"),
               { on ? 1 : 0, text, userId })
        >= 0;
}

bool ScheduleStore::recordBirthdayChoice(qint64 userId, bool on, const QString &text)
{
    return exec(QStringLiteral("UPDATE USER_Info SET Birthday_OR=?, Birthday_SMS=? WHERE ID=?"),
               { on ? 1 : 0, text, userId })
        >= 0;
}
