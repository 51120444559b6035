#pragma once

#include "DeviceManager.h"
#include "DeviceMirror.h"
#include "core/base/AppFolder.h"
#include "core/memo/Memo.h"
#include "core/store/ListFilter.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

class EngineHost;
class SendingEngine;

// The sending engine in a thread of its own, on a database connection of its own, so that a
// statement that waits for a locked database holds up sending and never the window. Everything
// the engine does (devices, dispatcher, received messages, delivery reports, scheduler, memo
// notices and reminders) happens in that thread; this object stays in the thread that made it.
// Its calls only post the work to the engine thread and return at once; its signals are emitted
// in the thread that made it. Nothing here ever waits for the engine, except the destructor for
// the end of the thread.
class EngineThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineThread)
public:
    struct Setup
    {
        AppFolder folder;
        // The engine's own connection, opened and closed in its thread.
        QString connectionName = QStringLiteral("engine");
        // One of several workstations on a shared database (empty: the only one).
        QString station;
        int leaseSeconds = 0;
        // Empty: the serial ports that the folder's SYSTEM_SET.ini maps. Called in the engine thread.
        DeviceManager::PortFactory ports;
    };

    explicit EngineThread(Setup setup, QObject *parent = nullptr);
    // Takes the engine down in its thread, closes its connection there and ends the thread.
    ~EngineThread() override;

    // Starts the thread; there the connection is opened and the engine built. opened() follows.
    void launch();
    // The devices as the engine last reported them, for the device window.
    DeviceMirror &devices() { return m_mirror; }
    const DeviceMirror &devices() const { return m_mirror; }
    // Whether the engine's one-second work runs, as last reported.
    bool isStarted() const { return m_started; }

    // Runs `work` on the engine in its thread, after everything asked before; nothing when the
    // engine could not be built. For the commands below and for tests.
    void post(std::function<void(SendingEngine &)> work);

    // The engine's commands, all queued.
    void start();
    void stop();
    void beginShutdown();
    void setOperator(qint64 userId, const QString &userName, const ListFilter &filter = ListFilter::none());
    void requestStop(qint64 messageId);
    // The device registry's commands.
    void Joint_Sub(bool open, int n);
    void connectAll();
    void cutAll();
    void addDevice(const DeviceEntry &entry, bool connectNow);
    void updateDevice(int n, const DeviceEntry &entry, bool connectNow);
    void removeDevice(int n);
    void SAVE_JointEquipment();
    void setTrace(int n, const QString &file);

signals:
    // The engine's connection is open and the engine built (true), or not, with why.
    void opened(bool ok, const QString &error);
    void startedChanged(bool started);
    // The list file could not be written, with why.
    void deviceListNotSaved(const QString &error);
    // A memo's on-screen reminder is due.
    void reminderDue(const Memo &memo);

    // Those of SendingEngine, in this object's thread.
    void storeStatusChanged(bool writable, const QString &text);
    void shutdownComplete(bool allRecorded);
    void statusText(const QString &text);
    void folderStatusText(MessageCodes::InfoSort folder, const QString &text);
    void messageFiled(qint64 messageId, MessageCodes::InfoSort folder);
    void folderCountsChanged(const MessageStore::FolderCounts &counts, bool pendingChanged, bool queueChanged);
    void messageLeftQueue(qint64 messageId, MessageCodes::InfoSort folder);
    void queuedMessageChanged(qint64 messageId, bool sending);
    void deliveryReported(qint64 messageId);
    void playSound(const QString &name);
    void idle();

private:
    friend class EngineHost;
    void setStarted(bool started);

    QThread m_thread;
    DeviceMirror m_mirror;
    std::unique_ptr<EngineHost> m_host;
    bool m_started = false;
};
