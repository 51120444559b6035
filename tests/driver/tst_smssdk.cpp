/*
 * Tests SmsSDK against a ScriptedSerialPort. Each test builds a Harness, which owns the driver and
 * sends every port write to a responder: a fixed lambda, a ModemSimulator, or a scripted answer
 * function. The responder's bytes come back as port input. Time only moves when Harness::run is
 * called, one driver tick per step, so counts of ticks stand in for seconds. The driver's signals
 * are recorded in order as Event values, and most tests follow the same pattern: connectNow, drain
 * the start-up commands and events, act on the driver, run ticks, then compare the commands
 * written, the status texts and the results.
 */
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"

#include "FixedClock.h"
#include "ModemSimulator.h"

#include <QTest>

namespace {

// A single ESC byte. cleanAnswer answers it with OK, and the hung-modem test expects it written
// after each text the modem never answered.
const QByteArray Esc("\x1b");
// A message from 13800138000, "收到，谢谢！", as a modem gives it to AT+CMGR.
const QByteArray ReadAnswer(
    "\r\n+CMGR: 0,,32\r\n0891683108100005F0040D91683108108300F00008622131409561230C65365230FF0C8C228C"
    "22FF01\r\n\r\nOK\r\n");

// What a modem that works says to each command the driver writes.
QByteArray cleanAnswer(const QByteArray &written)
{
    // A send command is answered with only the prompt, so the driver must then write the body.
    if (written.startsWith("AT+CMGS="))
        return "\r\n> ";
    // A write ending in 0x1A (Ctrl-Z) is the body of a send, and gets a +CMGS reference followed
    // by OK.
    if (written.endsWith('\x1a'))
        return "\r\n+CMGS: 5\r\n\r\nOK\r\n";
    if (written == Esc)
        return "\r\nOK\r\n";
    // Every read gets the same ReadAnswer whatever index it asks for, so any announced index
    // yields that one message.
    if (written.startsWith("AT+CMGR="))
        return ReadAnswer;
    // Start-up commands, deletes and anything else not matched above get a plain OK.
    return "\r\nOK\r\n";
}

// The start-up commands of a GsmPhone harness with its default service centre, in the order a
// clean modem sees them.
const QStringList CleanStart { "ATe", "AT+CMGF=0", "AT+CSCA=\"+8613800100500\"", "AT+CPMS=\"SM\"", "AT+CMGL=4",
    "AT+CNMI=1,1,0,2,1" };
// The exact body the driver writes for the tests' standard "Hi #N#" send with the name filled in.
// It is compared byte for byte, never rebuilt here.
const QString SentPdu = QStringLiteral("0011000D91683119325476F800080B0A0048006900205F204E09\x1a");

// One recorded signal. What a, b and text hold depends on kind.
struct Event
{
    QString kind; // "result", "fettle", "incept"
    // For a result this is the message id; for a fettle it is the LinkState as an integer.
    qint64 a = 0;
    // For a result, the SendResult as an integer; tests compare it to raw numbers or to cast enum
    // values.
    qint64 b = 0;
    // For a fettle, the status text; for an incept, sender and text joined by '|'.
    QString text;
};

// One driver on a scripted port, with every event it raises in order.
class Harness
{
public:
    // The port is created here and its ownership moves into SmsSDK; only a raw pointer stays
    // behind for scripting. The device kind is set before anything starts because it selects the
    // command set, and S_SmsC is the value the GsmPhone start-up sends in AT+CSCA.
    explicit Harness(DeviceKind kind = DeviceKind::GsmPhone)
    {
        auto port = std::make_unique<ScriptedSerialPort>();
        // The pointer must be taken before the move. It stays valid only as long as sdk owns the
        // port.
        m_port = port.get();
        sdk = std::make_unique<SmsSDK>(std::move(port));
        sdk->S_Equipment = kind;
        sdk->S_SmsC = QStringLiteral("+8613800100500");
        QObject::connect(sdk.get(), &SmsSDK::SmsSendResult, [this](qint64 id, SendResult r) {
            // Idle polls (id 0 with IdlePoll) only bump a counter, so result events hold real
            // sends. connectsWithSixCommandsInOrder checks that there is one poll per idle tick.
            if (id != 0 || r != SendResult::IdlePoll)
                events.append({ QStringLiteral("result"), id, qint64(r), {} });
            else
                ++idlePolls;
        });
        QObject::connect(sdk.get(), &SmsSDK::ComFettle, [this](LinkState lamp, const QString &t) {
            events.append({ QStringLiteral("fettle"), qint64(lamp), 0, t });
        });
        QObject::connect(
            sdk.get(), &SmsSDK::InceptSMS, [this](const QString &from, const QString &text, const QDateTime &) {
                // The date is dropped. Joining sender and text with '|' lets a test check both in
                // one string comparison.
                events.append({ QStringLiteral("incept"), 0, 0, from + QLatin1Char('|') + text });
            });
    }

    // Answers like a modem, through the simulator's protocol code.
    void useSimulator()
    {
        // The simulator takes the device kind from the driver, so the kind must already be set,
        // which the constructor guarantees.
        sim = std::make_unique<ModemSimulator>(int(sdk->S_Equipment));
        // Sets the simulator's delay control to 0 ms, so its answers are not held back.
        sim->control({ { "cmd", "delay" }, { "ms", 0 } });
        QObject::connect(sim.get(), &ModemSimulator::output, [this](const QByteArray &b) { m_port->pushInput(b); });
        // This closes the loop: each driver write is fed to the simulator, and whatever it outputs
        // is pushed back as port input.
        m_port->setResponder([this](const QByteArray &b) { sim->feed(b); });
    }

    ScriptedSerialPort &port() { return *m_port; }

    // Answers like a clean modem, through `answer` (which may add lines or split the answer into
    // reads: every chunk after the first arrives one tick later).
    void useScript(std::function<QList<QByteArray>(const QByteArray &)> answer)
    {
        // The first chunk is pushed at once and the rest are queued in pending, which run()
        // releases one per tick. An empty list means silence: nothing is pushed or queued.
        m_port->setResponder([this, answer](const QByteArray &written) {
            const QList<QByteArray> chunks = answer(written);
            if (!chunks.isEmpty())
                m_port->pushInput(chunks.first());
            // Appended, not replaced, so chunks from a later write queue behind any still waiting
            // from an earlier one.
            pending += chunks.mid(1);
        });
    }

    // Runs n ticks of whichever timer is running.
    void run(int n)
    {
        // The loop stops early once the driver is no longer running, so ticks asked for after a
        // drop do nothing.
        for (int i = 0; i < n && sdk->isRunning(); ++i) {
            // A queued chunk is pushed before the tick, so that same tick already sees it.
            if (!pending.isEmpty())
                m_port->pushInput(pending.takeFirst());
            // Start-up is driven through tickStop; once it is over, the normal tick takes over.
            if (sdk->isStartingUp())
                sdk->tickStop();
            else
                sdk->tick();
        }
    }

    void start()
    {
        sdk->setEnabled(true);
        // Enabling alone only prepares the driver; these seven ticks carry it up to its first
        // command.
        run(1 + 6); // open, five pauses, first command
    }

    bool connectNow()
    {
        start();
        // Polls one tick at a time, up to 200, until the connected text appears. It returns false
        // instead of looping forever on a device that never connects.
        for (int i = 0; i < 200 && !connected(); ++i)
            run(1);
        return connected();
    }

    bool connected() const
    {
        // Scans every recorded event, so clearing events makes this false again. Reconnect tests
        // rely on that to wait for a fresh ConnectedText.
        for (const Event &e : events)
            if (e.kind == QLatin1String("fettle") && e.text == SmsSDK::ConnectedText)
                return true;
        return false;
    }

    QStringList commands()
    {
        QStringList out;
        // takeWrites drains the port, so each call returns only what was written since the
        // previous one. Tests call commands() just to discard start-up writes. Carriage returns
        // are removed so "ATe\r" compares as "ATe".
        for (const QByteArray &w : m_port->takeWrites())
            out << QString::fromLatin1(w).remove(QLatin1Char('\r'));
        return out;
    }

    QList<Event> take(const QString &kind)
    {
        QList<Event> out;
        // Filters without removing anything: events stay until a test clears them, so calling take
        // twice returns the same list.
        for (const Event &e : std::as_const(events))
            if (e.kind == kind)
                out << e;
        return out;
    }

    QStringList texts()
    {
        QStringList out;
        // Status texts in signal order, empty ones included, which refusedReadsAreSkipped relies
        // on.
        for (const Event &e : take(QStringLiteral("fettle")))
            out << e.text;
        return out;
    }

    // Public, so tests can set the driver's S_ fields and call its methods directly.
    std::unique_ptr<SmsSDK> sdk;
    std::unique_ptr<ModemSimulator> sim;
    // Chunks from a scripted answer waiting for their tick, oldest first.
    QList<QByteArray> pending;
    QList<Event> events;
    // Counts the idle polls that the result handler keeps out of events.
    int idlePolls = 0;

private:
    // Non-owning; the port itself belongs to sdk.
    ScriptedSerialPort *m_port = nullptr;
};

} // namespace

// Each private slot is one test case, and a slot ending in _data supplies the rows for the slot of
// the same name without it.
class TestSmsSDK : public QObject
{
    Q_OBJECT

private slots:
    void connectsWithSixCommandsInOrder()
    {
        Harness h;
        // Every write is answered OK, so any difference in the command list comes from the driver
        // alone.
        h.port().setResponder([&h](const QByteArray &) { h.port().pushInput("\r\nOK\r\n"); });
        QVERIFY(h.connectNow());
        QCOMPARE(h.commands(),
            QStringList({ "ATe", "AT+CMGF=0", "AT+CSCA=\"+8613800100500\"", "AT+CPMS=\"SM\"", "AT+CMGL=4",
                "AT+CNMI=1,1,0,2,1" }));
        // Each step of the start-up reports its own text, several with growing dots, ending with
        // the connected text.
        QCOMPARE(h.texts(),
            QStringList({ "初始化计算机COM口中……", "初始化计算机COM口中………", "初始化计算机COM口中…………",
                "初始化计算机COM口中……………", "初始化计算机COM口中………………", "与GSM/CDMA设备建立连接中……",
                "与GSM/CDMA设备建立连接中…………", "设置GSM/CDMA设备通信参数中…………", "正在设置GSM/CDMA设备中的内存区……",
                "正在读取GSM/CDMA设备中已存短信…………", "启动GSM/CDMA设备即时接收短信功能…………", "GSM/CDMA设备已连接" }));
        // Counted only after connecting, so the three extra ticks must add exactly three polls.
        const int polls = h.idlePolls;
        h.run(3);
        QCOMPARE(h.idlePolls, polls + 3); // an idle driver asks for work on every tick
    }

    void commandsByKind()
    {
        // A CDMA modem gets a different set of six commands, in the same order as the GSM ones.
        Harness cdma(DeviceKind::CdmaModem);
        cdma.port().setResponder([&cdma](const QByteArray &) { cdma.port().pushInput("\r\nOK\r\n"); });
        QVERIFY(cdma.connectNow());
        QCOMPARE(cdma.commands(),
            QStringList(
                { "ATe0", "AT+CMGF=1", "AT+WSCL=6,4", "AT+CPMS=\"SM\"", "AT+CMGL=\"ALL\"", "AT+CNMI=2,1,0,1" }));
        Harness nokia(DeviceKind::NokiaPhone);
        nokia.port().setResponder([&nokia](const QByteArray &) { nokia.port().pushInput("\r\nOK\r\n"); });
        QVERIFY(nokia.connectNow());
        // For the Nokia phone only the fifth command (the listing) is checked.
        QCOMPARE(nokia.commands().at(4), QStringLiteral("AT+CMGL"));
    }

    void echoFailureIsNotFatal()
    {
        Harness h;
        // Only the echo command fails; everything else is OK.
        h.port().setResponder(
            [&h](const QByteArray &b) { h.port().pushInput(b.startsWith("ATe") ? "\r\nERROR\r\n" : "\r\nOK\r\n"); });
        QVERIFY(h.connectNow());
        const QStringList commands = h.commands();
        // Four echo commands followed by AT+CMGF=0 at index 4 show that once the retries are used
        // up, start-up goes on.
        QCOMPARE(commands.count("ATe"), 4); // first try and three retries
        QCOMPARE(commands.at(4), QStringLiteral("AT+CMGF=0"));
    }

    void silentDeviceTimesOut()
    {
        // No responder is set, so nothing the driver writes is ever answered.
        Harness h;
        h.start();
        h.run(25);
        QVERIFY(!h.sdk->isRunning());
        QCOMPARE(
            h.texts().last(), QStringLiteral("连接设备超时，可能是设置“端口”/“速率”错误 或 连接线接触不良。请检查"));
        // The final fettle's lamp value is 0.
        QCOMPARE(h.take("fettle").last().a, 0);
    }

    void portErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("in use") << int(SerialPort::OpenError::InUse) << SmsSDK::PortInUseText;
        QTest::newRow("missing") << int(SerialPort::OpenError::NotFound) << SmsSDK::PortMissingText;
        // The Other error wraps the port's own error string in PortOpenFailText, using the same
        // string portErrors passes to setOpenError.
        QTest::newRow("not a serial line")
            << int(SerialPort::OpenError::Other) << SmsSDK::PortOpenFailText.arg("Inappropriate ioctl for device");
    }
    void portErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        Harness h;
        // The open error must be set before start, because opening happens on the first tick.
        h.port().setOpenError(SerialPort::OpenError(error), QStringLiteral("Inappropriate ioctl for device"));
        h.start();
        QVERIFY(!h.sdk->isRunning());
        // Only one status text appears: the failure, with no start-up progress before it.
        QCOMPARE(h.texts(), QStringList({ text }));
    }

    void readsAndDeletesAnnouncedMessages()
    {
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        // Start-up writes and events are discarded so only the delivery traffic is compared.
        h.commands();
        h.events.clear();
        // Two messages arrive at once: both are read, then both deleted.
        h.sim->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "第一条" } });
        h.sim->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "第二条" } });
        h.run(30);
        // Both reads come before both deletes, in the order the messages were delivered.
        QCOMPARE(h.commands(), QStringList({ "AT+CMGR=1", "AT+CMGR=2", "AT+CMGD=1", "AT+CMGD=2" }));
        const QList<Event> in = h.take("incept");
        QCOMPARE(in.size(), 2);
        QCOMPARE(in[0].text, QStringLiteral("13800138000|第一条"));
        QVERIFY(h.texts().contains(QStringLiteral("收到来自“13800138000”的短信")));
    }

    void storedMessagesAreListedAndDeletedAtStart()
    {
        // The clock is pinned for the whole loop; each kind gets its own fresh harness and
        // simulator.
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        for (DeviceKind kind : { DeviceKind::GsmPhone, DeviceKind::CdmaModem }) {
            Harness h(kind);
            h.useSimulator();
            // Stored before connecting, so the message is reported by the start-up listing and
            // never announced.
            h.sim->control({ { "cmd", "store" },
                { "from", kind == DeviceKind::CdmaModem ? "13312345678" : "13912345678" }, { "text", "不要回复" } });
            QVERIFY(h.connectNow());
            const QList<Event> in = h.take("incept");
            QCOMPARE(in.size(), 1);
            // Only the part after '|' is compared, since the sender string may differ between
            // device kinds.
            QCOMPARE(in[0].text.section('|', 1), QStringLiteral("不要回复"));
            QVERIFY(h.commands().contains(QStringLiteral("AT+CMGD=1")));
            // A stored count of 0 shows the delete reached the simulator's store, not just the
            // port.
            QCOMPARE(h.sim->storedCount(), 0);
        }
    }

    // A message its host could not store (listed at start-up or announced later) is neither deleted
    // nor read again; the next start-up listing reports it again.
    void keptMessagesStayOnTheDevice()
    {
        Harness h;
        h.useSimulator();
        bool keep = true;
        // keepOnDevice is called from inside the InceptSMS handler itself, while keep is true.
        QObject::connect(h.sdk.get(), &SmsSDK::InceptSMS, [&] {
            if (keep)
                h.sdk->keepOnDevice();
        });
        h.sim->control({ { "cmd", "store" }, { "from", "13912345678" }, { "text", "早就到了" } });
        QVERIFY(h.connectNow());
        h.sim->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "刚到" } });
        h.run(40);
        QStringList commands = h.commands();
        // Only the announced message needs a read; the stored one came with the listing. Neither
        // is read a second time.
        QCOMPARE(commands.filter("AT+CMGR=").size(), 1);
        QVERIFY(commands.filter("AT+CMGD=").isEmpty());
        QCOMPARE(h.take("incept").size(), 2);
        // Both messages are still in the simulator's store.
        QCOMPARE(h.sim->storedCount(), 2);
        // The host says why; the driver does not claim it received them.
        QVERIFY(h.texts().filter(QStringLiteral("收到来自")).isEmpty());

        keep = false;
        // Cutting and reconnecting runs the start-up listing again.
        h.sdk->CutJoint(SmsSDK::DisconnectedText);
        // Events are cleared so connectNow waits for a new connected text.
        h.events.clear();
        QVERIFY(h.connectNow());
        commands = h.commands();
        // With keep now false, both stored indexes are deleted during the second start-up.
        QVERIFY(commands.contains("AT+CMGD=1") && commands.contains("AT+CMGD=2"));
        QCOMPARE(h.take("incept").size(), 2);
        QCOMPARE(h.sim->storedCount(), 0);
    }

    // Columns: the +CMS error code the simulator returns ("" for none), S_AutoTautologySend, the
    // raw result value, how many times the send command is written, whether the driver still runs,
    // and the last status text.
    void sendResults_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("resends");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sends");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("accepted") << "" << 2 << 1 << 1 << true << "“张三”短信息（成功发送）";
        // Error 21 sends once despite two resends allowed, so it is never retried.
        QTest::newRow("invalid number") << "21" << 2 << 3 << 1 << true << "“张三”短信息（发送失败“号码无效”）";
        // Error 500 with two resends gives 1 + 2 = 3 sends, then a single result.
        QTest::newRow("500 twice resent") << "500" << 2 << 2 << 3 << true << "“张三”短信息（发送失败）";
        // Error 330 with no resends stops the driver.
        QTest::newRow("330 drops") << "330" << 0 << 2 << 1 << false
                                   << "（设备已断开）发送短信息失败，可能是“短信息服务中心号码”设置错误，请更正。";
    }
    void sendResults()
    {
        QFETCH(QString, answer);
        QFETCH(int, resends);
        QFETCH(int, result);
        QFETCH(int, sends);
        QFETCH(bool, stays);
        QFETCH(QString, lastText);
        Harness h;
        h.useSimulator();
        h.sdk->S_AutoTautologySend = qint16(resends);
        QVERIFY(h.connectNow());
        if (!answer.isEmpty())
            h.sim->control({ { "cmd", "error" }, { "code", answer.toInt() }, { "count", 100 } });
        h.commands();
        h.events.clear();
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(60);
        const QList<Event> results = h.take("result");
        // However many tries are made, exactly one result is reported.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].a, 42);
        QCOMPARE(results[0].b, result);
        const QStringList commands = h.commands();
        QCOMPARE(commands.count("AT+CMGS=25"), sends);
        // The same PDU each time, with the name in place of #N#.
        QCOMPARE(commands.count("0011000D91683119325476F800080B0A0048006900205F204E09\x1a"), sends);
        QCOMPARE(h.sdk->isRunning(), stays);
        QCOMPARE(h.texts().last(), lastText);
        // The first text names the recipient, which shows the name was used for the label as well.
        QCOMPARE(h.texts().first(), QStringLiteral("正在向“张三”发送短信息中……"));
    }

    void longTextGoesInPiecesOf70()
    {
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        h.commands();
        // 71 characters is one more than 70, so this goes as two sends under a single result.
        QVERIFY(h.sdk->AddSMSsend(5, "13912345678", QString(71, QChar(u'中')), "", "", 15, 0));
        h.run(40);
        QCOMPARE(h.take("result").size(), 1);
        const QStringList commands = h.commands();
        QCOMPARE(commands.filter("AT+CMGS=").size(), 2);
        QCOMPARE(h.texts().last(), QStringLiteral("“13912345678”短信息（成功发送）"));
    }

    void longTextAsOneMessage_data()
    {
        QTest::addColumn<int>("resends");
        QTest::addColumn<bool>("refuseSecond");
        // One entry per recorded text, so a resent part appears twice.
        QTest::addColumn<QList<int>>("partsSent"); // the part number of every text written
        QTest::addColumn<int>("result");
        QTest::newRow("all parts accepted") << 0 << false << QList<int> { 1, 2, 3 } << int(SendResult::Sent);
        QTest::newRow("second part refused") << 0 << true << QList<int> { 1, 2 } << int(SendResult::Failed);
        // One resend allowed: the refused part 2 is written again, then part 3 follows.
        QTest::newRow("second part sent again") << 1 << true << QList<int> { 1, 2, 2, 3 } << int(SendResult::Sent);
    }
    // 150 characters go as three parts of one message, each its own AT+CMGS; the message counts as
    // sent only when every part was accepted, and a refused part is resent as a piece would be.
    void longTextAsOneMessage()
    {
        QFETCH(int, resends);
        QFETCH(bool, refuseSecond);
        QFETCH(QList<int>, partsSent);
        Harness h;
        h.useSimulator();
        // S_LongAsOne makes a long text go as parts of one message, not as separate pieces.
        h.sdk->S_LongAsOne = true;
        h.sdk->S_AutoTautologySend = qint16(resends);
        QVERIFY(h.connectNow());
        QList<QJsonObject> records;
        QObject::connect(h.sim.get(), &ModemSimulator::recorded, [&](const QJsonObject &r) {
            records.append(r);
            // Once part 1 of 3 is recorded, a one-shot error 500 is armed, so the next text
            // written (part 2) is refused.
            if (refuseSecond && r["part"].toInt() == 1 && r["parts"].toInt() == 3)
                h.sim->control({ { "cmd", "error" }, { "code", 500 }, { "count", 1 } });
        });
        // 150 characters make three parts, matching the parts value checked for every record.
        const QString text = QString(150, QChar(u'长'));
        QVERIFY(h.sdk->AddSMSsend(8, "13912345678", text, "", "", 15, 0));
        h.run(120);
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].a, 8);
        QFETCH(int, result);
        QCOMPARE(results[0].b, result);
        QList<int> parts;
        QString joined;
        for (const QJsonObject &r : std::as_const(records)) {
            parts << r["part"].toInt();
            QCOMPARE(r["parts"].toInt(), 3);
            // Every part of one message carries the first record's reference.
            QCOMPARE(r["ref"].toInt(), records[0]["ref"].toInt());
            // Only accepted parts are joined. When the message is reported sent, they must rebuild
            // the original text exactly.
            if (r["result"].toString() == QLatin1String("ok"))
                joined += r["text"].toString();
        }
        QCOMPARE(parts, partsSent);
        if (result == int(SendResult::Sent))
            QCOMPARE(joined, text);

        // The next long message has the next reference; a short one has none and goes as before.
        const int firstReference = records[0]["ref"].toInt();
        records.clear();
        QVERIFY(h.sdk->AddSMSsend(9, "13912345678", QString(71, QChar(u'长')), "", "", 15, 0));
        h.run(60);
        QVERIFY(h.sdk->AddSMSsend(10, "13912345678", "Hi", "", "", 15, 0));
        h.run(30);
        // Two parts for the 71-character message and one for "Hi" make three records.
        QCOMPARE(records.size(), 3);
        // The reference wraps within 8 bits: after 255 comes 0.
        QCOMPARE(records[0]["ref"].toInt(), (firstReference + 1) & 0xFF);
        // records[2] is the short text, which has no user data header at all.
        QCOMPARE(records[2]["udh"].type(), QJsonValue::Null);
    }

    // The speed limit counts parts: each part waits its turn as a piece does.
    void speedLimitCountsParts()
    {
        // The send speed is a pause counted in ticks.
        constexpr int pause = 25;
        Harness h;
        h.useSimulator();
        h.sdk->S_LongAsOne = true;
        h.sdk->S_SendSpeed = qint16(pause);
        QVERIFY(h.connectNow());
        h.commands();
        QVERIFY(h.sdk->AddSMSsend(1, "13912345678", QString(150, QChar(u'长')), "", "", 15, 0));
        QList<int> sendTicks;
        // At most four pauses, stopping as soon as the one result appears. The tick of each send
        // command is recorded.
        for (int tick = 1; tick <= 4 * pause && h.take("result").isEmpty(); ++tick) {
            h.run(1);
            for (const QString &command : h.commands())
                if (command.startsWith(QLatin1String("AT+CMGS=")))
                    sendTicks << tick;
        }
        QCOMPARE(h.take("result").size(), 1);
        QCOMPARE(sendTicks.size(), 3);
        // Consecutive parts are exactly one pause apart, as separate messages would be.
        QCOMPARE(sendTicks[1] - sendTicks[0], pause);
        QCOMPARE(sendTicks[2] - sendTicks[1], pause);
    }

    void speedLimitWaitsAndSaysHowLong()
    {
        Harness h;
        h.useSimulator();
        h.sdk->S_SendSpeed = 50;
        QVERIFY(h.connectNow());
        QVERIFY(h.sdk->AddSMSsend(1, "13912345678", "one", "", "", 15, 0));
        h.run(10);
        QCOMPARE(h.take("result").size(), 1); // the first send need not wait
        h.events.clear();
        // Read after the first send has finished, so the expected wait depends on however many
        // ticks it took.
        const int counted = h.sdk->speedTicks();
        QVERIFY(h.sdk->AddSMSsend(2, "13912345678", "two", "", "", 15, 0));
        h.run(1);
        // The wait shown is the remaining ticks in tenths of a second. For example, counted 5
        // gives (50 - 6) / 10 = 4.4. The 'g', 15 format keeps the number free of float noise.
        QCOMPARE(h.texts().last(),
            QStringLiteral("发送速度被限制，设备休息中……（%1秒）")
                .arg(QString::number((50 - (counted + 1)) / 10.0, 'g', 15)));
        h.run(60);
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].a, 2);
        // The counter is bounded by the limit.
        QVERIFY(h.sdk->speedTicks() <= 50);
        // Idle for a long time: the counter stops at the limit.
        h.run(1000);
        // After a long idle run the counter sits exactly at the limit, so an idle driver cannot
        // save up sends.
        QCOMPARE(h.sdk->speedTicks(), qint16(50));
    }

    void sendPauseTickByTick_data()
    {
        QTest::addColumn<int>("pause");
        QTest::newRow("36 ticks") << 36;
        QTest::newRow("120 ticks (300 an hour)") << 120;
    }
    // The next send command comes exactly `pause` ticks after the previous one: not a tick earlier,
    // not a tick later; the remaining time counts down in 0.1 s.
    void sendPauseTickByTick()
    {
        QFETCH(int, pause);
        Harness h;
        h.useSimulator();
        h.sdk->S_SendSpeed = qint16(pause);
        QVERIFY(h.connectNow());
        h.commands();
        h.events.clear();
        QVERIFY(h.sdk->AddSMSsend(1, "13912345678", "one", "", "", 15, 0));
        QList<int> sendTicks;
        // The second message is added on the first tick its predecessor's result appears, so any
        // gap comes from the pause alone.
        bool handedOver = false;
        for (int tick = 1; tick <= 2 * pause && sendTicks.size() < 2; ++tick) {
            h.run(1);
            for (const QString &command : h.commands())
                if (command.startsWith(QLatin1String("AT+CMGS=")))
                    sendTicks << tick;
            if (!handedOver && !h.take("result").isEmpty()) {
                handedOver = true;
                QVERIFY(h.sdk->AddSMSsend(2, "13912345678", "two", "", "", 15, 0));
            }
        }
        QCOMPARE(sendTicks.size(), 2);
        QCOMPARE(sendTicks[1] - sendTicks[0], pause);
        // One text per waiting tick, down to "0.1秒" on the tick before the send.
        const QStringList waits = h.texts().filter(QStringLiteral("发送速度被限制"));
        // At least half the pause is spent showing wait texts.
        QVERIFY(waits.size() > pause / 2);
        // The texts count down in tenths, ending at 0.1. For example, three texts read 0.3, 0.2
        // and 0.1.
        for (qsizetype i = 0; i < waits.size(); ++i)
            QCOMPARE(waits[i],
                QStringLiteral("发送速度被限制，设备休息中……（%1秒）")
                    .arg(QString::number((waits.size() - i) / 10.0, 'g', 15)));
        QCOMPARE(waits.last(), QStringLiteral("发送速度被限制，设备休息中……（0.1秒）"));
    }

    void cdmaSendsWithoutPromptAfterTwoSeconds()
    {
        Harness h(DeviceKind::CdmaModem);
        h.useSimulator();
        // The simulator is told never to send the prompt.
        h.sim->control({ { "cmd", "prompt" }, { "on", false } });
        QVERIFY(h.connectNow());
        h.commands();
        QVERIFY(h.sdk->AddSMSsend(9, "13312345678", "Hi", "", "", 15, 0));
        h.run(1);
        // A CDMA send command carries the number and a length in text mode.
        QCOMPARE(h.commands(), QStringList({ "AT+CMGS=\"13312345678\",4" }));
        h.run(19);
        // After the send command's tick plus 19 more, nothing has been written yet.
        QVERIFY(h.port().writes().isEmpty());
        h.run(2);
        QCOMPARE(h.port().writes().size(), 1);
        // The explicit size 5 is needed because the body holds zero bytes. Each character is two
        // bytes, high byte first, followed by Ctrl-Z.
        QCOMPARE(h.port().writes().at(0), QByteArray("\x00H\x00i\x1a", 5));
        h.run(5);
        QCOMPARE(h.take("result").size(), 1);
        QCOMPARE(h.take("result")[0].b, 1);
    }

    void cutJointIdleAndDuringSend()
    {
        Harness idle;
        idle.useSimulator();
        QVERIFY(idle.connectNow());
        idle.events.clear();
        idle.sdk->CutJoint(SmsSDK::DisconnectedText);
        // An idle cut raises only the fettle event, with lamp 0, and closes the port.
        QCOMPARE(idle.events.size(), 1);
        QCOMPARE(idle.events[0].kind, QStringLiteral("fettle"));
        QCOMPARE(idle.events[0].a, 0);
        QVERIFY(!idle.port().isOpen());

        Harness busy;
        busy.useSimulator();
        QVERIFY(busy.connectNow());
        QVERIFY(busy.sdk->AddSMSsend(77, "13912345678", "Hi", "", "", 15, 0));
        // The simulator goes silent, so the send cannot finish.
        busy.sim->control({ { "cmd", "silence" }, { "on", true } });
        busy.run(2);
        // After two ticks the send is in its first step, waiting for an answer.
        QCOMPARE(busy.sdk->currentStep(), QStringLiteral("发送Step1"));
        busy.events.clear();
        busy.sdk->CutJoint(SmsSDK::DisconnectedText);
        // A cut during a send first reports result 2 for the message, then the fettle with lamp 0.
        QCOMPARE(busy.events.size(), 2);
        QCOMPARE(busy.events[0].kind, QStringLiteral("result"));
        QCOMPARE(busy.events[0].a, 77);
        QCOMPARE(busy.events[0].b, 2);
        QCOMPARE(busy.events[1].a, 0);
    }

    void addSmsSendRules()
    {
        Harness h;
        // Refused before the driver is enabled.
        QVERIFY(!h.sdk->AddSMSsend(1, "13912345678", "Hi", "", "", 15, 0)); // not enabled
        h.useSimulator();
        QVERIFY(h.connectNow());
        QVERIFY(!h.sdk->AddSMSsend(1, "13912345678", "", "", "", 15, 0)); // nothing to send
        // Nor is there when the text is only marks that have no value.
        QVERIFY(!h.sdk->AddSMSsend(1, "13912345678", "#N##M#", "", "", 15, 0));

        h.sdk->setPortSpeed("9600");
        // The speed set is reflected in both the settings string and PortSpeed.
        QCOMPARE(h.sdk->portSettings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(h.sdk->PortSpeed(), QStringLiteral("9600"));
    }

    // What the driver sends: each mark filled, or left out when it has no value (a customer never
    // receives "#N#"); what is put in is never taken for a mark itself.
    void placeholdersFilledOrLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("personal");
        QTest::addColumn<QString>("sent");
        const auto row
            = [](const char *tag, const char *text, const char *name, const char *personal, const char *sent) {
                  QTest::newRow(tag) << QString::fromUtf8(text) << QString::fromUtf8(name)
                                     << QString::fromUtf8(personal) << QString::fromUtf8(sent);
              };
        // Each row gives the text, name and personal values, and the text expected to be sent.
        row("both filled", "你好#N#，#M#", "张三", "VIP", "你好张三，VIP");
        row("both empty", "你好#N#，#M#", "", "", "你好，");
        row("name empty, at the start", "#N#您好！周日加场", "", "", "您好！周日加场");
        row("personal only", "#N#：#M#", "", "8折", "：8折");
        row("twice", "#N#、#N#", "李四", "", "李四、李四");
        // A value that itself holds a mark is not expanded again.
        row("name holds a mark", "#N#:#M#", "#M#", "x", "#M#:x");
        row("personal holds a mark", "#M#/#N#", "A", "#N#", "#N#/A");
        // Of "##N#" only the second hash starts the mark, so the first one stays.
        row("hash before a mark", "##N#", "A", "", "#A");
        // Lower case, spaced or unknown marks are left as written.
        row("not marks", "#n# # N # #X#", "A", "B", "#n# # N # #X#");
    }
    void placeholdersFilledOrLeftOut()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, personal);
        QFETCH(QString, sent);
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        QVERIFY(h.sdk->AddSMSsend(1, "13912345678", text, name, personal, 15, 0));
        // messageText already holds the filled text right after AddSMSsend, before any tick runs.
        QCOMPARE(h.sdk->messageText(), sent);
    }

    void wapLabelsThenPlainText()
    {
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        h.events.clear();
        // The "[WAP]" prefix makes this a WAP push; its fields are separated by '§'.
        QVERIFY(h.sdk->AddSMSsend(1, "13912345678", "[WAP]wap.example.cn§新品", "", "", 15, 0));
        h.run(30);
        QStringList texts = h.texts();
        QCOMPARE(texts.first(), QStringLiteral("正在向“13912345678”发送WAP PUSH短信息中……"));
        QVERIFY(texts.last().startsWith(QStringLiteral("“13912345678”WAP PUSH短信息（成功发送）—『割分为 1 条短信』")));
        h.events.clear();
        QVERIFY(h.sdk->AddSMSsend(2, "13912345678", "abc", "", "", 15, 0));
        h.run(30);
        // A plain message right afterwards gets the plain label, so the WAP label does not carry
        // over.
        QCOMPARE(h.texts().first(), QStringLiteral("正在向“13912345678”发送短信息中……"));
    }

    void unencodableWapFailsWithoutSending()
    {
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        h.commands();
        h.events.clear();
        // A "[HOM]" text with these three fields cannot be encoded.
        QVERIFY(h.sdk->AddSMSsend(3, "13912345678", "[HOM]only§three§fields", "", "", 15, 0));
        h.run(5);
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].b, 2);
        // Result 2 with nothing written and the driver still running: only this message fails.
        QVERIFY(h.commands().isEmpty());
        QVERIFY(h.sdk->isRunning());
        QCOMPARE(h.texts().last(), QStringLiteral("“13912345678”WAP主页短信息（发送失败）"));
    }

    void lostLineDropsTheDevice()
    {
        Harness h;
        h.useSimulator();
        QVERIFY(h.connectNow());
        // The port reports its line as lost, as with an unplugged device.
        h.port().setLineLost(true);
        // One tick is enough to notice the lost line and stop.
        h.run(1);
        QVERIFY(!h.sdk->isRunning());
        QCOMPARE(h.texts().last(), SmsSDK::PortMissingText);
    }

    void traceRecordsBothDirections()
    {
        FixedClock clock(QStringLiteral("2026-01-02T03:04:05.678"));
        QTemporaryDir dir;
        Harness h;
        h.useSimulator();
        // The trace file must be set before connecting so the start-up exchange is in it.
        QVERIFY(h.sdk->setTraceFile(dir.filePath("trace.log")));
        QVERIFY(h.connectNow());
        QFile f(dir.filePath("trace.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString trace = QString::fromUtf8(f.readAll());
        // Each write is logged with the pinned time stamp and '>'. Control characters are written
        // as escapes, so the whole entry stays on one line.
        QVERIFY(trace.contains("2026-01-02 03:04:05.678 > ATe\\r"));
        // Reads are logged with '<' and include the echo the simulator sends back before OK.
        QVERIFY(trace.contains("< ATe\\r\\r\\nOK\\r\\n"));
    }

    // Status lines of the modem's own, before or after any answer (and between "+CMGS" and its OK,
    // and right after the prompt), change nothing: the same commands, one send, one result.
    void statusLinesAreNeverAnswers_data()
    {
        // Each status line is tried in three positions. The signal column is the signalQuality
        // expected afterwards: the reported value for ^RSSI and +CSQ, and -1 when no line gives
        // one.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("signal");
        const QList<std::pair<QByteArray, int>> lines {
            { "^RSSI:17", 17 },
            { "+CSQ: 20,99", 20 },
            { "^BOOT:20229315,0,0,0,75", -1 },
            { "^MODE:5,4", -1 },
            { "^DSFLOWRPT:00000001,00000000,00000000", -1 },
            { "^SRVST:2", -1 },
            { "^SIMST:1", -1 },
            { "+CREG: 1", -1 },
            { "+CGREG: 1", -1 },
            { "+CEREG: 1", -1 },
            { "RING", -1 },
            { "+CLIP: \"13800138000\",129", -1 },
            { "NO CARRIER", -1 },
            { "+CUSD: 0,\"OK\",15", -1 },
            // Direct deliveries carry their record on the next line: neither is an answer.
            { "+CMT: ,24\r\n0891683108100005F0040D91683108108300F00008622131409561230C65365230FF0C8C228C22FF01", -1 },
            { "+CBM: "
              "88\r\n001000DD001133DAED46ABD56AB5186CD668341A8D46A3D168341A8D46A3D168341A8D46A3D168341A8D46A3D168",
                -1 },
            { "RDY", -1 },
            { "+CPIN: READY", -1 },
            { "Call Ready", -1 },
            { "SMS Ready", -1 },
        };
        // The row tag uses the line only up to its first '\r', so the two-line +CMT and +CBM
        // entries get short names.
        for (const auto &[line, signal] : lines)
            for (const char *where : { "before", "after", "inside" })
                QTest::addRow("%s %s", line.left(line.indexOf('\r')).constData(), where)
                    << line << QString::fromLatin1(where) << signal;
    }
    void statusLinesAreNeverAnswers()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, where);
        QFETCH(int, signal);
        Harness h;
        // The status line is wrapped in CR LF as the modem frames its own lines.
        const QByteArray line = "\r\n" + status + "\r\n";
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            QByteArray answer = cleanAnswer(written);
            if (where == QLatin1String("before"))
                return { line + answer };
            // "inside" applies only to the +CMGS answer, where the line goes between the reference
            // and the blank line before OK. Every other answer gets it after.
            if (where == QLatin1String("inside") && answer.contains("+CMGS"))
                return { answer.insert(answer.indexOf("\r\n\r\nOK"), line) };
            return { answer + line };
        });
        QVERIFY(h.connectNow());
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(10);
        // Exactly the clean start-up plus one send, so no status line caused an extra or repeated
        // command.
        QCOMPARE(h.commands(), CleanStart + QStringList({ "AT+CMGS=25", SentPdu }));
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].b, qint64(SendResult::Sent));
        // Even the +CMT and +CBM records, which look like message data, must produce no incept.
        QVERIFY(h.take("incept").isEmpty());
        QVERIFY(h.sdk->isRunning());
        QCOMPARE(h.sdk->signalQuality(), signal);
    }

    // The prompt is found however it arrives: split across reads, after a status line, before one.
    void promptArrivesAnyhow_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::newRow("split after >") << QList<QByteArray> { "\r\n>", " " };
        QTest::newRow("split inside CR LF") << QList<QByteArray> { "\r", "\n> " };
        QTest::newRow("line feeds only") << QList<QByteArray> { "\n> " };
        QTest::newRow("status line after it") << QList<QByteArray> { "\r\n> \r\n^RSSI:3\r\n" };
        QTest::newRow("status line after it, later") << QList<QByteArray> { "\r\n> ", "\r\n^RSSI:3\r\n" };
        QTest::newRow("status line on its line") << QList<QByteArray> { "\r\n> ^RSSI:3\r\n" };
        QTest::newRow("status line before it") << QList<QByteArray> { "\r\n^BOOT:1,0\r\n\r\n> " };
        QTest::newRow("status line split before it") << QList<QByteArray> { "\r\n^BO", "OT:1,0\r", "\n\r\n> " };
        QTest::newRow("after its echo") << QList<QByteArray> { "AT+CMGS=25\r\r\n> " };
    }
    void promptArrivesAnyhow()
    {
        QFETCH(QList<QByteArray>, chunks);
        Harness h;
        // Only the send command's answer is chunked; each chunk after the first arrives one tick
        // later.
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            if (written.startsWith("AT+CMGS="))
                return chunks;
            return { cleanAnswer(written) };
        });
        QVERIFY(h.connectNow());
        h.commands();
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(10);
        // One prompt found means exactly one body written, with no retry.
        QCOMPARE(h.commands(), QStringList({ "AT+CMGS=25", SentPdu }));
        QCOMPARE(h.take("result").size(), 1);
        QCOMPARE(h.take("result")[0].b, qint64(SendResult::Sent));
    }

    // A send's OK that arrives late (after a new message was announced) answers the send, not the
    // read that follows: the record is read once, filed and deleted.
    void lateOkNeverAnswersTheRead_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        // In each row the +CMTI announcement for index 3 arrives before the send's OK is complete.
        QTest::newRow("OK a tick later") << QList<QByteArray> { "\r\n+CMGS: 5\r\n\r\n+CMTI: \"SM\",3\r\n",
            "\r\nOK\r\n" };
        QTest::newRow("OK split") << QList<QByteArray> { "\r\n+CMGS: 5\r\n+CMTI: \"SM\",3\r\n\r\nO", "K\r\n" };
        QTest::newRow("OK twice") << QList<QByteArray> { "\r\n+CMGS: 5\r\n\r\nOK\r\n\r\nOK\r\n+CMTI: \"SM\",3\r\n" };
    }
    void lateOkNeverAnswersTheRead()
    {
        QFETCH(QList<QByteArray>, chunks);
        Harness h;
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            // Only the body's answer is scripted; the read of index 3 gets ReadAnswer from
            // cleanAnswer.
            if (written.endsWith('\x1a'))
                return chunks;
            return { cleanAnswer(written) };
        });
        QVERIFY(h.connectNow());
        h.commands();
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(20);
        // The read and delete come only after the send has finished, and each is written once.
        QCOMPARE(h.commands(), QStringList({ "AT+CMGS=25", SentPdu, "AT+CMGR=3", "AT+CMGD=3" }));
        QCOMPARE(h.take("result").size(), 1);
        QCOMPARE(h.take("result")[0].b, qint64(SendResult::Sent));
        const QList<Event> in = h.take("incept");
        QCOMPARE(in.size(), 1);
        // The incept carries the sender and text of ReadAnswer, so the read really was answered by
        // its record.
        QCOMPARE(in[0].text, QStringLiteral("13800138000|收到，谢谢！"));
    }

    // A modem that takes the text and never answers: each silence is one try, cancelled with ESC
    // before anything else; when the resends are used up the number ends timed out, once, and the
    // modem is brought up again (without listing its store a second time) and sends the next one.
    void hungModemUsesItsTriesThenTimesOut_data()
    {
        QTest::addColumn<int>("resends");
        QTest::newRow("no resend") << 0;
        QTest::newRow("two resends") << 2;
    }
    void hungModemUsesItsTriesThenTimesOut()
    {
        QFETCH(int, resends);
        Harness h;
        bool hung = true;
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            // While hung, the body gets no answer at all; the send command's prompt still comes.
            if (hung && written.endsWith('\x1a'))
                return {};
            return { cleanAnswer(written) };
        });
        h.sdk->S_AutoTautologySend = qint16(resends);
        QVERIFY(h.connectNow());
        h.commands();
        h.events.clear();
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        // 150 ticks allowed per try.
        h.run(150 * (resends + 1));
        QStringList expected;
        // Each try writes the send command and the body, then ESC once the silence runs out.
        for (int i = 0; i <= resends; ++i)
            expected << "AT+CMGS=25" << SentPdu << Esc;
        // The driver then starts up again with the same commands except the listing.
        expected << "ATe"
                 << "AT+CMGF=0"
                 << "AT+CSCA=\"+8613800100500\""
                 << "AT+CPMS=\"SM\""
                 << "AT+CNMI=1,1,0,2,1";
        QCOMPARE(h.commands(), expected);
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].a, 42);
        QCOMPARE(results[0].b, qint64(SendResult::TimedOut));
        QVERIFY(h.texts().contains(QStringLiteral("“张三”短信息（发送超时）")));
        // The last status is the connected text again, so the restart completed.
        QCOMPARE(h.texts().last(), SmsSDK::ConnectedText);
        QVERIFY(h.sdk->isRunning());

        // With the modem answering again, the next send succeeds on the same driver.
        hung = false;
        h.events.clear();
        QVERIFY(h.sdk->AddSMSsend(43, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(10);
        QCOMPARE(h.take("result").size(), 1);
        QCOMPARE(h.take("result")[0].b, qint64(SendResult::Sent));
    }

    // A drop once the text has gone to the modem reports the number as timed out while the driver
    // still runs, so the host records it instead of handing it to another device; before any text
    // went out it is a failure reported after the driver stopped (the host gives the number back).
    void dropDuringSend_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("firstTryFailed");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("runningThen");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("before the prompt") << 1 << false << int(SendResult::Failed) << false << false;
        // Cut after the text is out: timed out, reported while running, and ESC written last.
        QTest::newRow("after the text") << 3 << false << int(SendResult::TimedOut) << true << true;
        // The first body is refused with 500 and the resend's prompt never arrives: still timed
        // out, but with no ESC.
        QTest::newRow("resend before its prompt") << 4 << true << int(SendResult::TimedOut) << true << false;
    }
    void dropDuringSend()
    {
        QFETCH(int, ticks);
        QFETCH(bool, firstTryFailed);
        QFETCH(int, result);
        QFETCH(bool, runningThen);
        QFETCH(bool, escaped);
        Harness h;
        int texts = 0;
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            // Once a body has been written, any later send command gets no prompt.
            if (written.startsWith("AT+CMGS=") && texts > 0)
                return {}; // the resend's prompt never comes
            if (written.endsWith('\x1a'))
                return ++texts == 1 && firstTryFailed ? QList<QByteArray> { "\r\n+CMS ERROR: 500\r\n" }
                                                      : QList<QByteArray> {};
            return { cleanAnswer(written) };
        });
        // One resend allowed.
        h.sdk->S_AutoTautologySend = 1;
        QVERIFY(h.connectNow());
        h.commands();
        h.events.clear();
        bool running = false;
        // Connected after the harness's own handler, so it runs after the result is recorded. It
        // notes whether the driver was still enabled at that moment.
        QObject::connect(h.sdk.get(), &SmsSDK::SmsSendResult, [&](qint64 id, SendResult) {
            if (id == 42)
                running = h.sdk->Enabled();
        });
        QVERIFY(h.sdk->AddSMSsend(42, "13912345678", "Hi #N#", "张三", "", 3, 0));
        h.run(ticks);
        h.sdk->CutJoint(SmsSDK::DisconnectedText);
        const QList<Event> results = h.take("result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].b, qint64(result));
        QCOMPARE(running, runningThen);
        // Checks whether the last thing written before the cut was ESC.
        QCOMPARE(h.commands().last() == Esc, escaped);
    }

    // "+CMS/+CME ERROR" to a listing or a read skips that record and keeps the device; a plain
    // ERROR to a read is tried again, then skipped too. Nothing is deleted.
    void refusedReadsAreSkipped_data()
    {
        // Columns: the command whose answer is replaced, the answer, how many reads of index 7 are
        // expected, and whether index 7 is deleted.
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("deleted");
        // In the listing rows only the start-up listing is refused; the later read of 7 succeeds
        // and is deleted.
        QTest::newRow("listing, CMS") << QByteArray("AT+CMGL") << QByteArray("\r\n+CMS ERROR: 500\r\n") << 1 << true;
        QTest::newRow("listing, CME") << QByteArray("AT+CMGL") << QByteArray("\r\n+CME ERROR: 100\r\n") << 1 << true;
        QTest::newRow("read, CMS") << QByteArray("AT+CMGR") << QByteArray("\r\n+CMS ERROR: 321\r\n") << 1 << false;
        QTest::newRow("read, CME") << QByteArray("AT+CMGR") << QByteArray("\r\n+CME ERROR: 21\r\n") << 1 << false;
        // A plain ERROR to the read: one try plus three retries gives four reads, then it is
        // skipped.
        QTest::newRow("read, ERROR") << QByteArray("AT+CMGR") << QByteArray("\r\nERROR\r\n") << 4 << false;
    }
    void refusedReadsAreSkipped()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        QFETCH(int, reads);
        QFETCH(bool, deleted);
        Harness h;
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            if (written.startsWith(command))
                return { answer };
            return { cleanAnswer(written) };
        });
        QVERIFY(h.connectNow());
        // An announcement of index 7 is pushed straight into the port, with no command before it.
        h.port().pushInput("\r\n+CMTI: \"SM\",7\r\n");
        h.run(30);
        const QStringList commands = h.commands();
        QCOMPARE(commands.count("AT+CMGR=7"), reads);
        QCOMPARE(commands.filter("AT+CMGD").size(), deleted ? 1 : 0);
        QCOMPARE(commands.count("AT+CMGD=7"), deleted ? 1 : 0);
        QVERIFY(h.sdk->isRunning());
        // The last status text is empty, so no skipped record leaves an error shown.
        QCOMPARE(h.texts().last(), QString());
    }

    // A modem without its SIM card, or with one waiting for its PIN, says so: not "wrong port".
    void simProblemsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // Each row gives the command whose answer is replaced, the answer, and the text expected
        // last.
        QTest::newRow("no SIM, CMS 310") << QByteArray("AT+CPMS") << QByteArray("\r\n+CMS ERROR: 310\r\n")
                                         << SmsSDK::NoSimText;
        QTest::newRow("no SIM, CME 10") << QByteArray("AT+CMGF") << QByteArray("\r\n+CME ERROR: 10\r\n")
                                        << SmsSDK::NoSimText;
        QTest::newRow("PIN, CME 11") << QByteArray("AT+CSCA") << QByteArray("\r\n+CME ERROR: 11\r\n")
                                     << SmsSDK::SimPinText;
        // +CPIN: SIM PIN alone, with no final answer, is enough to name the PIN problem.
        QTest::newRow("PIN said, then silence")
            << QByteArray("ATe") << QByteArray("\r\n+CPIN: SIM PIN\r\n") << SmsSDK::SimPinText;
        QTest::newRow("PIN said, then ERROR")
            << QByteArray("AT+CMGF") << QByteArray("\r\n+CPIN: SIM PIN\r\n\r\nERROR\r\n") << SmsSDK::SimPinText;
    }
    void simProblemsAreNamed()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        Harness h;
        h.useScript([&](const QByteArray &written) -> QList<QByteArray> {
            if (written.startsWith(command))
                return { answer };
            return { cleanAnswer(written) };
        });
        // Only start is used, not connectNow, since the device is expected to stop; 100 ticks
        // covers any timeouts.
        h.start();
        h.run(100);
        QVERIFY(!h.sdk->isRunning());
        QCOMPARE(h.texts().last(), text);
        // The stop is recorded as a Fault drop.
        QCOMPARE(h.sdk->dropCause(), DropCause::Fault);
    }

    // A service centre that is not a number never reaches the modem; the rest of the start-up runs.
    void invalidServiceCentreIsNotSent()
    {
        Harness h;
        h.useScript([](const QByteArray &written) -> QList<QByteArray> { return { cleanAnswer(written) }; });
        // This value holds quotes and semicolons, so it is not a number.
        h.sdk->S_SmsC = QStringLiteral("+86138\";+CMGD=1,4;+CSCA=\"+86138");
        QVERIFY(h.connectNow());
        // AT+CSCA is missing from the list while every other start-up command remains.
        QCOMPARE(h.commands(), QStringList({ "ATe", "AT+CMGF=0", "AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CNMI=1,1,0,2,1" }));
    }

    // Messages the host could not store are read once more when it asks, and deleted once stored.
    void keptMessagesAreReadAgain()
    {
        Harness h;
        h.useSimulator();
        bool keep = true;
        QObject::connect(h.sdk.get(), &SmsSDK::InceptSMS, [&] {
            if (keep)
                h.sdk->keepOnDevice();
        });
        h.sim->control({ { "cmd", "store" }, { "from", "13912345678" }, { "text", "早就到了" } });
        QVERIFY(h.connectNow());
        h.sim->control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "刚到" } });
        h.run(20);
        QCOMPARE(h.take("incept").size(), 2);
        h.commands();
        h.events.clear();
        h.run(20);
        // Kept messages are not read again on their own during idle ticks.
        QVERIFY(h.commands().isEmpty()); // not read again on its own

        keep = false;
        // With keep now false, readKeptAgain reads both messages once more, and they are then
        // deleted.
        h.sdk->readKeptAgain();
        h.run(20);
        const QStringList commands = h.commands();
        QCOMPARE(commands.filter("AT+CMGR=").size(), 2);
        QCOMPARE(commands.filter("AT+CMGD=").size(), 2);
        QCOMPARE(h.take("incept").size(), 2);
        QCOMPARE(h.sim->storedCount(), 0);
    }

    // Only a number goes back to the modem as a storage index, whatever an announcement holds.
    void announcedIndexesAreChecked()
    {
        Harness h;
        h.useScript([](const QByteArray &written) -> QList<QByteArray> { return { cleanAnswer(written) }; });
        QVERIFY(h.connectNow());
        h.commands();
        // None of these three announcements gives a command: one has text after its number, one
        // has no number, and one has a number this long.
        h.port().pushInput("\r\n+CMTI: \"SM\",1;+CMGD=1,4\r\n+CMTI: \"SM\",\r\n+CMTI: \"SM\",123456\r\n");
        h.run(10);
        QVERIFY(h.commands().isEmpty());
        h.port().pushInput("\r\n+CMTI: \"SM\",12\r\n");
        h.run(10);
        // A plain numeric index is read and then deleted.
        QCOMPARE(h.commands(), QStringList({ "AT+CMGR=12", "AT+CMGD=12" }));
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestSmsSDK)
#include "tst_smssdk.moc"
