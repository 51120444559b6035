#include "IncomingMessages.h"

#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/ContactTables.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>

IncomingMessages::IncomingMessages(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent), m_db(db), m_settings(settings), m_parts(db)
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

bool IncomingMessages::receive(int n, const QString &number, const QString &text, const QDateTime &time,
                               const QByteArray &udh)
{
    const std::optional<ConcatHeader> header = ConcatHeader::fromUdh(udh);
    if (!header)
        return handle(n, number, text, time).messageId > 0;

    // The part and, when it completes its message, the joined message are one unit of work: the
    // parts are forgotten only together with filing what they make.
    SqlTransaction tx(m_db);
    if (!tx.isOpen())
        return false;
    PartAssembler::Joined joined;
    switch (m_parts.add(number, *header, text, time, Clock::now(), &joined)) {
    case PartAssembler::Outcome::Failed:
        return false;
    case PartAssembler::Outcome::Waiting:
        return tx.commit();
    case PartAssembler::Outcome::Complete:
        break;
    }
    if (handle(n, joined.sender, joined.text, joined.sentAt).messageId <= 0)
        return false;
    return tx.commit();
}

int IncomingMessages::fileOverdueParts(const QDateTime &now)
{
    int filed = 0;
    for (const PartStore::Key &key : m_parts.overdue(now)) {
        SqlTransaction tx(m_db);
        if (!tx.isOpen())
            break;
        const std::optional<PartAssembler::Joined> joined = m_parts.take(key);
        if (!joined || handle(0, joined->sender, joined->text, joined->sentAt).messageId <= 0 || !tx.commit())
            break; // the parts stay and are tried again on the next call
        ++filed;
    }
    return filed;
}
