#pragma once

#include "DeviceManager.h"
#include "core/store/ListFilter.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/Workstation.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class AppFolder;
class Scheduler;
class SystemSettings;

// The program's sending and receiving: the devices with their drivers, the dispatcher that hands
// them the queue, the handler that files received messages, and the work done once a second. The
// windowed program and morvica-headless both run exactly this, so a data folder is served the same
// way with or without windows. Windows only watch its signals and call its methods.
class SendingEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendingEngine)
public:
    using PortFactory = DeviceManager::PortFactory;

    // The devices of `folder`'s device list on the serial ports that its SYSTEM_SET.ini maps.
    SendingEngine(QSqlDatabase db, SystemSettings *settings, const AppFolder &folder, QObject *parent = nullptr);
    // Any ports, for tests and benchmarks.
    SendingEngine(QSqlDatabase db, SystemSettings *settings, const QString &deviceListFile, PortFactory ports,
        QObject *parent = nullptr);
    ~SendingEngine() override;

    // The device registry: the list, connecting and disconnecting, the drivers.
    DeviceManager &devices() { return *m_devices; }
    const DeviceManager &devices() const { return *m_devices; }

    // Reads the device list (connecting every device when "AutoJoint" is on), counts the queue and
    // starts the one-second timer.
    void start();
    // Stops the timer and disconnects every device.
    void stop();
    bool isStarted() const { return m_timer.isActive(); }

    // The operator under whom received messages, automatic replies and the scheduler's messages
    // are filed, and whose folders the scheduler counts.
    void setOperator(qint64 userId, const QString &userName, const ListFilter &filter = ListFilter::none());

    // One of several workstations on a shared database: the numbers its devices take are recorded
    // as its own, and the one-second work tells the others now and then that it is alive.
    void setWorkstation(const QString &name, int leaseSeconds);

    // Timed messages, memo notices, birthday greetings and the folder counts.
    Scheduler &scheduler() { return *m_scheduler; }

    // The one-second work; the timer calls it, tests call it directly.
    void tick();

    qint64 queueCount() const;
    // Nothing queued and no device holding a number.
    bool isIdle() const;

    // The program ends: no number is handed out any more; the pieces devices are sending are
    // answered and recorded, for at most ShutdownWaitSeconds (on the clock, while the event loop
    // runs), then every device is disconnected and shutdownComplete() follows. At once when nothing
    // is in flight. Answers the database does not take by then (or while it refuses, once every
    // piece is answered) are kept in the journal of results, which the next start writes.
    static constexpr int ShutdownWaitSeconds = 30;
    void beginShutdown();
    bool isShuttingDown() const { return m_shutdownDeadline.isValid(); }
    // Since when the database refuses writes; invalid while it takes them.
    QDateTime storeUnwritableSince() const { return m_storeDownSince; }

signals:
    // The database stopped (false) or started again (true) taking writes, with the text that says
    // so (also given as statusText); for the device window's status line.
    void storeStatusChanged(bool writable, const QString &text);
    // After beginShutdown(): everything is disconnected; false when some answers of devices could
    // be recorded neither in the database nor in the journal of results.
    void shutdownComplete(bool allRecorded);

    // A text for the main window's status panel.
    void statusText(const QString &text);
    // A text about one folder: worth showing only while that folder is shown.
    void folderStatusText(MessageCodes::InfoSort folder, const QString &text);
    // A message appeared in a folder: received into the inbox, or an automatic reply queued.
    void messageFiled(qint64 messageId, MessageCodes::InfoSort folder);
    // The unread inbox, pending and queue counts changed (the scheduler counts them every tick);
    // a shown pending or queue list whose count changed is worth reloading.
    void folderCountsChanged(const MessageStore::FolderCounts &counts, bool pendingChanged, bool queueChanged);
    // A queued message left the queue for the sent or the pending folder.
    void messageLeftQueue(qint64 messageId, MessageCodes::InfoSort folder);
    // A queued message's progress changed, and whether devices are sending it now.
    void queuedMessageChanged(qint64 messageId, bool sending);
    // A delivery report changed what a sent message's recipients show.
    void deliveryReported(qint64 messageId);
    void playSound(const QString &name);
    // After a tick that found the queue empty and no number with a device.
    void idle();

private:
    void wire();
    void checkShutdown();

    std::unique_ptr<DeviceManager> m_devices;
    std::unique_ptr<Scheduler> m_scheduler;
    QSqlDatabase m_db;
    std::optional<Workstation> m_workstation;
    qint64 m_nextBeat = 0;
    QTimer m_timer;
    QDateTime m_shutdownDeadline;
    bool m_shutdownDone = false;
    QDateTime m_storeDownSince;
};
