#pragma once

#include "ListFilter.h"
#include "MessageCodes.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// The message table SJNote and the number table NUM_INFO: every statement more than one window or
// subsystem issues on them, with bound values. A write the user would call one action (a message
// with its recipients, one send result) is one transaction.
class MessageStore final
{
public:
    struct Recipient
    {
        QString name;
        QString number;
        QString personal; // replaces "#M#" in the content for this recipient
        int state = MessageCodes::Waiting;
        int failCause = MessageCodes::NoCause;
    };

    struct NewMessage
    {
        int sort = MessageCodes::Pending;
        int readState = MessageCodes::Ordinary;
        QString text;
        QDateTime saved; // SA_DateTime; the clock's now when invalid
        QDateTime timing; // Timming_Send, types 7 and 8 only
        int priority = MessageCodes::Normal;
        int validity = MessageCodes::MaxValidity;
        bool flash = false;
        qint64 userId = 0;
        QString userName;
        int origin = MessageCodes::OperatorMessage;
    };

    struct FolderCounts
    {
        qint64 unreadInbox = 0;
        qint64 pending = 0;
        qint64 queue = 0;
    };

    explicit MessageStore(QSqlDatabase db);

    QSqlDatabase database() const { return m_db; }
    QString lastError() const { return m_lastError.text(); }
    QSqlError lastSqlError() const { return m_lastError; }

    // Inserts the message and one number row per recipient (as insertRecipients() writes them)
    // in one transaction; the counters follow the rows' states. Returns the new ID or -1.
    qint64 insertMessage(const NewMessage &message, const QList<Recipient> &recipients);

    // A received message: an unread inbox row and its sender row (state 0). The sender row's send
    // time is the moment it is written. Returns the new ID or -1.
    qint64 insertReceived(const QString &number, const QString &senderName, const QString &text,
        const QDateTime &receivedAt, qint64 userId, const QString &userName);

    // The received message from `number` with this text and the time its sender's centre stamped
    // on it, in the inbox or deleted from it: a record the device reports again (it was stored,
    // but the program ended before the device deleted it). Returns its ID, 0 when there is none,
    // -1 when the database could not be read.
    qint64 findReceived(const QString &number, const QString &text, const QDateTime &receivedAt);

    // Automatic replies of every kind (MessageCodes::AutoReplyMessage, OptOutConfirmation) made
    // for `number` since `since`, wherever they are now; -1 when the table could not be read.
    qint64 autoRepliesSince(const QString &number, const QDateTime &since);

    bool setFolder(qint64 messageId, int infoSort);
    bool setReadState(qint64 messageId, int readState);
    // Moves to the deleted folder under the name of the operator who deletes it.
    bool markDeleted(qint64 messageId, const QString &operatorName);
    bool restore(qint64 messageId);
    // Removes the message row; its number rows stay, as no screen reads them afterwards.
    bool deleteForGood(qint64 messageId);

    // --- Folder commands -------------------------------------------------------------------------
    // Each runs in one transaction and touches only the messages still where the command found
    // them (the list may be older than the table: the dispatcher, the scheduler or another
    // workstation moves messages too). They return the IDs actually changed, in the order given,
    // or nothing when the database refused: then the tables are as they were (lastError() says why).
    using Changed = std::optional<QList<qint64>>;
    // Messages of folder `from` (not deleted) to folder `to`.
    Changed moveFolder(const QList<qint64> &ids, int from, int to);
    // Every message of folder `from` (not deleted) that the operator filter lets through.
    Changed moveAllInFolder(int from, int to, const ListFilter &filter);
    // Not deleted messages of `folder` go to the deleted folder under the operator's name.
    Changed markDeleted(const QList<qint64> &ids, int folder, const QString &operatorName);
    Changed restore(const QList<qint64> &ids);
    // Deleted messages and their number rows are removed.
    Changed deleteForGood(const QList<qint64> &ids);
    // Received messages (inbox, deleted or not) get the reading state.
    Changed setReadState(const QList<qint64> &ids, int readState);
    // Received messages whose sender shows no name yet and whose number is a contact's: the
    // contact's name is written to the sender row and to Accept_Men ("name|number").
    Changed identifySenders(const QList<qint64> &ids);

    // The whole inbox as stored, oldest first, for every operator: for printing.
    struct InboxRecord
    {
        int readState = 0;
        QString name;
        QString number;
        QString receivedAt;
        QString text;
    };
    QList<InboxRecord> inboxRecords() const;

    // Unread inbox, pending and queued messages, not deleted, under the operator filter.
    FolderCounts folderCounts(const ListFilter &filter = ListFilter()) const;

    // Start-up repair: numbers left with a device go back to waiting; one-time timed messages that
    // fell due while the program was not running become ordinary pending messages; the counters
    // of every queued message are recomputed from its number rows.
    // With `station` (workstations sharing the database), only the numbers of this workstation and
    // of those whose lease ran out go back, and a message another workstation already filed as sent
    // returns to the queue for them; the others' numbers stay with their devices. The results such
    // a workstation had not added to the counters yet are added; the queue is recounted only when
    // no other workstation is alive.
    int resetInFlight(const QString &station = QString());
    int expireOverdueOnce(const QDateTime &now);
    bool RecountQueue();
    void startupRepair(const QDateTime &now, const QString &station = QString());
    // After the data was replaced by an older copy: the start-up repair, and the messages that
    // copy had queued go back to the pending folder, so that an old queue is sent again only when
    // the operator says so. Returns how many messages left the queue.
    int holdRestoredQueue(const QDateTime &now);

    // Timed messages that are due go to the queue (scheduler). Daily messages are the scheduler's
    // own (ScheduleStore): they also go back to waiting each day.
    int queueDueOnce(const QDateTime &now);

    // Adds number rows to a stored message, many rows a statement; the caller's transaction
    // makes them one unit with the rest of its save. A number is written in its stored form
    // (PhoneNumber::entry), NO_Type from ClassifyNumber, texts trimmed; a waiting number that is
    // no valid number is written failed with Fail_Cause InvalidNumber, so that no device is ever
    // handed it. A recipient without a name is given the address
    // book's (ContactNames). Refused (false, repeatedNumber() set) when the message would then have two
    // waiting rows for one number: the caller's transaction must then be rolled back.
    bool insertRecipients(qint64 messageId, const QList<Recipient> &recipients);
    // The check insertRecipients() ends with, for callers that change number rows themselves.
    bool refuseRepeatedWaiting(qint64 messageId);
    // The number a refused write would have had twice; "" after any other failure.
    QString repeatedNumber() const { return m_repeated; }

private:
    qint64 insertNote(const NewMessage &message, qint64 unsent, qint64 failed = 0);
    bool exec(QSqlQuery &query) const;
    // Runs `sql` (ending in "WHERE ID=?" and its guard) for each ID with `values` bound first.
    Changed updateEach(const QList<qint64> &ids, const QString &sql, const QList<QVariant> &values);
    int execCount(const QString &sql, const QList<QVariant> &values) const;
    // Whether a workstation other than `station` was seen alive within its lease.
    bool othersAlive(const QString &station) const;

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
    QString m_repeated;
};
