#include "SendDispatcher.h"

#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/SqlTransaction.h"

#include <QSqlQuery>
#include <QVariant>

using namespace MessageCodes;

SendDispatcher::SendDispatcher(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_settings(settings)
{
    reset();
}

void SendDispatcher::reset()
{
    m_slots = { SendSlot() };
    m_activeAssignments = 0;
    m_lastQueueCount = 0;
    m_acceptingWork = true;
    m_parkedDevices.clear();
}

QList<NumberCursor::Group> SendDispatcher::groupsFor(const QString &network)
{
    using G = NumberCursor::Group;
    if (network == u"所有网络用户")
        return { G::Mobile, G::UnicomGsm, G::UnicomCdma, G::Other };
    if (network == u"移动GSM用户")
        return { G::Mobile, G::Other };
    if (network == u"联通所有用户")
        return { G::UnicomGsm, G::UnicomCdma, G::Other };
    if (network == u"联通GSM用户")
        return { G::UnicomGsm, G::Other };
    if (network == u"联通CDMA用户")
        return { G::UnicomCdma, G::Other };
    return {};
}

void SendDispatcher::addDevice(int n, SmsSDK *sdk)
{
    DeviceWork d;
    d.sdk = sdk;
    d.network = sdk->Send_NET;
    m_devices[n] = d;
    sdk->Be_Send = FreeDevice;
    sdk->Tag.clear();
    connect(sdk, &SmsSDK::SmsSendResult, this, [this, n](qint64 id, SendResult result) { onSendResult(n, id, result); });
}

int SendDispatcher::beSend(int n) const
{
    const auto it = m_devices.find(n);
    return it == m_devices.end() ? FreeDevice : it->second.beSend;
}

QString SendDispatcher::tag(int n) const
{
    const auto it = m_devices.find(n);
    return it == m_devices.end() ? QString() : it->second.tag;
}

void SendDispatcher::refreshQueueCount()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(ID) FROM SJNote WHERE Info_Sort=? AND Info_Del_State=0"));
    q.addBindValue(int(Queue));
    if (q.exec() && q.next())
        m_queueCount = q.value(0).toLongLong();
}

void SendDispatcher::adjustQueueCount(qint64 delta)
{
    m_queueCount = qMax<qint64>(0, m_queueCount + delta);
    emit queueCountChanged(m_queueCount);
}

void SendDispatcher::requestStop(qint64 messageId)
{
    if (!m_stopIds.contains(messageId))
        m_stopIds.append(messageId);
}

QString SendDispatcher::StopSend_SMS_IDs() const
{
    QString text;
    for (qint64 id : m_stopIds)
        text += QStringLiteral("(%1)").arg(id);
    return text;
}

QList<SendDispatcher::QueuedMessage> SendDispatcher::queryQueue(bool headOnly) const
{
    QList<QueuedMessage> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, Send_Info, YX_Days, Free_Info, SEND_WF, SEND_YF, SEND_Err FROM SJNote"
                             " WHERE Info_Sort=? AND Info_Del_State=0 ORDER BY Send_Oder DESC, SA_DateTime, ID")
              + (headOnly ? QStringLiteral(" LIMIT 1") : QString()));
    q.addBindValue(int(Queue));
    if (!q.exec())
        return out;
    while (q.next()) {
        out.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toLongLong() });
    }
    return out;
}

int SendDispatcher::createSlot(const QueuedMessage &message, bool replace)
{
    SendSlot slot;
    slot.MessageID = message.id;
    slot.Send_Info = message.text;
    slot.YX_Days = message.validity;
    slot.Free_Info = message.flash;
    slot.SEND_WF = message.wf;
    slot.SEND_YF = message.yf;
    slot.SEND_Err = message.err;
    for (int g = 0; g < NumberCursor::GroupCount; ++g)
        slot.cursors[g] = NumberCursor(m_db, message.id, NumberCursor::Group(g));
    if (replace) {
        m_slots = { slot };
        return 0;
    }
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].isFree()) {
            m_slots[i] = slot;
            return i;
        }
    }
    m_slots.append(slot);
    return int(m_slots.size() - 1);
}

void SendDispatcher::join(DeviceWork &d, int slot)
{
    d.beSend = slot;
    if (d.sdk)
        d.sdk->Be_Send = slot;
    ++m_slots[slot].Workers;
    ++m_activeAssignments;
}

void SendDispatcher::leave(DeviceWork &d, int n)
{
    SendSlot &s = m_slots[d.beSend];
    s.DoneDevices.insert(n);
    --m_activeAssignments;
    --s.Workers;
}

void SendDispatcher::closeSlot(int index, int infoSort, bool free)
{
    SendSlot &s = m_slots[index];
    // The counters are already right in the table (each result is recorded with them); only the
    // folder changes, and only while the message is still queued.
    if (infoSort != Queue) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE ID=? AND Info_Sort=? AND Info_Del_State=0"));
        q.addBindValue(infoSort);
        q.addBindValue(s.MessageID);
        q.addBindValue(int(Queue));
        q.exec();
    }
    if (free)
        s = SendSlot();
}

bool SendDispatcher::finishIfDone(int index)
{
    // A message is finished when nobody works on it and none of its numbers waits, whatever its
    // counters say; so a queued message with no waiting number cannot block the queue.
    SendSlot &s = m_slots[index];
    if (s.isFree() || s.Workers != 0 || s.anyWaiting())
        return false;
    const qint64 id = s.MessageID;
    closeSlot(index, Sent, true);
    emit messageLeftQueue(id, Sent);
    --m_lastQueueCount;
    adjustQueueCount(-1);
    if (index == 0 && m_activeAssignments > 0)
        m_acceptingWork = false;
    return true;
}

bool SendDispatcher::joinNewSlot(DeviceWork &d, const QueuedMessage &message, bool replace)
{
    const int index = createSlot(message, replace);
    if (finishIfDone(index))
        return false;
    join(d, index);
    return true;
}

bool SendDispatcher::nightPaused(int n)
{
    if (!m_settings || !m_settings->AUTO_DAYNIGHT)
        return false;
    const QTime now = Clock::now().time();
    if (now > QTime(22, 0) || now < QTime(8, 0)) {
        emit nightPause(n, NightPauseText);
        return true;
    }
    return false;
}

bool SendDispatcher::exhaustedFor(SendSlot &slot, const QString &network)
{
    for (NumberCursor::Group g : groupsFor(network))
        if (!slot.cursors[g].atEnd())
            return false;
    return true;
}

void SendDispatcher::processStopRequests(int n)
{
    bool changed = false;
    const QList<qint64> ids = m_stopIds;
    for (qint64 id : ids) {
        bool held = false;
        for (SendSlot &s : m_slots) {
            if (s.MessageID == id) {
                s.DoneDevices.insert(n);
                held = true;
            }
        }
        if (held)
            continue;
        m_stopIds.removeAll(id);
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE ID=? AND Info_Sort=? AND Info_Del_State=0"));
        q.addBindValue(int(Pending));
        q.addBindValue(id);
        q.addBindValue(int(Queue));
        if (q.exec() && q.numRowsAffected() == 1) {
            emit messageLeftQueue(id, Pending);
            --m_lastQueueCount;
            m_queueCount = qMax<qint64>(0, m_queueCount - 1);
            emit pendingCountAdjusted(1);
            changed = true;
        }
    }
    if (changed)
        emit queueCountChanged(m_queueCount);
}

void SendDispatcher::onSendResult(int n, qint64 id, SendResult result)
{
    auto found = m_devices.find(n);
    if (found == m_devices.end())
        return;
    DeviceWork &d = found->second;
    // A driver reports its send as failed while it drops (it has already stopped by then). Whether
    // the number went out is unknown, so it is not counted as failed: the drop that follows gives
    // it back to the queue, and a stopped driver gets no new work.
    if (d.sdk && !d.sdk->Enabled())
        return;
    // An idle device with an empty queue costs nothing, not even a look at the database.
    if (id < 1 && m_queueCount == 0)
        return;
    // Everything one event changes (the result, the next number claimed) is written together.
    SqlTransaction work(m_db);
    handle(n, d, id, result);
    work.commit();
}

void SendDispatcher::handle(int n, DeviceWork &d, qint64 id, SendResult result)
{

    // 1. The result of the number in flight.
    if (id >= 1 && inSlot(d)) {
        const int index = d.beSend;
        SendSlot &s = m_slots[index];
        const qint64 numberId = d.inFlight() ? d.tag.toLongLong() : 0;
        if (numberId > 0 && result != SendResult::IdlePoll) {
            --s.SEND_WF;
            const bool sent = result == SendResult::Sent;
            MessageStore(m_db).recordResult(numberId, s.MessageID, sent, Clock::now());
            if (sent) {
                ++s.SEND_YF;
                emit deviceSentOne(n);
                emit playSound(QStringLiteral("SendMsg.wav"));
            } else {
                ++s.SEND_Err;
                emit playSound(QStringLiteral("muff.wav"));
            }
        }
        d.tag.clear();
        if (d.sdk)
            d.sdk->Tag.clear();
        emit progressChanged(s.MessageID, Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), s.Workers > 1);

        if (exhaustedFor(s, d.network)) {
            leave(d, n);
            finishIfDone(index);
            d.beSend = FreeDevice;
        } else if (m_stopIds.contains(s.MessageID)) {
            leave(d, n);
            if (m_slots[index].Workers == 0) {
                const qint64 messageId = m_slots[index].MessageID;
                m_stopIds.removeAll(messageId);
                closeSlot(index, Pending, true);
                emit messageLeftQueue(messageId, Pending);
                --m_lastQueueCount;
                emit pendingCountAdjusted(1);
                adjustQueueCount(-1);
                if (index == 0 && m_activeAssignments > 0)
                    m_acceptingWork = false;
            }
            d.beSend = FreeDevice;
        }
    }

    // 2. A device with a number in flight, or an empty queue: nothing to do.
    if (d.inFlight() || m_queueCount == 0)
        return;

    // 3. Has another message come to the head of the queue?
    if (m_queueCount != m_lastQueueCount || d.beSend == ParkedDevice) {
        const QList<QueuedMessage> head = queryQueue(true);
        const qint64 headId = head.isEmpty() ? 0 : head.first().id;
        if (!m_slots.isEmpty() && headId == m_slots.first().MessageID) {
            m_lastQueueCount = m_queueCount;
        } else {
            if (nightPaused(n))
                return;
            if (m_activeAssignments != 0) {
                m_acceptingWork = false;
            } else {
                for (int parked : std::as_const(m_parkedDevices)) {
                    auto p = m_devices.find(parked);
                    if (p != m_devices.end() && p->second.beSend == ParkedDevice)
                        p->second.beSend = FreeDevice;
                }
                m_parkedDevices.clear();
                if (head.isEmpty())
                    return;
                m_acceptingWork = true;
                m_lastQueueCount = m_queueCount;
                if (!joinNewSlot(d, head.first(), true))
                    return;
            }
        }
    }

    // 4. Parked, or finishing up before the devices move to a new head.
    if (d.beSend == ParkedDevice)
        return;
    if (!m_acceptingWork) {
        if (d.beSend == FreeDevice)
            return;
        const int index = d.beSend;
        --m_activeAssignments;
        --m_slots[index].Workers;
        if (m_slots[index].Workers == 0)
            closeSlot(index, Queue, true);
        d.beSend = ParkedDevice;
        m_parkedDevices.append(n);
        return;
    }

    // 5. A free device looks for work.
    if (d.beSend == FreeDevice) {
        if (nightPaused(n))
            return;
        processStopRequests(n);
        if (m_activeAssignments != 0) {
            int chosen = -1;
            for (int i = 0; i < m_slots.size() && chosen < 0; ++i) {
                SendSlot &s = m_slots[i];
                if (s.MessageID >= 1 && !s.DoneDevices.contains(n) && s.anyWaiting())
                    chosen = i;
            }
            if (chosen >= 0) {
                join(d, chosen);
            } else {
                const QList<QueuedMessage> queue = queryQueue(false);
                if (queue.isEmpty() || m_slots.size() >= queue.size())
                    return;
                const QueuedMessage *next = nullptr;
                for (const QueuedMessage &m : queue) {
                    bool held = false;
                    for (const SendSlot &s : std::as_const(m_slots))
                        held = held || s.MessageID == m.id;
                    if (!held) {
                        next = &m;
                        break;
                    }
                }
                if (!next || !joinNewSlot(d, *next, false))
                    return;
            }
        } else {
            const QList<QueuedMessage> head = queryQueue(true);
            if (head.isEmpty() || !joinNewSlot(d, head.first(), true))
                return;
        }
    }

    // 6. Hand the device its next number.
    if (d.beSend == FreeDevice)
        return;
    send(n, d);
}

void SendDispatcher::send(int n, DeviceWork &d)
{
    const int index = d.beSend;
    NumberCursor::Row row;
    bool found = false;
    for (NumberCursor::Group g : groupsFor(d.network)) {
        if (m_slots[index].cursors[g].take(row)) {
            found = true;
            break;
        }
    }
    if (!found) {
        d.tag = Unwritten;
        leave(d, n);
        d.beSend = FreeDevice;
        finishIfDone(index);
        return;
    }
    SendSlot &s = m_slots[index];
    auto clean = [](QString text) { return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
    d.tag = QString::number(row.id);
    if (d.sdk)
        d.sdk->Tag = d.tag;
    QString content = s.Send_Info;
    if (m_settings && m_settings->AUTO_SEND_TO_FRIEND && !content.isEmpty())
        content += RecommendationSignature;
    if (d.sdk
        && d.sdk->AddSMSsend(1, clean(row.number), content, clean(row.name), clean(row.personal), qint16(s.YX_Days),
                             qint16(s.Free_Info))) {
        emit sendingStarted(s.MessageID);
        return;
    }
    // Nothing can be sent for this number (an empty text, or a driver that refuses): it fails now
    // rather than holding the device forever, and the device leaves the message.
    MessageStore(m_db).recordResult(row.id, s.MessageID, false, Clock::now());
    --s.SEND_WF;
    ++s.SEND_Err;
    d.tag.clear();
    if (d.sdk)
        d.sdk->Tag.clear();
    emit progressChanged(s.MessageID, Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), s.Workers > 1);
    emit playSound(QStringLiteral("muff.wav"));
    --m_activeAssignments;
    --s.Workers;
    d.beSend = FreeDevice;
    finishIfDone(index);
}

void SendDispatcher::deviceDropped(int n)
{
    auto found = m_devices.find(n);
    if (found == m_devices.end())
        return;
    DeviceWork &d = found->second;
    if (inSlot(d)) {
        const int index = d.beSend;
        SendSlot &s = m_slots[index];
        --m_activeAssignments;
        --s.Workers;
        if (d.inFlight()) {
            MessageStore(m_db).returnNumber(d.tag.toLongLong());
            for (NumberCursor &c : s.cursors)
                c.requery();
        }
        emit progressChanged(s.MessageID, Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), s.Workers > 0);
        closeSlot(index, Queue, s.Workers == 0);
    }
    m_parkedDevices.removeAll(n);
    m_devices.erase(found);
}
