/*
 * Runs the sending engine in a thread of its own and checks it from the test's thread. `launch`
 * builds the engine there and opens its database connection, named "engine", then reports through
 * the `opened` signal (a success flag and a message). `post` runs a callback against the
 * `SendingEngine` in that thread. `start`, `connectAll`, `setTrace`, `removeDevice`, `cutAll` and
 * `stop` are sent across, and their effects are read back from the `DeviceMirror` that `devices`
 * returns. Those effects arrive asynchronously, so each check polls with the `QTRY` macros;
 * `launch` comes before any other call.
 */
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceMirror.h"
#include "core/devices/EngineThread.h"
#include "core/devices/SendingEngine.h"
#include "core/store/Database.h"

#include "SimulatedPorts.h"
#include "TestDataFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

// The engine in its own thread: built, run and taken down there on a connection of its own, its
// device registry mirrored in the thread that owns it.
class TestEngineThread : public QObject
{
    Q_OBJECT

    static EngineThread::Setup setupFor(const TestDataFolder &data, SimulatedPorts &ports)
    {
        // The engine works in the temporary data folder and opens its ports through the simulated
        // port factory.
        EngineThread::Setup setup;
        setup.folder = data.folder();
        setup.ports = ports.factory();
        return setup;
    }
    static void writeDevices(const TestDataFolder &data, const QStringList &ports)
    {
        // One default entry per port name, in the order given, so the first name becomes the first
        // device.
        QList<DeviceEntry> entries;
        for (const QString &port : ports) {
            DeviceEntry e;
            e.port = port;
            entries << e;
        }
        QVERIFY(DeviceList::write(data.filePath(DeviceList::FileName), entries));
    }

private slots:
    void engineLivesInItsThreadOnItsConnection()
    {
        TestDataFolder data;
        data.configureDatabase();
        SimulatedPorts ports;
        // These are filled in by the posted callback in the engine's thread and checked only after
        // the engine has been destroyed.
        QThread *engineThread = nullptr;
        bool connectionOpen = false;
        {
            // The inner scope makes the engine's destructor run before the checks below, and that
            // destruction is what removes the "engine" connection.
            EngineThread engine(setupFor(data, ports));
            QSignalSpy opened(&engine, &EngineThread::opened);
            engine.launch();
            // `opened` carries the success flag first and an error text second; the text becomes
            // the failure message.
            QTRY_COMPARE(opened.size(), 1);
            QVERIFY2(opened[0][0].toBool(), qPrintable(opened[0][1].toString()));
            bool ran = false;
            engine.post([&](SendingEngine &sending) {
                engineThread = sending.thread();
                // Passing false looks the connection up without opening it, so `isOpen` shows the
                // state the engine itself left.
                connectionOpen = QSqlDatabase::database(QStringLiteral("engine"), false).isOpen();
                ran = true;
            });
            // Spinning the event loop here lets the posted callback run before the scope ends.
            QTRY_VERIFY(ran);
        }
        // A thread other than the test's own proves the callback ran where the engine lives.
        QVERIFY(engineThread && engineThread != QThread::currentThread());
        QVERIFY(connectionOpen);
        // Closed in its thread as the engine went.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("engine")));
    }

    void mirrorFollowsTheRegistry()
    {
        TestDataFolder data;
        data.configureDatabase();
        writeDevices(data, { QStringLiteral("COM1"), QStringLiteral("COM2") });
        SimulatedPorts ports;
        EngineThread engine(setupFor(data, ports));
        engine.launch();
        // The mirror is taken before `start` so that its first updates are already watched.
        const DeviceMirror &mirror = engine.devices();
        engine.start();
        // Mirror updates are delivered through the event loop, so counts are polled rather than
        // read once.
        QTRY_COMPARE(mirror.total(), 2);
        QTRY_VERIFY(engine.isStarted());
        QCOMPARE(mirror.entries()[1].port, QStringLiteral("COM2"));

        engine.connectAll();
        QTRY_COMPARE(mirror.connectedCount(), 2);
        const QString trace = data.filePath(QStringLiteral("COM1.log"));
        engine.setTrace(1, trace);
        QTRY_COMPARE(mirror.trace(1), trace);

        // Removal waits for the disconnection: refused while connected, as the registry decides.
        engine.removeDevice(2);
        engine.cutAll();
        QTRY_COMPARE(mirror.connectedCount(), 0);
        // Still two devices after the cut shows that the first `removeDevice`, sent while
        // connected, was refused rather than queued.
        QCOMPARE(mirror.total(), 2);
        engine.removeDevice(2);
        QTRY_COMPARE(mirror.total(), 1);
        // The removal reaches the device list file as well as the mirror.
        QTRY_COMPARE(DeviceList::read(data.filePath(DeviceList::FileName)).entries.size(), 1);
        engine.stop();
        QTRY_VERIFY(!engine.isStarted());
    }

    // A database the engine cannot open is said once; the commands asked for do nothing.
    void databaseThatCannotOpen()
    {
        if (TestDataFolder::engine() != SqlEngine::Sqlite)
            QSKIP("a damaged file is a matter of the local database");
        TestDataFolder data;
        {
            QFile file(data.filePath(Database::FileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database at all, but long enough to be looked at");
        }
        SimulatedPorts ports;
        EngineThread engine(setupFor(data, ports));
        QSignalSpy opened(&engine, &EngineThread::opened);
        engine.launch();
        engine.start();
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(!opened[0][0].toBool());
        QVERIFY(!opened[0][1].toString().isEmpty());
        bool ran = false;
        engine.post([&ran](SendingEngine &) { ran = true; });
        QObject here;
        bool back = false;
        QMetaObject::invokeMethod(
            &here, [&back] { back = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(back);
        QVERIFY(!ran);
        QVERIFY(!engine.isStarted());
    }
};

QTEST_MAIN(TestEngineThread)
#include "tst_enginethread.moc"
