#include "SendDispatcher.h"

#include "OutgoingText.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageCodes.h"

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

SendDispatcher::SendDispatcher(QSqlDatabase db, const SystemSettings *settings, QObject *parent)
    : QObject(parent)
    , m_store(db)
    , m_settings(settings)
    , m_optOut(db)
    , m_outage(db)
    , m_events(m_store, m_state, m_unrecorded, m_outage, m_journal,
          [this](const UnrecordedResults::Answer &answer) { writeUnrecorded(answer); })
    , m_book(m_store, m_state, m_events, m_unrecorded)
{
    connect(&m_book, &SlotBook::queueCountChanged, this, &SendDispatcher::queueCountChanged);
    connect(&m_book, &SlotBook::pendingCountAdjusted, this, &SendDispatcher::pendingCountAdjusted);
    connect(&m_book, &SlotBook::progressChanged, this, &SendDispatcher::progressChanged);
    connect(&m_book, &SlotBook::messageLeftQueue, this, &SendDispatcher::messageLeftQueue);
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
    if (!StoreFailure::connectionLost(m_store.database()))
        m_events.runUnheard([this] { m_book.saveAllCounts(); });
}

bool SendDispatcher::runEvent(int device, const std::function<void()> &work)
{
    if (m_events.run(device, work))
        return true;
    m_handover.reset();
    return false;
}

void SendDispatcher::writeUnrecorded(const UnrecordedResults::Answer &answer)
{
    const ResultJournal::Entry &u = answer.entry;
    SendSlot *s = m_book.slotOfMessage(u.messageId);
    if (u.fate != Fate::GiveBack) {
        recordResult(answer.device, s, u);
        return;
    }
    m_store.giveBack(u.numberId);
    if (s)
        for (NumberCursor &c : s->cursors)
            c.requery();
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
        for (SendSlot &s : m_state.sendSlots) {
            m_book.saveCounts(s);
            if (!s.isFree())
                m_book.emitProgress(s, s.Workers > 0);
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
        m_state.devices.begin(), m_state.devices.end(), [](const auto &device) { return device.second.inFlight > 0; }));
}

void SendDispatcher::reset()
{
    m_store.clearFailure();
    m_book.saveAllCounts();
    m_state.sendSlots = { SendSlot() };
    m_state.activeAssignments = 0;
    m_state.lastQueueCount = 0;
    m_state.acceptingWork = true;
    m_state.parkedDevices.clear();
}

void SendDispatcher::addDevice(int n, SmsSDK *sdk)
{
    DeviceWork d;
    d.sdk = sdk;
    d.groups = OutgoingText::groupsFor(sdk->Send_NET);
    m_state.devices[n] = d;
    connect(
        sdk, &SmsSDK::SmsSendResult, this, [this, n](qint64 id, SendResult result) { onSendResult(n, id, result); });
}

SendDispatcher::WorkState SendDispatcher::workState(int n) const
{
    const auto it = m_state.devices.find(n);
    return it == m_state.devices.end() ? WorkState::Free : it->second.state;
}

std::optional<int> SendDispatcher::slotOf(int n) const
{
    const auto it = m_state.devices.find(n);
    if (it == m_state.devices.end() || it->second.state != WorkState::Working)
        return std::nullopt;
    return it->second.slot;
}

qint64 SendDispatcher::numberInFlight(int n) const
{
    const auto it = m_state.devices.find(n);
    return it == m_state.devices.end() ? 0 : it->second.inFlight;
}

void SendDispatcher::refreshQueueCount()
{
    m_store.clearFailure();
    const qint64 count = m_store.queueCount();
    if (count >= 0)
        m_state.queueCount = count;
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
    for (int i = 0; i < m_state.sendSlots.size(); ++i)
        if (m_state.sendSlots[i].unsavedSent != 0 || m_state.sendSlots[i].unsavedFailed != 0)
            unsaved << i;
    if (!unsaved.isEmpty()) {
        const bool written = runEvent(0, [&] {
            for (int i : std::as_const(unsaved))
                m_book.saveCounts(m_state.sendSlots[i]);
            // Whoever shows the message's row from the table reads it again.
            for (int i : std::as_const(unsaved))
                m_book.emitProgress(m_state.sendSlots[i], m_state.sendSlots[i].Workers > 0);
        });
        if (!written) {
            enterOutage();
            return;
        }
    }
    // Between events, so the copy never delays a result.
    m_store.checkpoint();
}

void SendDispatcher::requestStop(qint64 messageId)
{
    if (!m_state.stopIds.contains(messageId))
        m_state.stopIds.append(messageId);
}

QString SendDispatcher::StopSend_SMS_IDs() const
{
    QString text;
    for (qint64 id : m_state.stopIds)
        text += QStringLiteral("(%1)").arg(id);
    return text;
}

bool SendDispatcher::nightPaused(int n)
{
    if (!m_settings || !m_settings->AUTO_DAYNIGHT)
        return false;
    const QTime now = Clock::now().time();
    if (now > QTime(22, 0) || now < QTime(8, 0)) {
        m_events.notify([this, n] { emit nightPause(n, NightPauseText); });
        return true;
    }
    return false;
}

void SendDispatcher::onSendResult(int n, qint64 id, SendResult result)
{
    auto found = m_state.devices.find(n);
    if (found == m_state.devices.end())
        return;
    DeviceWork &d = found->second;
    // A driver reports its send as failed while it drops (it has already stopped by then). Whether
    // the number went out is unknown, so it is not counted as failed: the drop that follows gives
    // it back to the queue, and a stopped driver gets no new work.
    if (d.sdk && !d.sdk->Enabled())
        return;
    // An idle device with an empty queue costs nothing, not even a look at the database; nor does
    // one while no number may be handed out.
    if (id < 1 && (m_state.queueCount == 0 || m_outage.isDown() || !m_handingOut))
        return;
    // The answer is kept first, so that it survives whatever the database does with this event.
    if (id >= 1 && d.state == WorkState::Working) {
        const Outcome outcome = outcomeOf(result);
        if (d.inFlight > 0 && outcome != Outcome::None) {
            const qint64 messageId = m_state.sendSlots[d.slot].MessageID;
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
        m_book.countResult(*s, answer.numberId, sent);
    if (n == 0)
        return;
    m_events.notify([this, n, sent] {
        if (sent) {
            emit deviceSentOne(n);
            emit playSound(QStringLiteral("SendMsg.wav"));
        } else {
            emit playSound(QStringLiteral("muff.wav"));
        }
    });
}

bool SendDispatcher::refuseOptedOut(SendSlot &s, const NumberCursor::Row &row)
{
    // The confirmation of an unsubscribe is the one message such a number still gets.
    if (s.origin == OptOutConfirmation || !m_optOut.listed(row.number))
        return false;
    if (m_store.recordOptedOut(row.id) == 1)
        m_book.countResult(s, row.id, false);
    return true;
}

void SendDispatcher::handle(int n, DeviceWork &d, qint64 id)
{
    DispatchState &st = m_state;
    // 1. After the answer of the number in flight (recorded just before, in the same event).
    if (id >= 1 && d.state == WorkState::Working) {
        const int index = d.slot;
        SendSlot &s = st.sendSlots[index];
        m_book.emitProgress(s, s.Workers > 1);

        if (SlotBook::exhaustedFor(s, d)) {
            m_book.leave(d, n);
            m_book.finishIfDone(index);
            SlotBook::setFree(d);
        } else if (st.stopIds.contains(s.MessageID)) {
            m_book.leave(d, n);
            m_book.closeStopped(index);
            SlotBook::setFree(d);
        }
    }

    // 2. A device with a number in flight, an empty queue, or a program that ends: nothing to do.
    if (d.inFlight > 0 || st.queueCount == 0 || !m_handingOut)
        return;

    // 3. Has another message come to the head of the queue?
    if (st.queueCount != st.lastQueueCount || d.state == WorkState::Parked) {
        const QList<DispatchStore::QueuedMessage> head = m_store.queue(true);
        const qint64 headId = head.isEmpty() ? 0 : head.first().id;
        if (!st.sendSlots.isEmpty() && headId == st.sendSlots.first().MessageID) {
            st.lastQueueCount = st.queueCount;
        } else {
            if (nightPaused(n))
                return;
            if (st.activeAssignments != 0) {
                st.acceptingWork = false;
            } else {
                m_book.releaseParked();
                if (head.isEmpty())
                    return;
                st.acceptingWork = true;
                st.lastQueueCount = st.queueCount;
                if (!m_book.joinNewSlot(d, head.first(), true))
                    return;
            }
        }
    }

    // 4. Parked, or finishing up before the devices move to a new head.
    if (d.state == WorkState::Parked)
        return;
    if (!st.acceptingWork) {
        if (d.state != WorkState::Free)
            m_book.park(d, n);
        return;
    }

    // 5. A free device looks for work.
    if (d.state == WorkState::Free) {
        if (nightPaused(n))
            return;
        m_book.processStopRequests(n);
        if (st.activeAssignments != 0) {
            if (const int chosen = m_book.slotWithWork(n); chosen >= 0) {
                m_book.join(d, chosen);
            } else {
                const QList<DispatchStore::QueuedMessage> queue = m_store.queue(false);
                if (queue.isEmpty() || st.sendSlots.size() >= queue.size())
                    return;
                const DispatchStore::QueuedMessage *next = m_book.firstUnheld(queue);
                if (!next || !m_book.joinNewSlot(d, *next, false))
                    return;
            }
        } else {
            const QList<DispatchStore::QueuedMessage> head = m_store.queue(true);
            if (head.isEmpty() || !m_book.joinNewSlot(d, head.first(), true))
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
    bool found = SlotBook::takeNumber(m_state.sendSlots[index], d, row);
    while (found && refuseOptedOut(m_state.sendSlots[index], row))
        found = SlotBook::takeNumber(m_state.sendSlots[index], d, row);
    if (!found) {
        m_book.leave(d, n);
        SlotBook::setFree(d);
        m_book.finishIfDone(index);
        return;
    }
    d.inFlight = row.id;
    m_handover = Handover { n, index, row };
}

void SendDispatcher::handOver(const Handover &h)
{
    auto found = m_state.devices.find(h.device);
    if (found == m_state.devices.end())
        return;
    DeviceWork &d = found->second;
    SendSlot &s = m_state.sendSlots[h.slot];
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
    const int index = h.slot;
    m_book.release(index);
    SlotBook::setFree(d);
    const bool written = runEvent(0, [this, index] {
        m_book.emitProgress(m_state.sendSlots[index], m_state.sendSlots[index].Workers > 0);
        m_book.finishIfDone(index);
    });
    if (!written)
        enterOutage();
}

void SendDispatcher::deviceDropped(int n)
{
    auto found = m_state.devices.find(n);
    if (found == m_state.devices.end())
        return;
    const DeviceWork d = found->second;
    m_state.parkedDevices.removeAll(n);
    m_state.devices.erase(found);
    if (d.state != WorkState::Working)
        return;
    // The device is gone whatever the database does; its number waits again once that is written.
    const int index = d.slot;
    m_book.release(index);
    if (d.inFlight > 0)
        m_unrecorded.append(n, m_state.sendSlots[index].MessageID, d.inFlight, Fate::GiveBack);
    if (m_outage.isDown())
        return;
    const bool written = runEvent(0, [this, index] {
        SendSlot &s = m_state.sendSlots[index];
        m_book.emitProgress(s, s.Workers > 0);
        m_book.closeSlot(index, Queue, s.Workers == 0);
    });
    if (!written)
        enterOutage();
}
