#include "IncomingMessages.h"

#include "core/base/SystemSettings.h"
#include "core/contacts/ContactTables.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>

IncomingMessages::IncomingMessages(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_settings(settings)
{
}

void IncomingMessages::setOperator(qint64 userId, const QString &userName)
{
    m_userId = userId;
    m_userName = userName;
}

IncomingMessages::Filed IncomingMessages::handle(
    int n, const QString &number, const QString &text, const QDateTime &time)
{
    Q_UNUSED(n)
    Filed filed;
    // A failed lookup counts as an unknown sender; the message is stored either way.
    const std::optional<ContactTables::NumberOwner> owner = ContactTables(m_db).ownerOfNumber(number);
    const QString name = owner ? owner->name : QString();
    const QString senderNumber = owner ? owner->number.trimmed() : number;
    filed.senderName = name;
    MessageStore store(m_db);
    SqlTransaction work(m_db);
    if (!work.isOpen()) {
        filed.failure = StoreFailure::describe(m_db.lastError());
        return filed;
    }
    const qint64 messageId = store.insertReceived(senderNumber, name, text, time, m_userId, m_userName);
    if (messageId < 0) {
        filed.failure = StoreFailure::describe(store.lastSqlError());
        return filed;
    }
    // A record that came without a sender (filed unread) has nobody to answer.
    if (m_settings && m_settings->AUTO_Restore && !senderNumber.trimmed().isEmpty()) {
        MessageStore::NewMessage reply;
        reply.sort = MessageCodes::Queue;
        reply.readState = MessageCodes::Reply;
        reply.text = m_settings->AUTO_Restore_INFO;
        reply.priority = MessageCodes::GeneratedPriority;
        reply.validity = MessageCodes::GeneratedValidity;
        reply.userId = m_userId;
        reply.userName = m_userName;
        filed.replyId = store.insertMessage(reply, { { name, senderNumber, QString() } });
        if (filed.replyId < 0) {
            filed.failure = StoreFailure::describe(store.lastSqlError());
            return filed;
        }
    }
    if (!work.commit()) {
        filed.replyId = -1;
        filed.failure = StoreFailure::describe(m_db.lastError());
        return filed;
    }
    filed.messageId = messageId;
    emit messageFiled(filed.messageId, name.isEmpty() ? number : name, number);
    emit playSound(QStringLiteral("InceptSMS.wav"));
    if (filed.replyId > 0)
        emit replyQueued(filed.replyId);
    return filed;
}
