#include "SendDispatcher.h"

#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageCodes.h"
#include "core/store/SqlTransaction.h"

using namespace MessageCodes;

namespace {

// What a driver's send result (SmsSendResult) means for the number: a failure and an invalid number
// are both failures; the idle poll is no result.
enum class Outcome { None, Sent, Failed };

Outcome outcomeOf(SendResult result)
{
    switch (result) {
    case SendResult::Sent:
        return Outcome::Sent;
    case SendResult::Failed:
    case SendResult::InvalidNumber:
    case SendResult::TimedOut:
        return Outcome::Failed;
    case SendResult::IdlePoll:
        break;
    }
    return Outcome::None;
}

QString withoutLineBreaks(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

} // namespace

SendDispatcher::SendDispatcher(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent)
    , m_store(std::move(db))
    , m_settings(settings)
{
    reset();
}

SendDispatcher::~SendDispatcher()
{
    // Counts not yet written would otherwise wait for the next start-up's recount.
    if (m_store.database().isOpen()) {
        SqlTransaction work(m_store.database(), m_store.transactionStatements());
        for (SendSlot &s : m_slots)
            saveCounts(s);
        work.commit();
    }
}

void SendDispatcher::reset()
{
    for (SendSlot &s : m_slots)
        saveCounts(s);
    m_slots = { SendSlot() };
    m_activeAssignments = 0;
    m_lastQueueCount = 0;
    m_acceptingWork = true;
    m_parkedDevices.clear();
}

QList<NumberGroup> SendDispatcher::groupsFor(const QString &network)
{
    using G = NumberGroup;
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
    d.groups = groupsFor(sdk->Send_NET);
    m_devices[n] = d;
    connect(
        sdk, &SmsSDK::SmsSendResult, this, [this, n](qint64 id, SendResult result) { onSendResult(n, id, result); });
}

SendDispatcher::WorkState SendDispatcher::workState(int n) const
{
    const auto it = m_devices.find(n);
    return it == m_devices.end() ? WorkState::Free : it->second.state;
}

std::optional<int> SendDispatcher::slotOf(int n) const
{
    const auto it = m_devices.find(n);
    if (it == m_devices.end() || it->second.state != WorkState::Working)
        return std::nullopt;
    return it->second.slot;
}

qint64 SendDispatcher::numberInFlight(int n) const
{
    const auto it = m_devices.find(n);
    return it == m_devices.end() ? 0 : it->second.inFlight;
}

void SendDispatcher::refreshQueueCount()
{
    const qint64 count = m_store.queueCount();
    if (count >= 0)
        m_queueCount = count;
}

void SendDispatcher::tick()
{
    refreshQueueCount();
    QList<int> unsaved;
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].unsavedSent != 0 || m_slots[i].unsavedFailed != 0)
            unsaved << i;
    if (!unsaved.isEmpty()) {
        SqlTransaction work(m_store.database(), m_store.transactionStatements());
        for (int i : std::as_const(unsaved))
            saveCounts(m_slots[i]);
        work.commit();
        // Whoever shows the message's row from the table reads it again.
        for (int i : std::as_const(unsaved))
            emitProgress(m_slots[i], m_slots[i].Workers > 0);
    }
    // Between events, so the copy never delays a result.
    m_store.checkpoint();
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

void SendDispatcher::emitProgress(const SendSlot &s, bool sending)
{
    emit progressChanged(s.MessageID, Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), sending);
}

int SendDispatcher::createSlot(const DispatchStore::QueuedMessage &message, bool replace)
{
    SendSlot slot;
    slot.MessageID = message.id;
    slot.Send_Info = message.text;
    slot.YX_Days = message.validity;
    slot.Free_Info = message.flash;
    slot.SEND_WF = message.unsent;
    slot.SEND_YF = message.sent;
    slot.SEND_Err = message.failed;
    for (int g = 0; g < NumberGroupCount; ++g)
        slot.cursors[g] = NumberCursor(&m_store, message.id, NumberGroup(g));
    if (replace) {
        for (SendSlot &s : m_slots)
            saveCounts(s);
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
    d.state = WorkState::Working;
    d.slot = slot;
    ++m_slots[slot].Workers;
    ++m_activeAssignments;
}

void SendDispatcher::leave(DeviceWork &d, int n)
{
    SendSlot &s = m_slots[d.slot];
    s.DoneDevices.insert(n);
    --m_activeAssignments;
    --s.Workers;
}

void SendDispatcher::setFree(DeviceWork &d)
{
    d.state = WorkState::Free;
    d.slot = -1;
}

void SendDispatcher::saveCounts(SendSlot &s)
{
    if (s.isFree() || (s.unsavedSent == 0 && s.unsavedFailed == 0))
        return;
    // Added rather than overwritten, so that another program sending numbers of the same message
    // keeps its counts.
    if (m_store.addCounts(s.MessageID, s.unsavedSent, s.unsavedFailed)) {
        s.unsavedSent = 0;
        s.unsavedFailed = 0;
        s.savedSecond = Clock::secsSinceEpoch();
    }
}

void SendDispatcher::closeSlot(int index, InfoSort infoSort, bool free)
{
    SendSlot &s = m_slots[index];
    saveCounts(s);
    // Only a message that is still queued changes folder.
    if (infoSort != Queue)
        m_store.moveFromQueue(s.MessageID, infoSort);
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

bool SendDispatcher::joinNewSlot(DeviceWork &d, const DispatchStore::QueuedMessage &message, bool replace)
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

bool SendDispatcher::exhaustedFor(SendSlot &slot, const DeviceWork &d)
{
    for (NumberGroup g : d.groups)
        if (!slot.cursor(g).atEnd())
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
        if (m_store.moveFromQueue(id, Pending)) {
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
    // Everything one event changes (the result, the next number claimed) is written together, and
    // only then does the next number go to the device: a number is never sent unless its claim is
    // on disk, and a result is on disk before the next number is claimed.
    m_handover.reset();
    bool written = false;
    {
        SqlTransaction work(m_store.database(), m_store.transactionStatements());
        handle(n, d, id, result);
        written = work.commit();
    }
    if (const std::optional<Handover> h = std::exchange(m_handover, std::nullopt)) {
        if (written)
            handOver(*h);
        else
            takeBack(*h);
    }
}

void SendDispatcher::recordResult(int n, SendSlot &s, qint64 numberId, bool sent)
{
    // A number whose result is already in the table (another program recorded it) is not counted twice.
    if (m_store.recordResult(numberId, sent) == 1) {
        --s.SEND_WF;
        if (sent) {
            ++s.SEND_YF;
            ++s.unsavedSent;
        } else {
            ++s.SEND_Err;
            ++s.unsavedFailed;
        }
        // Written with the result when the last write is a second old: a slow run keeps its row
        // exact, a fast one writes it once a second instead of once per number.
        if (Clock::secsSinceEpoch() != s.savedSecond)
            saveCounts(s);
    }
    if (sent) {
        emit deviceSentOne(n);
        emit playSound(QStringLiteral("SendMsg.wav"));
    } else {
        emit playSound(QStringLiteral("muff.wav"));
    }
}

void SendDispatcher::handle(int n, DeviceWork &d, qint64 id, SendResult result)
{
    // 1. The result of the number in flight.
    if (id >= 1 && d.state == WorkState::Working) {
        const int index = d.slot;
        SendSlot &s = m_slots[index];
        const Outcome outcome = outcomeOf(result);
        if (d.inFlight > 0 && outcome != Outcome::None) {
            if (id == d.inFlight)
                recordResult(n, s, id, outcome == Outcome::Sent);
            else
                m_store.giveBack(d.inFlight); // a result for some other number says nothing of this one
        }
        d.inFlight = 0;
        emitProgress(s, s.Workers > 1);

        if (exhaustedFor(s, d)) {
            leave(d, n);
            finishIfDone(index);
            setFree(d);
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
            setFree(d);
        }
    }

    // 2. A device with a number in flight, or an empty queue: nothing to do.
    if (d.inFlight > 0 || m_queueCount == 0)
        return;

    // 3. Has another message come to the head of the queue?
    if (m_queueCount != m_lastQueueCount || d.state == WorkState::Parked) {
        const QList<DispatchStore::QueuedMessage> head = m_store.queue(true);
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
                    if (p != m_devices.end() && p->second.state == WorkState::Parked)
                        setFree(p->second);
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
    if (d.state == WorkState::Parked)
        return;
    if (!m_acceptingWork) {
        if (d.state == WorkState::Free)
            return;
        const int index = d.slot;
        --m_activeAssignments;
        --m_slots[index].Workers;
        if (m_slots[index].Workers == 0)
            closeSlot(index, Queue, true);
        d.state = WorkState::Parked;
        d.slot = -1;
        m_parkedDevices.append(n);
        return;
    }

    // 5. A free device looks for work.
    if (d.state == WorkState::Free) {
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
                const QList<DispatchStore::QueuedMessage> queue = m_store.queue(false);
                if (queue.isEmpty() || m_slots.size() >= queue.size())
                    return;
                const DispatchStore::QueuedMessage *next = nullptr;
                for (const DispatchStore::QueuedMessage &m : queue) {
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
            const QList<DispatchStore::QueuedMessage> head = m_store.queue(true);
            if (head.isEmpty() || !joinNewSlot(d, head.first(), true))
                return;
        }
    }

    // 6. Hand the device its next number.
    if (d.state != WorkState::Working)
        return;
    send(n, d);
}

void SendDispatcher::send(int n, DeviceWork &d)
{
    const int index = d.slot;
    NumberCursor::Row row;
    bool found = false;
    for (NumberGroup g : d.groups) {
        if (m_slots[index].cursor(g).take(row)) {
            found = true;
            break;
        }
    }
    if (!found) {
        leave(d, n);
        setFree(d);
        finishIfDone(index);
        return;
    }
    d.inFlight = row.id;
    m_handover = Handover { n, index, row };
}

void SendDispatcher::handOver(const Handover &h)
{
    auto found = m_devices.find(h.device);
    if (found == m_devices.end())
        return;
    DeviceWork &d = found->second;
    SendSlot &s = m_slots[h.slot];
    QString content = s.Send_Info;
    if (m_settings && m_settings->AUTO_SEND_TO_FRIEND && !content.isEmpty())
        content += RecommendationSignature;
    if (d.sdk
        && d.sdk->AddSMSsend(h.row.id, withoutLineBreaks(h.row.number), content, withoutLineBreaks(h.row.name),
            withoutLineBreaks(h.row.personal), qint16(s.YX_Days), qint16(s.Free_Info))) {
        emit sendingStarted(s.MessageID);
        return;
    }
    // Nothing can be sent for this number (an empty text, or a driver that refuses): it fails now
    // rather than holding the device forever, and the device leaves the message.
    SqlTransaction work(m_store.database(), m_store.transactionStatements());
    recordResult(h.device, s, h.row.id, false);
    d.inFlight = 0;
    emitProgress(s, s.Workers > 1);
    --m_activeAssignments;
    --s.Workers;
    setFree(d);
    finishIfDone(h.slot);
    work.commit();
}

void SendDispatcher::takeBack(const Handover &h)
{
    // The event could not be written, so the claim is undone too: the device leaves the message
    // without the number, which waits again, and the cursors read the table afresh.
    auto found = m_devices.find(h.device);
    if (found == m_devices.end())
        return;
    DeviceWork &d = found->second;
    SendSlot &s = m_slots[h.slot];
    m_store.giveBack(h.row.id);
    for (NumberCursor &c : s.cursors)
        c.requery();
    d.inFlight = 0;
    --m_activeAssignments;
    --s.Workers;
    setFree(d);
}

void SendDispatcher::deviceDropped(int n)
{
    auto found = m_devices.find(n);
    if (found == m_devices.end())
        return;
    DeviceWork &d = found->second;
    if (d.state == WorkState::Working) {
        SqlTransaction work(m_store.database(), m_store.transactionStatements());
        const int index = d.slot;
        SendSlot &s = m_slots[index];
        --m_activeAssignments;
        --s.Workers;
        if (d.inFlight > 0) {
            m_store.giveBack(d.inFlight);
            for (NumberCursor &c : s.cursors)
                c.requery();
        }
        emitProgress(s, s.Workers > 0);
        closeSlot(index, Queue, s.Workers == 0);
        work.commit();
    }
    m_parkedDevices.removeAll(n);
    m_devices.erase(found);
}
