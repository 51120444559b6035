#pragma once

#include "DispatchOutage.h"
#include "DispatchState.h"
#include "EventTransaction.h"
#include "OptOutFilter.h"
#include "SlotBook.h"
#include "UnrecordedResults.h"
#include "core/driver/SendResult.h"
#include "core/store/DispatchStore.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <optional>

class SmsSDK;
class SystemSettings;

// Hands the numbers of queued messages to the connected devices and records every result. It has no
// loop or timer of its own: each idle poll and each result of a device (SmsSendResult) lets it give
// that one device its next number, and a device that drops gives its number back.
// Messages are worked in queue order (priority, then age); each device serves the network groups of
// its send network; when a new message comes to the head, busy devices finish their number, park,
// and all start on the new head together.
// Each event (a result and the next number claimed) is one transaction, written before the number
// goes to the device. A message's counters are written at most once a second while devices send it
// (the one-second work, tick, writes what is left) and when they stop; the signals carry the live
// counts, and a start-up recount rebuilds them after a crash. On a database that workstations share,
// the results not counted yet stay marked as this workstation's until they are, so that another
// workstation adds them when this one stopped without doing so.
// A device's answer is never lost: it is kept in memory, in order, until the table has it. When the
// database refuses a write (locked past the busy time-out, disk full, read-only), the whole event is
// undone in memory as well, no number is handed out, and the one-second work tries again with
// back-off; a message leaves the queue only once every one of its numbers has its result recorded.
// A lost connection pauses sending the same way; it is opened anew (DispatchOutage), and what was
// held is written then. A program that must end while the database refuses keeps the answers in
// the journal (ResultJournal), which the next start writes before any number is handed out.
// Each event runs in an EventTransaction; the slots' bookkeeping is the SlotBook's.
class SendDispatcher : public QObject
{
    Q_OBJECT
public:
    using WorkState = DispatchState::WorkState;

    static inline const QString NightPauseText = QStringLiteral("开启了“自动避开夜间发送”功能，现在暂停发送短信。");
    static inline const QString StorePausedText = QStringLiteral("数据库暂时无法写入，发送已暂停");
    static inline const QString StoreBackText = QStringLiteral("数据库已恢复，继续发送");

    SendDispatcher(QSqlDatabase db, const SystemSettings *settings, QObject *parent = nullptr);
    ~SendDispatcher() override;

    // The initial state: one free slot, nothing assigned, accepting work.
    void reset();
    // The workstation that the numbers this dispatcher takes are recorded for (empty: the only one).
    void setStation(const QString &station) { m_store.setStation(station); }

    // A device connected: it is free and will ask for work on its idle polls.
    void addDevice(int n, SmsSDK *sdk);
    // A device dropped: the number it had in flight waits again and it leaves its slot.
    void deviceDropped(int n);
    // The first device connected: devices may take work again.
    void acceptWork() { m_state.acceptingWork = true; }

    // The number of queued messages. The dispatcher only looks at the queue when it is above 0, so
    // an idle device costs no database work; whoever queues or unqueues messages updates it.
    void setQueueCount(qint64 count) { m_state.queueCount = count; }
    qint64 queueCount() const { return m_state.queueCount; }
    // Counts the queued messages of every operator from the database.
    void refreshQueueCount();
    // The one-second work: the queue count from the database, the counters of the messages being
    // sent written to their rows, and the database's write-ahead log copied into its file. While
    // the database refuses writes it only tries again, after 1, 2, 4, 8, then every 16 seconds.
    void tick();

    // Someone else found the database refusing writes (a received message could not be filed): the
    // dispatcher pauses as for a failure of its own, and its retries tell when writes work again.
    void noteStoreFailure();
    bool storeWritable() const { return !m_outage.isDown(); }
    // The connection to the database server is lost and not open again yet.
    bool connectionLost() const { return m_outage.connectionLost(); }
    // Answers of devices (and numbers of dropped devices to put back) not in the table yet.
    int unrecordedResults() const { return int(m_unrecorded.size()); }
    // The journal of the data folder, for the answers a program that must end cannot write.
    void setJournal(const ResultJournal &journal) { m_journal = journal; }
    // The answers an earlier run kept in the journal are written now, before any number is
    // handed out; the file goes once they are committed.
    void replayJournal();
    // The program ends while the database refuses: every answer not in the table goes to the
    // journal, flushed to the disk. False (with `error`) when that could not be written.
    bool keepUnrecordedInJournal(QString *error = nullptr);
    // The program ends: no number is handed out any more; answers still come in and are recorded.
    void stopHandingOut();
    bool handingOut() const { return m_handingOut; }
    // Devices holding a number whose answer has not come yet.
    int piecesInFlight() const;

    // The operator asked to stop a queued message while devices are connected.
    void requestStop(qint64 messageId);
    QString StopSend_SMS_IDs() const;

    // The handler of SmsSendResult of device n: `id` is the number's row ID given to AddSMSsend, 0
    // for an idle poll.
    void onSendResult(int n, qint64 id, SendResult result);

    // Views for the device window and tests.
    int ActiveAssignments() const { return m_state.activeAssignments; }
    bool AcceptingWork() const { return m_state.acceptingWork; }
    qint64 LastQueueCount() const { return m_state.lastQueueCount; }
    const QList<SendSlot> &sendSlots() const { return m_state.sendSlots; }
    WorkState workState(int n) const;
    // The slot device n works on, while it works.
    std::optional<int> slotOf(int n) const;
    // NUM_INFO.ID of the number device n is sending; 0 when none.
    qint64 numberInFlight(int n) const;

signals:
    void queueCountChanged(qint64 count);
    void pendingCountAdjusted(int delta);
    // Progress of a queued message ("比率"), and whether devices are still sending it.
    void progressChanged(qint64 messageId, const QString &percent, bool sending);
    void sendingStarted(qint64 messageId);
    // The message left the queue: to the sent (4) or the pending (2) folder.
    void messageLeftQueue(qint64 messageId, int infoSort);
    void deviceSentOne(int n);
    void playSound(const QString &name);
    void nightPause(int n, const QString &text);
    // The database stopped (false) or started again (true) taking writes; said once for each change.
    void storeStateChanged(bool writable, const QString &text);

private:
    using DeviceWork = DispatchState::Device;

    // A number claimed during an event, given to its device once the event is written.
    struct Handover
    {
        int device = 0;
        int slot = 0;
        NumberCursor::Row row;
    };

    // One event as one transaction (EventTransaction::run); when it fails, the number it claimed
    // is not handed over either.
    bool runEvent(int device, const std::function<void()> &work);
    void writeUnrecorded(const UnrecordedResults::Answer &answer);
    void enterOutage();
    void retryStore();

    void handle(int n, DeviceWork &d, qint64 id);
    void recordResult(int n, SendSlot *s, const ResultJournal::Entry &answer);
    // A number on the do-not-send list is recorded failed instead of being handed out: true then.
    bool refuseOptedOut(SendSlot &s, const NumberCursor::Row &row);
    void handOver(const Handover &h);
    bool nightPaused(int n);
    void send(int n, DeviceWork &d);

    DispatchStore m_store;
    const SystemSettings *m_settings;
    OptOutFilter m_optOut;
    DispatchState m_state;
    std::optional<Handover> m_handover;

    UnrecordedResults m_unrecorded;
    std::optional<ResultJournal> m_journal;
    DispatchOutage m_outage;
    EventTransaction m_events;
    SlotBook m_book;
    bool m_handingOut = true;
};
