/*
 * Keeps the device rows read from the list file and runs one SmsSDK driver, kept in m_drivers by
 * device number, for each device being connected or connected. Joint_Sub and the reconnect timer
 * both go through startConnection, which marks the row checked, creates the driver, wires its
 * signals to onComFettle, onLinkReady and onInceptSms, and hands it the row's settings. A drop
 * reported through onComFettle deletes the driver later and either schedules a reconnection in
 * m_reconnectAt, with a delay that grows with each attempt, or clears checked. Row changes emit
 * entryChanged, changes of checked emit new counts, and device 1's state also goes to the main
 * window.
 */
#include "DeviceManager.h"

#include "DeviceList.h"
#include "DeviceOptions.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/driver/SerialPort.h"
#include "core/driver/SmsSDK.h"

#include <algorithm>

DeviceManager::DeviceManager(
    QSqlDatabase db, SystemSettings *settings, QString listFile, PortFactory portFactory, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_listFile(std::move(listFile))
    , m_portFactory(std::move(portFactory))
    , m_dispatcher(std::make_unique<SendDispatcher>(db, settings))
    , m_incoming(std::make_unique<IncomingMessages>(db, settings))
    , m_deliveries(std::make_unique<DeliveryTracker>(db))
{
    // The timer only polls m_reconnectAt every 100 ms; the due times come from Clock::now(), so an
    // attempt starts at most about one interval after it is due.
    m_reconnectTimer.setInterval(100);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &DeviceManager::tick);
    connect(m_dispatcher.get(), &SendDispatcher::playSound, this, &DeviceManager::playSound);
    connect(m_incoming.get(), &IncomingMessages::playSound, this, &DeviceManager::playSound);
    // A reply queued by the incoming handler raises the dispatcher's queue count by one without
    // the queue being read again.
    connect(m_incoming.get(), &IncomingMessages::replyQueued, this,
        [this] { m_dispatcher->setQueueCount(m_dispatcher->queueCount() + 1); });
    // Each message a device sends adds one to its row's sentCount; a number no longer in the list
    // is ignored.
    connect(m_dispatcher.get(), &SendDispatcher::deviceSentOne, this, [this](int n) {
        if (DeviceEntry *e = find(n)) {
            ++e->sentCount;
            emit entryChanged(n);
        }
    });
    // A night pause shows on the row as Connected with the pause text; for device 1 the text goes
    // to the main window even if its row is gone.
    connect(m_dispatcher.get(), &SendDispatcher::nightPause, this, [this](int n, const QString &text) {
        if (DeviceEntry *e = find(n)) {
            e->lamp = LinkState::Connected;
            e->state = text;
            emit entryChanged(n);
        }
        if (n == 1)
            emit mainDeviceState(LinkState::Connected, text);
    });
}

DeviceManager::~DeviceManager()
{
    // Drivers die without reporting anything to a half-destroyed manager.
    for (auto &[n, sdk] : m_drivers)
        if (sdk) {
            // Cutting every connection from the driver to this manager first means signals it
            // emits while being deleted reach none of the lambdas; an entry whose driver is
            // already destroyed holds a null QPointer and is skipped.
            sdk->disconnect(this);
            delete sdk.data();
        }
}

// Searches by device number, not by position; the pointer is into m_entries, so it must not be
// kept across an append or a removal.
DeviceEntry *DeviceManager::find(int n)
{
    for (DeviceEntry &e : m_entries)
        if (e.number == n)
            return &e;
    return nullptr;
}

const DeviceEntry *DeviceManager::entry(int n) const
{
    return const_cast<DeviceManager *>(this)->find(n);
}

int DeviceManager::indexOf(int n) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].number == n)
            return i;
    return -1;
}

SmsSDK *DeviceManager::driver(int n) const
{
    const auto it = m_drivers.find(n);
    // A driver that has already been destroyed reads as null through its QPointer.
    return it == m_drivers.end() ? nullptr : it->second.data();
}

void DeviceManager::readKeptAgain()
{
    for (auto &[n, sdk] : m_drivers)
        if (sdk)
            sdk->readKeptAgain();
}

int DeviceManager::connectedCount() const
{
    // "Connected" means checked, which is set as a connection starts and stays set while a
    // reconnection waits, so devices connecting or waiting count too.
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const DeviceEntry &e) { return e.checked; }));
}

void DeviceManager::emitCounts()
{
    const int connected = connectedCount();
    emit countsChanged(total(), connected, total() - connected);
}

void DeviceManager::load()
{
    DeviceList::Contents contents = DeviceList::read(m_listFile);
    m_entries = std::move(contents.entries);
    m_listProblems = std::move(contents.problems);
    m_unreadLines = std::move(contents.unreadLines);
    // Options are read after the list so that the status-report flag lands on the entries just
    // read.
    DeviceOptions::read(DeviceOptions::fileBeside(m_listFile), m_entries);
    emit entriesReset();
    emit listProblemsChanged();
    // The device window may be hidden: the main window says it too.
    if (!m_listProblems.isEmpty())
        emit mainStatus(DeviceList::describe(m_listProblems));
    emitCounts();
    // The dispatcher is reset before any automatic connection, so the drivers startConnection adds
    // go into the fresh dispatcher.
    m_dispatcher->reset();
    if (!m_entries.isEmpty() && m_settings && m_settings->generalFlag(QStringLiteral("AutoJoint")))
        connectAll();
}

int DeviceManager::signalQuality(int n) const
{
    const SmsSDK *sdk = driver(n);
    return sdk ? sdk->signalQuality() : -1;
}

void DeviceManager::Joint_Sub(bool open, int n)
{
    DeviceEntry *e = find(n);
    // With a driver, disconnecting asks it to cut and leaves the row to its reports; without one,
    // only a waiting reconnection is cancelled, and anything else is left as it is.
    if (!open) {
        if (SmsSDK *sdk = driver(n))
            sdk->CutJoint(SmsSDK::DisconnectedText);
        else if (e && m_reconnectAt.count(n) > 0)
            cancelReconnect(*e);
        return;
    }
    // Settings are checked only for a row not already counted as connected; a checked row goes on
    // to startConnection, which returns at once if it already has a driver.
    if (e && !e->checked) {
        if (const DeviceProblem p = e->settingProblem(); p != DeviceProblem::None) {
            e->state = DeviceProblems::text(p);
            emit entryChanged(n);
            return;
        }
    }
    // Connecting by hand starts afresh: a new outage has all its reconnection attempts.
    if (e && !driver(n)) {
        // Dropping the due time also keeps tick from starting the device a second time.
        m_reconnectAt.erase(n);
        m_dropTexts.erase(n);
        e->reconnectAttempts = 0;
    }
    startConnection(n, ConnectingText);
}

int DeviceManager::reconnectDelaySecs(int attempt)
{
    constexpr int LongestSecs = 60;
    // Attempt 1 waits 1 s, 2 waits 2 s, 3 waits 4 s, 6 waits 32 s, and 7 onward 60 s; zero or less
    // gives 1 s. Checking attempt >= 7 first also keeps the shift small.
    return attempt >= 7 ? LongestSecs : qMin(LongestSecs, 1 << qMax(0, attempt - 1));
}

QDateTime DeviceManager::reconnectDue(int n) const
{
    const auto it = m_reconnectAt.find(n);
    return it == m_reconnectAt.end() ? QDateTime() : it->second;
}

void DeviceManager::scheduleReconnect(DeviceEntry &e)
{
    // Counting the attempt before the delay is taken makes the first scheduled attempt wait 1 s.
    ++e.reconnectAttempts;
    m_reconnectAt[e.number] = Clock::now().addSecs(reconnectDelaySecs(e.reconnectAttempts));
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start();
}

void DeviceManager::cancelReconnect(DeviceEntry &e)
{
    // No driver exists to report this, so the row is set to disconnected here and the counts and
    // main window are told directly.
    m_reconnectAt.erase(e.number);
    m_dropTexts.erase(e.number);
    e.checked = false;
    e.lamp = LinkState::Disconnected;
    e.state = SmsSDK::DisconnectedText;
    emit entryChanged(e.number);
    emitCounts();
    if (e.number == 1)
        emit mainDeviceState(e.lamp, e.state);
}

void DeviceManager::tick()
{
    const QDateTime now = Clock::now();
    QList<int> due;
    // Due numbers are collected first because startConnection can schedule again at once, which
    // would change the map under the loop.
    for (const auto &[n, at] : m_reconnectAt)
        if (at <= now)
            due << n;
    for (int n : std::as_const(due)) {
        // Erased before starting, so a new due time set by an immediate failure inside
        // startConnection survives.
        m_reconnectAt.erase(n);
        startConnection(n, ReconnectingText);
    }
    if (m_reconnectAt.empty())
        m_reconnectTimer.stop();
}

void DeviceManager::startConnection(int n, const QString &stateText)
{
    DeviceEntry *e = find(n);
    // A second driver on one device would leave the first one running unseen.
    if (!e || driver(n))
        return;
    // Counted from here on, so that a drop reported while the settings are applied balances it.
    e->checked = true;
    e->state = stateText;
    emit entryChanged(n);
    emitCounts();
    if (n == 1)
        emit mainDeviceState(e->lamp, stateText);
    // Stored before any setting is applied, so a drop reported during setCommPort finds this
    // driver in m_drivers and removes it.
    auto *sdk = new SmsSDK(m_portFactory(), this);
    m_drivers[n] = sdk;
    connect(
        sdk, &SmsSDK::ComFettle, this, [this, n](LinkState lamp, const QString &text) { onComFettle(n, lamp, text); });
    connect(sdk, &SmsSDK::linkReady, this, [this, n] { onLinkReady(n); });
    connect(sdk, &SmsSDK::signalQualityChanged, this, [this, n] { emit entryChanged(n); });
    connect(
        sdk, &SmsSDK::InceptSMS, this, [this, n](const QString &number, const QString &text, const QDateTime &time) {
            onInceptSms(n, number, text, time);
        });
    const auto trace = m_traces.find(n);
    if (trace != m_traces.end())
        sdk->setTraceFile(trace->second);
    sdk->setCommPort(qint16(e->comNumber()));
    // A failed port opening has already gone through onComFettle, which took the driver out of
    // m_drivers; nothing more is applied to it.
    if (!sdk->Enabled() && driver(n) != sdk)
        return; // the port does not exist: already dropped
    sdk->S_Equipment = e->typeCode;
    sdk->setPortSpeed(e->speed);
    sdk->S_SmsC = e->centre;
    sdk->S_SendSpeed = qint16(e->pause);
    sdk->S_AutoTautologySend = qint16(e->resendCount());
    sdk->Send_NET = e->network;
    sdk->setStatusReports(e->statusReports);
    m_deliveries->watch(sdk, e->comNumber());
    m_dispatcher->addDevice(n, sdk);
    // Every setting and the dispatcher and delivery watch are in place before the driver is
    // enabled.
    sdk->setEnabled(true);
}

void DeviceManager::connectAll()
{
    // A snapshot is walked, so changes made by Joint_Sub and the slots it triggers do not alter
    // which rows are visited.
    const QList<DeviceEntry> rows = m_entries;
    for (const DeviceEntry &e : rows)
        if (!e.checked)
            Joint_Sub(true, e.number);
}

void DeviceManager::cutAll()
{
    const QList<DeviceEntry> rows = m_entries;
    for (const DeviceEntry &e : rows)
        if (e.checked)
            Joint_Sub(false, e.number);
}

void DeviceManager::onComFettle(int n, LinkState lamp, const QString &text)
{
    DeviceEntry *e = find(n);
    if (!e)
        return;
    e->lamp = lamp;
    // An empty text keeps the row's previous state text, though the main window still receives it.
    if (!text.isEmpty())
        e->state = text;
    if (n == 1)
        emit mainDeviceState(lamp, text);

    if (lamp == LinkState::Disconnected) {
        m_dispatcher->deviceDropped(n);
        // A device that fails the same way at every attempt of one outage says so once.
        auto said = m_dropTexts.find(n);
        if (said == m_dropTexts.end() || said->second != text)
            emit mainStatus(QStringLiteral("连接COM%1设备：%2").arg(e->comNumber()).arg(text));
        m_dropTexts[n] = text;
        // Only a device that failed is reconnected, never one the operator disconnected.
        bool fault = true;
        auto it = m_drivers.find(n);
        if (it != m_drivers.end()) {
            // We are inside the driver's own event: it goes once the event has returned.
            if (it->second) {
                // A driver already destroyed counts as a fault and so may be reconnected.
                fault = it->second->dropCause() == DropCause::Fault;
                it->second->deleteLater();
            }
            m_drivers.erase(it);
        }
        if (fault)
            emit playSound(QStringLiteral("muff.wav"));
        // Attempts are spaced out, so a port that comes back a little later is found and a dead
        // one costs nothing; the device counts as connected while it waits.
        if (fault && e->reconnectLimit() >= 1 && e->reconnectAttempts < e->reconnectLimit()) {
            scheduleReconnect(*e);
        } else {
            e->checked = false;
            m_dropTexts.erase(n);
        }
        emit entryChanged(n);
        emitCounts();
        return;
    }
    emit entryChanged(n);
}

void DeviceManager::onLinkReady(int n)
{
    DeviceEntry *e = find(n);
    if (!e)
        return;
    // A good connection ends the outage: the next one has all its attempts again.
    e->reconnectAttempts = 0;
    m_dropTexts.erase(n);
    // Work is accepted only when exactly one row is checked, that is when this device is the only
    // one counted as connected.
    if (connectedCount() == 1)
        m_dispatcher->acceptWork();
    emit playSound(QStringLiteral("Notify.wav"));
    emit mainStatus(QStringLiteral("连接COM%1设备：%2").arg(e->comNumber()).arg(SmsSDK::ConnectedText));
}

void DeviceManager::onInceptSms(int n, const QString &number, const QString &text, const QDateTime &time)
{
    // The driver is inside its own event: it tells which part of a long message this is, and
    // told now that the message was not stored, it leaves it on the device.
    SmsSDK *sdk = driver(n);
    const IncomingMessages::Filed filed
        = m_incoming->receive(n, number, text, time, sdk ? sdk->receivedUdh() : QByteArray());
    if (filed.textReplaced && sdk)
        sdk->traceNote(IncomingMessages::TextReplacedNote);
    if (!filed.stored()) {
        if (sdk)
            sdk->keepOnDevice();
        const QString why = NotStoredText.arg(filed.failure);
        // Goes through onComFettle as Connected, so the row shows why the message stayed on the
        // device without the link being treated as dropped.
        onComFettle(n, LinkState::Connected, why);
        if (const DeviceEntry *e = find(n))
            emit mainStatus(QStringLiteral("连接COM%1设备：%2").arg(e->comNumber()).arg(why));
        return;
    }
    // Stored but with no id yet means a part held until the rest of the long message arrives.
    if (filed.messageId <= 0)
        return; // a part of a long message that waits for the others
    if (const DeviceEntry *e = find(n))
        emit inboxStatus(QStringLiteral("连接COM%1设备：收到来自“%2”的短信息")
                             .arg(e->comNumber())
                             .arg(filed.senderName.isEmpty() ? number : filed.senderName));
}

bool DeviceManager::SAVE_JointEquipment(QString *error)
{
    // The list is written before the options and the first failure stops the save, so options are
    // not written after a failed list.
    if (!DeviceList::write(m_listFile, m_entries, error, m_unreadLines))
        return false;
    if (!DeviceOptions::write(DeviceOptions::fileBeside(m_listFile), m_entries, error))
        return false;
    // The lines move in the saved file, and a UTF-8 file is now GBK.
    m_listProblems = DeviceList::read(m_listFile).problems;
    emit listProblemsChanged();
    return true;
}

int DeviceManager::addDevice(DeviceEntry entry, bool connectNow)
{
    // The new row takes the next free number and is appended before connecting, so Joint_Sub finds
    // it.
    entry.resetFromDialog(DeviceList::nextNumber(m_entries));
    m_entries.append(entry);
    emit entriesReset();
    if (connectNow)
        Joint_Sub(true, entry.number);
    emitCounts();
    SAVE_JointEquipment();
    return entry.number;
}

bool DeviceManager::updateDevice(int n, DeviceEntry entry, bool connectNow)
{
    DeviceEntry *e = find(n);
    // Refused while checked, which includes a device waiting to reconnect.
    if (!e || e->checked)
        return false;
    entry.resetFromDialog(n);
    *e = entry;
    emit entryChanged(n);
    if (connectNow)
        Joint_Sub(true, n);
    emitCounts();
    SAVE_JointEquipment();
    return true;
}

bool DeviceManager::removeDevice(int n)
{
    const int i = indexOf(n);
    // Refused while checked; the row's trace setting goes with it.
    if (i < 0 || m_entries[i].checked)
        return false;
    m_entries.removeAt(i);
    m_traces.erase(n);
    emit entriesReset();
    emit playSound(QStringLiteral("Del.wav"));
    emitCounts();
    SAVE_JointEquipment();
    return true;
}

QString DeviceManager::firstFreePortOf(const QList<DeviceEntry> &entries)
{
    const QStringList ports = DeviceEntry::ports();
    // Device port number com is matched to ports[com - 1]; with four ports and devices on 1 and 2,
    // ports[2] is proposed.
    for (int com = 1; com <= ports.size(); ++com)
        if (std::none_of(entries.begin(), entries.end(), [com](const DeviceEntry &e) { return e.comNumber() == com; }))
            return ports[com - 1];
    return ports.first();
}

void DeviceManager::setTrace(int n, const QString &file)
{
    // Kept for drivers made later by reconnection and applied at once to a running driver, an
    // empty file included.
    if (file.isEmpty())
        m_traces.erase(n);
    else
        m_traces[n] = file;
    if (SmsSDK *sdk = driver(n))
        sdk->setTraceFile(file);
}

QString DeviceManager::trace(int n) const
{
    const auto it = m_traces.find(n);
    return it == m_traces.end() ? QString() : it->second;
}
