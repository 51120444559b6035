/*
 * Keeps the dispatcher's list of send slots, one per queued message that devices are working on,
 * together with each message's counters and the device counts that tell when it is finished. A
 * device joins a slot, takes numbers through the slot's per-group cursors, reports each result
 * through countResult, and then leaves, releases or parks. Every join raises both the slot's
 * Workers and the shared activeAssignments, and each leave, release or park lowers both, so each
 * must pair with exactly one join. A slot closes once its Workers reach zero, and the message then
 * leaves the queue for the sent or the pending folder. Signals are not emitted directly but are
 * passed to the event transaction through notify.
 */
#include "SlotBook.h"

#include "EventTransaction.h"
#include "UnrecordedResults.h"
#include "core/base/Clock.h"
#include "core/store/MessageCodes.h"
#include "core/store/SqlTransaction.h"

using namespace MessageCodes;
using WorkState = DispatchState::WorkState;

SlotBook::SlotBook(DispatchStore &store, DispatchState &state, EventTransaction &events,
    const UnrecordedResults &unrecorded, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_state(state)
    , m_events(events)
    , m_unrecorded(unrecorded)
{
}

int SlotBook::createSlot(const DispatchStore::QueuedMessage &message, bool replace)
{
    // The counters start from the message's stored unsent, sent and failed counts, and every
    // number group gets its own cursor over this message's numbers.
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
    QList<SendSlot> &all = m_state.sendSlots;
    // Before the whole list is replaced by this one slot, the unsaved counts of every slot are
    // written, so that no result counted only in memory is dropped with the slot that held it.
    if (replace) {
        saveAllCounts();
        all = { slot };
        return 0;
    }
    // A free slot is reused before the list grows, so the indexes that devices hold in d.slot stay
    // valid.
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].isFree()) {
            all[i] = slot;
            return i;
        }
    }
    all.append(slot);
    return int(all.size() - 1);
}

bool SlotBook::joinNewSlot(Device &d, const DispatchStore::QueuedMessage &message, bool replace)
{
    const int index = createSlot(message, replace);
    // The slot is new, so its Workers count is zero here; a message with no waiting number leaves
    // the queue for the sent folder at once, and the device does not join it.
    if (finishIfDone(index))
        return false;
    join(d, index);
    return true;
}

void SlotBook::join(Device &d, int slot)
{
    d.state = WorkState::Working;
    d.slot = slot;
    ++m_state.sendSlots[slot].Workers;
    ++m_state.activeAssignments;
}

void SlotBook::leave(Device &d, int n)
{
    // Adding n to DoneDevices is what makes slotWithWork skip this slot for device n from now on;
    // the slot is not closed here.
    SendSlot &s = m_state.sendSlots[d.slot];
    s.DoneDevices.insert(n);
    --m_state.activeAssignments;
    --s.Workers;
}

void SlotBook::release(int slot)
{
    --m_state.activeAssignments;
    --m_state.sendSlots[slot].Workers;
}

void SlotBook::setFree(Device &d)
{
    d.state = WorkState::Free;
    d.slot = -1;
}

void SlotBook::park(Device &d, int n)
{
    const int index = d.slot;
    release(index);
    // Closing with Queue only saves the counts and frees the slot; the message stays queued, so it
    // can be taken up again later.
    if (m_state.sendSlots[index].Workers == 0)
        closeSlot(index, Queue, true);
    d.state = WorkState::Parked;
    d.slot = -1;
    m_state.parkedDevices.append(n);
}

void SlotBook::releaseParked()
{
    for (int parked : std::as_const(m_state.parkedDevices)) {
        auto p = m_state.devices.find(parked);
        // The device may have been removed from the map, or may have changed state since it was
        // parked; only a device that is still parked is freed.
        if (p != m_state.devices.end() && p->second.state == WorkState::Parked)
            setFree(p->second);
    }
    m_state.parkedDevices.clear();
}

int SlotBook::slotWithWork(int n)
{
    for (int i = 0; i < m_state.sendSlots.size(); ++i) {
        SendSlot &s = m_state.sendSlots[i];
        // A slot counts here only if its message id is at least 1, device n has not left it, and
        // at least one of its numbers is still waiting.
        if (s.MessageID >= 1 && !s.DoneDevices.contains(n) && s.anyWaiting())
            return i;
    }
    return -1;
}

const DispatchStore::QueuedMessage *SlotBook::firstUnheld(const QList<DispatchStore::QueuedMessage> &queue) const
{
    for (const DispatchStore::QueuedMessage &m : queue) {
        bool held = false;
        for (const SendSlot &s : std::as_const(m_state.sendSlots))
            held = held || s.MessageID == m.id;
        if (!held)
            return &m;
    }
    return nullptr;
}

SendSlot *SlotBook::slotOfMessage(qint64 messageId)
{
    for (SendSlot &s : m_state.sendSlots)
        if (!s.isFree() && s.MessageID == messageId)
            return &s;
    return nullptr;
}

bool SlotBook::exhaustedFor(SendSlot &slot, const Device &d)
{
    // The device's groups are checked in the device's own order; a device with no groups counts as
    // exhausted.
    for (NumberGroup g : d.groups)
        if (!slot.cursor(g).atEnd())
            return false;
    return true;
}

bool SlotBook::takeNumber(SendSlot &slot, const Device &d, NumberCursor::Row &row)
{
    for (NumberGroup g : d.groups)
        if (slot.cursor(g).take(row))
            return true;
    return false;
}

void SlotBook::countResult(SendSlot &s, qint64 numberId, bool sent)
{
    --s.SEND_WF;
    if (sent) {
        ++s.SEND_YF;
        ++s.unsavedSent;
    } else {
        ++s.SEND_Err;
        ++s.unsavedFailed;
    }
    // The number ids are collected only when the store has a station, so that markCounted can flag
    // them in the same transaction as the counts.
    if (m_store.hasStation())
        s.uncounted.append(numberId);
    // Written with the result when the last write is a second old: a slow run keeps its row
    // exact, a fast one writes it once a second instead of once per number.
    if (Clock::secsSinceEpoch() != s.savedSecond)
        saveCounts(s);
}

void SlotBook::saveCounts(SendSlot &s)
{
    if (s.isFree() || (s.unsavedSent == 0 && s.unsavedFailed == 0))
        return;
    // Added rather than overwritten, so that another program sending numbers of the same message
    // keeps its counts; the numbers they count are marked counted with them.
    SqlTransaction together(m_store.database(), m_store.transactionStatements());
    // If any of the three steps fails, the unsaved counters and ids are kept, and a later call
    // adds them again.
    if (m_store.addCounts(s.MessageID, s.unsavedSent, s.unsavedFailed) && m_store.markCounted(s.uncounted)
        && together.commit()) {
        s.unsavedSent = 0;
        s.unsavedFailed = 0;
        s.uncounted.clear();
        s.savedSecond = Clock::secsSinceEpoch();
    }
}

void SlotBook::saveAllCounts()
{
    for (SendSlot &s : m_state.sendSlots)
        saveCounts(s);
}

void SlotBook::closeSlot(int index, InfoSort infoSort, bool free)
{
    SendSlot &s = m_state.sendSlots[index];
    saveCounts(s);
    // Only a message that is still queued changes folder.
    if (infoSort != Queue)
        m_store.moveFromQueue(s.MessageID, infoSort);
    // With free set to false, the slot keeps its data after its counts are saved.
    if (free)
        s = SendSlot();
}

void SlotBook::leftQueue(int index, InfoSort infoSort)
{
    const qint64 id = m_state.sendSlots[index].MessageID;
    closeSlot(index, infoSort, true);
    m_events.notify([this, id, infoSort] {
        emit messageLeftQueue(id, infoSort);
        if (infoSort == Pending)
            emit pendingCountAdjusted(1);
    });
    // Both the last-known count and the shown count go down; the shown count is clamped at zero by
    // adjustQueueCount.
    --m_state.lastQueueCount;
    adjustQueueCount(-1);
    // When slot 0 closes while other assignments are still active, acceptingWork is cleared.
    if (index == 0 && m_state.activeAssignments > 0)
        m_state.acceptingWork = false;
}

bool SlotBook::finishIfDone(int index)
{
    // A message is finished when nobody works on it and none of its numbers waits, whatever its
    // counters say; so a queued message with no waiting number cannot block the queue.
    // Nor while an answer for one of its numbers is not recorded yet.
    SendSlot &s = m_state.sendSlots[index];
    if (s.isFree() || s.Workers != 0 || m_unrecorded.has(s.MessageID) || s.anyWaiting())
        return false;
    leftQueue(index, Sent);
    return true;
}

void SlotBook::closeStopped(int index)
{
    if (m_state.sendSlots[index].Workers != 0)
        return;
    // The id is removed from stopIds so that processStopRequests does not try to move this message
    // a second time.
    m_state.stopIds.removeAll(m_state.sendSlots[index].MessageID);
    leftQueue(index, Pending);
}

void SlotBook::processStopRequests(int n)
{
    bool changed = false;
    // The loop walks over a copy because removeAll changes stopIds while the loop is running.
    const QList<qint64> ids = m_state.stopIds;
    for (qint64 id : ids) {
        bool held = false;
        for (SendSlot &s : m_state.sendSlots) {
            // A message that some slot still holds stays on the stop list; device n is only marked
            // done with it, and closeStopped moves the message once its last worker leaves.
            if (s.MessageID == id) {
                s.DoneDevices.insert(n);
                held = true;
            }
        }
        if (held)
            continue;
        // The id leaves the stop list whether or not the move succeeds.
        m_state.stopIds.removeAll(id);
        if (m_store.moveFromQueue(id, Pending)) {
            m_events.notify([this, id] {
                emit messageLeftQueue(id, Pending);
                emit pendingCountAdjusted(1);
            });
            --m_state.lastQueueCount;
            m_state.queueCount = qMax<qint64>(0, m_state.queueCount - 1);
            changed = true;
        }
    }
    if (changed)
        m_events.notify([this, count = m_state.queueCount] { emit queueCountChanged(count); });
}

void SlotBook::adjustQueueCount(qint64 delta)
{
    // The count is clamped at zero: for example, a count of 0 with a delta of -1 stays at 0.
    m_state.queueCount = qMax<qint64>(0, m_state.queueCount + delta);
    m_events.notify([this, count = m_state.queueCount] { emit queueCountChanged(count); });
}

void SlotBook::emitProgress(const SendSlot &s, bool sending)
{
    // The percentage is computed now and captured by value, so the notice carries the counters as
    // they were at this call.
    m_events.notify([this, id = s.MessageID, percent = Percent_Print(s.SEND_WF, s.SEND_YF, s.SEND_Err), sending] {
        emit progressChanged(id, percent, sending);
    });
}
