#pragma once

#include "DeliveryTracker.h"
#include "DeviceEntry.h"
#include "DeviceList.h"
#include "IncomingMessages.h"
#include "SendDispatcher.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class SerialPort;
class SmsSDK;
class SystemSettings;

// The devices of the program: the list and its file, one driver per connected device, connection
// states and automatic reconnection, and the dispatcher and incoming-message handler that work on
// the drivers' events. The sending engine owns it; the device window shows it.
class DeviceManager : public QObject
{
    Q_OBJECT
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

    static inline const QString ConnectingText = QStringLiteral("正在与GSM/CDMA设备建立连接……");
    static inline const QString ReconnectingText = QStringLiteral("GSM/CDMA设备故障断开，正在尝试重新建立连接……");
    // A received message the database did not take (%1 says why) stays on the device.
    static inline const QString NotStoredText = QStringLiteral("收到的短信息未能保存（%1），已保留在设备中");

    DeviceManager(QSqlDatabase db, SystemSettings *settings, QString listFile, PortFactory portFactory,
        QObject *parent = nullptr);
    ~DeviceManager() override;

    SendDispatcher &dispatcher() { return *m_dispatcher; }
    const SendDispatcher &dispatcher() const { return *m_dispatcher; }
    IncomingMessages &incoming() { return *m_incoming; }
    DeliveryTracker &deliveries() { return *m_deliveries; }

    // Reads the list, resets the counters and the dispatcher, and connects every device when
    // "AutoJoint" is on.
    void load();
    const QList<DeviceEntry> &entries() const { return m_entries; }
    // What was wrong in the list file when it was last read or saved (skipped lines, devices
    // not started), for the device window.
    const QList<DeviceList::Problem> &listProblems() const { return m_listProblems; }
    const DeviceEntry *entry(int n) const;
    int indexOf(int n) const;

    // Rows, counts and state texts all come from the entries, so they never disagree: a device
    // counts as connected from the moment its connection starts until its drop is reported.
    int total() const { return int(m_entries.size()); }
    int connectedCount() const;
    int unconnectedCount() const { return total() - connectedCount(); }

    // Connects (true) or disconnects (false) device n. A device being connected shows
    // ConnectingText until its driver reports. A device whose settings are not usable is not
    // started; its row says why.
    void Joint_Sub(bool open, int n);
    void connectAll();
    void cutAll();
    bool SAVE_JointEquipment(QString *error = nullptr);

    // The device dialog: a new device, or new settings for a disconnected one. Both reset the
    // row's state, success count and reconnect attempts and save the list.
    int addDevice(DeviceEntry entry, bool connectNow);
    bool updateDevice(int n, DeviceEntry entry, bool connectNow);
    // Refused (false) while the device is connected.
    bool removeDevice(int n);
    // The port proposed for a new device: the first one no device uses (the first of all when
    // every one is taken).
    QString firstFreePort() const { return firstFreePortOf(m_entries); }
    static QString firstFreePortOf(const QList<DeviceEntry> &entries);

    SmsSDK *driver(int n) const;
    // The signal strength device n last reported (0-31), -1 while unknown or not connected.
    int signalQuality(int n) const;

    // Starts the reconnections that are due; the program's timer calls it while any are waiting,
    // tests call it directly after moving the clock.
    void tick();
    // The pause before reconnection attempt `attempt` (from 1) of one outage: 1, 2, 4 … 60 s.
    static int reconnectDelaySecs(int attempt);
    // When device n's next reconnection attempt is due; invalid when none is waiting.
    QDateTime reconnectDue(int n) const;

    // The database takes writes again: every connected device reads again the received messages
    // it kept because they could not be stored.
    void readKeptAgain();
    // Some device is connected, connecting, or will try again to connect; false when none is
    // configured or every one has given up.
    bool anyDeviceAlive() const { return connectedCount() > 0; }
    // The AT trace of device n into `file` (empty: off); kept across reconnections.
    void setTrace(int n, const QString &file);
    QString trace(int n) const;

signals:
    void entriesReset();
    void listProblemsChanged();
    void entryChanged(int n);
    void countsChanged(int total, int connected, int unconnected);
    // Texts for the main window: its status panel 2, and device 1's state in panel 4 and on the
    // device button.
    void mainStatus(const QString &text);
    // A received message, for the main window's status panel while the inbox is shown.
    void inboxStatus(const QString &text);
    void mainDeviceState(LinkState lamp, const QString &text);
    void playSound(const QString &name);

private:
    void onComFettle(int n, LinkState lamp, const QString &text);
    void onLinkReady(int n);
    void onInceptSms(int n, const QString &number, const QString &text, const QDateTime &time);
    void startConnection(int n, const QString &stateText);
    void scheduleReconnect(DeviceEntry &e);
    void cancelReconnect(DeviceEntry &e);
    void emitCounts();
    DeviceEntry *find(int n);

    SystemSettings *m_settings;
    QString m_listFile;
    PortFactory m_portFactory;
    QList<DeviceEntry> m_entries;
    QList<DeviceList::Problem> m_listProblems;
    QStringList m_unreadLines;
    std::map<int, QPointer<SmsSDK>> m_drivers;
    std::map<int, QString> m_traces;
    // Devices waiting to be reconnected, with the time each is due, and what each said when it
    // last dropped in this outage (said once, however often it fails the same way).
    std::map<int, QDateTime> m_reconnectAt;
    std::map<int, QString> m_dropTexts;
    QTimer m_reconnectTimer;
    std::unique_ptr<SendDispatcher> m_dispatcher;
    std::unique_ptr<IncomingMessages> m_incoming;
    std::unique_ptr<DeliveryTracker> m_deliveries;
};
