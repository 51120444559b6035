// Several workstations on one database: one queue sent by all of them, each number exactly once; a
// workstation killed half-way whose numbers come back when its lease runs out; the scheduler's
// daily run and the day's greetings queued once however many programs tick; delivery reports found
// among the references of the workstation whose device sent the piece.
// On SQLite the workstations are connections to one file; with MORVICA_TEST_PG, a PostgreSQL
// database.

#include "DispatchRig.h"
#include "SimulatedModemSet.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/base/Clock.h"
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/devices/Scheduler.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"
#include "core/store/DeliveryStore.h"
#include "core/store/MessageStore.h"
#include "core/store/Workstation.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>

using TestSql::scalar;
using namespace MessageCodes;

namespace {

const QString MobileNet = QStringLiteral("移动GSM用户");
const QString UnicomNet = QStringLiteral("联通GSM用户");

// Half mobile numbers (139…), half Unicom GSM (130…).
QStringList mixedNumbers(int count)
{
    return DispatchRig::numbers(QStringLiteral("139"), count / 2)
        + DispatchRig::numbers(QStringLiteral("130"), count - count / 2);
}

qint64 queueMessage(QSqlDatabase db, const QStringList &numbers)
{
    MessageStore::NewMessage m;
    m.sort = Queue;
    m.text = QStringLiteral("店庆八折");
    QList<MessageStore::Recipient> recipients;
    for (const QString &n : numbers)
        recipients.append({ {}, n, {} });
    return MessageStore(db).insertMessage(m, recipients);
}

// Sends a number to any modem in records, counted per number.
void countSends(const QList<QJsonObject> &records, QHash<QString, int> &sends)
{
    for (const QJsonObject &o : records)
        if (o.value(QStringLiteral("result")).toString() == QLatin1String("ok"))
            ++sends[o.value(QStringLiteral("to")).toString()];
}

struct Counters
{
    qint64 unsent, sent, failed;
};

Counters countersOf(QSqlDatabase db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT SEND_WF, SEND_YF, SEND_Err FROM SJNote WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return { -1, -1, -1 };
    return { q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong() };
}

} // namespace

class TestWorkstations : public QObject
{
    Q_OBJECT

private slots:
    // Three workstations with a mobile and a Unicom device each send one message of 3,000
    // recipients from one queue.
    void threeWorkstationsSendOneQueueOnce()
    {
        constexpr int Recipients = 3000;
        DispatchRig first;
        QVERIFY(first.db.isOpen());
        first.dispatcher->setStation(QStringLiteral("A"));
        DispatchRig second(first.folder(), QStringLiteral("B"));
        DispatchRig third(first.folder(), QStringLiteral("C"));
        QVERIFY(second.db.isOpen() && third.db.isOpen());
        std::vector<DispatchRig *> rigs { &first, &second, &third };

        const QStringList numbers = mixedNumbers(Recipients);
        const qint64 id = queueMessage(first.db, numbers);
        QVERIFY(id > 0);
        for (DispatchRig *rig : rigs) {
            rig->addDevice(1, MobileNet);
            rig->addDevice(2, UnicomNet);
            rig->dispatcher->refreshQueueCount();
        }

        auto done = [&] {
            return first.stateCount(id, Waiting) == 0 && first.stateCount(id, WithDevice) == 0
                && first.scalar(QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { id }).toInt() == Sent;
        };
        bool finished = false;
        for (int round = 0; round < 20000 && !finished; ++round) {
            for (DispatchRig *rig : rigs)
                rig->tick();
            if (round % 50 == 0) {
                for (DispatchRig *rig : rigs)
                    rig->dispatcher->tick();
                finished = done();
            }
        }
        QVERIFY(finished);
        for (DispatchRig *rig : rigs)
            rig->dispatcher->tick();

        QHash<QString, int> sends;
        for (DispatchRig *rig : rigs) {
            int byThisOne = 0;
            for (const auto &[n, device] : rig->devices) {
                const QString prefix = n == 1 ? QStringLiteral("139") : QStringLiteral("130");
                for (const QJsonObject &o : device.sent) {
                    const QString to = o.value(QStringLiteral("to")).toString();
                    QVERIFY2(to.startsWith(prefix),
                        qPrintable(QStringLiteral("%1 sent by a device of the wrong network").arg(to)));
                }
                countSends(device.sent, sends);
                byThisOne += int(device.sent.size());
            }
            QVERIFY2(byThisOne > 0, "every workstation takes part");
        }
        QCOMPARE(sends.size(), Recipients);
        for (auto it = sends.cbegin(); it != sends.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 sent %2 times").arg(it.key()).arg(it.value())));
        QCOMPARE(first.stateCount(id, SentOk), Recipients);
        const Counters c = countersOf(first.db, id);
        QCOMPARE(c.unsent, 0);
        QCOMPARE(c.sent, qint64(Recipients));
        QCOMPARE(c.failed, 0);
    }

    // A workstation (morvica-headless on two simulated modems) killed with SIGKILL half-way: the
    // numbers it held stay its own while its lease runs, then the next workstation to start returns
    // them to the queue and sends them. Nothing is lost, the counters are exact, and a number is
    // sent twice at most when its modem had taken it as the program died.
    void killedWorkstationsNumbersReturn()
    {
        constexpr int Recipients = 400;
        TestDataFolder home;
        QSqlDatabase db = home.openDatabase();
        QVERIFY(db.isOpen());
        const bool shared = TestDataFolder::engine() == SqlEngine::Postgres;
        if (shared) {
            DatabaseSettings settings = DatabaseSettings::load(home.folder());
            settings.stationName = QStringLiteral("killed");
            QVERIFY(settings.save(home.folder()));
        }
        const QString ini = home.filePath(SystemSettings::FileName);
        SimulatedModemSet modems;
        QVERIFY(modems.start(home, { MobileNet, UnicomNet }));
        SystemSettings settings(ini);
        QVERIFY(settings.setGeneralFlag(QStringLiteral("AutoJoint"), true));
        QVERIFY(settings.save({ { QStringLiteral("AUTO_DAYNIGHT"), IniFile::fromFlag(false) } }));
        const QStringList numbers = mixedNumbers(Recipients);
        const qint64 id = queueMessage(db, numbers);
        QVERIFY(id > 0);
        auto results = [&] {
            return scalar(db,
                QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State IN (?, ?)"),
                { id, int(SentOk), int(SendFailed) })
                .toInt();
        };
        auto inFlight = [&] {
            return scalar(db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=?"),
                { id, int(WithDevice) })
                .toInt();
        };

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(
            QStringLiteral(HEADLESS_PROGRAM), { QStringLiteral("--home"), home.path(), QStringLiteral("--quiet") });
        QVERIFY(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Killed half-way, while its devices hold numbers.
        while (waited.elapsed() < 60000 && !(results() >= Recipients / 4 && inFlight() > 0))
            QThread::msleep(20);
        program.kill();
        QVERIFY(program.waitForFinished());
        const int heldAtDeath = inFlight();
        QVERIFY2(results() < Recipients, "the kill came before the end");
        QVERIFY(heldAtDeath > 0);

        DispatchRig next(home, QStringLiteral("next"));
        QVERIFY(next.db.isOpen());
        if (shared) {
            QVERIFY(Workstation(next.db, QStringLiteral("next"), 60).beat());
            // A third workstation is alive: no recount, the killed one's uncounted results are
            // added to the counters by themselves.
            QVERIFY(Workstation(next.db, QStringLiteral("third"), 60).beat());
            // Within its lease the killed workstation may still be alive: its numbers stay its own.
            MessageStore(next.db).startupRepair(Clock::now(), QStringLiteral("next"));
            QCOMPARE(next.stateCount(id, WithDevice), heldAtDeath);
            // Its lease ran out.
            QSqlQuery age(next.db);
            QVERIFY(age.exec(QStringLiteral("UPDATE SMS_Station SET Seen_At=Seen_At-1000 WHERE Station='killed'")));
            MessageStore(next.db).startupRepair(Clock::now(), QStringLiteral("next"));
        } else {
            MessageStore(next.db).startupRepair(Clock::now());
        }
        QCOMPARE(next.stateCount(id, WithDevice), 0);

        next.addDevice(1, MobileNet);
        next.addDevice(2, UnicomNet);
        next.dispatcher->refreshQueueCount();
        QVERIFY(next.tickUntil([&] { return results() == Recipients; }, 40000));
        next.dispatcher->tick();

        QHash<QString, int> sends;
        for (std::size_t i = 0; i < modems.size(); ++i)
            countSends(modems.at(i).records(), sends);
        for (const auto &[n, device] : next.devices)
            countSends(device.sent, sends);
        int extra = 0;
        for (const QString &n : numbers) {
            QVERIFY2(sends.value(n) >= 1, qPrintable(n + QStringLiteral(" was never sent")));
            extra += sends.value(n) - 1;
        }
        QVERIFY2(extra <= 2, qPrintable(QStringLiteral("%1 numbers sent again").arg(extra)));
        const Counters c = countersOf(next.db, id);
        QCOMPARE(c.unsent, 0);
        QCOMPARE(c.sent + c.failed, qint64(Recipients));
        QCOMPARE(c.sent, qint64(next.stateCount(id, SentOk)));
    }

    // Three programs tick with clocks a few seconds apart; the daily message is queued once, even
    // after the first run was sent at once, and the day's greetings go out once.
    void dailyRunAndGreetingsOnceWithThreePrograms()
    {
        TestDataFolder first;
        QSqlDatabase db = first.openDatabase();
        QVERIFY(db.isOpen());
        MessageStore::NewMessage daily;
        daily.readState = TimedDaily;
        daily.text = QStringLiteral("每日提醒");
        daily.timing = QDateTime(QDate(1899, 12, 30), QTime(9, 0));
        daily.userId = 1;
        const qint64 id = MessageStore(db).insertMessage(daily, { { {}, QStringLiteral("13912345678"), {} } });
        QVERIFY(id > 0);
        const QDate today(2024, 5, 3);
        QSqlQuery contact(db);
        QVERIFY(contact.exec(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Birthday,"
                                            " Link_Tel) VALUES (0, 0, '张三', '1990-05-03', '13900000001')")));

        struct Program
        {
            std::unique_ptr<TestDataFolder> folder;
            QString connection;
            QSqlDatabase db;
            std::unique_ptr<SystemSettings> settings;
            std::unique_ptr<Scheduler> scheduler;
        };
        std::vector<Program> programs(3);
        int queued = 0;
        for (Program &p : programs) {
            p.folder = std::make_unique<TestDataFolder>();
            p.connection = QUuid::createUuid().toString(QUuid::Id128);
            QString error;
            p.db = Database::openConfigured(first.folder(), &error, p.connection);
            QVERIFY2(p.db.isOpen(), qPrintable(error));
            p.settings = std::make_unique<SystemSettings>(p.folder->filePath(SystemSettings::FileName));
            QVERIFY(p.settings->save({ { QStringLiteral("AUTO_Birthday_BLESS"), IniFile::fromFlag(true) },
                { QStringLiteral("AUTO_Birthday_BLESS_INFO"), QStringLiteral("生日快乐") } }));
            p.settings->load();
            p.scheduler
                = std::make_unique<Scheduler>(p.db, p.settings.get(), p.folder->filePath(Scheduler::BirthdayFileName));
            p.scheduler->setOperator(1, QStringLiteral("系统管理员"), ListFilter::none());
            connect(p.scheduler.get(), &Scheduler::messageQueued, this, [&queued, id](qint64 m) {
                if (m == id)
                    ++queued;
            });
        }
        auto at = [today](const char *time) { return QDateTime(today, QTime::fromString(QLatin1String(time))); };
        programs[0].scheduler->tick(at("08:59:58"));
        programs[1].scheduler->tick(at("08:59:57"));
        programs[2].scheduler->tick(at("08:59:59"));
        programs[0].scheduler->tick(at("09:00:01"));
        QCOMPARE(queued, 1);
        // Sent at once; the others' clocks reach 9:00 only now.
        QSqlQuery sent(db);
        QVERIFY(sent.exec(QStringLiteral("UPDATE SJNote SET Info_Sort=%1 WHERE ID=%2").arg(int(Sent)).arg(id)));
        programs[1].scheduler->tick(at("09:00:00"));
        programs[2].scheduler->tick(at("09:00:04"));
        programs[1].scheduler->tick(at("09:00:05"));
        QCOMPARE(queued, 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { id }).toInt(), int(Sent));

        const qint64 greetings
            = scalar(db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE HandSet_NO='13900000001'")).toLongLong();
        QCOMPARE(greetings, 1);

        for (Program &p : programs) {
            p.scheduler.reset();
            p.db = QSqlDatabase();
            Database::close(p.connection);
        }
    }

    // Every workstation numbers its devices' ports from 1: a report is matched among the
    // references of the workstation whose device sent the piece.
    void reportsMatchTheirOwnWorkstation()
    {
        TestDataFolder folder;
        QSqlDatabase db = folder.openDatabase();
        QVERIFY(db.isOpen());
        const qint64 id = queueMessage(db, { QStringLiteral("13900000001"), QStringLiteral("13900000002") });
        const qint64 ofB
            = scalar(db, QStringLiteral("SELECT MIN(ID) FROM NUM_INFO WHERE NO_Relation=?"), { id }).toLongLong();
        const qint64 ofA
            = scalar(db, QStringLiteral("SELECT MAX(ID) FROM NUM_INFO WHERE NO_Relation=?"), { id }).toLongLong();
        DeliveryStore a(db);
        a.setStation(QStringLiteral("A"));
        DeliveryStore b(db);
        b.setStation(QStringLiteral("B"));
        const QDateTime now = QDateTime::currentDateTime();
        // B's piece first: the newer reference with that number is A's.
        QVERIFY(b.recordPiece(1, ofB, 7, QStringLiteral("13900000001"), 1, 1, now));
        QVERIFY(a.recordPiece(1, ofA, 7, QStringLiteral("13900000002"), 1, 1, now));
        QCOMPARE(b.applyReport(1, 7, QString(), 0, now), ofB);
        QCOMPARE(a.applyReport(1, 7, QString(), 0, now), ofA);
    }
};

QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
