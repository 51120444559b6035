/*
 * Tests the device layer without hardware: the GBK device list file, the pause derived from an
 * hourly limit, device keys and port proposals, connecting and reconnecting through DeviceManager,
 * the SendingEngine, and the filing of received messages with automatic replies. Most tests build
 * their own TestDataFolder, settings file and database, and give DeviceManager a factory that
 * returns ScriptedSerialPort objects, so no serial line is opened. Some factories count the ports
 * they make, or make them fail to open, which lets a test read how many connection attempts
 * happened. Where waits matter, FixedClock holds the time and the test advances it and ticks by
 * hand.
 */
#include "core/base/Gbk.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/ContactTables.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/IncomingMessages.h"
#include "core/devices/SendingEngine.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageStore.h"

#include "FixedClock.h"
#include "ModemSimulator.h"
#include "SimulatedPorts.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// Qt Test runs each private slot as one test; a slot with a matching _data slot runs once for each
// row added there, reading the row with QFETCH.
class TestDevices : public QObject
{
    Q_OBJECT

    static QVariant scalar(QSqlDatabase db, const QString &sql) { return TestSql::scalar(db, sql); }

private slots:
    // Round trip of the list file: two GBK lines are read into entries, written back byte for
    // byte, and an empty list is written and read again.
    void listFileFormat()
    {
        TestDataFolder dir;
        const QString file = dir.filePath(DeviceList::FileName);
        {
            // The block closes the file, so the bytes are flushed before DeviceList::read opens
            // it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Gbk::encode(
                QStringLiteral("COM3|CDMA MODEM(模块)|1|115200|联通CDMA用户||300条/小时|60|2|3\r\n"
                               "COM4|西门子 GSM手机|0|19200|所有网络用户|+8613800100500|最快速度|0|0|0\r\n")));
        }
        QList<DeviceEntry> list = DeviceList::read(file).entries;
        QCOMPARE(list.size(), 2);
        // The keys follow the line's position in the file, not the port: COM3 on the first line is
        // M1.
        QCOMPARE(list[0].key(), QStringLiteral("M1"));
        QCOMPARE(list[1].key(), QStringLiteral("M2"));
        QCOMPARE(list[0].typeCode, DeviceKind::CdmaModem);
        // The file's pause (60) counts 0.2 s; the driver counts its 100 ms ticks.
        QCOMPARE(list[0].pause, 120);
        QCOMPARE(list[0].comNumber(), 3);
        QCOMPARE(list[0].reconnectLimit(), 3);
        // The limit is read from the text "300条/小时". It agrees with the pause: 3600 s / 300 = 12
        // s, stored as 60.
        QCOMPARE(list[0].hourlyLimit(), 300);

        // Writing the entries just read must give the same bytes, GBK and CRLF included.
        QVERIFY(DeviceList::write(file, list));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
            Gbk::encode(QStringLiteral("COM3|CDMA MODEM(模块)|1|115200|联通CDMA用户||300条/小时|60|2|3\r\n"
                                       "COM4|西门子 GSM手机|0|19200|所有网络用户|+8613800100500|最快速度|0|0|0\r\n")));
        f.close();
        // An empty list still writes one CRLF, and reading that back gives no entries and no
        // problems.
        QVERIFY(DeviceList::write(file, {}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\r\n"));
        QVERIFY(DeviceList::read(file).entries.isEmpty());
        QVERIFY(DeviceList::read(file).problems.isEmpty());
        // A list file that does not exist reads as an empty list.
        QVERIFY(DeviceList::read(dir.filePath("missing.DAT")).entries.isEmpty());

        // A type code that is not a kind's number: the type text decides.
        for (const QString &code : { QStringLiteral("7"), QStringLiteral("x") }) {
            // Only the type code differs from a valid line: 7 is a number that names no kind, and
            // x is no number at all.
            const QString line
                = QStringLiteral("COM5|CDMA MODEM(模块)|%1|115200|所有网络用户||最快速度|0|0|0").arg(code);
            QCOMPARE(DeviceList::parse(line, 1).typeCode, DeviceKind::CdmaModem);
        }
    }

    // What users' files really hold: every problem is named by line, the rest of the file is
    // read, a device with settings the program does not know is listed but never started, and
    // saving the list loses no line of it.
    void listFileProblems_data()
    {
        // Each row gives the raw file bytes, the ports listed after loading, the problems as
        // "line:name", and the ports that connectAll starts.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("started");
        // Builds a valid line in which only the port, type, network and centre vary; the other
        // fields ask for full speed, no pause and no reconnecting.
        auto line = [](const QString &port, const QString &type, const QString &network, const QString &centre) {
            return QStringLiteral("%1|%2|0|19200|%3|%4|最快速度|0|0|0\r\n").arg(port, type, network, centre);
        };
        const QString gsm = QStringLiteral("西门子 GSM手机");
        const QString all = QStringLiteral("所有网络用户");
        const QString centre = QStringLiteral("+8613800100500");
        const QString com3 = line("COM3", gsm, all, centre);
        const QString com4 = line("COM4", gsm, all, centre);
        // A blank line between two devices is named by its line number. The blank lines at the end
        // in the next row are not named.
        QTest::newRow("blank line between devices")
            << Gbk::encode(com3 + "\r\n" + com4) << QStringList { "COM3", "COM4" } << QStringList { "2:blank" }
            << QStringList { "COM3", "COM4" };
        QTest::newRow("blank lines at the end")
            << Gbk::encode(com3 + "\r\n\r\n") << QStringList { "COM3" } << QStringList {} << QStringList { "COM3" };
        QTest::newRow("malformed lines") << Gbk::encode(com3 + "COM5|西门子 GSM手机|0\r\n" + line("COM6", gsm, all, "")
            + "XYZ|" + line("COM7", gsm, all, "") + com4)
                                         << QStringList { "COM3", "COM6", "COM4" }
                                         << QStringList { "2:malformed", "4:malformed" }
                                         << QStringList { "COM3", "COM6", "COM4" };
        QTest::newRow("UTF-8 file") << (com3 + line("COM4", DeviceEntry::CdmaType, "联通CDMA用户", "")).toUtf8()
                                    << QStringList { "COM3", "COM4" } << QStringList { "0:utf8" }
                                    << QStringList { "COM3", "COM4" };
        // The byte order mark is dropped, so the first port reads as COM3.
        QTest::newRow("UTF-8 file with a byte order mark")
            << QByteArray("\xEF\xBB\xBF") + com3.toUtf8() << QStringList { "COM3" } << QStringList { "0:utf8" }
            << QStringList { "COM3" };
        // A network the program does not know leaves the device listed but unstarted, so only COM4
        // runs.
        QTest::newRow("unknown network") << Gbk::encode(line("COM3", gsm, "电信用户", centre) + com4)
                                         << QStringList { "COM3", "COM4" } << QStringList { "1:network" }
                                         << QStringList { "COM4" };
        QTest::newRow("unknown type") << Gbk::encode(com3 + line("COM4", "ignored", all, centre))
                                      << QStringList { "COM3", "COM4" } << QStringList { "2:type" }
                                      << QStringList { "COM3" };
        // A centre holding a quote and semicolons, which would close the quoted number and add
        // more commands to the modem line, is named as a bad centre. Its device is listed but
        // never started.
        QTest::newRow("injected service centre")
            << Gbk::encode(line("COM3", gsm, all, "+86138\";+CMGD=1,4;+CSCA=\"+86138")) << QStringList { "COM3" }
            << QStringList { "1:centre" } << QStringList {};
        // A centre longer than this is also named as a bad centre.
        QTest::newRow("service centre too long")
            << Gbk::encode(line("COM3", gsm, all, "+861380010050012345678")) << QStringList { "COM3" }
            << QStringList { "1:centre" } << QStringList {};
    }
    void listFileProblems()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ports);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, started);
        TestDataFolder dir;
        const QString path = dir.filePath(DeviceList::FileName);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Maps each reason to the short name used in the data rows.
        const QHash<DeviceProblem, QString> names
            = { { DeviceProblem::BlankLine, "blank" }, { DeviceProblem::MalformedLine, "malformed" },
                  { DeviceProblem::UnknownType, "type" }, { DeviceProblem::UnknownNetwork, "network" },
                  { DeviceProblem::BadCentre, "centre" }, { DeviceProblem::Utf8File, "utf8" } };
        DeviceManager devices(dir.openDatabase(), nullptr, path, [] { return std::make_unique<ScriptedSerialPort>(); });
        QSignalSpy mainStatus(&devices, &DeviceManager::mainStatus);
        // The spy is connected before load, because load is what reports the list's problems.
        devices.load();
        // The device window is hidden at start: the main window's status says it as well.
        QCOMPARE(mainStatus.size(), problems.isEmpty() ? 0 : 1);
        QStringList read;
        for (const DeviceEntry &e : devices.entries())
            read << e.port;
        QCOMPARE(read, ports);
        QStringList named;
        for (const DeviceList::Problem &p : devices.listProblems()) {
            named << QStringLiteral("%1:%2").arg(p.line).arg(names.value(p.reason));
            // A problem's full text includes the text for its reason.
            QVERIFY(p.text().contains(DeviceProblems::text(p.reason)));
        }
        QCOMPARE(named, problems);

        // connectAll starts only the devices without setting problems. Each device it skips shows
        // the text of its own setting problem as its state.
        devices.connectAll();
        QStringList running;
        for (const DeviceEntry &e : devices.entries()) {
            if (e.checked)
                running << e.port;
            else
                QCOMPARE(e.state, DeviceProblems::text(e.settingProblem()));
        }
        QCOMPARE(running, started);
        // Every device is disconnected, so the save below runs with none connected.
        devices.cutAll();

        // Saved as GBK, every device and every skipped line written back as it was.
        const DeviceList::Contents before = DeviceList::read(path);
        QVERIFY(devices.SAVE_JointEquipment());
        const DeviceList::Contents after = DeviceList::read(path);
        // Lines that could not be read (malformed ones) are written back unchanged.
        QCOMPARE(after.unreadLines, before.unreadLines);
        QCOMPARE(after.entries.size(), before.entries.size());
        for (int i = 0; i < before.entries.size(); ++i)
            QCOMPARE(DeviceList::line(after.entries[i]), DeviceList::line(before.entries[i]));
        // The saved file is GBK and has no blank lines, so neither of those notices can come back.
        QVERIFY(std::none_of(after.problems.begin(), after.problems.end(), [](const DeviceList::Problem &p) {
            return p.reason == DeviceProblem::Utf8File || p.reason == DeviceProblem::BlankLine;
        }));
        // After saving, the manager reports the problems of the file as it now is.
        QCOMPARE(devices.listProblems(), after.problems);
    }

    // Each row fits pause = 36000 / perHour ticks and stored = 18000 / perHour units, with halves
    // rounded to even. For example, 480 gives 75 and 37.5, which rounds to 38.
    void pauses_data()
    {
        // The driver's pause in 100 ms ticks, and the pause as the file stores it (0.2 s units).
        QTest::addColumn<int>("perHour");
        QTest::addColumn<int>("pause");
        QTest::addColumn<int>("stored");
        QTest::newRow("480") << 480 << 75 << 38;
        QTest::newRow("160") << 160 << 225 << 112;
        QTest::newRow("999") << 999 << 36 << 18;
        // 36000 / 960 = 37.5 rounds to the even 38, and 18000 / 960 = 18.75 rounds to 19.
        QTest::newRow("960: 37.5 to even") << 960 << 38 << 19;
        QTest::newRow("320: 112.5 to even") << 320 << 112 << 56;
        QTest::newRow("none") << 0 << 0 << 0;
        // 36000 ticks does not fit, so the pause is cut to 32767. The stored value keeps the full
        // 3600 s / 0.2 = 18000.
        QTest::newRow("1: the driver's counter is 16 bits") << 1 << 32767 << 18000;
    }
    void pauses()
    {
        QFETCH(int, perHour);
        QFETCH(int, pause);
        QFETCH(int, stored);
        // The static helpers, the setter and the written line must all agree.
        QCOMPARE(DeviceEntry::pauseFor(perHour), pause);
        QCOMPARE(DeviceEntry::storedPauseFor(perHour), stored);
        DeviceEntry e;
        e.setHourlyLimit(perHour);
        QCOMPARE(e.pause, pause);
        // Field 7, counted from 0, is the eighth field of the line, where the stored pause is
        // kept.
        QCOMPARE(DeviceList::line(e).section(QLatin1Char('|'), 7, 7), QString::number(stored));
    }

    // A removed device's number is not reused until the list is loaded again, and load numbers the
    // devices by position.
    void keysAfterDeleteAndAdd()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        DeviceManager devices(
            db, &settings, dir.filePath(DeviceList::FileName), [] { return std::make_unique<ScriptedSerialPort>(); });
        for (int i = 0; i < 3; ++i)
            devices.addDevice(DeviceEntry(), false);
        devices.load();
        QCOMPARE(devices.total(), 3);
        QVERIFY(devices.removeDevice(2));
        // Devices 1, 3 and the new one remain. The new one gets 4, one past the highest number
        // used.
        QCOMPARE(devices.addDevice(DeviceEntry(), false), 4);
        QCOMPARE(devices.entries().last().key(), QStringLiteral("M4"));
        devices.load(); // renumbered
        QCOMPARE(devices.entries().last().key(), QStringLiteral("M3"));
    }

    // Every port opens as in use until the test clears busy. With a reconnect limit of 2, there
    // are three attempts before the device gives up.
    void reconnectsUpToTheLimitButNotAfterOperatorDisconnect()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        int opened = 0;
        bool busy = true;
        DeviceManager devices(db, &settings, dir.filePath(DeviceList::FileName), [&] {
            auto port = std::make_unique<ScriptedSerialPort>();
            ++opened;
            if (busy)
                port->setOpenError(SerialPort::OpenError::InUse);
            else
                port->setResponder([p = port.get()](const QByteArray &) { p->pushInput("\r\nOK\r\n"); });
            return port;
        });
        QSignalSpy sounds(&devices, &DeviceManager::playSound);
        DeviceEntry e;
        e.reconnectText = QStringLiteral("2");
        // The clock is fixed before addDevice, so the reconnect waits are measured on it.
        FixedClock clock(QStringLiteral("2026-05-10T09:00:00"));
        const int n = devices.addDevice(e, true);
        // Each attempt fails on its first tick: the first connection and two reconnections, which
        // wait 1 s and 2 s.
        for (int i = 0; i < 50; ++i) {
            clock.advance(100);
            devices.tick();
            if (SmsSDK *sdk = devices.driver(n))
                sdk->tick();
        }
        QCOMPARE(opened, 3);
        QCOMPARE(devices.entry(n)->reconnectAttempts, 2);
        QVERIFY(!devices.entry(n)->checked);
        QCOMPARE(devices.entry(n)->state, SmsSDK::PortInUseText);
        QCOMPARE(devices.connectedCount(), 0);
        // One sound is played for each failed attempt.
        QCOMPARE(sounds.count(), 3);

        // Reconfiguring resets the attempts; an operator's disconnect never reconnects.
        busy = false;
        // The update reconnects at once, which is the fourth port made.
        QVERIFY(devices.updateDevice(n, e, true));
        QCOMPARE(devices.connectedCount(), 1);
        // cutAll is an operator's disconnect: the row shows the disconnected text, and no new port
        // is made.
        devices.cutAll();
        QCOMPARE(devices.connectedCount(), 0);
        QCOMPARE(opened, 4);
        QCOMPARE(devices.entry(n)->state, SmsSDK::DisconnectedText);
        // A device number that does not exist cannot be removed.
        QVERIFY(!devices.removeDevice(99));
    }

    // Adding with connect set makes a port at once. connectAll makes ports only for rows that are
    // not connected, and a connected device can be neither removed nor changed.
    void connectAllSkipsConnectedRows()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        int created = 0;
        DeviceManager devices(db, &settings, dir.filePath(DeviceList::FileName), [&] {
            ++created;
            return std::make_unique<ScriptedSerialPort>();
        });
        devices.addDevice(DeviceEntry(), true);
        devices.addDevice(DeviceEntry(), false);
        QCOMPARE(created, 1);
        devices.connectAll();
        QCOMPARE(created, 2);
        QCOMPARE(devices.connectedCount(), 2);
        QVERIFY(!devices.removeDevice(1)); // connected: refused
        QVERIFY(!devices.updateDevice(1, DeviceEntry(), false));
    }

    // With the AutoJoint flag set, load connects every listed device.
    void autoJointConnectsOnLoad()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        QSqlDatabase db = dir.openDatabase();
        DeviceList::write(dir.filePath(DeviceList::FileName), { DeviceEntry(), DeviceEntry() });
        DeviceManager devices(
            db, &settings, dir.filePath(DeviceList::FileName), [] { return std::make_unique<ScriptedSerialPort>(); });
        devices.load();
        QCOMPARE(devices.connectedCount(), 2);
    }

    // The proposal is the lowest COM number no entry uses, whatever order the entries are in. When
    // every offered port is taken, COM1 is proposed.
    void firstFreePort_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty list") << QStringList() << QStringLiteral("COM1");
        QTest::newRow("gap") << QStringList { QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM4") }
                             << QStringLiteral("COM3");
        QTest::newRow("out of order") << QStringList { QStringLiteral("COM2"), QStringLiteral("COM1") }
                                      << QStringLiteral("COM3");
        QTest::newRow("all taken") << DeviceEntry::ports() << QStringLiteral("COM1");
    }
    void firstFreePort()
    {
        QFETCH(QStringList, used);
        QFETCH(QString, proposed);
        TestDataFolder dir;
        QList<DeviceEntry> entries;
        for (const QString &port : used) {
            DeviceEntry e;
            e.port = port;
            entries << e;
        }
        QVERIFY(DeviceList::write(dir.filePath(DeviceList::FileName), entries));
        DeviceManager devices(dir.openDatabase(), nullptr, dir.filePath(DeviceList::FileName),
            [] { return std::make_unique<ScriptedSerialPort>(); });
        devices.load();
        QCOMPARE(devices.firstFreePort(), proposed);
    }

    // A device counts as connected from the moment its connection starts; its row says so at the
    // same moment, and the count always follows the rows.
    void rowsAndCountsAgreeWhileConnecting()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DeviceList::write(dir.filePath(DeviceList::FileName), { DeviceEntry(), DeviceEntry() });
        bool busy = false;
        DeviceManager devices(db, nullptr, dir.filePath(DeviceList::FileName), [&] {
            auto port = std::make_unique<ScriptedSerialPort>();
            if (busy)
                port->setOpenError(SerialPort::OpenError::InUse);
            return port;
        });
        devices.load();
        QList<QList<QVariant>> counts;
        // Records each countsChanged emission as total, connected and unconnected.
        connect(&devices, &DeviceManager::countsChanged, this, [&](int total, int connected, int unconnected) {
            counts.append({ total, connected, unconnected });
        });
        auto checkedRows = [&] {
            return int(std::count_if(
                devices.entries().begin(), devices.entries().end(), [](const DeviceEntry &e) { return e.checked; }));
        };

        // Starts from every device disconnected, so connectAll below connects both.
        devices.cutAll();
        devices.connectAll();
        for (const DeviceEntry &e : devices.entries()) {
            QVERIFY(e.checked);
            // Before any tick, each row shows the connecting text and already counts as connected.
            QCOMPARE(e.state, DeviceManager::ConnectingText);
        }
        QCOMPARE(devices.connectedCount(), 2);
        QCOMPARE(counts.last(), (QList<QVariant> { 2, 2, 0 }));

        // An operator's disconnect, then connect all again: no row keeps the old "disconnected".
        devices.cutAll();
        QCOMPARE(devices.entry(1)->state, SmsSDK::DisconnectedText);
        QCOMPARE(counts.last(), (QList<QVariant> { 2, 0, 2 }));
        devices.connectAll();
        QCOMPARE(devices.entry(1)->state, DeviceManager::ConnectingText);

        // A busy port drops on its first tick: row, count and panels follow together.
        devices.cutAll();
        busy = true;
        // The busy port is made when device 2 connects, but its failure appears only when its
        // driver ticks.
        devices.Joint_Sub(true, 2);
        QCOMPARE(counts.last(), (QList<QVariant> { 2, 1, 1 }));
        // The open fails on this first tick, and the row, the count and the signal follow
        // together.
        devices.driver(2)->tick();
        QVERIFY(!devices.entry(2)->checked);
        QCOMPARE(devices.entry(2)->state, SmsSDK::PortInUseText);
        QCOMPARE(devices.connectedCount(), checkedRows());
        QCOMPARE(counts.last(), (QList<QVariant> { 2, 0, 2 }));
    }

    // The engine that the windowed program and morvica-headless share, without any window: a queued
    // message goes out once a tick has counted the queue, a received message is filed under the
    // operator and answered, and the engine reports when there is nothing left to do.
    void engineSendsAndReceivesWithoutWindows()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        QSqlDatabase db = dir.openDatabase();
        DeviceEntry device;
        device.typeText = QStringLiteral("GSM MODEM(模块)");
        device.speed = QStringLiteral("115200");
        device.centre = QStringLiteral("+8613800100500");
        QVERIFY(DeviceList::write(dir.filePath(DeviceList::FileName), { device }));

        SimulatedPorts ports;
        // SimulatedPorts gives each port a simulated modem, so the engine talks to the simulator's
        // protocol code.
        SendingEngine engine(db, &settings, dir.filePath(DeviceList::FileName), ports.factory());
        QSignalSpy left(&engine, &SendingEngine::messageLeftQueue);
        QSignalSpy filed(&engine, &SendingEngine::messageFiled);
        QSignalSpy idle(&engine, &SendingEngine::idle);
        // The operator set here is written onto the messages the engine files, as the check on the
        // inbox row shows below.
        engine.setOperator(7, QStringLiteral("值班员"));
        engine.start();
        QVERIFY(engine.isStarted());
        QCOMPARE(engine.devices().connectedCount(), 1);
        // With an empty queue, the first tick reports idle once.
        engine.tick();
        QCOMPARE(idle.count(), 1);

        MessageStore store(db);
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("#N#您好，本周六店庆。");
        // One queued message with two recipients, so the modem should record two submissions.
        const qint64 id = store.insertMessage(m,
            { { QStringLiteral("张三"), QStringLiteral("13912345678"), {} },
                { QStringLiteral("李四"), QStringLiteral("13012345678"), {} } });
        QVERIFY(id > 0);
        QList<QJsonObject> sent;
        connect(ports.modem(0), &ModemSimulator::recorded, this, [&](const QJsonObject &r) { sent << r; });
        // The engine sends nothing until a tick has counted the queue. Here the count is 1 and the
        // engine is no longer idle.
        engine.tick();
        QCOMPARE(engine.queueCount(), 1);
        QVERIFY(!engine.isIdle());
        // Runs the devices until the message leaves the queue. The signal carries its id and the
        // folder it moved to.
        QVERIFY(SimulatedPorts::run(engine.devices(), [&] { return !left.isEmpty(); }));
        QCOMPARE(left.first().at(0).toLongLong(), id);
        QCOMPARE(left.first().at(1).value<MessageCodes::InfoSort>(), MessageCodes::Sent);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(store.folderCounts().queue, 0);

        ports.modem(0)->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "请问地址在哪里？" } });
        // A received message files two rows: the message in the inbox, then the automatic reply in
        // the queue.
        QVERIFY(SimulatedPorts::run(engine.devices(), [&] { return filed.size() == 2; }));
        QCOMPARE(filed.at(0).at(1).value<MessageCodes::InfoSort>(), MessageCodes::Inbox);
        QCOMPARE(filed.at(1).at(1).value<MessageCodes::InfoSort>(), MessageCodes::Queue);
        const qint64 inbox = filed.at(0).at(0).toLongLong();
        QCOMPARE(scalar(db,
                     QStringLiteral("select Send_Info || '|' || User_ID || '|' || User_Name from SJNote where ID=%1")
                         .arg(inbox))
                     .toString(),
            QStringLiteral("请问地址在哪里？|7|值班员"));
        // The reply goes out through the same engine, with no tick needed: it counted it.
        QVERIFY(SimulatedPorts::run(engine.devices(), [&] { return left.size() == 2; }));
        // The reply goes to the sender, with the text from the settings.
        QCOMPARE(sent.last()["to"].toString(), QStringLiteral("13800138000"));
        QCOMPARE(sent.last()["text"].toString(), settings.AUTO_Restore_INFO);

        // Once the reply has gone, a tick reports idle for the second time.
        engine.tick();
        QVERIFY(engine.isIdle());
        QCOMPARE(idle.count(), 2);
        // Stopping disconnects every device.
        engine.stop();
        QVERIFY(!engine.isStarted());
        QCOMPARE(engine.devices().connectedCount(), 0);
    }

    void incomingMessagesAndAutoReply()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        ContactTables contacts(db);
        // The apostrophe in the name and in the text below checks that quotes reach the database
        // unchanged.
        QVERIFY(
            contacts.addContact({ { "Link_men", "王'五" }, { "Link_Tel", "13800138000" }, { "Personally", 7 } }) > 0);
        IncomingMessages incoming(db, &settings);
        incoming.setOperator(1, QStringLiteral("系统管理员"));

        const QDateTime at(QDate(2026, 5, 10), QTime(9, 30));
        // Automatic replies are still off here, so a sender from the contacts is named and no
        // reply is queued.
        IncomingMessages::Filed known = incoming.handle(1, QStringLiteral("13800138000"), QStringLiteral("在吗'"), at);
        QCOMPARE(known.senderName, QStringLiteral("王'五"));
        QCOMPARE(known.replyId, -1);
        QCOMPARE(
            scalar(db, QStringLiteral("select Client_Name from NUM_INFO where NO_Relation=%1").arg(known.messageId))
                .toString(),
            QStringLiteral("王'五"));
        QCOMPARE(scalar(db,
                     QStringLiteral(
                         "select Send_Info || '|' || SA_DateTime || '|' || Info_Read_State from SJNote where ID=%1")
                         .arg(known.messageId))
                     .toString(),
            QStringLiteral("在吗'|2026-05-10 09:30:00|1"));

        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        // With automatic replies on, an unknown sender gets no name, and a reply is queued.
        IncomingMessages::Filed unknown = incoming.handle(2, QStringLiteral("13912345678"), QStringLiteral("hi"), at);
        QVERIFY(unknown.senderName.isEmpty());
        QVERIFY(unknown.replyId > 0);
        QCOMPARE(
            scalar(db,
                QStringLiteral("select Info_Sort || ',' || Info_Read_State || ',' || Send_Oder || ',' || YX_Days || ','"
                               " || SEND_WF || ',' || Send_Info from SJNote where ID=%1")
                    .arg(unknown.replyId))
                .toString(),
            QStringLiteral("3,6,2,15,1,您好，已收到。"));
        QCOMPARE(scalar(db,
                     QStringLiteral("select HandSet_NO || ',' || SMS_State from NUM_INFO where NO_Relation=%1")
                         .arg(unknown.replyId))
                     .toString(),
            QStringLiteral("13912345678,1"));

        // An empty reply text is still queued (the dispatcher fails it at once).
        settings.AUTO_Restore_INFO.clear();
        // Even an empty reply text makes a reply row.
        QVERIFY(incoming.handle(1, QStringLiteral("13912345678"), QStringLiteral("again"), at).replyId > 0);
    }

    // A device reports a record again when the program ended after storing it but before the
    // device deleted it: it is filed and answered once, even after it was moved to the deleted
    // folder, and the device may delete it. Another text, second or sender is a message of its own.
    void recordReportedAgainIsFiledOnce()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        QSqlDatabase db = dir.openDatabase();
        IncomingMessages incoming(db, &settings);
        const QDateTime at(QDate(2026, 5, 10), QTime(9, 30, 5));
        const QString from = QStringLiteral("13912345678");
        const IncomingMessages::Filed first = incoming.handle(1, from, QStringLiteral("在吗"), at);
        QVERIFY(first.messageId > 0 && first.replyId > 0);

        // The same sender, text and time is a duplicate: it still counts as stored, but no row and
        // no reply are made.
        const IncomingMessages::Filed again = incoming.handle(1, from, QStringLiteral("在吗"), at);
        QVERIFY(again.stored() && again.duplicate);
        QCOMPARE(again.messageId, -1);
        QCOMPARE(again.replyId, -1);
        QVERIFY(
            QSqlQuery(db).exec(QStringLiteral("update SJNote set Info_Del_State=1 where ID=%1").arg(first.messageId)));
        // The duplicate is still found after the first row is marked deleted, and when it is
        // reported by another device.
        QVERIFY(incoming.handle(2, from, QStringLiteral("在吗"), at).duplicate);
        // Two rows: the first message and its one reply.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from SJNote")).toInt(), 2);

        QVERIFY(!incoming.handle(1, from, QStringLiteral("在吗？"), at).duplicate);
        QVERIFY(!incoming.handle(1, from, QStringLiteral("在吗"), at.addSecs(1)).duplicate);
        QVERIFY(!incoming.handle(1, QStringLiteral("13912345679"), QStringLiteral("在吗"), at).duplicate);
        // Four received rows: the first one and one for each change of text, time and sender.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from SJNote where Info_Sort=1")).toInt(), 4);
    }
};

// Runs every test slot under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
