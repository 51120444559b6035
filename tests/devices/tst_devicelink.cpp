#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"

#include "FixedClock.h"
#include "ModemSimulator.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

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

    TestDataFolder dir;
    SystemSettings settings;
    QSqlDatabase db;
    ModemSimulator sim { 0 };
    QList<std::pair<QDateTime, QByteArray>> writes;
    DeviceManager devices;

private:
    std::unique_ptr<SerialPort> makePort()
    {
        auto port = std::make_unique<ScriptedSerialPort>();
        ScriptedSerialPort *p = port.get();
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
};

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
