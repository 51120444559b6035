#pragma once

#include "RecipientList.h"
#include "core/base/CancelFlag.h"
#include "core/store/MessageStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QVector>
#include <functional>
#include <optional>

// The statements of the message editor: one message with its recipients read and written, the
// name of a typed number, and the replies to a sent message. A save is one transaction.
class DraftTable final
{
public:
    struct Message
    {
        qint64 id = 0;
        int sort = 0; // Info_Sort
        bool deleted = false;
        int readState = MessageCodes::Ordinary;
        QString sendInfo;
        int priority = MessageCodes::Normal;
        int validity = MessageCodes::MaxValidity;
        bool flash = false;
        QString timing; // Timming_Send as stored
    };

    struct Save
    {
        Message message; // id 0 for a new message
        int expectedSort = 0; // an existing message is written only while it is still in this folder
        bool moveToQueue = false;
        qint64 userId = 0;
        QString userName;
    };

    struct Saved
    {
        qint64 id = -1;
        QVector<qint64> rowIds; // NUM_INFO.ID of every recipient, in list order
        QString error; // "" when saved
    };

    explicit DraftTable(QSqlDatabase db);

    std::optional<Message> message(qint64 id) const;
    QList<RecipientList::Row> recipients(qint64 messageId) const;
    // The same, telling `read` after each recipient how many have been read; nothing when the
    // table could not be read or `cancel` was set.
    std::optional<QList<RecipientList::Row>> recipients(
        qint64 messageId, const std::function<void(qint64 read)> &read, const CancelFlag *cancel = nullptr) const;
    qint64 recipientCount(qint64 messageId) const;

    // Writes the message, its changed and new recipients, deletes the removed ones, recounts the
    // counters from the rows as stored and, when asked, moves it to the queue last. On any failure
    // nothing is written and `error` says why.
    Saved save(const Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed);
    // A save that could not be made, and `why`: the error says that the message was not saved.
    static Saved notSaved(const QString &why);

    // The name of the address book's contact with this number ("" when there is none).
    QString contactName(const QString &number) const;
    // The same for many numbers at once (ContactNames), keyed by the number as given; empty when
    // the address book could not be read.
    QHash<QString, QString> contactNames(const QStringList &numbers) const;
    // The first message received from the number after the moment: its time and text.
    std::optional<std::pair<QString, QString>> firstReplyAfter(const QString &number, const QString &after) const;

private:
    bool fail(Saved &saved, const QSqlError &error, const QString &what) const;
    // The store refused or failed a write of number rows.
    bool failWrite(Saved &saved, const MessageStore &store) const;

    QSqlDatabase m_db;
};
