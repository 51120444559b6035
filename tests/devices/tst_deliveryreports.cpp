#include "DispatchRig.h"
#include "TestSql.h"

#include "core/devices/DeliveryTracker.h"
#include "core/devices/DeviceOptions.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/store/DeliveryStatusText.h"
#include "core/store/DeliveryStore.h"

#include "SimPdu.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Network = QStringLiteral("所有网络用户");

struct Delivery
{
    int state = -1;
    QVariant status;
    QString time;
};

} // namespace

// Delivery reports through real drivers answered by the simulator's protocol code, a real
// database and the dispatcher, ticked by hand.
class TestDeliveryReports : public QObject
{
    Q_OBJECT

    static Delivery deliveryOf(DispatchRig &rig, const QString &number)
    {
        QSqlQuery q(rig.db);
        q.prepare(QStringLiteral("select Report_State, Report_Status, Report_Time from NUM_INFO where HandSet_NO = ?"));
        q.addBindValue(number);
        if (!q.exec() || !q.next())
            return {};
        return { q.value(0).toInt(), q.value(1), q.value(2).toString() };
    }

    static QByteArray writtenText(DispatchRig::Device &d)
    {
        QByteArray all;
        for (const QByteArray &w : static_cast<ScriptedSerialPort *>(d.sdk->port())->writes())
            all += w;
        return all;
    }

    // The first octet of the SUBMIT the modem took (after the empty service centre field).
    static int firstOctet(const QJsonObject &record)
    {
        return record.value(QStringLiteral("pdu")).toString().mid(2, 2).toInt(nullptr, 16);
    }

    static bool allSent(DispatchRig &rig, qint64 id, int count)
    {
        return rig.stateCount(id, MessageCodes::SentOk) == count;
    }

private slots:
    // A delivered and a failed recipient of one message, each with its state, code and time.
    void deliveredAndFailed()
    {
        DispatchRig rig;
        DispatchRig::Device &d = rig.addDevice(1, Network, true);
        DeliveryTracker tracker(rig.db);
        tracker.watch(d.sdk.get(), 1);
        QVERIFY(writtenText(d).contains("AT+CNMI=1,1,0,1,1"));

        d.sim->setReports(QStringLiteral("delivered"));
        const qint64 id = rig.queue({ QStringLiteral("13912345678") });
        QVERIFY(rig.tickUntil(
            [&] { return deliveryOf(rig, QStringLiteral("13912345678")).state == MessageCodes::Delivered; }));
        QVERIFY(firstOctet(d.sent.value(0)) & 0x20);
        QVERIFY(!deliveryOf(rig, QStringLiteral("13912345678")).time.isEmpty());
        QVERIFY(allSent(rig, id, 1));

        d.sim->setReports(QStringLiteral("failed:0x41"));
        rig.queue({ QStringLiteral("13912345679") });
        QVERIFY(rig.tickUntil(
            [&] { return deliveryOf(rig, QStringLiteral("13912345679")).state == MessageCodes::Undelivered; }));
        const Delivery failed = deliveryOf(rig, QStringLiteral("13912345679"));
        QCOMPARE(failed.status.toInt(), 0x41);
        QCOMPARE(DeliveryStatusText::cell(failed.state, failed.status.toInt(), {}, 0),
            QStringLiteral("未送达（号码不兼容）"));
        // The first recipient keeps what its own report said.
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Delivered));
    }

    // A text of three pieces is delivered only when the report of every piece has come.
    void everyPieceCounts()
    {
        DispatchRig rig;
        DispatchRig::Device &d = rig.addDevice(1, Network, true);
        DeliveryTracker tracker(rig.db);
        tracker.watch(d.sdk.get(), 1);
        rig.queue({ QStringLiteral("13912345678") }, MessageCodes::Normal, QString(150, QChar(u'好')));
        QVERIFY(rig.tickUntil([&] { return d.sent.size() == 3 && !d.sdk->hasMessage(); }));
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Awaiting));
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SMS_Report_Ref where Part_Count = 3")).toInt(), 3);

        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 3; ++i) {
            const int mr = d.sent.at(i).value(QStringLiteral("mr")).toInt();
            QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Awaiting));
            d.sim->control({ { QStringLiteral("cmd"), QStringLiteral("deliver") },
                { QStringLiteral("pdu"),
                    SimPdu::statusReport(
                        QStringLiteral("+8613800100500"), mr, QStringLiteral("13912345678"), 0, now, now) } });
            rig.tick(30);
        }
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Delivered));
        // Stored reports are no messages for the inbox.
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SJNote where Info_Sort = ?"), { MessageCodes::Inbox })
                     .toInt(),
            0);
    }

    // A piece's report can come before the later pieces are even recorded (a fast network, a
    // slow disk): the recipient waits for the report of every piece the message has, not only of
    // the pieces recorded so far.
    void earlyReportOfTheFirstPiece()
    {
        DispatchRig rig;
        const QString number = QStringLiteral("13912345678");
        rig.queue({ number }, MessageCodes::Normal, QString(150, QChar(u'好')));
        const qint64 numId
            = rig.scalar(QStringLiteral("select ID from NUM_INFO where HandSet_NO = ?"), { number }).toLongLong();
        const QDateTime now = QDateTime::currentDateTime();
        DeliveryStore store(rig.db);
        QVERIFY(store.recordPiece(1, numId, 10, number, 1, 3, now));
        QCOMPARE(store.applyReport(1, 10, number, 0x00, now), numId);
        QCOMPARE(deliveryOf(rig, number).state, int(MessageCodes::Awaiting));
        QVERIFY(deliveryOf(rig, number).time.isEmpty());

        QVERIFY(store.recordPiece(1, numId, 11, number, 2, 3, now));
        QVERIFY(store.recordPiece(1, numId, 12, number, 3, 3, now));
        QCOMPARE(store.applyReport(1, 12, number, 0x00, now), numId);
        QCOMPARE(deliveryOf(rig, number).state, int(MessageCodes::Awaiting));
        QCOMPARE(store.applyReport(1, 11, number, 0x00, now), numId);
        QCOMPARE(deliveryOf(rig, number).state, int(MessageCodes::Delivered));
    }

    // The reference is in the database: a report that comes after the program restarted (new
    // driver, new tracker, the same data) still finds its recipient; one that matches nothing
    // changes nothing.
    void acrossRestartAndUnmatched()
    {
        DispatchRig rig;
        auto tracker = std::make_unique<DeliveryTracker>(rig.db);
        DispatchRig::Device &first = rig.addDevice(1, Network, true);
        tracker->watch(first.sdk.get(), 1);
        rig.queue({ QStringLiteral("13912345678") });
        QVERIFY(rig.tickUntil([&] { return !first.sent.isEmpty() && !first.sdk->hasMessage(); }));
        const int mr = first.sent.first().value(QStringLiteral("mr")).toInt();
        rig.drop(1);
        rig.devices.erase(1);
        tracker.reset();

        DeliveryTracker again(rig.db);
        DispatchRig::Device &second = rig.addDevice(2, Network, true);
        again.watch(second.sdk.get(), 1);
        const QDateTime now = QDateTime::currentDateTime();
        auto report = [&](int reference, const QString &number, int status) {
            second.sim->control({ { QStringLiteral("cmd"), QStringLiteral("deliver") },
                { QStringLiteral("pdu"),
                    SimPdu::statusReport(QStringLiteral("+8613800100500"), reference, number, status, now, now) } });
            rig.tick(30);
        };
        QSignalSpy reported(&again, &DeliveryTracker::messageReported);
        const QString before = TestSql::scalar(rig.db,
            QStringLiteral("select group_concat(Report_State || '/' || coalesce(Report_Status, '')) from NUM_INFO"))
                                   .toString();
        report(mr + 1, QStringLiteral("13912345678"), 0x41); // no such reference
        report(mr, QStringLiteral("13800000000"), 0x41); // the reference, another number
        QCOMPARE(
            TestSql::scalar(rig.db,
                QStringLiteral("select group_concat(Report_State || '/' || coalesce(Report_Status, '')) from NUM_INFO"))
                .toString(),
            before);
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Awaiting));
        QCOMPARE(reported.count(), 0);

        report(mr, QStringLiteral("13912345678"), 0x00);
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::Delivered));
        // The window hears which message to show again.
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().first().toLongLong(),
            TestSql::scalar(rig.db, QStringLiteral("select NO_Relation from NUM_INFO where HandSet_NO='13912345678'"))
                .toLongLong());
    }

    // Off (the default): the commands and PDUs are those of a device without reports, and nothing
    // is kept.
    void offLeavesTheWire()
    {
        DispatchRig rig;
        DispatchRig::Device &d = rig.addDevice(1, Network);
        DeliveryTracker tracker(rig.db);
        tracker.watch(d.sdk.get(), 1);
        d.sim->setReports(QStringLiteral("delivered"));
        QVERIFY(writtenText(d).contains("AT+CNMI=1,1,0,2,1"));
        const qint64 id = rig.queue({ QStringLiteral("13912345678") });
        QVERIFY(rig.tickUntil([&] { return allSent(rig, id, 1); }));
        rig.tick(30);
        QCOMPARE(firstOctet(d.sent.value(0)), 0x11);
        QCOMPARE(deliveryOf(rig, QStringLiteral("13912345678")).state, int(MessageCodes::NoReport));
        QCOMPARE(rig.scalar(QStringLiteral("select count(*) from SMS_Report_Ref")).toInt(), 0);
    }

    // The option lives beside the device list; the list's own lines stay as they were.
    void optionsFile()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("JointEquipment.DAT"));
        const QString file = DeviceOptions::fileBeside(list);
        QList<DeviceEntry> entries(2);
        entries[1].port = QStringLiteral("COM2");
        QVERIFY(DeviceOptions::write(file, entries));
        QVERIFY(!QFile::exists(file)); // all off: no file at all
        entries[1].statusReports = true;
        QVERIFY(DeviceOptions::write(file, entries));
        QList<DeviceEntry> read(2);
        read[1].port = QStringLiteral("COM2");
        read[0].statusReports = true;
        DeviceOptions::read(file, read);
        QVERIFY(!read[0].statusReports);
        QVERIFY(read[1].statusReports);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryReports)
#include "tst_deliveryreports.moc"
