/*
 * Lives in the engine thread and owns what runs there. open() opens the engine's connection,
 * builds a settings copy, the sending engine and the memo reminders, connects their signals and
 * starts a one-second timer. close() takes them down again. Signals and device registry changes
 * travel to the EngineThread and its DeviceMirror only as queued calls, so the receivers handle
 * them in the owner's thread. The timer reloads the settings file when its time or size changes,
 * then lets the reminders check the clock.
 */
#include "EngineHost.h"

#include "SendingEngine.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/memo/MemoReminders.h"
#include "core/store/Database.h"

#include <QFileInfo>

EngineHost::EngineHost(EngineThread &owner, EngineThread::Setup setup)
    : m_owner(owner)
    , m_setup(std::move(setup))
{
}

EngineHost::~EngineHost() = default;

void EngineHost::open()
{
    QString error;
    QSqlDatabase db = Database::openConfigured(m_setup.folder, &error, m_setup.connectionName, ConnectionRole::Engine);
    // On failure the named connection is still closed, and opened(false, error) is queued to the
    // owner. Nothing is built, so engine() stays null and any posted work is skipped.
    if (!db.isOpen()) {
        Database::close(m_setup.connectionName);
        QMetaObject::invokeMethod(
            &m_owner, [owner = &m_owner, error] { emit owner->opened(false, error); }, Qt::QueuedConnection);
        return;
    }
    // Tells close() that the connection must be released.
    m_open = true;
    // The engine's own copy of the settings: the window's copy changes in the window's thread.
    m_settings = std::make_unique<SystemSettings>(m_setup.folder.filePath(SystemSettings::FileName));
    // If the file exists, its time and size differ from the starting invalid time and -1, so it is
    // loaded here; if it does not exist, nothing is loaded.
    reloadSettingsIfChanged();
    // A port factory in the setup picks the constructor that takes the device list file and the
    // factory; otherwise the engine is given the folder.
    if (m_setup.ports)
        m_engine = std::make_unique<SendingEngine>(
            db, m_settings.get(), m_setup.folder.filePath(DeviceList::FileName), m_setup.ports);
    else
        m_engine = std::make_unique<SendingEngine>(db, m_settings.get(), m_setup.folder);
    if (!m_setup.station.isEmpty())
        m_engine->setWorkstation(m_setup.station, m_setup.leaseSeconds);
    m_reminders = std::make_unique<MemoReminders>(db);
    m_reminders->setMarkFile(m_setup.folder.filePath(MemoReminders::MarkFileName));
    // Runs only after both the engine and the reminders exist, because it connects to each of
    // them.
    relay();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(1000);
    connect(m_timer.get(), &QTimer::timeout, this, &EngineHost::tick);
    m_timer->start();
    // Queued only once the whole setup and the timer are running.
    QMetaObject::invokeMethod(
        &m_owner, [owner = &m_owner] { emit owner->opened(true, QString()); }, Qt::QueuedConnection);
}

void EngineHost::close()
{
    // Taken down in reverse order of building: the timer first, so that no tick reaches freed
    // reminders or settings; the engine before the settings it was given; the connection last.
    m_timer.reset();
    m_reminders.reset();
    m_engine.reset();
    m_settings.reset();
    if (m_open)
        Database::close(m_setup.connectionName);
    m_open = false;
}

void EngineHost::relay()
{
    EngineThread *owner = &m_owner;
    SendingEngine *engine = m_engine.get();
    // Signal to signal, queued: the owner emits them in its own thread.
    connect(engine, &SendingEngine::storeStatusChanged, owner, &EngineThread::storeStatusChanged, Qt::QueuedConnection);
    connect(engine, &SendingEngine::shutdownComplete, owner, &EngineThread::shutdownComplete, Qt::QueuedConnection);
    connect(engine, &SendingEngine::statusText, owner, &EngineThread::statusText, Qt::QueuedConnection);
    connect(engine, &SendingEngine::folderStatusText, owner, &EngineThread::folderStatusText, Qt::QueuedConnection);
    connect(engine, &SendingEngine::messageFiled, owner, &EngineThread::messageFiled, Qt::QueuedConnection);
    connect(
        engine, &SendingEngine::folderCountsChanged, owner, &EngineThread::folderCountsChanged, Qt::QueuedConnection);
    connect(engine, &SendingEngine::messageLeftQueue, owner, &EngineThread::messageLeftQueue, Qt::QueuedConnection);
    connect(
        engine, &SendingEngine::queuedMessageChanged, owner, &EngineThread::queuedMessageChanged, Qt::QueuedConnection);
    connect(engine, &SendingEngine::deliveryReported, owner, &EngineThread::deliveryReported, Qt::QueuedConnection);
    connect(engine, &SendingEngine::playSound, owner, &EngineThread::playSound, Qt::QueuedConnection);
    connect(engine, &SendingEngine::idle, owner, &EngineThread::idle, Qt::QueuedConnection);
    connect(m_reminders.get(), &MemoReminders::reminderDue, owner, &EngineThread::reminderDue, Qt::QueuedConnection);
    // After the engine reports its shutdown, the owner's started flag is cleared in the owner's
    // thread.
    connect(engine, &SendingEngine::shutdownComplete, this, [owner] {
        QMetaObject::invokeMethod(
            owner, [owner] { owner->setStarted(false); }, Qt::QueuedConnection);
    });

    // The registry's changes become copies for the mirror, in the order they happen.
    DeviceManager &devices = engine->devices();
    DeviceMirror *mirror = &owner->devices();
    // A reset of the registry resends every row; a change to one entry sends only that row.
    connect(&devices, &DeviceManager::entriesReset, this, &EngineHost::sendAll);
    connect(&devices, &DeviceManager::entryChanged, this, &EngineHost::sendRow);
    connect(&devices, &DeviceManager::countsChanged, this, [mirror](int total, int connected, int unconnected) {
        QMetaObject::invokeMethod(
            mirror, [=] { mirror->setCounts(total, connected, unconnected); }, Qt::QueuedConnection);
    });
    // The problem list is read here, in the engine thread, and captured by value into the queued
    // call.
    connect(&devices, &DeviceManager::listProblemsChanged, this, [mirror, &devices] {
        QMetaObject::invokeMethod(
            mirror, [mirror, problems = devices.listProblems()] { mirror->setListProblems(problems); },
            Qt::QueuedConnection);
    });
    connect(&devices, &DeviceManager::mainDeviceState, this, [mirror](LinkState lamp, const QString &text) {
        QMetaObject::invokeMethod(
            mirror, [=] { mirror->setMainDeviceState(lamp, text); }, Qt::QueuedConnection);
    });
}

void EngineHost::sendAll()
{
    const DeviceManager &devices = m_engine->devices();
    QList<DeviceMirror::Row> rows;
    // Each row pairs an entry with its signal quality and trace, all read in the engine thread.
    // They reach the mirror as one list.
    for (const DeviceEntry &e : devices.entries())
        rows.append({ e, devices.signalQuality(e.number), devices.trace(e.number) });
    DeviceMirror *mirror = &m_owner.devices();
    QMetaObject::invokeMethod(
        mirror, [mirror, rows] { mirror->reset(rows); }, Qt::QueuedConnection);
}

void EngineHost::sendRow(int n)
{
    const DeviceManager &devices = m_engine->devices();
    const DeviceEntry *e = devices.entry(n);
    // A number that no longer has an entry sends nothing.
    if (!e)
        return;
    const DeviceMirror::Row row { *e, devices.signalQuality(n), devices.trace(n) };
    DeviceMirror *mirror = &m_owner.devices();
    QMetaObject::invokeMethod(
        mirror, [mirror, row] { mirror->change(row); }, Qt::QueuedConnection);
}

void EngineHost::tick()
{
    reloadSettingsIfChanged();
    m_reminders->tick(Clock::now());
}

void EngineHost::reloadSettingsIfChanged()
{
    // The windows write the file and read it back; the engine notices by the file.
    const QFileInfo file(m_settings->iniFile());
    const QDateTime time = file.exists() ? file.lastModified() : QDateTime();
    const qint64 size = file.exists() ? file.size() : -1;
    // A missing file counts as an invalid time and size -1, so deleting or recreating the file
    // also triggers a load.
    if (time == m_settingsTime && size == m_settingsSize)
        return;
    m_settingsTime = time;
    m_settingsSize = size;
    m_settings->load();
}
