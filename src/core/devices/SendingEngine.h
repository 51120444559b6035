#pragma once

#include "DeviceManager.h"
#include "core/store/MessageCodes.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <memory>

class AppFolder;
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

    // The operator under whom received messages and automatic replies are filed.
    void setOperator(qint64 userId, const QString &userName);

    // The one-second work; the timer calls it, tests call it directly.
    void tick();

    qint64 queueCount() const;
    // Nothing queued and no device holding a number.
    bool isIdle() const;

signals:
    // A text for the main window's status panel.
    void statusText(const QString &text);
    // A text about one folder: worth showing only while that folder is shown.
    void folderStatusText(MessageCodes::InfoSort folder, const QString &text);
    // A message appeared in a folder: received into the inbox, or an automatic reply queued.
    void messageFiled(qint64 messageId, MessageCodes::InfoSort folder);
    // A queued message left the queue for the sent or the pending folder.
    void messageLeftQueue(qint64 messageId, MessageCodes::InfoSort folder);
    // A queued message's progress changed, and whether devices are sending it now.
    void queuedMessageChanged(qint64 messageId, bool sending);
    void playSound(const QString &name);
    // After a tick that found the queue empty and no number with a device.
    void idle();

private:
    void wire();

    std::unique_ptr<DeviceManager> m_devices;
    QTimer m_timer;
};
