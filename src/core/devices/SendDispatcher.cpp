#include "SendDispatcher.h"

#include "OutgoingText.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageCodes.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"

#include <algorithm>
#include <iterator>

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

using Fate = ResultJournal::Fate;

} // namespace

template <typename Signal> void SendDispatcher::notify(Signal &&signal)
{
    if (m_inEvent)
        m_deferred.append(std::forward<Signal>(signal));
    else
        signal();
}

SendDispatcher::Snapshot SendDispatcher::snapshot(int device) const
{
    Snapshot s;
    // An event changes its own device and, when all move to a new head, the parked ones.
    if (const auto it = m_devices.find(device); it != m_devices.end())
        s.device.emplace(device, it->second);
    for (int parked : m_parkedDevices)
        if (const auto it = m_devices.find(parked); it != m_devices.end())
            s.parked.append({ parked, it->second });
    s.sendSlots = m_slots;
    s.activeAssignments = m_activeAssignments;
    s.lastQueueCount = m_lastQueueCount;
    s.acceptingWork = m_acceptingWork;
    s.parkedDevices = m_parkedDevices;
    s.stopIds = m_stopIds;
    s.queueCount = m_queueCount;
    return s;
}

void SendDispatcher::restore(Snapshot &&before)
{
    auto put = [this](std::pair<int, DeviceWork> &kept) {
        if (const auto it = m_devices.find(kept.first); it != m_devices.end())
            it->second = std::move(kept.second);
    };
    if (before.device)
        put(*before.device);
    for (auto &kept : before.parked)
        put(kept);
    m_slots = std::move(before.sendSlots);
    m_activeAssignments = before.activeAssignments;
    m_lastQueueCount = before.lastQueueCount;
    m_acceptingWork = before.acceptingWork;
    m_parkedDevices = std::move(before.parkedDevices);
    m_stopIds = std::move(before.stopIds);
    m_queueCount = before.queueCount;
}

template <typename Work> bool SendDispatcher::runEvent(int device, Work &&work)
{
    Snapshot before = snapshot(device);
    // The answers are written first; they leave the list only once the commit has kept them.
    const qsizetype recording = m_unrecorded.beginRecording();
    const qint64 rowsBefore = m_store.rowsWritten();
    m_store.clearFailure();
    m_inEvent = true;
    bool written = false;
    {
        SqlTransaction transaction(m_store.database(), m_store.transactionStatements());
        if (transaction.isOpen()) {
            writeUnrecorded(recording);
            work();
            // A statement refused half-way leaves the event incomplete: none of it is kept.
            written = !m_store.failed() && transaction.commit();
        }
    }
    m_inEvent = false;
    if (!written) {
        m_unrecorded.abandoned();
        m_deferred.clear();
        restore(std::move(before));
        m_handover.reset();
        return false;
    }
    if (m_unrecorded.committed() && m_journal)
        m_journal->remove();
    // Only a write that changed rows proves the database takes writes again; a retry that just
    // got the lock does not shorten the back-off.
    if (m_store.rowsWritten() != rowsBefore)
        m_outage.writesWork();
    // The two lists take turns, so that neither is allocated anew per event; a listener that
    // starts another event meanwhile gets a list of its own.
    QList<std::function<void()>> nested;
    QList<std::function<void()>> &held = m_firing.isEmpty() ? m_firing : nested;
    held.swap(m_deferred);
    for (qsizetype i = 0; i < held.size(); ++i)
        held.at(i)();
    held.clear();
    return true;
}

void SendDispatcher::writeUnrecorded(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        writeUnrecorded(m_unrecorded.at(i));
}

void SendDispatcher::writeUnrecorded(const UnrecordedResults::Answer &answer)
{
    const ResultJournal::Entry &u = answer.entry;
    SendSlot *s = slotOfMessage(u.messageId);
    if (u.fate != Fate::GiveBack) {
        recordResult(answer.device, s, u);
        return;
    }
    m_store.giveBack(u.numberId);
    if (s)
        for (NumberCursor &c : s->cursors)
            c.requery();
}

SendSlot *SendDispatcher::slotOfMessage(qint64 messageId)
{
    for (SendSlot &s : m_slots)
        if (!s.isFree() && s.MessageID == messageId)
            return &s;
    return nullptr;
}

bool SendDispatcher::hasUnrecorded(qint64 messageId) const
{
    return m_unrecorded.has(messageId);
}

void SendDispatcher::enterOutage()
{
    // The failure may have come from the transaction's own statements, which the store does not see.
    StoreFailure::Kind kind = m_store.failed() ? m_store.failureKind() : StoreFailure::Kind::Other;
    if (StoreFailure::connectionLost(m_store.database()))
        kind = StoreFailure::Kind::ConnectionLost;
    if (m_outage.enter(kind, !m_handingOut))
        emit storeStateChanged(false, StorePausedText);
}

void SendDispatcher::noteStoreFailure()
{
    enterOutage();
}

void SendDispatcher::retryStore()
{
    if (!m_outage.retryDue())
        return;
    // First a write that does not wait for the lock: while another program keeps the file locked,
    // a retry costs nothing, instead of blocking the program for the busy wait every time.
    m_store.clearFailure();
    if (!m_store.probeWrite()) {
        enterOutage();
        return;
    }
    const bool written = runEvent(0, [this] {
        for (SendSlot &s : m_slots) {
            saveCounts(s);
            if (!s.isFree())
                emitProgress(s, s.Workers > 0);
        }
    });
    if (!written) {
        enterOutage();
        return;
    }
    m_outage.leave();
    emit storeStateChanged(true, StoreBackText);
    refreshQueueCount();
}

void SendDispatcher::stopHandingOut()
{
    m_handingOut = false;
    // The program waits only so long: the next try of a refusing database comes soon.
    m_outage.closing();
}

void SendDispatcher::replayJournal()
{
    if (!m_journal || !m_journal->exists())
        return;
    QStringList notes;
    const QList<ResultJournal::Entry> entries = m_journal->read(&notes);
    for (const QString &note : std::as_const(notes))
        qWarning("%s", qPrintable(note));
    if (entries.isEmpty()) {
        m_journal->remove();
        return;
    }
    m_unrecorded.takeJournal(entries);
    if (!m_outage.isDown() && !runEvent(0, [] {}))
        enterOutage();
}

bool SendDispatcher::keepUnrecordedInJournal(QString *error)
{
    if (m_unrecorded.size() == 0)
        return true;
    if (!m_journal) {
        if (error)
            *error = QStringLiteral("没有结果日志文件");
        return false;
    }
    if (!m_journal->append(m_unrecorded.forJournal(), error))
        return false;
    m_unrecorded.clear();
    return true;
}

int SendDispatcher::piecesInFlight() const
{
    return int(std::count_if(
        m_devices.begin(), m_devices.end(), [](const auto &device) { return device.second.inFlight > 0; }));
}

SendDispatcher::SendDispatcher(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent)
    , m_store(db)
    , m_settings(settings)
    , m_optOut(db)
    , m_outage(db)
{
    reset();
    // Once the connection is open again, what was held is written at once, not at the next try.
    connect(&m_outage.reconnector(), &Reconnector::reconnected, this, [this] {
        m_outage.retryNow();
        retryStore();
    });
}

SendDispatcher::~SendDispatcher()
{
    // Counts not yet written would otherwise wait for the next start-up's recount.
    // Answers not yet recorded get a last try; nobody listens any more.
    if (!StoreFailure::connectionLost(m_store.database())) {
        m_inEvent = true;
        m_store.clearFailure();
        SqlTransaction work(m_store.database(), m_store.transactionStatements());
        writeUnrecorded(m_unrecorded.size());
        for (SendSlot &s : m_slots)
            saveCounts(s);
        work.commit();
        m_deferred.clear();
    }
}

void SendDispatcher::reset()
{
    m_store.clearFailure();
    for (SendSlot &s : m_slots)
        saveCounts(s);
    m_slots = { SendSlot() };
    m_activeAssignments = 0;
    m_lastQueueCount = 0;
    m_acceptingWork = true;
    m_parkedDevices.clear();
}

void SendDispatcher::addDevice(int n, SmsSDK *sdk)
{
    DeviceWork d;
    d.sdk = sdk;
    d.groups = OutgoingText::groupsFor(sdk->Send_NET);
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
    m_store.clearFailure();
    const qint64 count = m_store.queueCount();
    if (count >= 0)
        m_queueCount = count;
}

void SendDispatcher::tick()
{
    if (m_outage.isDown()) {
        retryStore();
        return;
    }
    refreshQueueCount();
    // An idle program learns of a lost connection here, from the count.
    if (m_store.failed() && StoreFailure::connectionLost(m_store.database())) {
        enterOutage();
        return;
    }
    m_optOut.checkTable();
    QList<int> unsaved;
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].unsavedSent != 0 || m_slots[i].unsavedFailed != 0)
            unsaved << i;
    if (!unsaved.isEmpty()) {
        const bool written = runEvent(0, [&] {
            for (int i : std::as_const(unsaved))
                saveCounts(m_slots[i]);
            // Whoever shows the message's row from the table reads it again.
            for (int i : std::as_const(unsaved))
                emitProgress(m_slots[i], m_slots[i].Workers > 0);
        });
        if (!written) {
            enterOutage();
            return;
        }
    }
    // Between events, so the copy never delays a result.
    m_store.checkpoint();
}

void SendDispatcher::adjustQueueCount(qint64 delta)
{
    m_queueCount = qMax<qint64>(0, m_queueCount + delta);
    notify([this, count = m_queueCount] { emit queueCountChanged(count); });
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
    notify([this, id = s.MessageID, percent = Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), sending] {
        emit progressChanged(id, percent, sending);
    });
}

int SendDispatcher::createSlot(const DispatchStore::QueuedMessage &message, bool replace)
{
    SendSlot slot;
    slot.MessageID = message.id;
    slot.Send_Info = message.text;
    slot.YX_Days = message.validity;
    slot.Free_Info = message.flash;
    slot.origin = message.origin;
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
    // keeps its counts; the numbers they count are marked counted with them.
    SqlTransaction together(m_store.database(), m_store.transactionStatements());
    if (m_store.addCounts(s.MessageID, s.unsavedSent, s.unsavedFailed) && m_store.markCounted(s.uncounted)
        && together.commit()) {
        s.unsavedSent = 0;
        s.unsavedFailed = 0;
        s.uncounted.clear();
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
    // Nor while an answer for one of its numbers is not recorded yet.
    SendSlot &s = m_slots[index];
    if (s.isFree() || s.Workers != 0 || hasUnrecorded(s.MessageID) || s.anyWaiting())
        return false;
    const qint64 id = s.MessageID;
    closeSlot(index, Sent, true);
    notify([this, id] { emit messageLeftQueue(id, Sent); });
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
        notify([this, n] { emit nightPause(n, NightPauseText); });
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
            notify([this, id] {
                emit messageLeftQueue(id, Pending);
                emit pendingCountAdjusted(1);
            });
            --m_lastQueueCount;
            m_queueCount = qMax<qint64>(0, m_queueCount - 1);
            changed = true;
        }
    }
    if (changed)
        notify([this, count = m_queueCount] { emit queueCountChanged(count); });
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
    // An idle device with an empty queue costs nothing, not even a look at the database; nor does
    // one while no number may be handed out.
    if (id < 1 && (m_queueCount == 0 || m_outage.isDown() || !m_handingOut))
        return;
    // The answer is kept first, so that it survives whatever the database does with this event.
    if (id >= 1 && d.state == WorkState::Working) {
        const Outcome outcome = outcomeOf(result);
        if (d.inFlight > 0 && outcome != Outcome::None) {
            const qint64 messageId = m_slots[d.slot].MessageID;
            if (id == d.inFlight)
                m_unrecorded.append(n, messageId, id, outcome == Outcome::Sent ? Fate::Sent : Fate::Failed);
            else // a result for some other number says nothing of this one: it waits again
                m_unrecorded.append(n, messageId, d.inFlight, Fate::GiveBack);
        }
        d.inFlight = 0;
    }
    if (m_outage.isDown())
        return;
    // Everything one event changes (the answers, the next number claimed) is written together, and
    // only then does the next number go to the device: a number is never sent unless its claim is
    // on disk, and a result is on disk before the next number is claimed.
    m_handover.reset();
    const bool written = runEvent(n, [&] { handle(n, d, id); });
    if (!written) {
        enterOutage();
        return;
    }
    if (const std::optional<Handover> h = std::exchange(m_handover, std::nullopt))
        handOver(*h);
}

void SendDispatcher::recordResult(int n, SendSlot *s, const ResultJournal::Entry &answer)
{
    const bool sent = answer.fate == Fate::Sent;
    // Nobody sends the message any more (its devices dropped while the database refused, or the
    // answer comes from the journal of an earlier run): counted at once.
    if (!s)
        m_store.recordAndCount(answer.messageId, answer.numberId, sent, answer.second);
    // A number whose result is already in the table (another program recorded it) is not counted twice.
    else if (m_store.recordResult(answer.numberId, sent, answer.second) == 1)
        countResult(*s, answer.numberId, sent);
    if (n == 0)
        return;
    notify([this, n, sent] {
        if (sent) {
            emit deviceSentOne(n);
            emit playSound(QStringLiteral("SendMsg.wav"));
        } else {
            emit playSound(QStringLiteral("muff.wav"));
        }
    });
}

void SendDispatcher::countResult(SendSlot &s, qint64 numberId, bool sent)
{
    --s.SEND_WF;
    if (sent) {
        ++s.SEND_YF;
        ++s.unsavedSent;
    } else {
        ++s.SEND_Err;
        ++s.unsavedFailed;
    }
    if (m_store.hasStation())
        s.uncounted.append(numberId);
    // Written with the result when the last write is a second old: a slow run keeps its row
    // exact, a fast one writes it once a second instead of once per number.
    if (Clock::secsSinceEpoch() != s.savedSecond)
        saveCounts(s);
}

bool SendDispatcher::refuseOptedOut(SendSlot &s, const NumberCursor::Row &row)
{
    // The confirmation of an unsubscribe is the one message such a number still gets.
    if (s.origin == OptOutConfirmation || !m_optOut.listed(row.number))
        return false;
    if (m_store.recordOptedOut(row.id) == 1)
        countResult(s, row.id, false);
    return true;
}

bool SendDispatcher::takeNumber(SendSlot &s, const DeviceWork &d, NumberCursor::Row &row)
{
    for (NumberGroup g : d.groups)
        if (s.cursor(g).take(row))
            return true;
    return false;
}

void SendDispatcher::handle(int n, DeviceWork &d, qint64 id)
{
    // 1. After the answer of the number in flight (recorded just before, in the same event).
    if (id >= 1 && d.state == WorkState::Working) {
        const int index = d.slot;
        SendSlot &s = m_slots[index];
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
                notify([this, messageId] {
                    emit messageLeftQueue(messageId, Pending);
                    emit pendingCountAdjusted(1);
                });
                --m_lastQueueCount;
                adjustQueueCount(-1);
                if (index == 0 && m_activeAssignments > 0)
                    m_acceptingWork = false;
            }
            setFree(d);
        }
    }

    // 2. A device with a number in flight, an empty queue, or a program that ends: nothing to do.
    if (d.inFlight > 0 || m_queueCount == 0 || !m_handingOut)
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
    // Listed numbers are recorded failed in this same event, and the next number is taken.
    bool found = takeNumber(m_slots[index], d, row);
    while (found && refuseOptedOut(m_slots[index], row))
        found = takeNumber(m_slots[index], d, row);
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
    if (d.sdk)
        d.sdk->S_LongAsOne = m_settings && m_settings->AUTO_LONG_SMS;
    if (d.sdk
        && d.sdk->AddSMSsend(h.row.id, OutgoingText::oneLine(h.row.number), OutgoingText::of(s, m_settings),
            OutgoingText::oneLine(h.row.name), OutgoingText::oneLine(h.row.personal), qint16(s.YX_Days),
            qint16(s.Free_Info))) {
        emit sendingStarted(s.MessageID);
        return;
    }
    // Nothing can be sent for this number (an empty text, or a driver that refuses): it fails now
    // rather than holding the device forever, and the device leaves the message.
    m_unrecorded.append(h.device, s.MessageID, h.row.id, Fate::Failed);
    d.inFlight = 0;
    --m_activeAssignments;
    --s.Workers;
    setFree(d);
    const int index = h.slot;
    const bool written = runEvent(0, [this, index] {
        emitProgress(m_slots[index], m_slots[index].Workers > 0);
        finishIfDone(index);
    });
    if (!written)
        enterOutage();
}

void SendDispatcher::deviceDropped(int n)
{
    auto found = m_devices.find(n);
    if (found == m_devices.end())
        return;
    const DeviceWork d = found->second;
    m_parkedDevices.removeAll(n);
    m_devices.erase(found);
    if (d.state != WorkState::Working)
        return;
    // The device is gone whatever the database does; its number waits again once that is written.
    const int index = d.slot;
    --m_activeAssignments;
    --m_slots[index].Workers;
    if (d.inFlight > 0)
        m_unrecorded.append(n, m_slots[index].MessageID, d.inFlight, Fate::GiveBack);
    if (m_outage.isDown())
        return;
    const bool written = runEvent(0, [this, index] {
        SendSlot &s = m_slots[index];
        emitProgress(s, s.Workers > 0);
        closeSlot(index, Queue, s.Workers == 0);
    });
    if (!written)
        enterOutage();
}
