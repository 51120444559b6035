#pragma once

#include "MessageCodes.h"
#include "PreparedStatement.h"
#include "SqlTransaction.h"
#include "StoreFailure.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Every statement of the send dispatcher: the queue, the waiting numbers of a queued message, the
// claim of a number for a device, its result, its return when a device drops, and the message's
// folder and counters when devices stop working on it. The dispatcher keeps one for its whole life,
// so each statement is compiled once and only run per send result.
class DispatchStore final
{
    Q_DISABLE_COPY_MOVE(DispatchStore)
public:
    struct QueuedMessage
    {
        qint64 id = 0;
        QString text;
        int validity = 0;
        int flash = 0;
        qint64 unsent = 0; // SEND_WF
        qint64 sent = 0; // SEND_YF
        qint64 failed = 0; // SEND_Err
        int origin = MessageCodes::OperatorMessage; // Info_Origin
    };

    struct Number
    {
        qint64 id = 0;
        QString name;
        QString number;
        QString personal;
    };

    enum class Claim {
        Claimed, // the number is now with the device
        Taken, // another device, or another program on the same queue, took it first
        Failed, // the table could not be written; the number may still be waiting
    };

    explicit DispatchStore(QSqlDatabase db);

    QSqlDatabase database() const { return m_db; }
    // The workstation a claimed number is recorded for, so that its numbers can be told from the
    // others' when it stopped without giving them back.
    void setStation(const QString &station) { m_station = station; }
    bool hasStation() const { return !m_station.isEmpty(); }
    // Makes one event's writes one transaction, with BEGIN and COMMIT compiled once.
    SqlTransaction::Statements *transactionStatements() { return &m_transaction; }

    // Queued messages of every operator, not deleted: their number, and the queue in sending order
    // (highest priority first, then oldest); the first only, or all of them.
    qint64 queueCount();
    QList<QueuedMessage> queue(bool headOnly);

    // Up to `limit` waiting numbers of a message's group with an ID above `afterId`, in ID order.
    QList<Number> waitingNumbers(qint64 messageId, MessageCodes::NumberGroup group, qint64 afterId, int limit);
    // Waiting → with a device, only where the number is still waiting (the row count is checked), so
    // that no number is ever handed out twice, even by two programs on one queue.
    Claim claim(qint64 numberId);
    // With a device → waiting: the device dropped before its result. A recorded result is never undone.
    bool giveBack(qint64 numberId);
    // The number's result and its send time (the second since 1970 when its device answered; now
    // when none is given). Returns 1 when recorded, 0 when the number already had a result (it is
    // not counted again), -1 on an error.
    int recordResult(qint64 numberId, bool sent, qint64 second = -1);
    // A result of a message nobody sends at the moment (its devices dropped, or the program that
    // sent it ended before it could write it): recorded and added to the message's counters at
    // once. False on an error.
    bool recordAndCount(qint64 messageId, qint64 numberId, bool sent, qint64 second);
    // A number on the do-not-send list: failed, with that cause, instead of going to a device.
    // Returns as recordResult does.
    int recordOptedOut(qint64 numberId);
    // Adds results to the message's counters: `sent` + `failed` fewer unsent.
    bool addCounts(qint64 messageId, qint64 sent, qint64 failed);
    // With a workstation set: the numbers' results are in the counters now (written in the same
    // transaction as addCounts). Until then a number with a result keeps this workstation's name,
    // and the workstation that finds this one stopped counts it.
    bool markCounted(const QList<qint64> &numberIds);
    // Moves a message that is still queued (and not deleted) to another folder; true if it moved.
    bool moveFromQueue(qint64 messageId, MessageCodes::InfoSort to);
    // Copies the write-ahead log into the database file, without waiting for other programs, when
    // this store wrote anything since the last time.
    void checkpoint();
    // Asks for the write lock by a write that changes nothing: a retry with nothing of its own to
    // write still learns whether the database takes writes again (a locked or read-only file).
    bool probeWrite();

    QString lastError() const { return m_lastError; }
    // Whether a statement failed since clearFailure(): the dispatcher keeps an event's writes only
    // when none did, since a write refused half-way (locked, disk full) leaves the event incomplete.
    // Until clearFailure() every statement fails at once.
    bool failed() const { return m_failed; }
    void clearFailure()
    {
        m_failed = false;
        m_failureKind = StoreFailure::Kind::Other;
    }
    // What the first failed statement since clearFailure() met.
    StoreFailure::Kind failureKind() const { return m_failureKind; }
    // Rows changed by this store's writes so far.
    qint64 rowsWritten() const { return m_rowsWritten; }

private:
    bool run(PreparedStatement &statement, std::initializer_list<QVariant> values);
    bool write(PreparedStatement &statement, std::initializer_list<QVariant> values);
    void fail(const QSqlError &error);
    const QString &timeText(qint64 second);
    QVariant station() const;

    QSqlDatabase m_db;
    SqlTransaction::Statements m_transaction;
    PreparedStatement m_queueCount;
    PreparedStatement m_queue;
    PreparedStatement m_queueHead;
    PreparedStatement m_numbersOfType;
    PreparedStatement m_otherNumbers;
    PreparedStatement m_claim;
    PreparedStatement m_giveBack;
    PreparedStatement m_result;
    PreparedStatement m_optedOut;
    PreparedStatement m_counts;
    PreparedStatement m_move;
    PreparedStatement m_checkpoint;
    PreparedStatement m_probe;
    QString m_station;
    qint64 m_nowSecond = -1;
    QString m_nowText;
    bool m_written = false;
    bool m_failed = false;
    StoreFailure::Kind m_failureKind = StoreFailure::Kind::Other;
    qint64 m_rowsWritten = 0;
    QString m_lastError;
};
