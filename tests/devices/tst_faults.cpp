#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/SendingEngine.h"
#include "core/driver/SmsSDK.h"
#include "core/store/MessageStore.h"

#include "FixedClock.h"
#include "ModemSimulator.h"
#include "SimulatedPorts.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

// The sending engine against a simulated modem that misbehaves as modems in the field do. Whatever
// the modem does, every number ends sent exactly once or recorded failed, no number goes out more
// often than the device's resend count allows, and every received message is filed once.
class TestFaults : public QObject
{
    Q_OBJECT

public:
    // What the run must come to.
    enum class Outcome {
        Done, // the message left the queue, every number with a result
        Held, // the device cannot work (no SIM): nothing goes out, nothing is lost
    };
    Q_ENUM(Outcome)

private:
    static constexpr int Resend = 1;
    static constexpr int Numbers = 12;
    static constexpr int Deliveries = 4;
    static constexpr int MaxRounds = 20000;
    // The engine's own work runs once a second, the drivers' ticks every 100 ms.
    static constexpr int RoundsPerEngineTick = 10;
    static constexpr int TickMs = 100;

private slots:
    void engineAgainstFaultyModem_data()
    {
        QTest::addColumn<int>("kind");
        // Control commands for the modem the device connects to first.
        QTest::addColumn<QList<QJsonObject>>("setup");
        // Rounds between two status lines of the modem's own (0: none).
        QTest::addColumn<int>("statusEvery");
        // The round at which the modem vanishes (0: never), and the round at which it is back.
        QTest::addColumn<int>("vanishAt");
        QTest::addColumn<int>("backAt");
        // Received messages are announced in the middle of a send rather than at once.
        QTest::addColumn<bool>("deliverDuringSend");
        QTest::addColumn<Outcome>("outcome");

        using L = QList<QJsonObject>;
        // clang-format off
        //                                          kind setup                                                   status vanish back during  outcome
        QTest::newRow("clean")                       << 0 << L {}                                                      << 0 << 0   << 0   << false << Outcome::Done;
        QTest::newRow("send errors")                 << 0 << L { { { "cmd", "error" }, { "code", 500 }, { "count", 3 } } } << 0 << 0 << 0 << false << Outcome::Done;
        QTest::newRow("status line before answers")  << 0 << L { { { "cmd", "unsolicited" }, { "before", true } } }      << 0 << 0   << 0   << false << Outcome::Done;
        QTest::newRow("status line after the prompt") << 0 << L { { { "cmd", "unsolicited" }, { "text", "^MODE:5,4" }, { "afterPrompt", true } } } << 0 << 0 << 0 << false << Outcome::Done;
        QTest::newRow("status lines at an interval") << 0 << L { { { "cmd", "unsolicited" }, { "text", "^RSSI:17" } } } << 3 << 0   << 0   << false << Outcome::Done;
        QTest::newRow("CDMA with status lines")      << 1 << L { { { "cmd", "unsolicited" }, { "text", "^RSSI:9" }, { "before", true } } } << 5 << 0 << 0 << false << Outcome::Done;
        QTest::newRow("deliveries during sends")     << 0 << L {}                                                      << 0 << 0   << 0   << true  << Outcome::Done;
        QTest::newRow("hung for one send")           << 0 << L { { { "cmd", "hang" }, { "count", 1 } } }               << 0 << 0   << 0   << false << Outcome::Done;
        QTest::newRow("hung until ESC")              << 0 << L { { { "cmd", "hang" } } }                               << 0 << 0   << 0   << false << Outcome::Done;
        QTest::newRow("hung, ESC unanswered")        << 0 << L { { { "cmd", "hang" }, { "count", 2 } }, { { "cmd", "escape" }, { "answer", false } } } << 0 << 0 << 0 << false << Outcome::Done;
        QTest::newRow("listing fails")               << 0 << L { { { "cmd", "readError" }, { "code", 500 }, { "count", 1 } } } << 0 << 0 << 0 << false << Outcome::Done;
        QTest::newRow("vanishes and comes back")     << 0 << L {}                                                      << 0 << 150 << 250 << false << Outcome::Done;
        QTest::newRow("no SIM")                      << 0 << L { { { "cmd", "sim" }, { "state", "absent" } } }         << 0 << 0   << 0   << false << Outcome::Held;
        QTest::newRow("SIM PIN required")            << 0 << L { { { "cmd", "sim" }, { "state", "pin" } } }            << 0 << 0   << 0   << false << Outcome::Held;
        // clang-format on
    }

    void engineAgainstFaultyModem()
    {
        QFETCH(int, kind);
        QFETCH(QList<QJsonObject>, setup);
        QFETCH(int, statusEvery);
        QFETCH(int, vanishAt);
        QFETCH(int, backAt);
        QFETCH(bool, deliverDuringSend);
        QFETCH(Outcome, outcome);

        FixedClock clock(QStringLiteral("2026-05-11T09:00:00"));
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        QSqlDatabase db = dir.openDatabase();
        DeviceEntry device;
        device.typeText = kind == 1 ? DeviceEntry::CdmaType : QStringLiteral("GSM MODEM(模块)");
        device.typeCode = DeviceEntry::typeCodeFor(device.typeText);
        device.speed = QStringLiteral("115200");
        device.centre = QStringLiteral("+8613800100500");
        device.resendText = QString::number(Resend);
        device.reconnectText = QStringLiteral("3");
        QVERIFY(DeviceList::write(dir.filePath(DeviceList::FileName), { device }));

        QStringList numbers;
        QList<MessageStore::Recipient> recipients;
        for (int i = 0; i < Numbers; ++i) {
            numbers << QStringLiteral("%1%2").arg(kind == 1 ? "1331234" : "1391234").arg(i, 4, 10, QLatin1Char('0'));
            recipients.append({ QStringLiteral("客户"), numbers.last(), {} });
        }
        MessageStore store(db);
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("您好，本周六店庆，全场八折。");
        const qint64 id = store.insertMessage(m, recipients);
        QVERIFY(id > 0);

        SimulatedPorts ports(kind, SimulatedPorts::Reconnection::SameModem);
        SendingEngine engine(db, &settings, dir.filePath(DeviceList::FileName), ports.factory());
        engine.start();
        QCOMPARE(ports.count(), 1);
        for (const QJsonObject &command : setup)
            ports.modem(0)->control(command);
        auto current = [&ports] { return ports.modem(ports.count() - 1); };
        for (int i = 0; i < Deliveries; ++i) {
            QJsonObject delivery { { "cmd", "deliver" }, { "from", QStringLiteral("1380013800%1").arg(i) },
                { "text", QStringLiteral("第%1条来信").arg(i + 1) } };
            if (deliverDuringSend)
                delivery["duringSend"] = true;
            current()->control(delivery);
        }

        // What the modem took, per number: answered with success, and taken at all. A device that
        // reconnects finds the same modem; watching every modem made keeps the count honest anyway.
        QHash<QString, int> accepted;
        QHash<QString, int> submitted;
        int watched = 0;
        auto watchNewModems = [&] {
            for (; watched < ports.count(); ++watched) {
                connect(ports.modem(watched), &ModemSimulator::recorded, this, [&](const QJsonObject &r) {
                    const QString to = r["to"].toString();
                    if (r["submitted"].toBool())
                        ++submitted[to];
                    if (r["result"].toString() == QLatin1String("ok"))
                        ++accepted[to];
                });
            }
        };

        auto inboxRows = [&] {
            return TestSql::scalar(
                db, QStringLiteral("select count(*) from SJNote where Info_Sort=?"), { int(MessageCodes::Inbox) })
                .toInt();
        };
        auto finished = [&] { return inboxRows() == Deliveries && engine.queueCount() == 0 && engine.isIdle(); };
        // Rounds of 100 ms: the fault of the round, every device's tick (the start-up tick while a port
        // starts up), and the engine's one-second work every tenth round.
        int round = 0;
        for (; round < MaxRounds && !(outcome == Outcome::Done && finished()); ++round) {
            watchNewModems();
            if (statusEvery > 0 && round % statusEvery == 0)
                current()->control({ { "cmd", "unsolicited" } });
            if (vanishAt > 0 && round == vanishAt)
                current()->control({ { "cmd", "vanish" } });
            if (backAt > 0 && round == backAt)
                current()->control({ { "cmd", "back" } });
            SimulatedPorts::tickDevices(engine.devices());
            if (round % RoundsPerEngineTick == 0)
                engine.tick();
            clock.advance(TickMs);
            // Devices dropped inside a tick are deleted later, as in the program's event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        watchNewModems();
        const QByteArray where = QStringLiteral("after %1 rounds, %2 modems").arg(round).arg(ports.count()).toUtf8();

        QHash<QString, int> states;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select HandSet_NO, SMS_State from NUM_INFO where NO_Relation=?"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        while (q.next())
            states.insert(q.value(0).toString(), q.value(1).toInt());
        QCOMPARE(states.size(), Numbers);

        for (const QString &n : std::as_const(numbers)) {
            const QByteArray about = n.toUtf8() + ' ' + where;
            QVERIFY2(submitted.value(n) <= 1 + Resend, about);
            if (outcome == Outcome::Held) {
                QVERIFY2(submitted.value(n) == 0, about);
                QVERIFY2(states.value(n) == MessageCodes::Waiting, about);
                continue;
            }
            const int state = states.value(n);
            QVERIFY2(state == MessageCodes::SentOk || state == MessageCodes::SendFailed,
                about + " state " + QByteArray::number(state));
            QVERIFY2(accepted.value(n) == (state == MessageCodes::SentOk ? 1 : 0),
                about + " accepted " + QByteArray::number(accepted.value(n)));
        }
        if (outcome == Outcome::Held) {
            const QString state = engine.devices().entries().first().state;
            QVERIFY2(state.contains(QLatin1String("SIM")), qPrintable(state));
            return;
        }
        QVERIFY2(finished(), where);
        QCOMPARE(inboxRows(), Deliveries);
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select Info_Sort from SJNote where ID=?"), { id }).toInt(),
            int(MessageCodes::Sent));
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
