#pragma once

#include "core/base/SystemSettings.h"
#include "core/devices/SendDispatcher.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageStore.h"

#include "ModemSimulator.h"
#include "TestDataFolder.h"

#include <QJsonObject>
#include <functional>
#include <map>
#include <memory>

// Devices in process: real drivers on scripted ports answered by the simulator's protocol code, a
// real database, and the dispatcher between them. Ticks are driven by hand.
class DispatchRig
{
public:
    struct Device
    {
        std::unique_ptr<SmsSDK> sdk;
        std::unique_ptr<ModemSimulator> sim;
        QList<QJsonObject> sent;
        QStringList fettles;
    };

    DispatchRig();
    // Another workstation on the database of `shared` (a folder whose database is open): a
    // connection, a dispatcher and devices of its own, its numbers recorded as `station`'s.
    DispatchRig(const TestDataFolder &shared, const QString &station);
    ~DispatchRig();

    QSqlDatabase db;
    SystemSettings settings;
    std::unique_ptr<SendDispatcher> dispatcher;
    std::map<int, Device> devices;

    // `count` numbers: the prefix followed by 0, 1, 2 … in eight digits.
    static QStringList numbers(const QString &prefix, int count);

    // Connects device n serving `network` and hands it to the dispatcher.
    // With statusReports the driver asks for a report of every piece.
    Device &addDevice(int n, const QString &network, bool statusReports = false);
    void drop(int n);

    qint64 queue(
        const QStringList &numbers, int priority = MessageCodes::Normal, const QString &text = QStringLiteral("你好"));

    // One tick of every connected device, `rounds` times.
    void tick(int rounds = 1);
    // Ticks until the condition holds (or gives up); returns the condition.
    bool tickUntil(const std::function<bool()> &condition, int maxRounds = 5000);

    QVariant scalar(const QString &sql, const QVariantList &values = {});
    int stateCount(qint64 messageId, int state);
    // Every number sent by any device, in order.
    QStringList sentNumbers() const;
    QString databasePath() const;

    const TestDataFolder &folder() const { return m_dir; }

private:
    TestDataFolder m_dir;
    QString m_connection;
};
