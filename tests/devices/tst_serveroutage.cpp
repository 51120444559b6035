#include "FixedClock.h"
#include "PgTestServer.h"
#include "SimulatedPorts.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include "ModemSimulator.h"
#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/SendingEngine.h"
#include "core/shell/Startup.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/Reconnector.h"
#include "core/store/ResultJournal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace MessageCodes;

namespace {

QStringList numbers(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("1391000%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

// The engine as both programs run it, on a database of a server the test stops and starts, with
// one simulated modem whose ticks the test drives. What the modems send is collected in `sent`.
struct ServerRig
{
    TestDataFolder dir;
    SystemSettings settings { dir.filePath(SystemSettings::FileName) };
    QString connection = QStringLiteral("outage-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db;
    std::unique_ptr<SimulatedPorts> ports;
    std::unique_ptr<SendingEngine> engine;
    QStringList sent;

    explicit ServerRig(const PgTestServer &server)
    {
        DatabaseSettings database = server.settings(server.createDatabase(QStringLiteral("o_")));
        database.save(dir.folder());
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        DeviceEntry device;
        device.typeText = QStringLiteral("GSM MODEM(模块)");
        device.speed = QStringLiteral("115200");
        device.centre = QStringLiteral("+8613800100500");
        DeviceList::write(dir.filePath(DeviceList::FileName), { device });
        QString error;
        db = Database::openConfigured(dir.folder(), &error, connection);
        QVERIFY2(db.isOpen(), qPrintable(error));
    }
    ~ServerRig()
    {
        engine.reset();
        db = QSqlDatabase();
        Database::close(connection);
    }
    void startEngine(QSqlDatabase on)
    {
        ports = std::make_unique<SimulatedPorts>();
        engine = std::make_unique<SendingEngine>(on, &settings, dir.filePath(DeviceList::FileName), ports->factory());
        engine->start();
        QObject::connect(ports->modem(0), &ModemSimulator::recorded, engine.get(),
            [this](const QJsonObject &r) { sent << r.value(QStringLiteral("to")).toString(); });
    }
    const SendDispatcher &dispatcher() const { return engine->devices().dispatcher(); }
    // Device ticks, with the engine's one-second work every tenth.
    bool run(const std::function<bool()> &done, int maxTicks = 3000)
    {
        int n = 0;
        return SimulatedPorts::run(
            engine->devices(),
            [&] {
                if (++n % 10 == 0)
                    engine->tick();
                return done();
            },
            maxTicks);
    }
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
    QString counters(qint64 id) const
    {
        return TestSql::scalar(db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id })
            .toString();
    }
    int folder(qint64 id) const
    {
        return TestSql::scalar(db, "select Info_Sort from SJNote where ID=?", { id }).toInt();
    }
};

} // namespace

// The database server stopped and started again while devices send: sending pauses, the
// connection is opened anew by itself, and nothing is lost or sent twice; a program told to end
// while the server is gone keeps its answers in the journal, and the next start writes them before
// any number is handed out.
class TestServerOutage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_serverDir;
    PgTestServer m_server;

    void requireServer()
    {
        if (TestDataFolder::engine() != SqlEngine::Postgres)
            QSKIP("a server outage needs a database server");
        if (!m_server.skip().isEmpty())
            QSKIP(qPrintable(m_server.skip()));
    }

private slots:
    void initTestCase()
    {
        // A server of this test's own: the run's shared one serves other tests meanwhile.
        if (TestDataFolder::engine() == SqlEngine::Postgres)
            m_server = PgTestServer::start(m_serverDir.filePath(QStringLiteral("pg")), false);
    }

    void cleanupTestCase()
    {
        if (TestDataFolder::engine() == SqlEngine::Postgres)
            m_server.stop();
    }

    void sendingResumesAfterTheServerRestarts()
    {
        requireServer();
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        ServerRig rig(m_server);
        rig.startEngine(rig.db);
        QSignalSpy store(rig.engine.get(), &SendingEngine::storeStatusChanged);
        const QStringList all = numbers(20);
        const qint64 id = rig.queue(all);
        QVERIFY(rig.run([&] { return rig.sent.size() >= 5; }));

        QVERIFY(m_server.halt());
        QVERIFY(rig.run([&] { return !rig.dispatcher().storeWritable(); }));
        QCOMPARE(store.first().at(1).toString(), SendDispatcher::StorePausedText);
        QVERIFY(rig.dispatcher().connectionLost());
        // The devices finish the pieces they hold and get no new ones.
        QVERIFY(rig.run([&] { return rig.dispatcher().piecesInFlight() == 0; }));
        const qsizetype sentInOutage = rig.sent.size();
        rig.run([] { return false; }, 300);
        QCOMPARE(rig.sent.size(), sentInOutage);

        // Back by itself once the server is: the attempts come on the clock, each asks the server
        // from a worker thread first.
        QVERIFY(m_server.resume());
        QTRY_VERIFY_WITH_TIMEOUT((clock.advance(1000), rig.engine->tick(), rig.dispatcher().storeWritable()), 60000);
        QCOMPARE(store.last().at(0).toBool(), true);
        QCOMPARE(store.last().at(1).toString(), SendDispatcher::StoreBackText);
        QCOMPARE(rig.dispatcher().unrecordedResults(), 0);
        QVERIFY(rig.run([&] { return rig.folder(id) == Sent; }));
        rig.engine->tick();
        QStringList sent = rig.sent;
        sent.sort();
        QCOMPARE(sent, all);
        QCOMPARE(rig.counters(id), QStringLiteral("0,20,0"));
    }

    void stopDuringAnOutageSendsNothingAgain()
    {
        requireServer();
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        auto rig = std::make_unique<ServerRig>(m_server);
        rig->startEngine(rig->db);
        QSignalSpy done(rig->engine.get(), &SendingEngine::shutdownComplete);
        const QStringList all = numbers(12);
        const qint64 id = rig->queue(all);
        QVERIFY(rig->run([&] { return rig->sent.size() >= 3 && rig->dispatcher().piecesInFlight() == 1; }));

        // The server goes while a piece is in flight; the program is told to end (SIGTERM).
        QVERIFY(m_server.halt());
        rig->engine->beginShutdown();
        QVERIFY(rig->run([&] { return !done.isEmpty(); }));
        QCOMPARE(done.first().at(0).toBool(), true);
        const ResultJournal journal = ResultJournal::in(rig->dir.path());
        QVERIFY(!journal.read().isEmpty());
        const QStringList firstRun = rig->sent;
        rig->engine.reset();
        QVERIFY(m_server.resume());
        QVERIFY(Reconnector::reopen(rig->db));

        // The next start, as the program makes it: the journal is written before the numbers left
        // with devices go back to waiting, so the piece that went out is not sent again.
        Startup startup({ QStringLiteral("morvica"), QStringLiteral("--home"), rig->dir.path() });
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QVERIFY(!journal.exists());
        rig->startEngine(startup.database());
        QVERIFY(rig->run([&] { return rig->folder(id) == Sent; }));
        rig->engine->tick();
        rig->engine.reset();
        QStringList sent = rig->sent;
        sent.sort();
        QCOMPARE(sent, all);
        QVERIFY(firstRun.size() < all.size());
        QCOMPARE(rig->counters(id), QStringLiteral("0,12,0"));
    }

    // A crash while appending leaves a line cut short; a damaged disk, any line. Those are skipped,
    // the rest is written, and the journal goes once written.
    void damagedJournalLinesAreSkipped()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore::NewMessage m;
        m.sort = Queue;
        m.text = QStringLiteral("你好");
        const qint64 id = MessageStore(db).insertMessage(
            m, { { {}, QStringLiteral("13900000001"), {} }, { {}, QStringLiteral("13900000002"), {} } });
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=%1").arg(int(WithDevice))));
        auto idOf = [&](const char *number) {
            return TestSql::scalar(db, "select ID from NUM_INFO where HandSet_NO=?", { QLatin1String(number) })
                .toLongLong();
        };
        const qint64 first = idOf("13900000001");
        const qint64 second = idOf("13900000002");
        const ResultJournal journal = ResultJournal::in(dir.path());
        QVERIFY(journal.append({ { id, first, ResultJournal::Fate::Sent, 1778400000 } }));
        QByteArray damaged = ResultJournal::lineOf({ id, second, ResultJournal::Fate::Sent, 1778400001 });
        damaged[0] = damaged.at(0) == '9' ? '8' : '9';
        QFile file(journal.fileName());
        QVERIFY(file.open(QIODevice::Append));
        file.write("garbage\n" + damaged + "\n"
            + ResultJournal::lineOf({ id, second, ResultJournal::Fate::Failed, 1778400002 }).left(9));
        file.close();

        QStringList notes;
        QCOMPARE(journal.read(&notes).size(), 1);
        QCOMPARE(notes.size(), 3);
        QCOMPARE(journal.replay(db, QString()), 1);
        QVERIFY(!journal.exists());
        QCOMPARE(TestSql::scalar(db, "select SMS_State from NUM_INFO where ID=?", { first }).toInt(), int(SentOk));
        QCOMPARE(TestSql::scalar(db, "select SMS_State from NUM_INFO where ID=?", { second }).toInt(), int(WithDevice));
        QCOMPARE(TestSql::scalar(db, "select SEND_WF || ',' || SEND_YF from SJNote where ID=?", { id }).toString(),
            QStringLiteral("1,1"));
        // Appending after a line cut short keeps the new line whole.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ResultJournal::lineOf({ id, second, ResultJournal::Fate::Failed, 1 }).left(5));
        file.close();
        QVERIFY(journal.append({ { id, second, ResultJournal::Fate::Failed, 1778400003 } }));
        QCOMPARE(journal.read().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerOutage)
#include "tst_serveroutage.moc"
