#pragma once

#include "DispatchState.h"
#include "core/store/DispatchStore.h"

#include <QObject>

class EventTransaction;
class UnrecordedResults;

// The bookkeeping of the slots: which devices work on which queued message, the counters of each
// message as its results come, and a message leaving the queue once nothing of it is left (to the
// sent folder) or the operator stopped it (to the pending folder). It works on the dispatcher's
// state, inside the dispatcher's events; its signals are held until the event commits.
class SlotBook final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlotBook)
public:
    using Device = DispatchState::Device;

    SlotBook(DispatchStore &store, DispatchState &state, EventTransaction &events, const UnrecordedResults &unrecorded,
        QObject *parent = nullptr);

    // A slot for a message newly taken from the queue: the only one (`replace`), else the first free.
    int createSlot(const DispatchStore::QueuedMessage &message, bool replace);
    // Creates the message's slot and joins it, unless nothing of it is left: false then.
    bool joinNewSlot(Device &d, const DispatchStore::QueuedMessage &message, bool replace);
    void join(Device &d, int slot);
    // The device is done with its slot: it does not join it again.
    void leave(Device &d, int n);
    // A device stops working on `slot` (it dropped, or its number could not be sent).
    void release(int slot);
    static void setFree(Device &d);
    // The device waits, until every device moves to a new head; its slot closes when it was the last.
    void park(Device &d, int n);
    // Every parked device is free again.
    void releaseParked();

    // A slot of some message no device has left yet, with numbers waiting; -1 when none.
    int slotWithWork(int n);
    // The first message of `queue` that no slot holds; nullptr when every one is held.
    const DispatchStore::QueuedMessage *firstUnheld(const QList<DispatchStore::QueuedMessage> &queue) const;
    SendSlot *slotOfMessage(qint64 messageId);
    static bool exhaustedFor(SendSlot &slot, const Device &d);
    static bool takeNumber(SendSlot &slot, const Device &d, NumberCursor::Row &row);

    void countResult(SendSlot &s, qint64 numberId, bool sent);
    void saveCounts(SendSlot &s);
    void saveAllCounts();
    void closeSlot(int index, MessageCodes::InfoSort infoSort, bool free);
    // The message leaves the queue when nobody works on it and nothing of it waits: true then.
    bool finishIfDone(int index);
    // The last device left a message the operator stopped: it goes to the pending folder.
    void closeStopped(int index);
    // Stop requests for messages no slot holds: those go to the pending folder now; device n
    // does not join the others again.
    void processStopRequests(int n);
    void adjustQueueCount(qint64 delta);
    void emitProgress(const SendSlot &s, bool sending);

signals:
    void queueCountChanged(qint64 count);
    void pendingCountAdjusted(int delta);
    void progressChanged(qint64 messageId, const QString &percent, bool sending);
    void messageLeftQueue(qint64 messageId, int infoSort);

private:
    // A slot's message left the queue for `infoSort` as devices finished it.
    void leftQueue(int index, MessageCodes::InfoSort infoSort);

    DispatchStore &m_store;
    DispatchState &m_state;
    EventTransaction &m_events;
    const UnrecordedResults &m_unrecorded;
};
