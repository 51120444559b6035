#include "SendingEngine.h"

#include "DeliveryTracker.h"
#include "DeviceList.h"
#include "Scheduler.h"
#include "core/base/AppFolder.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/QtSerialPort.h"
#include "core/store/ResultJournal.h"

#include <QDir>
#include <QFileInfo>

SendingEngine::SendingEngine(QSqlDatabase db, SystemSettings *settings, const AppFolder &folder, QObject *parent)
    : SendingEngine(
        db, settings, folder.filePath(DeviceList::FileName),
        [ini = folder.filePath(SystemSettings::FileName)] { return std::make_unique<QtSerialPort>(ini); }, parent)
{
}

SendingEngine::SendingEngine(
    QSqlDatabase db, SystemSettings *settings, const QString &deviceListFile, PortFactory ports, QObject *parent)
    : QObject(parent)
    , m_devices(std::make_unique<DeviceManager>(db, settings, deviceListFile, std::move(ports)))
    // Birthday.ini lives in the data folder, beside the device list.
    , m_scheduler(std::make_unique<Scheduler>(
          db, settings, QFileInfo(deviceListFile).absoluteDir().filePath(Scheduler::BirthdayFileName)))
    , m_db(db)
{
    // The journal lives in the data folder, beside the device list.
    m_devices->dispatcher().setJournal(ResultJournal::in(QFileInfo(deviceListFile).absolutePath()));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SendingEngine::tick);
    wire();
}

SendingEngine::~SendingEngine() = default;

void SendingEngine::wire()
{
    connect(m_devices.get(), &DeviceManager::mainStatus, this, &SendingEngine::statusText);
    connect(m_devices.get(), &DeviceManager::inboxStatus, this,
        [this](const QString &text) { emit folderStatusText(MessageCodes::Inbox, text); });
    connect(m_devices.get(), &DeviceManager::playSound, this, &SendingEngine::playSound);

    SendDispatcher &dispatcher = m_devices->dispatcher();
    connect(&dispatcher, &SendDispatcher::progressChanged, this,
        [this](qint64 id, const QString &, bool sending) { emit queuedMessageChanged(id, sending); });
    connect(
        &dispatcher, &SendDispatcher::sendingStarted, this, [this](qint64 id) { emit queuedMessageChanged(id, true); });
    connect(&dispatcher, &SendDispatcher::messageLeftQueue, this,
        [this](qint64 id, int folder) { emit messageLeftQueue(id, MessageCodes::InfoSort(folder)); });

    // The database refusing writes pauses sending, whoever met it first; when it takes writes
    // again, the received messages kept on the devices are read again.
    connect(&dispatcher, &SendDispatcher::storeStateChanged, this, [this](bool writable, const QString &text) {
        m_storeDownSince = writable ? QDateTime() : Clock::now();
        emit statusText(text);
        emit storeStatusChanged(writable, text);
        if (writable)
            m_devices->readKeptAgain();
    });

    connect(&m_devices->deliveries(), &DeliveryTracker::messageReported, this, &SendingEngine::deliveryReported);

    connect(m_scheduler.get(), &Scheduler::messageQueued, this,
        [this](qint64 id) { emit messageFiled(id, MessageCodes::Queue); });
    connect(m_scheduler.get(), &Scheduler::countsChanged, this, &SendingEngine::folderCountsChanged);
    connect(m_scheduler.get(), &Scheduler::statusText, this, &SendingEngine::statusText);

    IncomingMessages &incoming = m_devices->incoming();
    connect(&incoming, &IncomingMessages::storeRefused, &dispatcher, &SendDispatcher::noteStoreFailure);
    connect(&incoming, &IncomingMessages::messageFiled, this,
        [this](qint64 id) { emit messageFiled(id, MessageCodes::Inbox); });
    connect(&incoming, &IncomingMessages::replyQueued, this,
        [this](qint64 id) { emit messageFiled(id, MessageCodes::Queue); });
}

void SendingEngine::start()
{
    // Answers kept by a run that had to end go in before any device takes a number.
    m_devices->dispatcher().replayJournal();
    m_devices->load();
    // Parts of long messages left from before that have waited long enough are filed now.
    m_devices->incoming().fileOverdueParts(Clock::now());
    m_devices->dispatcher().refreshQueueCount();
    m_timer.start();
}

void SendingEngine::stop()
{
    m_timer.stop();
    m_devices->cutAll();
}

void SendingEngine::setOperator(qint64 userId, const QString &userName, const ListFilter &filter)
{
    m_devices->incoming().setOperator(userId, userName);
    m_scheduler->setOperator(userId, userName, filter);
}

void SendingEngine::setWorkstation(const QString &name, int leaseSeconds)
{
    m_workstation.emplace(m_db, name, leaseSeconds);
    m_devices->dispatcher().setStation(name);
    m_devices->deliveries().store().setStation(name);
    m_nextBeat = 0;
}

void SendingEngine::tick()
{
    // While the connection is lost, only the dispatcher's tries to open it again run; the beat and
    // the rest follow once it is open.
    const bool connected = !m_devices->dispatcher().connectionLost();
    if (connected && m_workstation && Clock::secsSinceEpoch() >= m_nextBeat) {
        // A beat the database refused is tried again at the next tick; the lease is three beats long.
        if (m_workstation->beat())
            m_nextBeat = Clock::secsSinceEpoch() + m_workstation->beatSeconds();
    }
    // Long messages whose parts waited too long are filed here (their automatic reply is queued
    // with them). The scheduler comes before the dispatcher's count, so that what it queues is sent
    // at once.
    const QDateTime now = Clock::now();
    if (connected)
        m_devices->incoming().fileOverdueParts(now);
    // No new messages while the program ends: the queue only has to drain.
    if (connected && !isShuttingDown())
        m_scheduler->tick(now);
    //
    // The queue count is all the dispatcher looks at before it reads the queue: messages queued by
    // other windows or other programs are picked up here. The dispatcher also writes the counters
    // of the messages being sent and copies the write-ahead log back between events.
    m_devices->dispatcher().tick();
    if (isIdle())
        emit idle();
    checkShutdown();
}

void SendingEngine::beginShutdown()
{
    if (isShuttingDown())
        return;
    m_shutdownDeadline = Clock::now().addSecs(ShutdownWaitSeconds);
    m_devices->dispatcher().stopHandingOut();
    // The wait is counted by the one-second work, which must run even if it was never started.
    if (!m_timer.isActive())
        m_timer.start();
    checkShutdown();
}

void SendingEngine::checkShutdown()
{
    if (!isShuttingDown() || m_shutdownDone)
        return;
    SendDispatcher &dispatcher = m_devices->dispatcher();
    // Every answer came: the end waits only for the database to take them, and while it refuses,
    // they go to the journal instead; there is nothing more to wait for then.
    const bool answered = dispatcher.piecesInFlight() == 0;
    const bool settled = answered && (dispatcher.unrecordedResults() == 0 || !dispatcher.storeWritable());
    if (!settled && Clock::now() < m_shutdownDeadline)
        return;
    m_shutdownDone = true;
    // A number still with a device when the wait ran out goes back to waiting with the drop.
    stop();
    QString error;
    const bool recorded = dispatcher.keepUnrecordedInJournal(&error);
    if (!recorded)
        qWarning("the results of some messages could not be kept: %s", qPrintable(error));
    emit shutdownComplete(recorded);
}

qint64 SendingEngine::queueCount() const
{
    return m_devices->dispatcher().queueCount();
}

bool SendingEngine::isIdle() const
{
    const SendDispatcher &dispatcher = m_devices->dispatcher();
    return dispatcher.queueCount() == 0 && dispatcher.ActiveAssignments() == 0;
}
