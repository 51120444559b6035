// Long messages that arrive in parts: the header, joining in order, waiting across a restart, and
// giving up on missing parts without losing what did arrive.
#include "FixedClock.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/base/SystemSettings.h"
#include "core/devices/IncomingMessages.h"
#include "core/devices/PartAssembler.h"
#include "core/driver/ConcatHeader.h"
#include "core/driver/PduDecoder.h"
#include "core/driver/SmsMessage.h"
#include "core/store/Schema.h"

#include <QTest>

using TestSql::scalar;

namespace {

QByteArray header8(int ref, int count, int seq)
{
    return QByteArray::fromHex(QStringLiteral("050003%1%2%3")
                                   .arg(ref, 2, 16, QLatin1Char('0'))
                                   .arg(count, 2, 16, QLatin1Char('0'))
                                   .arg(seq, 2, 16, QLatin1Char('0'))
                                   .toLatin1());
}

QStringList inbox(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT n.HandSet_NO, s.Send_Info FROM SJNote s JOIN NUM_INFO n ON n.NO_Relation = s.ID"
                          " WHERE s.Info_Sort = 1 ORDER BY s.ID"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return rows;
}

} // namespace

class TestLongMessages : public QObject
{
    Q_OBJECT
private slots:
    void header_data()
    {
        QTest::addColumn<QByteArray>("udh");
        QTest::addColumn<int>("reference"); // -1: not a part of a long message
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sequence");
        QTest::newRow("8-bit reference") << QByteArray::fromHex("050003A70302") << 0xA7 << 3 << 2;
        QTest::newRow("16-bit reference") << QByteArray::fromHex("06080412340201") << 0x1234 << 2 << 1;
        QTest::newRow("after another element") << QByteArray::fromHex("080401020003070201") << 7 << 2 << 1;
        QTest::newRow("no header") << QByteArray() << -1 << 0 << 0;
        QTest::newRow("port numbers only") << QByteArray::fromHex("0605040B8423F0") << -1 << 0 << 0;
        QTest::newRow("one part") << QByteArray::fromHex("050003010101") << -1 << 0 << 0;
        QTest::newRow("part zero") << QByteArray::fromHex("050003010200") << -1 << 0 << 0;
        QTest::newRow("part beyond count") << QByteArray::fromHex("050003010203") << -1 << 0 << 0;
        QTest::newRow("cut short") << QByteArray::fromHex("05000301") << -1 << 0 << 0;
        QTest::newRow("length beyond data") << QByteArray::fromHex("FF0003010201") << 1 << 2 << 1;
    }

    void header()
    {
        QFETCH(QByteArray, udh);
        QFETCH(int, reference);
        const std::optional<ConcatHeader> h = ConcatHeader::fromUdh(udh);
        QCOMPARE(h.has_value(), reference >= 0);
        if (h) {
            QFETCH(int, count);
            QFETCH(int, sequence);
            QCOMPARE(h->reference, reference);
            QCOMPARE(h->count, count);
            QCOMPARE(h->sequence, sequence);
        }
    }

    void join_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << QList<int> { 1, 2, 3 } << 3 << QStringLiteral("abc");
        QTest::newRow("middle missing") << QList<int> { 1, 3 } << 3 << QStringLiteral("a……c");
        QTest::newRow("first missing") << QList<int> { 2, 3 } << 3 << QStringLiteral("……bc");
        QTest::newRow("last two missing") << QList<int> { 1 } << 4 << QStringLiteral("a……");
        QTest::newRow("runs of gaps") << QList<int> { 2, 5 } << 6 << QStringLiteral("……b……e……");
    }

    void join()
    {
        QFETCH(QList<int>, present);
        QFETCH(int, count);
        QList<PartStore::Part> parts;
        for (int seq : present)
            parts.append({ {}, seq, QString(QChar(u'a' + seq - 1)), {}, {} });
        QTEST(PartAssembler::join(parts, count), "text");
    }

    // Two senders use the same reference at once; parts come in any order; the auto-reply answers
    // each joined message once, not each part.
    void partsJoinPerSenderInOrder()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("已收到");
        QSqlDatabase db = dir.openDatabase();
        FixedClock clock(QStringLiteral("2026-12-13T10:00:00"));
        IncomingMessages incoming(db, &settings);
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 59));
        const QString a = QStringLiteral("13800138000"), b = QStringLiteral("13912345678");

        QVERIFY(incoming.receive(1, a, QStringLiteral("三"), at, header8(9, 3, 3)).stored());
        QVERIFY(incoming.receive(1, b, QStringLiteral("second"), at, header8(9, 2, 2)).stored());
        QVERIFY(incoming.receive(2, a, QStringLiteral("一"), at, header8(9, 3, 1)).stored());
        QVERIFY(incoming.receive(2, a, QStringLiteral("一"), at, header8(9, 3, 1)).stored()); // delivered twice
        QVERIFY(inbox(db).isEmpty());
        QVERIFY(incoming.receive(1, b, QStringLiteral("first "), at, header8(9, 2, 1)).stored());
        QVERIFY(incoming.receive(2, a, QStringLiteral("二"), at, header8(9, 3, 2)).stored());
        QVERIFY(incoming.receive(1, a, QStringLiteral("short"), at, QByteArray()).stored());

        QCOMPARE(inbox(db), QStringList({ b + ":first second", a + ":一二三", a + ":short" }));
        QCOMPARE(scalar(db, "select count(*) from SJNote where Info_Sort = 3").toInt(), 3);
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 0);
        QCOMPARE(scalar(db, "select SA_DateTime from SJNote where Info_Sort = 1 order by ID limit 1").toString(),
            QStringLiteral("2026-12-13 09:59:00"));
    }

    // What this program sends as one long message arrives as one: the parts it builds, read by its
    // own decoder and handed over out of order, are filed as the whole text.
    void ourOwnPartsJoinAsOneMessage()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        FixedClock clock(QStringLiteral("2026-12-13T10:00:00"));
        IncomingMessages incoming(db, &settings);
        QString text;
        for (int i = 0; i < 150; ++i)
            text.append(QChar(u'一' + i));
        SmsMessage m;
        m.InceptCode = QStringLiteral("13800138000");
        m.MessageText = text;
        QVERIFY(m.startConcatenation(77, DeviceKind::GsmPhone));
        QList<ReceivedSms> parts;
        do {
            QCOMPARE(m.buildPiece(DeviceKind::GsmPhone), BuildError::None);
            parts.append(PduDecoder::decodeSubmit(m.PduText));
        } while (m.pieceAccepted());
        QCOMPARE(parts.size(), 3);
        for (const int i : { 2, 0, 1 })
            QVERIFY(incoming.receive(1, parts[i].sender, parts[i].text, Clock::now(), parts[i].udh).stored());
        QCOMPARE(inbox(db), QStringList({ QStringLiteral("13800138000:") + text }));
    }

    // Parts wait in the database: a restart between parts still joins them; a message whose parts
    // never all arrive is filed after the wait with a gap mark, once, and later parts of it start
    // afresh rather than being lost.
    void partsSurviveRestartAndAreFiledAfterTheWait()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        FixedClock clock(QStringLiteral("2026-12-13T23:55:00"));
        const QDateTime at(QDate(2026, 12, 13), QTime(23, 54));
        const QString a = QStringLiteral("13800138000");
        {
            IncomingMessages before(db, &settings);
            QVERIFY(before.receive(1, a, QStringLiteral("A1 "), at, header8(200, 2, 1)).stored());
            QVERIFY(before.receive(1, a, QStringLiteral("B1 "), at, header8(201, 3, 1)).stored());
        }
        clock.advance(60 * 1000);
        IncomingMessages after(db, &settings);
        QCOMPARE(after.fileOverdueParts(Clock::now()), 0); // not waited long enough yet
        QVERIFY(after.receive(1, a, QStringLiteral("A2"), at, header8(200, 2, 2)).stored());
        QCOMPARE(inbox(db), QStringList({ a + ":A1 A2" }));

        clock.advance(PartAssembler::WaitMsecs - 60 * 1000); // exactly the wait: still waiting
        QCOMPARE(after.fileOverdueParts(Clock::now()), 0);
        clock.advance(1000); // past midnight and past the wait
        QCOMPARE(after.fileOverdueParts(Clock::now()), 1);
        QCOMPARE(after.fileOverdueParts(Clock::now()), 0);
        QCOMPARE(inbox(db), QStringList({ a + ":A1 A2", a + ":B1 ……" }));
        QVERIFY(after.receive(1, a, QStringLiteral("B3"), at, header8(201, 3, 3)).stored());
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 1);
    }

    // The wait runs from the first part to arrive: a message whose parts keep trickling in is
    // still filed when the first of them has waited long enough.
    void waitCountsFromTheFirstPart()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        FixedClock clock(QStringLiteral("2026-12-13T10:00:00"));
        IncomingMessages incoming(db, &settings);
        const QString a = QStringLiteral("13800138000");
        QVERIFY(incoming.receive(1, a, QStringLiteral("p1"), Clock::now(), header8(7, 3, 1)).stored());
        clock.advance(5 * 60 * 1000);
        QVERIFY(incoming.receive(1, a, QStringLiteral("p2"), Clock::now(), header8(7, 3, 2)).stored());
        clock.advance(PartAssembler::WaitMsecs - 5 * 60 * 1000 + 1000);
        QCOMPARE(incoming.fileOverdueParts(Clock::now()), 1);
        QCOMPARE(inbox(db), QStringList({ a + QStringLiteral(":p1p2……") }));
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 0);
    }

    // Storing fails (the table is locked away): the part is refused, so the device keeps it, and
    // nothing half-written stays behind.
    void aPartThatCannotBeStoredIsRefused()
    {
        TestDataFolder dir;
        SystemSettings settings(dir.filePath("SYSTEM_SET.ini"));
        QSqlDatabase db = dir.openDatabase();
        FixedClock clock(QStringLiteral("2026-12-13T10:00:00"));
        IncomingMessages incoming(db, &settings);
        const QString a = QStringLiteral("13800138000");
        QVERIFY(incoming.receive(1, a, QStringLiteral("x"), Clock::now(), header8(1, 2, 1)).stored());
        QSqlQuery(db).exec(QStringLiteral("ALTER TABLE SJNote RENAME TO SJNote_away"));
        QVERIFY(!incoming.receive(1, a, QStringLiteral("y"), Clock::now(), header8(1, 2, 2)).stored());
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 1);
        QSqlQuery(db).exec(QStringLiteral("ALTER TABLE SJNote_away RENAME TO SJNote"));
        QVERIFY(incoming.receive(1, a, QStringLiteral("y"), Clock::now(), header8(1, 2, 2)).stored());
        QCOMPARE(inbox(db), QStringList({ a + ":xy" }));

        // The parts table itself refuses a part; once it is back, the next part is taken as usual
        // (an earlier failure does not stick to later parts).
        QSqlQuery(db).exec(QStringLiteral("ALTER TABLE SMS_Part RENAME TO SMS_Part_away"));
        QVERIFY(!incoming.receive(1, a, QStringLiteral("p"), Clock::now(), header8(2, 2, 1)).stored());
        QSqlQuery(db).exec(QStringLiteral("ALTER TABLE SMS_Part_away RENAME TO SMS_Part"));
        QVERIFY(incoming.receive(1, a, QStringLiteral("p"), Clock::now(), header8(2, 2, 1)).stored());
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 1);
    }

    // A database of the first version gains the parts table (and every later step) when the program
    // opens it.
    void firstVersionDatabaseGainsThePartsTable()
    {
        if (TestDataFolder::engine() == SqlEngine::Postgres)
            QSKIP("older schema versions exist only as SQLite files");
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        QVERIFY(TestSql::dropSortKeys(db));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE SMS_Part")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(Schema::ensure(db));
        QCOMPARE(Schema::version(db), Schema::Version);
        QCOMPARE(scalar(db, "select count(*) from SMS_Part").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLongMessages)
#include "tst_longmessages.moc"
