/*
 * Tests the SMS driver end to end against a simulated modem process reached over a
 * pseudo-terminal. Each test starts a modem, builds a driver with makeDriver, enables it and waits
 * for the connected status text before queuing anything. It then checks what the modem recorded
 * and which result signals came back. Both tests share one temporary folder and its ini file, so
 * each uses its own port number (3 and 4) to keep their mappings apart.
 */
#include "core/base/IniFile.h"
#include "core/driver/PortMap.h"
#include "core/driver/QtSerialPort.h"
#include "core/driver/SmsSDK.h"

#include "SimulatedModem.h"
#include "TestSql.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

// The driver on a real serial-port stack: QSerialPort on a pseudo-terminal driven by the simulator,
// with the driver's own timers.
class TestDriverEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The modem must already be started, since its device path is written into the ini under this
    // port number; the same ini path is given to the serial port, which is how opening port com
    // reaches the simulator.
    std::unique_ptr<SmsSDK> makeDriver(SimulatedModem &modem, int com)
    {
        const QString ini = m_dir.filePath(QStringLiteral("SYSTEM_SET.ini"));
        PortMap::setDevicePath(com, modem.devicePath(), ini);
        auto sdk = std::make_unique<SmsSDK>(std::make_unique<QtSerialPort>(ini));
        sdk->setCommPort(qint16(com));
        sdk->S_Equipment = DeviceKind::GsmPhone;
        sdk->setPortSpeed(QStringLiteral("115200"));
        sdk->S_SmsC = QStringLiteral("+8613800100500");
        return sdk;
    }

private slots:
    void sendReceiveAndLoseTheLine()
    {
        SimulatedModem modem(QStringLiteral(MODEMSIM_PROGRAM), m_dir.path(), QStringLiteral("COM3"), 0);
        QVERIFY(modem.start());
        auto sdk = makeDriver(modem, 3);
        QStringList texts;
        QList<QPair<qint64, SendResult>> results;
        QStringList received;
        // Every status text is collected: the waits look for specific texts, and on failure the
        // joined list shows the whole status history.
        connect(sdk.get(), &SmsSDK::ComFettle, this, [&](LinkState, const QString &t) { texts << t; });
        // Only results with a nonzero id are kept, so the checks below see just the queued
        // message's own result.
        connect(sdk.get(), &SmsSDK::SmsSendResult, this, [&](qint64 id, SendResult r) {
            if (id != 0)
                results.append({ id, r });
        });
        connect(sdk.get(), &SmsSDK::InceptSMS, this, [&](const QString &from, const QString &text, const QDateTime &) {
            received << from + QLatin1Char('|') + text;
        });
        sdk->setEnabled(true);
        QVERIFY2(TestSql::waitFor([&] { return texts.contains(SmsSDK::ConnectedText); }, 10000),
            qPrintable(texts.join('\n')));

        // 71 Chinese characters go out as two messages.
        const QString text = QString(71, QChar(u'好'));
        // The modem records one entry per part, so two records are expected, and their texts
        // joined in order must rebuild the original exactly.
        QVERIFY(sdk->AddSMSsend(7, QStringLiteral("13912345678"), text, QStringLiteral("张三"), QString(), 15, 0));
        QVERIFY(TestSql::waitFor([&] { return !results.isEmpty(); }, 8000));
        QCOMPARE(results.first(), (QPair<qint64, SendResult>(7, SendResult::Sent)));
        const QList<QJsonObject> records = modem.records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0]["to"].toString(), QStringLiteral("13912345678"));
        QCOMPARE(records[0]["text"].toString() + records[1]["text"].toString(), text);

        // The simulator injects an incoming message; the driver reports it, and the slot stores it
        // as "from|text" for one comparison.
        modem.control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "收到，谢谢！" } });
        QVERIFY(TestSql::waitFor([&] { return !received.isEmpty(); }, 8000));
        QCOMPARE(received.first(), QStringLiteral("13800138000|收到，谢谢！"));

        // Hanging up the simulated line must stop the driver, and the last status it reports is
        // the missing-port text.
        modem.control({ { "cmd", "hangup" } });
        QVERIFY(TestSql::waitFor([&] { return !sdk->isRunning(); }, 8000));
        QCOMPARE(texts.last(), SmsSDK::PortMissingText);
    }

    // A long text as one message: three parts with one reference, recorded in order, one result.
    void longTextAsOneMessage()
    {
        SimulatedModem modem(QStringLiteral(MODEMSIM_PROGRAM), m_dir.path(), QStringLiteral("COM4"), 0);
        QVERIFY(modem.start());
        auto sdk = makeDriver(modem, 4);
        sdk->S_LongAsOne = true;
        QStringList texts;
        QList<QPair<qint64, SendResult>> results;
        connect(sdk.get(), &SmsSDK::ComFettle, this, [&](LinkState, const QString &t) { texts << t; });
        connect(sdk.get(), &SmsSDK::SmsSendResult, this, [&](qint64 id, SendResult r) {
            if (id != 0)
                results.append({ id, r });
        });
        sdk->setEnabled(true);
        QVERIFY2(TestSql::waitFor([&] { return texts.contains(SmsSDK::ConnectedText); }, 10000),
            qPrintable(texts.join('\n')));
        QString text;
        // 150 distinct characters, so a part that is dropped or out of order changes the joined
        // text.
        for (int i = 0; i < 150; ++i)
            text.append(QChar(u'一' + i));
        QVERIFY(sdk->AddSMSsend(11, QStringLiteral("13912345678"), text, QString(), QString(), 15, 0));
        QVERIFY(TestSql::waitFor([&] { return !results.isEmpty(); }, 8000));
        // Exactly one result for the whole message, not one per part.
        QCOMPARE(results, (QList<QPair<qint64, SendResult>> { { 11, SendResult::Sent } }));
        const QList<QJsonObject> records = modem.records();
        QCOMPARE(records.size(), 3);
        QString joined;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(records[i]["part"].toInt(), i + 1);
            QCOMPARE(records[i]["parts"].toInt(), 3);
            // All three parts carry the first part's reference, which lets the receiver join them
            // into one message.
            QCOMPARE(records[i]["ref"].toInt(), records[0]["ref"].toInt());
            joined += records[i]["text"].toString();
        }
        QCOMPARE(joined, text);
        sdk->CutJoint(SmsSDK::DisconnectedText);
    }
};

QTEST_GUILESS_MAIN(TestDriverEndToEnd)
#include "tst_driver_e2e.moc"
