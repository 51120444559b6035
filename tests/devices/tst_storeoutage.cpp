/*
 * Checks that sending and receiving carry on when the database refuses writes, and that a program
 * ending mid-send keeps every modem answer. Two rigs appear: DispatchRig drives a dispatcher with
 * several devices directly, while EngineRig below wraps a full SendingEngine around one simulated
 * modem in a test data folder. StoreFault makes the database refuse, locked or full, from start()
 * until end(); the tests then advance a fixed clock and tick so the next write attempt succeeds
 * and the store is reported back. Results are read from store-state signal spies and from SQL on
 * SJNote and NUM_INFO.
 */
#include "DispatchRig.h"
#include "FixedClock.h"
#include "SimulatedPorts.h"
#include "StoreFault.h"
#include "TestSql.h"

#include "core/devices/DeviceList.h"
#include "core/devices/SendingEngine.h"
#include "core/store/Database.h"
#include "core/store/ResultJournal.h"

#include <QSignalSpy>
#include <QTest>

using namespace MessageCodes;

// Registered as a metatype so QTest::addColumn and QFETCH can carry the fault kind through
// data-driven rows.
Q_DECLARE_METATYPE(StoreFault::Kind)

namespace {

// Alias for the rig's static generator, so calls read as numbers(prefix, count) in both rigs'
// tests.
constexpr auto numbers = &DispatchRig::numbers;

// The engine as both programs run it, on one simulated modem whose ticks the test drives.
struct EngineRig
{
    // Declared first, so time is fixed before the folder, database and engine are built, and it is
    // destroyed last because members are destroyed in reverse order.
    FixedClock clock { QStringLiteral("2026-05-10T12:00:00") };
    TestDataFolder dir;
    SystemSettings settings { dir.filePath(QStringLiteral("SYSTEM_SET.ini")) };
    // Depends on dir being declared above it, since members are initialised in declaration order.
    QSqlDatabase db = dir.openDatabase();
    // Declared before engine because the engine is constructed with this object's factory.
    SimulatedPorts ports;
    std::unique_ptr<SendingEngine> engine;

    // The flag and the single device entry are written before the engine is built and started, so
    // the engine reads the device list only after it holds the modem entry.
    EngineRig()
    {
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        DeviceEntry device;
        device.typeText = QStringLiteral("GSM MODEM(模块)");
        device.speed = QStringLiteral("115200");
        device.centre = QStringLiteral("+8613800100500");
        DeviceList::write(dir.filePath(DeviceList::FileName), { device });
        engine = std::make_unique<SendingEngine>(db, &settings, dir.filePath(DeviceList::FileName), ports.factory());
        engine->start();
    }
    ~EngineRig()
    {
        // The engine goes first, while the database handle it was given is still open; only then
        // is the rig's handle released.
        engine.reset();
        db = QSqlDatabase();
    }
    const SendDispatcher &dispatcher() const { return engine->devices().dispatcher(); }
    // Only device ticks run here; the engine's own tick is never called, so tests that need its
    // periodic work call engine->tick() themselves.
    bool run(const std::function<bool()> &done, int maxTicks = 3000)
    {
        return SimulatedPorts::run(engine->devices(), done, maxTicks);
    }
    // Inserts one Queue message with one recipient per number, then ticks the engine once straight
    // after the insert.
    qint64 queue(const QStringList &to)
    {
        MessageStore::NewMessage m;
        m.sort = Queue;
        m.text = QStringLiteral("你好");
        QList<MessageStore::Recipient> recipients;
        for (const QString &n : to)
            recipients.append({ {}, n, {} });
        const qint64 id = MessageStore(db).insertMessage(m, recipients);
        engine->tick();
        return id;
    }
    int stateOf(qint64 numberId) const
    {
        return TestSql::scalar(db, QStringLiteral("select SMS_State from NUM_INFO where ID=?"), { numberId }).toInt();
    }
};

} // namespace

// A database that refuses writes for a while (another program holding its lock, a full disk) and a
// program that ends while a device sends: no answer of a modem is lost, no number is sent twice,
// no message leaves the queue before all its results are in, and it all resumes without a restart.
class TestStoreOutage : public QObject
{
    Q_OBJECT

private slots:
    void sendingSurvivesARefusingDatabase_data()
    {
        // The receiving test reuses these two rows through its own _data slot.
        QTest::addColumn<StoreFault::Kind>("kind");
        QTest::newRow("locked") << StoreFault::Kind::Locked;
        QTest::newRow("full") << StoreFault::Kind::Full;
    }

    void sendingSurvivesARefusingDatabase()
    {
        QFETCH(StoreFault::Kind, kind);
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        rig.addDevice(2, QStringLiteral("所有网络用户"));
        StoreFault fault(rig.db, rig.databasePath());
        QSignalSpy store(rig.dispatcher.get(), &SendDispatcher::storeStateChanged);
        const QStringList all = numbers(QStringLiteral("139"), 30);
        const qint64 id = rig.queue(all);
        auto folder = [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt(); };
        int openWhenMoved = -1;
        // Records how many of this message's numbers are still Waiting or WithDevice at the moment
        // it leaves the queue; -1 means it never left, and the test expects 0 later.
        connect(rig.dispatcher.get(), &SendDispatcher::messageLeftQueue, this, [&](qint64 message) {
            if (message == id)
                openWhenMoved = rig.scalar("select count(*) from NUM_INFO where NO_Relation=? and SMS_State in (?, ?)",
                                       { id, int(Waiting), int(WithDevice) })
                                    .toInt();
        });
        // Waiting for six sent numbers makes the fault strike part-way through the thirty.
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) >= 6; }));

        QVERIFY(fault.start(kind));
        // The first emission must carry false with the paused text, before any further checks.
        QVERIFY(rig.tickUntil([&] { return !store.isEmpty(); }));
        QCOMPARE(store.first().at(0).toBool(), false);
        QCOMPARE(store.first().at(1).toString(), SendDispatcher::StorePausedText);
        // The devices finish the numbers they hold, and get no new ones.
        QVERIFY(rig.tickUntil([&] { return rig.dispatcher->piecesInFlight() == 0; }));
        // Over 200 more ticks the sent count stays frozen, the dispatcher holds unrecorded results
        // in memory, and the message has not left Queue.
        const int sentInOutage = int(rig.sentNumbers().size());
        rig.tick(200);
        QCOMPARE(rig.sentNumbers().size(), sentInOutage);
        QVERIFY(rig.dispatcher->unrecordedResults() > 0);
        QCOMPARE(folder(), int(Queue));
        // Tries while it still refuses say nothing new.
        for (int i = 0; i < 5; ++i) {
            clock.advance(20000);
            rig.dispatcher->tick();
        }
        QCOMPARE(store.size(), 1);

        fault.end();
        // One 20-second advance and a single dispatcher tick are enough for the second emission,
        // so the retry depends on the clock and not on extra ticks.
        clock.advance(20000);
        rig.dispatcher->tick();
        QCOMPARE(store.size(), 2);
        QCOMPARE(store.last().at(0).toBool(), true);
        QCOMPARE(store.last().at(1).toString(), SendDispatcher::StoreBackText);
        QCOMPARE(rig.dispatcher->unrecordedResults(), 0);
        QVERIFY(rig.tickUntil([&] { return folder() == Sent; }));
        // Zero proves the message moved to Sent only after every one of its numbers had a result.
        QCOMPARE(openWhenMoved, 0);
        QStringList sent = rig.sentNumbers();
        sent.sort();
        QCOMPARE(sent, all);
        QCOMPARE(rig.stateCount(id, SentOk), 30);
        // The counters are read after one more tick, when they must show 0 waiting, 30 sent and 0
        // errors.
        rig.dispatcher->tick();
        QCOMPARE(
            rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("0,30,0"));
    }

    void deviceDroppedDuringOutageGivesItsNumberBackLater()
    {
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        rig.addDevice(2, QStringLiteral("所有网络用户"));
        StoreFault fault(rig.db, rig.databasePath());
        // Device 1 is silenced, so the number it is handed stays in flight and can be tracked as
        // held.
        rig.devices[1].sim->control({ { "cmd", "silence" }, { "on", true } });
        const QStringList all = numbers(QStringLiteral("139"), 6);
        const qint64 id = rig.queue(all);
        QVERIFY(rig.tickUntil([&] { return rig.dispatcher->numberInFlight(1) > 0; }));
        const qint64 held = rig.dispatcher->numberInFlight(1);
        QVERIFY(fault.start(StoreFault::Kind::Locked));
        QVERIFY(rig.tickUntil([&] { return !rig.dispatcher->storeWritable(); }));
        // Dropping the device while writes are refused leaves its number WithDevice, because the
        // give-back cannot be written yet.
        rig.drop(1);
        QCOMPARE(rig.scalar("select SMS_State from NUM_INFO where ID=?", { held }).toInt(), int(WithDevice));

        // After the store is back, the held number must still be sent, so all six appear in the
        // sent list and as SentOk.
        fault.end();
        clock.advance(20000);
        rig.dispatcher->tick();
        QVERIFY(rig.dispatcher->storeWritable());
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        QStringList sent = rig.sentNumbers();
        sent.sort();
        QCOMPARE(sent, all);
        QCOMPARE(rig.stateCount(id, SentOk), 6);
    }

    // Same locked and full rows as the sending test.
    void receivingSurvivesARefusingDatabase_data() { sendingSurvivesARefusingDatabase_data(); }

    void receivingSurvivesARefusingDatabase()
    {
        QFETCH(StoreFault::Kind, kind);
        EngineRig rig;
        // The automatic reply is switched on, so a successful filing later shows as two
        // messageFiled signals.
        rig.settings.AUTO_Restore = true;
        rig.settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        QSignalSpy store(rig.engine.get(), &SendingEngine::storeStatusChanged);
        QSignalSpy filed(rig.engine.get(), &SendingEngine::messageFiled);
        StoreFault fault(rig.db, rig.dir.filePath(Database::FileName));
        // The fault starts before the modem delivers, so the first attempt to file the incoming
        // text is refused.
        QVERIFY(fault.start(kind));
        ModemSimulator *modem = rig.ports.modem(0);
        modem->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "请问地址在哪里？" } });
        QVERIFY(rig.run([&] { return !store.isEmpty(); }));
        rig.run([] { return false; }, 100);
        QCOMPARE(store.first().at(0).toBool(), false);
        QCOMPARE(filed.size(), 0);
        // The unfiled message stays on the modem, one stored, with nothing filed.
        QCOMPARE(modem->storedCount(), 1);

        // Writable again: the kept message is read again and filed once, then deleted.
        fault.end();
        // A two-second advance plus one engine tick brings the store back, giving the second store
        // signal.
        rig.clock.advance(2000);
        rig.engine->tick();
        QCOMPARE(store.size(), 2);
        QVERIFY(rig.run([&] { return modem->storedCount() == 0; }));
        rig.run([] { return false; }, 100);
        QCOMPARE(filed.size(), 2); // the message and its automatic reply
        // Exactly one row with this text proves the retried message was filed once and not
        // duplicated.
        QCOMPARE(
            TestSql::scalar(rig.db, "select count(*) from SJNote where Send_Info=?", { "请问地址在哪里？" }).toInt(),
            1);
    }

    void shutdownWaitsForThePieceInFlight()
    {
        EngineRig rig;
        QSignalSpy done(rig.engine.get(), &SendingEngine::shutdownComplete);
        QList<QJsonObject> sent;
        const qint64 id = rig.queue(numbers(QStringLiteral("139"), 5));
        connect(rig.ports.modem(0), &ModemSimulator::recorded, this, [&](const QJsonObject &r) { sent << r; });
        // Shutdown begins with two numbers recorded and one piece still with the modem.
        QVERIFY(rig.run([&] { return sent.size() == 2 && rig.dispatcher().piecesInFlight() == 1; }));
        const qint64 inFlight = rig.dispatcher().numberInFlight(1);

        rig.engine->beginShutdown();
        // An engine tick right after beginShutdown must not complete, because a piece is still in
        // flight.
        rig.engine->tick();
        QVERIFY(done.isEmpty());
        QVERIFY(rig.run([&] { return rig.dispatcher().piecesInFlight() == 0; }));
        // Once the piece is answered, 100 idle device ticks and one engine tick yield a single
        // shutdownComplete carrying true.
        rig.run([] { return false; }, 100);
        rig.engine->tick();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().at(0).toBool(), true);
        // Its result is recorded, the number is not given back, and nothing else went out: the
        // modem sent exactly the numbers recorded as sent, the rest wait.
        QCOMPARE(rig.stateOf(inFlight), int(SentOk));
        auto count = [&](int state) {
            return TestSql::scalar(
                rig.db, "select count(*) from NUM_INFO where NO_Relation=? and SMS_State=?", { id, state })
                .toInt();
        };
        QCOMPARE(sent.size(), count(SentOk));
        // Whatever was not sent went back to Waiting; at least one number is left, so shutdown
        // stopped new hand-outs.
        QCOMPARE(count(Waiting), 5 - count(SentOk));
        QVERIFY(count(Waiting) > 0);
        QCOMPARE(rig.engine->devices().connectedCount(), 0);
    }

    // The database refuses while the program ends: once the piece in flight is answered there is
    // nothing to wait for; its answer goes to the journal, and the next start records it before
    // any number is handed out, so it is not sent again.
    void shutdownKeepsAnswersInTheJournal()
    {
        auto rig = std::make_unique<EngineRig>();
        QSignalSpy done(rig->engine.get(), &SendingEngine::shutdownComplete);
        const qint64 id = rig->queue(numbers(QStringLiteral("139"), 5));
        QVERIFY(rig->run([&] { return rig->dispatcher().piecesInFlight() == 1; }));
        const qint64 inFlight = rig->dispatcher().numberInFlight(1);
        // The fault starts only once a piece is in flight, so that piece's answer cannot be
        // written to the database.
        auto fault = std::make_unique<StoreFault>(rig->db, rig->dir.filePath(Database::FileName));
        QVERIFY(fault->start(StoreFault::Kind::Locked));
        rig->engine->beginShutdown();
        QVERIFY(rig->run([&] { return rig->dispatcher().piecesInFlight() == 0; }));
        rig->engine->tick();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().at(0).toBool(), true);
        fault->end();
        // Still WithDevice, because the refusal kept the answer out of NUM_INFO.
        QCOMPARE(rig->stateOf(inFlight), int(WithDevice));
        const ResultJournal journal = ResultJournal::in(rig->dir.path());
        const QList<ResultJournal::Entry> kept = journal.read();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().numberId, inFlight);
        QCOMPARE(kept.first().fate, ResultJournal::Fate::Sent);

        // The next start, on the same folder: the journal first, then the repair of numbers left
        // with devices; the answer is recorded and counted once, and the journal is gone.
        QCOMPARE(rig->dispatcher().unrecordedResults(), 0);
        // Replay runs before startupRepair, so the in-flight number is SentOk before numbers left
        // with devices are repaired.
        QCOMPARE(journal.replay(rig->db, QString()), 1);
        MessageStore(rig->db).startupRepair(Clock::now());
        QVERIFY(!journal.exists());
        QCOMPARE(rig->stateOf(inFlight), int(SentOk));
        const QString counters = TestSql::scalar(
            rig->db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id })
                                     .toString();
        const int sentRows = TestSql::scalar(
            rig->db, "select count(*) from NUM_INFO where NO_Relation=? and SMS_State=?", { id, int(SentOk) })
                                 .toInt();
        // Expected counters follow from the rows: for example, two SentOk rows give "3,2,0", three
        // waiting out of five and no errors.
        QCOMPARE(counters, QStringLiteral("%1,%2,0").arg(5 - sentRows).arg(sentRows));
    }
};

QTEST_GUILESS_MAIN(TestStoreOutage)
#include "tst_storeoutage.moc"
