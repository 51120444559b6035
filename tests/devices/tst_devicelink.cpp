#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"

#include "FixedClock.h"
#include "ModemSimulator.h"
#include "StoreFault.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString OpenReason = QStringLiteral("Inappropriate ioctl for device");

// A device manager over one modem: every connection gets a scripted port answered by the
// simulator's protocol code, and the modem (with its message store) outlives the connections as
// a real one does. Ticks are driven by hand and move the fixed clock with them.
class Rig
{
public:
    Rig()
        : settings(dir.filePath(SystemSettings::FileName))
        , db(dir.openDatabase())
        , devices(db, &settings, dir.filePath(DeviceList::FileName), [this] { return makePort(); })
    {
        sim.control({ { "cmd", "delay" }, { "ms", 0 } });
    }

    // Ticks device n's driver, 100 ms or 500 ms of the clock each, whichever timer runs.
    void tick(int n, int count)
    {
        for (int i = 0; i < count; ++i) {
            SmsSDK *sdk = devices.driver(n);
            if (!sdk || !sdk->isRunning())
                return;
            if (sdk->isStartingUp()) {
                Clock::advance(500);
                sdk->tickStop();
            } else {
                Clock::advance(100);
                sdk->tick();
            }
        }
    }

    bool connectDevice(int n)
    {
        if (!devices.entry(n)->checked)
            devices.Joint_Sub(true, n);
        for (int i = 0; i < 100 && devices.entry(n)->state != SmsSDK::ConnectedText; ++i)
            tick(n, 1);
        return devices.entry(n)->state == SmsSDK::ConnectedText;
    }

    // The commands written so far that begin with `prefix`, with the time each was written.
    QList<QDateTime> commandTimes(const QByteArray &prefix) const
    {
        QList<QDateTime> out;
        for (const auto &[at, bytes] : writes)
            if (bytes.startsWith(prefix))
                out << at;
        return out;
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return TestSql::scalar(db, sql, values); }

    // Runs the device manager and device n's driver for `msecs` of the clock, 100 ms at a time
    // (500 ms while the driver's port starts up).
    void runFor(int n, qint64 msecs)
    {
        const QDateTime end = Clock::now().addMSecs(msecs);
        while (Clock::now() < end) {
            SmsSDK *sdk = devices.driver(n);
            if (sdk && sdk->isRunning())
                tick(n, 1);
            else
                Clock::advance(100);
            devices.tick();
        }
    }

    // Seconds from the first port made to each one after it.
    QList<qint64> portOffsets() const
    {
        QList<qint64> out;
        for (const QDateTime &at : portsMade)
            out << portsMade.first().secsTo(at);
        return out;
    }

    TestDataFolder dir;
    SystemSettings settings;
    QSqlDatabase db;
    ModemSimulator sim { 0 };
    QList<std::pair<QDateTime, QByteArray>> writes;
    // How the next ports behave, and when each was made.
    bool portPresent = true;
    SerialPort::OpenError openError = SerialPort::OpenError::None;
    QList<QDateTime> portsMade;
    ScriptedSerialPort *lastPort = nullptr;
    DeviceManager devices;

private:
    std::unique_ptr<SerialPort> makePort()
    {
        auto port = std::make_unique<ScriptedSerialPort>();
        ScriptedSerialPort *p = port.get();
        portsMade << Clock::now();
        lastPort = p;
        p->setExists(portPresent);
        p->setOpenError(openError, OpenReason);
        QObject::disconnect(m_output);
        m_output = QObject::connect(&sim, &ModemSimulator::output, [p](const QByteArray &b) { p->pushInput(b); });
        p->setResponder([this](const QByteArray &b) {
            writes.append({ Clock::now(), b });
            sim.feed(b);
        });
        return port;
    }

    QMetaObject::Connection m_output;
};

} // namespace

class TestDeviceLink : public QObject
{
    Q_OBJECT

private slots:
    // The hourly limit set in the device dialog holds in time: the driver counts its pause in its
    // own 100 ms ticks.
    void sendPauseInTime_data()
    {
        QTest::addColumn<int>("perHour");
        QTest::addColumn<int>("msecs");
        QTest::newRow("300 an hour") << 300 << 12000;
        QTest::newRow("480 an hour") << 480 << 7500;
    }
    void sendPauseInTime()
    {
        QFETCH(int, perHour);
        QFETCH(int, msecs);
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        DeviceEntry e;
        e.setHourlyLimit(perHour);
        const int n = rig.devices.addDevice(e, false);
        QVERIFY(rig.connectDevice(n));
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("你好");
        QVERIFY(MessageStore(rig.db).insertMessage(m,
                    { { {}, QStringLiteral("13912345678"), {} }, { {}, QStringLiteral("13912345679"), {} },
                        { {}, QStringLiteral("13912345670"), {} } })
            > 0);
        rig.devices.dispatcher().refreshQueueCount();

        rig.tick(n, 3 * msecs / 100);
        const QList<QDateTime> sends = rig.commandTimes("AT+CMGS=");
        QCOMPARE(sends.size(), 3);
        QCOMPARE(sends[0].msecsTo(sends[1]), qint64(msecs));
        QCOMPARE(sends[1].msecsTo(sends[2]), qint64(msecs));
    }

    // A received message that the database does not take stays on the device, read once and not
    // deleted; the device list says why. At the next start-up listing it is filed, with its
    // automatic reply, exactly once and deleted.
    void storeFailureKeepsTheMessageOnTheDevice()
    {
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        rig.settings.AUTO_Restore = true;
        rig.settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        const int n = rig.devices.addDevice(DeviceEntry(), false);
        QVERIFY(rig.connectDevice(n));
        QSignalSpy status(&rig.devices, &DeviceManager::mainStatus);

        // Another program holds the write lock, and this connection does not wait for it.
        {
            StoreFault locked(rig.db, rig.dir.filePath(Database::FileName));
            QVERIFY(locked.start(StoreFault::Kind::Locked));

            rig.sim.control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "在吗？" } });
            rig.tick(n, 50);
            QCOMPARE(rig.commandTimes("AT+CMGR=").size(), 1); // read once, not again on every tick
            QVERIFY(rig.commandTimes("AT+CMGD=").isEmpty());
            QCOMPARE(rig.sim.storedCount(), 1);
            const QString why = DeviceManager::NotStoredText.arg(QStringLiteral("数据库正被其他程序占用"));
            QCOMPARE(rig.devices.entry(n)->state, why);
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QStringLiteral("连接COM1设备：") + why);
        }
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SJNote")).toInt(), 0);

        rig.devices.Joint_Sub(false, n);
        QVERIFY(rig.connectDevice(n));
        rig.tick(n, 20);
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SJNote where Info_Sort=? and Send_Info=?"),
                        { MessageCodes::Inbox, QStringLiteral("在吗？") })
                     .toInt(),
            1);
        QCOMPARE(
            rig.scalar(QStringLiteral("select count(*) from SJNote where Info_Read_State=?"), { MessageCodes::Reply })
                .toInt(),
            1);
        QCOMPARE(rig.commandTimes("AT+CMGD=1").size(), 1);
        QCOMPARE(rig.sim.storedCount(), 0);
    }

    // A long message arrives in parts, each its own record on the device: the inbox gets it once,
    // joined, and every part is deleted from the device once it is stored.
    void longMessageIsFiledJoined()
    {
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        const int n = rig.devices.addDevice(DeviceEntry(), false);
        QVERIFY(rig.connectDevice(n));
        QString text;
        for (int i = 0; i < 150; ++i)
            text += QChar(u'一' + i);
        rig.sim.control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", text } });
        rig.tick(n, 60);
        QCOMPARE(rig.commandTimes("AT+CMGR=").size(), 3);
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SJNote")).toInt(), 1);
        QCOMPARE(rig.scalar(QStringLiteral("select Send_Info from SJNote")).toString(), text);
        QCOMPARE(rig.commandTimes("AT+CMGD=").size(), 3);
        QCOMPARE(rig.sim.storedCount(), 0);
    }

    // A record that cannot be decoded is filed in the inbox as it came, then deleted from the
    // device, so that nothing is lost and the SIM card does not fill up.
    void unreadableRecordIsFiledRawAndDeleted_data()
    {
        QTest::addColumn<QString>("pdu");
        QTest::addColumn<QString>("sender");
        QTest::newRow("cut short after the sender") << "0891683108200105F0040D91683119325476F8"
                                                    << "13912345678";
        QTest::newRow("not hex") << "0891683108200105F0040D91683119325476F80008ZZ"
                                 << "13912345678";
        QTest::newRow("no sender") << "0004008100006250219000000000"
                                   << "";
    }
    void unreadableRecordIsFiledRawAndDeleted()
    {
        QFETCH(QString, pdu);
        QFETCH(QString, sender);
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        rig.settings.AUTO_Restore = true;
        const int n = rig.devices.addDevice(DeviceEntry(), false);
        QVERIFY(rig.connectDevice(n));
        rig.sim.control({ { "cmd", "deliver" }, { "pdu", pdu } });
        rig.tick(n, 30);
        QCOMPARE(rig.scalar(QStringLiteral("select Send_Info from SJNote where Info_Sort=?"), { MessageCodes::Inbox })
                     .toString(),
            SmsSDK::UnreadableText + pdu);
        QCOMPARE(
            rig.scalar(QStringLiteral("select HandSet_NO from NUM_INFO where SMS_State=?"), { MessageCodes::SenderRow })
                .toString(),
            sender);
        // A sender that could be read is answered; no sender, no reply.
        QCOMPARE(
            rig.scalar(QStringLiteral("select count(*) from SJNote where Info_Read_State=?"), { MessageCodes::Reply })
                .toInt(),
            sender.isEmpty() ? 0 : 1);
        QCOMPARE(rig.commandTimes("AT+CMGD=1").size(), 1);
        QCOMPARE(rig.sim.storedCount(), 0);
    }

    // A device that fails is reconnected 1, 2, 4 … up to 60 s apart, as often as its reconnect
    // limit allows; what it says is said once, not at every attempt.
    void reconnectsBackOff_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("serialLine");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::newRow("no reconnecting") << 0 << true << QList<qint64> { 0 };
        QTest::newRow("three") << 3 << true << QList<qint64> { 0, 1, 3, 7 };
        QTest::newRow("nine, up to a minute") << 9 << true << QList<qint64> { 0, 1, 3, 7, 15, 31, 63, 123, 183, 243 };
        QTest::newRow("not a serial line") << 3 << false << QList<qint64> { 0, 1, 3, 7 };
    }
    void reconnectsBackOff()
    {
        QFETCH(int, limit);
        QFETCH(bool, serialLine);
        QFETCH(QList<qint64>, offsets);
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        QSignalSpy status(&rig.devices, &DeviceManager::mainStatus);
        if (serialLine)
            rig.portPresent = false;
        else
            rig.openError = SerialPort::OpenError::Other;
        DeviceEntry e;
        e.reconnectText = QString::number(limit);
        const int n = rig.devices.addDevice(e, true);
        rig.runFor(n, 400000);
        QCOMPARE(rig.portOffsets(), offsets);
        QVERIFY(!rig.devices.entry(n)->checked);
        const QString text = serialLine ? SmsSDK::PortMissingText : SmsSDK::PortOpenFailText.arg(OpenReason);
        QCOMPARE(rig.devices.entry(n)->state, text);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status[0].at(0).toString(), QStringLiteral("连接COM1设备：") + text);
    }

    // The attempts are counted per outage: a good connection gives the next outage all of them
    // again. An operator's disconnect while a reconnection waits ends the waiting.
    void reconnectCountResetsAfterAGoodConnection()
    {
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        Rig rig;
        DeviceEntry e;
        e.reconnectText = QStringLiteral("2");
        rig.portPresent = false;
        const int n = rig.devices.addDevice(e, true);
        rig.runFor(n, 1500); // the first try and the first reconnection fail; the last one waits
        QCOMPARE(rig.portsMade.size(), 2);
        QCOMPARE(rig.devices.entry(n)->reconnectAttempts, 2);
        rig.portPresent = true;
        rig.runFor(n, 10000); // the second reconnection, 2 s later, connects
        QCOMPARE(rig.portsMade.size(), 3);
        QCOMPARE(rig.devices.entry(n)->state, SmsSDK::ConnectedText);
        QCOMPARE(rig.devices.entry(n)->reconnectAttempts, 0);

        // A second outage: reconnected a second later, as the first attempt of its own.
        rig.lastPort->setLineLost(true);
        rig.tick(n, 1);
        const QDateTime lost = Clock::now();
        QVERIFY(rig.devices.entry(n)->checked);
        QCOMPARE(rig.devices.reconnectDue(n), lost.addSecs(1));
        rig.runFor(n, 10000);
        QCOMPARE(rig.portsMade.size(), 4);
        QCOMPARE(lost.secsTo(rig.portsMade.last()), 1);
        QCOMPARE(rig.devices.entry(n)->state, SmsSDK::ConnectedText);

        rig.portPresent = false;
        rig.lastPort->setLineLost(true);
        rig.tick(n, 1);
        QVERIFY(rig.devices.reconnectDue(n).isValid());
        rig.devices.Joint_Sub(false, n);
        QVERIFY(!rig.devices.reconnectDue(n).isValid());
        QVERIFY(!rig.devices.entry(n)->checked);
        QCOMPARE(rig.devices.entry(n)->state, SmsSDK::DisconnectedText);
        rig.runFor(n, 100000);
        QCOMPARE(rig.portsMade.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
