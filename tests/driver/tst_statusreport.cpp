/*
 * Checks decoding of SMS status reports, the request-report bit set on outgoing SUBMIT PDUs, and
 * the texts and state classes used for delivery status. Report PDUs come from SimPdu or are
 * written by hand as hex, and each row states what isStatusReport, decode and complete() should
 * give. The text rows pass a state, a status octet, a fixed discharge time and a fail cause to
 * DeliveryStatusText::cell. classes checks stateOf at both ends of each band it maps.
 */
#include "core/driver/PduCodec.h"
#include "core/driver/StatusReport.h"
#include "core/store/DeliveryStatusText.h"

#include "SimPdu.h"

#include <QTest>

class TestStatusReport : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("pdu");
        QTest::addColumn<bool>("isReport");
        QTest::addColumn<int>("reference");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("discharge");
        QTest::addColumn<bool>("complete");

        // Only done comes back from decode, as the discharge time; sent fills the other timestamp.
        const QDateTime sent(QDate(2024, 3, 5), QTime(9, 30, 0));
        const QDateTime done(QDate(2024, 3, 5), QTime(9, 31, 15));
        QTest::newRow("delivered") << SimPdu::statusReport(
            QStringLiteral("+8613800100500"), 17, QStringLiteral("13912345678"), 0x00, sent, done)
                                   << true << 17 << "13912345678" << 0x00 << "2024-03-05 09:31:15" << true;
        // Hand-built report with centre length 00 and reference FF (255). The 10-digit address has
        // its digits swapped in pairs, so 0110325476 reads 1001234567. It ends with two timestamps
        // and status 45, and the discharge is the second stamp, whose swapped pairs give 09:31:51.
        QTest::newRow("failed, no centre, national number")
            << QStringLiteral("00") + QStringLiteral("06") + QStringLiteral("FF") + QStringLiteral("0A81")
                + "0110325476" + "42305090130523" + "42305090131523" + "45"
            << true << 255 << "1001234567" << 0x45 << "2024-03-05 09:31:51" << true;
        // The reference is read before the PDU runs out, so it survives while later fields keep
        // their empty defaults and complete() is false. isStatusReport still answers true for it.
        QTest::newRow("cut after the reference")
            << QStringLiteral("0006FF0B91") << true << 255 << "" << -1 << "" << false;
        // A non-hex character leaves every field at -1 or empty.
        QTest::newRow("garbled") << QStringLiteral("00X6FF") << false << -1 << "" << -1 << "" << false;
        QTest::newRow("a received message is no report")
            << SimPdu::deliver(QStringLiteral("13800138000"), QStringLiteral("你好"), sent).first() << false << -1 << ""
            << -1 << "" << false;
        // An empty PDU gives the defaults: -1 for numbers and an invalid dischargeTime, which
        // formats as an empty string.
        QTest::newRow("empty") << QString() << false << -1 << "" << -1 << "" << false;
    }

    void decode()
    {
        QFETCH(QString, pdu);
        QFETCH(bool, isReport);
        QFETCH(int, reference);
        QFETCH(QString, recipient);
        QFETCH(int, status);
        QFETCH(QString, discharge);
        QFETCH(bool, complete);

        QCOMPARE(StatusReport::isStatusReport(pdu), isReport);
        const StatusReport r = StatusReport::decode(pdu);
        QCOMPARE(r.reference, reference);
        QCOMPARE(r.recipient, recipient);
        QCOMPARE(r.status, status);
        // Comparing the formatted text lets rows without a time expect an empty string.
        QCOMPARE(r.dischargeTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), discharge);
        QCOMPARE(r.complete(), complete);
    }

    // The request bit is the only change to a SUBMIT; whatever else the first octet says stays.
    void requestBit()
    {
        SmsMessage m;
        m.InceptCode = QStringLiteral("13912345678");
        m.MessageText = QStringLiteral("你好");
        QCOMPARE(PduCodec::BuildTextPdu(m, DeviceKind::GsmPhone), BuildError::None);
        QString pdu = m.PduText;
        PduCodec::requestStatusReport(pdu);
        // With a zero-length centre field the first octet sits at characters 2 and 3, and after
        // the call it must read 31.
        QCOMPARE(pdu.mid(2, 2), QStringLiteral("31"));
        // Everything outside that octet must match the PDU as built.
        QCOMPARE(pdu.left(2) + pdu.mid(4), m.PduText.left(2) + m.PduText.mid(4));
        QString withHeader = QStringLiteral("0051");
        PduCodec::requestStatusReport(withHeader);
        // 0x51 gains 0x20 and becomes 0x71, so bits already set in the octet stay set.
        QCOMPARE(withHeader, QStringLiteral("0071"));
        QString garbage = QStringLiteral("00ZZ");
        PduCodec::requestStatusReport(garbage);
        // An octet that is not hex is left as it is rather than rewritten.
        QCOMPARE(garbage, QStringLiteral("00ZZ"));
    }

    void texts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failCause");
        QTest::addColumn<QString>("cell");
        const int none = MessageCodes::NoCause;
        QTest::newRow("no report asked") << int(MessageCodes::NoReport) << -1 << none << "";
        QTest::newRow("awaiting") << int(MessageCodes::Awaiting) << 0x21 << none << "等待中";
        QTest::newRow("delivered") << int(MessageCodes::Delivered) << 0 << none << "已送达 2024-03-05 09:31:15";
        QTest::newRow("incompatible") << int(MessageCodes::Undelivered) << 0x41 << none << "未送达（号码不兼容）";
        // A status with no known text shows its code in hex inside the undelivered text.
        QTest::newRow("unknown code") << int(MessageCodes::Undelivered) << 0x5A << none << "未送达（未知原因（0x5A））";
        // A fail cause of OptedOut overrides state and status, so even a NoReport row shows the
        // opted-out text.
        QTest::newRow("opted out wins") << int(MessageCodes::NoReport) << -1 << int(MessageCodes::OptedOut) << "已退订";
    }

    void texts()
    {
        QFETCH(int, state);
        QFETCH(int, status);
        QFETCH(int, failCause);
        QFETCH(QString, cell);
        // Every row passes the same discharge time, which only the delivered text shows.
        QCOMPARE(
            DeliveryStatusText::cell(state, status, QDateTime(QDate(2024, 3, 5), QTime(9, 31, 15)), failCause), cell);
    }

    void classes()
    {
        // Tested edges: 0x00 and 0x02 delivered, 0x20 and 0x3F awaiting, 0x40 and 0x60
        // undelivered.
        QCOMPARE(DeliveryStatusText::stateOf(0x00), MessageCodes::Delivered);
        QCOMPARE(DeliveryStatusText::stateOf(0x02), MessageCodes::Delivered);
        QCOMPARE(DeliveryStatusText::stateOf(0x20), MessageCodes::Awaiting);
        QCOMPARE(DeliveryStatusText::stateOf(0x3F), MessageCodes::Awaiting);
        QCOMPARE(DeliveryStatusText::stateOf(0x40), MessageCodes::Undelivered);
        QCOMPARE(DeliveryStatusText::stateOf(0x60), MessageCodes::Undelivered);
    }
};

// No widgets are involved, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestStatusReport)
#include "tst_statusreport.moc"
