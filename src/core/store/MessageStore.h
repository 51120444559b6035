#pragma once

#include "ListFilter.h"
#include "MessageCodes.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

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

    // Inserts the message and one number row per recipient (NO_Type from ClassifyNumber, texts
    // trimmed) in one transaction; SEND_WF is the number of recipients. Returns the new ID or -1.
    qint64 insertMessage(const NewMessage &message, const QList<Recipient> &recipients);

    // A received message: an unread inbox row and its sender row (state 0). The sender row's send
    // time is the moment it is written. Returns the new ID or -1.
    qint64 insertReceived(const QString &number, const QString &senderName, const QString &text,
        const QDateTime &receivedAt, qint64 userId, const QString &userName);

    bool setFolder(qint64 messageId, int infoSort);
    bool setReadState(qint64 messageId, int readState);
    // Moves to the deleted folder under the name of the operator who deletes it.
    bool markDeleted(qint64 messageId, const QString &operatorName);
    bool restore(qint64 messageId);
    // Removes the message row; its number rows stay, as no screen reads them afterwards.
    bool deleteForGood(qint64 messageId);

    // Unread inbox, pending and queued messages, not deleted, under the operator filter.
    FolderCounts folderCounts(const ListFilter &filter = ListFilter()) const;

    // Start-up repair: numbers left with a device go back to waiting; one-time timed messages that
    // fell due while the program was not running become ordinary pending messages; the counters
    // of every queued message are recomputed from its number rows.
    int resetInFlight();
    int expireOverdueOnce(const QDateTime &now);
    bool RecountQueue();
    void startupRepair(const QDateTime &now);

    // Daily messages whose time of day is still ahead go back to pending (every login).
    int restoreDailyAhead(const QTime &now);
    // Timed messages that are due go to the queue (scheduler).
    int queueDueOnce(const QDateTime &now);
    int queueDueDaily(const QTime &now);

    // Adds number rows to a stored message, many rows a statement; the caller's transaction
    // makes them one unit with the rest of its save.
    bool insertRecipients(qint64 messageId, const QList<Recipient> &recipients);

private:
    qint64 insertNote(const NewMessage &message, qint64 unsent);
    bool exec(QSqlQuery &query) const;
    int execCount(const QString &sql, const QList<QVariant> &values) const;

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
