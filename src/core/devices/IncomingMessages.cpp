#include "IncomingMessages.h"

#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/base/UnsubscribeWords.h"
#include "core/contacts/ContactTables.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/OptOutStore.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StorableText.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>

IncomingMessages::IncomingMessages(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_settings(settings)
    , m_parts(db)
{
}

void IncomingMessages::setOperator(qint64 userId, const QString &userName)
{
    m_userId = userId;
    m_userName = userName;
}

IncomingMessages::Filed IncomingMessages::notStored(const QSqlError &error)
{
    Filed filed;
    filed.failureKind = StoreFailure::kindOf(error, m_db);
    filed.failure = StoreFailure::text(filed.failureKind);
    if (filed.failureKind != StoreFailure::Kind::Other)
        emit storeRefused();
    return filed;
}

IncomingMessages::Filed IncomingMessages::insert(const QString &number, const QString &text, const QDateTime &time)
{
    Filed filed;
    // A failed lookup counts as an unknown sender; the message is stored either way.
    const std::optional<ContactTables::NumberOwner> owner = ContactTables(m_db).ownerOfNumber(number);
    const QString name = owner ? owner->name : QString();
    const QString senderNumber = owner ? owner->number.trimmed() : number;
    filed.senderName = name;
    MessageStore store(m_db);
    // A record that is already filed came again because the program ended between storing it and
    // the device deleting it: the device may delete it now, and nobody is answered twice.
    const qint64 already = store.findReceived(senderNumber, text, time);
    if (already < 0)
        return notStored(store.lastSqlError());
    if (already > 0) {
        filed.duplicate = true;
        return filed;
    }
    const qint64 messageId = store.insertReceived(senderNumber, name, text, time, m_userId, m_userName);
    if (messageId < 0)
        return notStored(store.lastSqlError());
    // A record that came without a sender (filed unread) has nobody to answer.
    if (!senderNumber.trimmed().isEmpty()) {
        if (!takeOptOut(senderNumber, text, &filed) || !queueReply(name, senderNumber, &filed))
            return filed;
    }
    filed.messageId = messageId;
    return filed;
}

bool IncomingMessages::takeOptOut(const QString &number, const QString &text, Filed *filed)
{
    if (!m_settings || !UnsubscribeWords::matches(text, m_settings->OptOutWords))
        return true;
    OptOutStore list(m_db);
    switch (list.add(number, Clock::now(), text, MessageCodes::ByMessage, m_userName)) {
    case OptOutStore::Added::Added:
        filed->optedOut = true;
        return true;
    case OptOutStore::Added::AlreadyListed:
    case OptOutStore::Added::NoNumber:
        return true;
    case OptOutStore::Added::Failed:
        break;
    }
    *filed = notStored(list.lastSqlError());
    return false;
}

bool IncomingMessages::queueReply(const QString &name, const QString &number, Filed *filed)
{
    if (!m_settings || !m_settings->AUTO_Restore)
        return true;
    MessageStore store(m_db);
    MessageStore::NewMessage reply;
    if (filed->optedOut) {
        // The one message a number still gets once it asked for none.
        reply.origin = MessageCodes::OptOutConfirmation;
        reply.text = m_settings->OptOutReply;
    } else {
        OptOutStore list(m_db);
        if (list.contains(number))
            return true;
        reply.origin = MessageCodes::AutoReplyMessage;
        reply.text = m_settings->AUTO_Restore_INFO;
    }
    // Two programs answering each other automatically would go on for ever: each number gets only
    // so many automatic replies an hour. Counted from the table, so a restart does not reset it.
    const qint64 recent = store.autoRepliesSince(number, Clock::now().addSecs(-3600));
    if (recent < 0) {
        *filed = notStored(store.lastSqlError());
        return false;
    }
    if (recent >= m_settings->ReplyCap)
        return true;
    reply.sort = MessageCodes::Queue;
    reply.readState = MessageCodes::Reply;
    reply.priority = MessageCodes::GeneratedPriority;
    reply.validity = MessageCodes::GeneratedValidity;
    reply.userId = m_userId;
    reply.userName = m_userName;
    filed->replyId = store.insertMessage(reply, { { name, number, QString() } });
    if (filed->replyId < 0) {
        *filed = notStored(store.lastSqlError());
        return false;
    }
    return true;
}

void IncomingMessages::announce(const Filed &filed, const QString &number)
{
    if (filed.messageId <= 0)
        return;
    emit messageFiled(filed.messageId, filed.senderName.isEmpty() ? number : filed.senderName, number);
    emit playSound(QStringLiteral("InceptSMS.wav"));
    if (filed.replyId > 0)
        emit replyQueued(filed.replyId);
}

IncomingMessages::Filed IncomingMessages::handle(
    int n, const QString &number, const QString &text, const QDateTime &time)
{
    return receive(n, number, text, time, QByteArray());
}

IncomingMessages::Filed IncomingMessages::handleStorable(
    const QString &number, const QString &text, const QDateTime &time)
{
    SqlTransaction work(m_db);
    if (!work.isOpen())
        return notStored(m_db.lastError());
    const Filed filed = insert(number, text, time);
    if (!filed.stored())
        return filed;
    if (!work.commit())
        return notStored(m_db.lastError());
    announce(filed, number);
    return filed;
}

IncomingMessages::Filed IncomingMessages::receive(
    int n, const QString &number, const QString &text, const QDateTime &time, const QByteArray &udh)
{
    Q_UNUSED(n)
    // Cleaned before anything is looked up or stored: a part, the joined message and the check
    // for a message filed before all see the text as it is stored.
    Filed filed = receiveStorable(StorableText::clean(number), StorableText::clean(text), time, udh);
    filed.textReplaced = StorableText::needsCleaning(number) || StorableText::needsCleaning(text);
    return filed;
}

IncomingMessages::Filed IncomingMessages::receiveStorable(
    const QString &number, const QString &text, const QDateTime &time, const QByteArray &udh)
{
    const std::optional<ConcatHeader> header = ConcatHeader::fromUdh(udh);
    if (!header)
        return handleStorable(number, text, time);

    // The part and, when it completes its message, the joined message are one unit of work: the
    // parts are forgotten only together with filing what they make.
    SqlTransaction work(m_db);
    if (!work.isOpen())
        return notStored(m_db.lastError());
    PartAssembler::Joined joined;
    Filed filed;
    switch (m_parts.add(number, *header, text, time, Clock::now(), &joined)) {
    case PartAssembler::Outcome::Failed:
        return notStored(m_parts.lastError());
    case PartAssembler::Outcome::Waiting:
        break;
    case PartAssembler::Outcome::Complete:
        filed = insert(joined.sender, joined.text, joined.sentAt);
        if (!filed.stored())
            return filed;
        break;
    }
    if (!work.commit())
        return notStored(m_db.lastError());
    announce(filed, joined.sender);
    return filed;
}

int IncomingMessages::fileOverdueParts(const QDateTime &now)
{
    int filed = 0;
    for (const PartStore::Key &key : m_parts.overdue(now)) {
        SqlTransaction work(m_db);
        if (!work.isOpen())
            break;
        const std::optional<PartAssembler::Joined> joined = m_parts.take(key);
        if (!joined)
            break; // the parts stay and are tried again on the next call
        const Filed message = insert(joined->sender, joined->text, joined->sentAt);
        if (!message.stored() || !work.commit())
            break;
        announce(message, joined->sender);
        ++filed;
    }
    return filed;
}
