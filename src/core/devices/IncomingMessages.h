#pragma once

#include "PartAssembler.h"
#include "core/store/StoreFailure.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>

class SystemSettings;

// Files every received message in the inbox, names the sender from the address book, and queues
// the automatic reply when it is on.
class IncomingMessages : public QObject
{
    Q_OBJECT
public:
    IncomingMessages(QSqlDatabase db, const SystemSettings *settings, QObject *parent = nullptr);

    // The operator under whom messages are filed (the logged-in one).
    void setOperator(qint64 userId, const QString &userName);

    struct Filed
    {
        qint64 messageId = -1; // the message filed; -1 when none was (not stored, or a part waiting)
        QString senderName; // contact name, or "" for an unknown sender
        qint64 replyId = -1; // the queued reply, or -1
        QString failure; // why it could not be stored (short, for the user); empty when it was
        StoreFailure::Kind failureKind = StoreFailure::Kind::Other;
        // It had been filed before (the device reported it again): nothing new was stored.
        bool duplicate = false;
        // Its text asked for no more messages and put the sender on the do-not-send list.
        bool optedOut = false;
        // Its number or text held characters no database column takes (StorableText); they were
        // stored replaced. The host notes it in the device's AT trace.
        bool textReplaced = false;

        // Stored (filed, or kept as a part): the device may delete it.
        bool stored() const { return failure.isEmpty(); }
    };

    // A whole message received by device n. Values from the modem are bound, never joined into
    // SQL. The message and its automatic reply are stored together or not at all, so a message
    // that was not stored can be handed in again later without leaving a reply or a copy behind.
    // Number and text are stored as StorableText makes them.
    Filed handle(int n, const QString &number, const QString &text, const QDateTime &time);

    // What the host writes into the device's AT trace when textReplaced is set.
    static inline const QString TextReplacedNote
        = QStringLiteral("received text held U+0000, which the database cannot store: filed with U+FFFD in its place");

    // A message as the device delivered it: a whole one is filed at once; a part of a long message
    // (its user data header says so) waits for the others, and the part that completes the message
    // files it joined. Not stored means the device must keep it. Number and text are stored as
    // StorableText makes them.
    Filed receive(int n, const QString &number, const QString &text, const QDateTime &time, const QByteArray &udh);
    // Files, joined as they are, the long messages whose parts have waited too long (every second,
    // and at start-up for parts left from before). Returns how many were filed.
    int fileOverdueParts(const QDateTime &now);

signals:
    void messageFiled(qint64 messageId, const QString &shownSender, const QString &number);
    void replyQueued(qint64 replyId);
    void playSound(const QString &name);
    // A message could not be stored because the database takes no writes now (locked, full,
    // read-only): it stays on the device and is read again once writes work.
    void storeRefused();

private:
    // receive() once number and text are storable.
    Filed receiveStorable(const QString &number, const QString &text, const QDateTime &time, const QByteArray &udh);
    // handle() once number and text are storable.
    Filed handleStorable(const QString &number, const QString &text, const QDateTime &time);
    Filed notStored(const QSqlError &error);
    // Writes the message and its reply inside the caller's transaction; tells nobody.
    Filed insert(const QString &number, const QString &text, const QDateTime &time);
    // A text that asks for no more messages lists its sender; false (with `filed` saying why)
    // when the list could not be written.
    bool takeOptOut(const QString &number, const QString &text, Filed *filed);
    // The automatic reply, when it is on: the confirmation to a number that just asked for no more
    // messages, nothing to a listed one, and nothing past the hourly limit.
    bool queueReply(const QString &name, const QString &number, Filed *filed);
    // Once the transaction is committed: the inbox, the sound and the dispatcher learn of it.
    void announce(const Filed &filed, const QString &number);

    QSqlDatabase m_db;
    const SystemSettings *m_settings;
    PartAssembler m_parts;
    qint64 m_userId = 0;
    QString m_userName;
};
