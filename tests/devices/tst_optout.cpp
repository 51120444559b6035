/*
 * Checks the opt-out path from start to finish. It tests which replies count as unsubscribe words
 * and which words the settings refuse. It checks that a customer who replies with such a word is
 * listed and then skipped by later sends, that auto-replies are capped per number, that the
 * signature goes only on operator messages, and that the filter reloads after another connection
 * edits the list. Most tests build an EngineRig. The rig starts a SendingEngine on one simulated
 * GSM modem, feeds it incoming texts through deliver(), drives it with settle() until it is idle,
 * and reads what the modem recorded from its sent list.
 */
#include "FixedClock.h"
#include "ModemSimulator.h"
#include "SimulatedPorts.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/base/SystemSettings.h"
#include "core/base/UnsubscribeWords.h"
#include "core/devices/DeviceList.h"
#include "core/devices/IncomingMessages.h"
#include "core/devices/OptOutFilter.h"
#include "core/devices/SendingEngine.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/OptOutStore.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace MessageCodes;

namespace {

// A data folder with one GSM device that the engine connects at start, on a simulated modem.
struct EngineRig
{
    // The settings are filled in before the engine is made, so the engine starts with automatic
    // replies on, a fixed reply text and the given confirmation. The device file is written before
    // the engine is handed its path. settings can take dir.filePath in the initializer only
    // because dir is declared before it, and members are built in declaration order.
    explicit EngineRig(const QString &confirmation = QStringLiteral("您已成功退订。"))
        : settings(dir.filePath("SYSTEM_SET.ini"))
    {
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        // Automatic replies are on so that the tests can show two things: an unsubscribe word gets
        // the confirmation instead of AUTO_Restore_INFO, and the per-number cap ends an exchange
        // between two rigs.
        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("您好，已收到。");
        settings.OptOutReply = confirmation;
        db = dir.openDatabase();
        DeviceEntry device;
        device.typeText = QStringLiteral("GSM MODEM(模块)");
        device.speed = QStringLiteral("115200");
        device.centre = QStringLiteral("+8613800100500");
        DeviceList::write(dir.filePath(DeviceList::FileName), { device });
        engine = std::make_unique<SendingEngine>(db, &settings, dir.filePath(DeviceList::FileName), ports.factory());
        engine->start();
        // Every record the first simulated modem emits is appended to sent, in order. The modem is
        // also the context object, so the connection ends with it. sentTo() and the tests count
        // against this list.
        QObject::connect(modem(), &ModemSimulator::recorded, modem(), [this](const QJsonObject &r) { sent << r; });
    }

    ModemSimulator *modem() const { return ports.modem(0); }
    // Tests follow each deliver() with settle(), so the engine reads and handles the message
    // before anything is checked.
    void deliver(const QString &from, const QString &text)
    {
        // Stamped by the test's clock, as a service centre stamps it.
        modem()->control({ { "cmd", "deliver" }, { "from", from }, { "text", text },
            { "time", Clock::now().toString(Qt::ISODate) } });
    }
    // Runs the devices until nothing is queued and no device holds a number.
    bool settle()
    {
        // Each pass ticks the engine once, then asks whether it is idle and whether the modem
        // still stores an incoming message. Tests wrap this in QVERIFY, so a rig that never
        // settles fails the test.
        return SimulatedPorts::run(engine->devices(), [this] {
            engine->tick();
            return engine->isIdle() && modem()->storedCount() == 0;
        });
    }
    // Counts the recorded sends whose number and text both equal the arguments exactly. The number
    // is compared as the modem wrote it. After the opt-out test, for example, ("13912345678",
    // "您已成功退订。") gives 1 and the auto-reply text gives 0.
    int sentTo(const QString &number, const QString &text) const
    {
        int n = 0;
        for (const QJsonObject &r : sent)
            n += r["to"].toString() == number && r["text"].toString() == text;
        return n;
    }
    QVariant scalar(const QString &sql) { return TestSql::scalar(db, sql); }

    // The declaration order matters. dir must exist before settings reads its path. engine is
    // declared after db and settings, so it is destroyed before both of them.
    TestDataFolder dir;
    SystemSettings settings;
    QSqlDatabase db;
    SimulatedPorts ports;
    std::unique_ptr<SendingEngine> engine;
    QList<QJsonObject> sent;
};

} // namespace

class TestOptOut : public QObject
{
    Q_OBJECT
private slots:
    // The rows show how matching works. Full-width forms, case, surrounding spaces and marks, and
    // zero-width characters or a BOM are folded away, and traditional characters are accepted.
    // What is left must then equal one word in full. "TD please", "不要退订" and "TDTD" fail, and so
    // does a text that folds to nothing.
    void unsubscribeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::newRow("full-width TD") << QStringLiteral("ＴＤ") << true;
        QTest::newRow("spaces, lower case") << QStringLiteral(" td ") << true;
        QTest::newRow("Chinese") << QStringLiteral("退订") << true;
        QTest::newRow("single letter") << QStringLiteral("T") << true;
        QTest::newRow("line break") << QStringLiteral("t\n") << true;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000退定\u3000") << true;
        QTest::newRow("full stop after") << QStringLiteral("TD。") << true;
        QTest::newRow("space inside") << QStringLiteral("退 订") << true;
        QTest::newRow("zero-width space inside") << QStringLiteral("T\u200bD") << true;
        QTest::newRow("zero-width joiners, BOM") << QStringLiteral("\uFEFF退\u200c订\u200d") << true;
        QTest::newRow("traditional") << QStringLiteral("退訂") << true;
        QTest::newRow("traditional, marks") << QStringLiteral("「退訂！」") << true;
        QTest::newRow("full-width dots") << QStringLiteral("Ｔ．ｄ") << true;
        QTest::newRow("tilde, exclamation") << QStringLiteral("td~!!") << true;
        QTest::newRow("more than the word") << QStringLiteral("TD please") << false;
        QTest::newRow("word inside") << QStringLiteral("不要退订") << false;
        QTest::newRow("word doubled") << QStringLiteral("TDTD") << false;
        QTest::newRow("empty") << QStringLiteral("  ") << false;
        QTest::newRow("only marks") << QStringLiteral("\u200b。！") << false;
    }
    void unsubscribeWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, asks);
        // Matched against the default list. The next check shows that this list includes T, TD,
        // 退订, 退定, 取消 and N.
        QCOMPARE(UnsubscribeWords::matches(text, UnsubscribeWords::defaults()), asks);
        // The list as the settings file keeps it reads back the same, with either kind of comma.
        QCOMPARE(UnsubscribeWords::fromLine(QStringLiteral("T，TD,退订、退定,取消,N")), UnsubscribeWords::defaults());
    }

    // A single Chinese character such as 的, even inside quotation marks, is refused. Common
    // greetings are refused, also after folding (你 好！, full-width ｏｋ), and only marks count as
    // empty. Every default word gives None, so the single Latin letters T and N pass while 的 does
    // not.
    void refusedWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<UnsubscribeWords::Refusal>("refusal");
        using R = UnsubscribeWords::Refusal;
        QTest::newRow("的") << QStringLiteral("的") << R::SingleCharacter;
        QTest::newRow("是, with marks") << QStringLiteral("“是”") << R::SingleCharacter;
        for (const char *common : { "你好", "您好", "谢谢", "好的", "收到", "在吗" })
            QTest::newRow(common) << QString::fromUtf8(common) << R::CommonWord;
        QTest::newRow("你好, folded") << QStringLiteral("你 好！") << R::CommonWord;
        QTest::newRow("OK, full width") << QStringLiteral("ｏｋ") << R::CommonWord;
        QTest::newRow("only marks") << QStringLiteral("。\u200b") << R::Empty;
        for (const QString &word : UnsubscribeWords::defaults())
            QTest::newRow(qPrintable(QStringLiteral("default ") + word)) << word << R::None;
        QTest::newRow("two characters") << QStringLiteral("停发") << R::None;
        QTest::newRow("latin") << QStringLiteral("STOP") << R::None;
    }
    void refusedWords()
    {
        QFETCH(QString, word);
        QFETCH(UnsubscribeWords::Refusal, refusal);
        // problem() is checked on the line "TD," plus the word. It must report something exactly
        // when the word is refused, so one bad word marks the whole line and TD alone never does.
        QCOMPARE(UnsubscribeWords::refusal(word), refusal);
        QCOMPARE(UnsubscribeWords::problem(QStringLiteral("TD,") + word).isEmpty(),
            refusal == UnsubscribeWords::Refusal::None);
    }

    // A settings file that already holds refused words puts nobody on the list for them: they are
    // dropped when read (and logged); the words left still work, folded.
    void refusedWordsInTheFileAreDropped()
    {
        FixedClock clock(QStringLiteral("2024-05-06T10:00:00"));
        EngineRig rig;
        // The warning for dropped words must contain them as written. ignoreMessage makes the test
        // fail if that warning is not printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("你好,的,是")));
        QVERIFY(rig.settings.save({ { SystemSettings::OptOutWordsKey, QStringLiteral("你好,的,是") } }));
        // When every word in the file is refused, the list falls back to the defaults.
        QCOMPARE(rig.settings.OptOutWords, UnsubscribeWords::defaults());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("你好,的")));
        QVERIFY(rig.settings.save({ { SystemSettings::OptOutWordsKey, QStringLiteral("你好,STOP,的") } }));
        // When one word survives, only that word is kept. The defaults are not added back, so TD
        // would no longer unsubscribe.
        QCOMPARE(rig.settings.OptOutWords, QStringList { QStringLiteral("STOP") });

        const QString customer = QStringLiteral("13912345678");
        // Neither text is a listed word any more, so the customer stays off the list.
        rig.deliver(customer, QStringLiteral("你好"));
        rig.deliver(customer, QStringLiteral("的"));
        QVERIFY(rig.settle());
        QVERIFY(!OptOutStore(rig.db).contains(customer));
        // This folds to STOP: the spaces, the zero-width space and the full stop are dropped.
        rig.deliver(customer, QStringLiteral("S T\u200bO P。"));
        QVERIFY(rig.settle());
        QVERIFY(OptOutStore(rig.db).contains(customer));
    }

    // A customer answering "ＴＤ" is listed; the confirmation goes out once (also when asked
    // again); the next message skips that number, written another way, and reaches the others,
    // with the skipped one failed for that cause, once, and counted.
    void unsubscribeStopsTheNextSend()
    {
        FixedClock clock(QStringLiteral("2024-05-06T10:00:00"));
        EngineRig rig;
        const QString customer = QStringLiteral("13912345678");
        // A full-width ＴＤ folds to the default TD.
        rig.deliver(customer, QStringLiteral("ＴＤ"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.sentTo(customer, QStringLiteral("您已成功退订。")), 1);
        // The confirmation replaces the automatic reply; it is not sent as well.
        QCOMPARE(rig.sentTo(customer, rig.settings.AUTO_Restore_INFO), 0);
        // Looked up with a +86 prefix and spaces, yet found. The stored number is therefore
        // matched in a normalised form.
        QVERIFY(OptOutStore(rig.db).contains(QStringLiteral("+86 139 1234 5678")));
        // A second unsubscribe word and an ordinary question both come from the listed number.
        rig.deliver(customer, QStringLiteral("退订"));
        rig.deliver(customer, QStringLiteral("什么时候开门？"));
        QVERIFY(rig.settle());
        // Still one send: no second confirmation and no automatic reply to a listed number.
        QCOMPARE(rig.sent.size(), 1);

        MessageStore::NewMessage m;
        m.sort = Queue;
        m.text = QStringLiteral("本周六店庆。");
        // Three recipients. The middle one is the listed customer, written with country code 86.
        const qint64 id = MessageStore(rig.db).insertMessage(m,
            { { {}, QStringLiteral("13012345678"), {} }, { {}, QStringLiteral("8613912345678"), {} },
                { {}, QStringLiteral("13812345678"), {} } });
        QVERIFY(rig.settle());
        // Three in all: the earlier confirmation plus the two numbers that are not listed.
        QCOMPARE(rig.sent.size(), 3);
        QCOMPARE(rig.sentTo(QStringLiteral("13012345678"), m.text), 1);
        QCOMPARE(rig.sentTo(QStringLiteral("13812345678"), m.text), 1);
        // Written with its country code, the number is stored in its one form, and stopped.
        QCOMPARE(rig.scalar(QStringLiteral("select SMS_State || '/' || Fail_Cause from NUM_INFO"
                                           " where NO_Relation=%1 and HandSet_NO='13912345678'")
                                .arg(id))
                     .toString(),
            QStringLiteral("%1/%2").arg(int(SendFailed)).arg(int(OptedOut)));
        // The counters read 0/2/1: nothing left, two sent, and the listed number counted once as
        // an error. The message is still filed as Sent.
        QCOMPARE(rig.scalar(QStringLiteral("select SEND_WF || '/' || SEND_YF || '/' || SEND_Err || '/' || Info_Sort"
                                           " from SJNote where ID=%1")
                                .arg(id))
                     .toString(),
            QStringLiteral("0/2/1/%1").arg(int(Sent)));
    }

    // Two programs that answer every message automatically, each on its own modem, bridged so that
    // what one sends the other receives: the hourly cap ends the exchange; an hour later a number
    // is answered again.
    void autoRepliesCappedPerNumber()
    {
        FixedClock clock(QStringLiteral("2024-05-06T10:00:00"));
        EngineRig a;
        EngineRig b;
        const QString numberA = QStringLiteral("13800000001");
        const QString numberB = QStringLiteral("13800000002");
        // Each entry names the rig that should receive a text, together with that text.
        QList<std::pair<EngineRig *, QString>> inFlight;
        // What a's modem sends goes to b, and the connection below does the reverse. Both rigs
        // also keep their own sent lists.
        QObject::connect(a.modem(), &ModemSimulator::recorded, a.modem(), [&](const QJsonObject &r) {
            inFlight.append({ &b, r["text"].toString() });
        });
        QObject::connect(b.modem(), &ModemSimulator::recorded, b.modem(), [&](const QJsonObject &r) {
            inFlight.append({ &a, r["text"].toString() });
        });
        auto exchange = [&] {
            // Fifty rounds is the limit. An exchange that has not stopped by then returns false
            // and fails the test.
            for (int round = 0; round < 50; ++round) {
                if (!a.settle() || !b.settle())
                    return false;
                if (inFlight.isEmpty())
                    return true;
                // A message takes seconds to go across; the same text from the same number within
                // one second would count as the device reporting it again.
                clock.advance(5000);
                // std::exchange empties inFlight before delivering. The replies recorded during
                // the next settles then go into a fresh list.
                for (const auto &[to, text] : std::exchange(inFlight, {}))
                    to->deliver(to == &a ? numberB : numberA, text);
            }
            return false; // still answering each other
        };
        // a receives a greeting from B and replies; each reply triggers the other side's reply.
        // Each side must stop after exactly ReplyCap automatic replies.
        a.deliver(numberB, QStringLiteral("在吗"));
        QVERIFY(exchange());
        QCOMPARE(a.sentTo(numberB, a.settings.AUTO_Restore_INFO), a.settings.ReplyCap);
        QCOMPARE(b.sentTo(numberA, b.settings.AUTO_Restore_INFO), b.settings.ReplyCap);

        // One hour and one second later by the test clock, counted after the 5-second steps of the
        // exchange.
        clock.advance(3601 * 1000);
        a.deliver(numberB, QStringLiteral("在吗"));
        QVERIFY(a.settle());
        // One more reply than the cap shows that the count for that number has started again.
        QCOMPARE(a.sentTo(numberB, a.settings.AUTO_Restore_INFO), a.settings.ReplyCap + 1);
    }

    // The signature goes on the operators' messages only, once, and only when chosen.
    void signatureOnOperatorMessages_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString shop = QStringLiteral("本周六店庆。");
        QTest::newRow("off") << false << int(OperatorMessage) << shop << shop;
        // With the signature on, an operator message gets "回T退订" appended.
        QTest::newRow("on") << true << int(OperatorMessage) << shop << shop + QStringLiteral("回T退订");
        // Text that already ends with the signature is not signed twice.
        QTest::newRow("already signed") << true << int(OperatorMessage) << shop + QStringLiteral("回T退订")
                                        << shop + QStringLiteral("回T退订");
        // Automatic replies and scheduled messages are left as they are, even with the signature
        // on.
        QTest::newRow("auto-reply") << true << int(AutoReplyMessage) << shop << shop;
        QTest::newRow("birthday, memo") << true << int(ScheduledMessage) << shop << shop;
    }
    void signatureOnOperatorMessages()
    {
        QFETCH(bool, on);
        QFETCH(int, origin);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        EngineRig rig;
        // Set after the engine has started. The engine holds a pointer to these settings and sees
        // the change.
        rig.settings.OptOutSign = on;
        MessageStore::NewMessage m;
        m.sort = Queue;
        m.text = text;
        m.origin = origin;
        // insertMessage returns the new message's ID, which must be positive.
        QVERIFY(MessageStore(rig.db).insertMessage(m, { { {}, QStringLiteral("13012345678"), {} } }) > 0);
        QVERIFY(rig.settle());
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent.first()["text"].toString(), expected);
    }

    // Another program (a second connection, the list window of another workstation) takes numbers
    // off the list: the dispatcher's copy follows at its look at the table, also when the last
    // number goes and the table is empty.
    void listEmptiedElsewhereIsReloaded_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("one of two left") << QStringList { "13700001111", "13912345678" };
        QTest::newRow("the last one") << QStringList { "13912345678" };
    }
    void listEmptiedElsewhereIsReloaded()
    {
        QFETCH(QStringList, listed);
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        OptOutStore store(db);
        // Each number is new, so each add must report Added.
        for (const QString &number : listed)
            QCOMPARE(store.add(number, Clock::now(), QStringLiteral("退订"), ByMessage, QString()),
                OptOutStore::Added::Added);
        // The filter is built after the numbers are in the table, so it starts with all of them.
        OptOutFilter filter(db);
        QVERIFY(filter.listed(QStringLiteral("13912345678")));
        {
            QString error;
            // A second named connection to the same database file, standing in for another
            // program.
            QSqlDatabase other = Database::openConfigured(dir.folder(), &error, QStringLiteral("other program"));
            QVERIFY2(other.isOpen(), qPrintable(error));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM SMS_OptOut WHERE OptOut_Number = '13912345678'")));
            QCOMPARE(q.numRowsAffected(), 1);
        }
        Database::close(QStringLiteral("other program"));
        // The filter sees the change only at checkTable(). In the last-one row the table is now
        // empty and the filter must still drop the number.
        filter.checkTable();
        QVERIFY(!filter.listed(QStringLiteral("13912345678")));
        // Size 1 for the first row and 0 for the last.
        QCOMPARE(filter.size(), listed.size() - 1);
    }
};

QTEST_GUILESS_MAIN(TestOptOut)
#include "tst_optout.moc"
