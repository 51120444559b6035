/*
 * Tests the message store and its helpers, each against a fresh database from TestDataFolder. The
 * helpers cover number classification, labels, percentages and content text from MessageCodes. The
 * store tests cover schema creation, writing messages to SJNote with their recipients in NUM_INFO,
 * address-book names, startup repair after a crash, daily and one-time timed sending, folder
 * commands and naming received senders. FixedClock pins Clock::now() wherever a stored time is
 * compared. Data-driven tests pair a _data slot, which adds rows, with a slot that reads them
 * through QFETCH.
 */
#include "core/store/ContactNames.h"
#include "core/store/DbTime.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/ScheduleStore.h"
#include "core/store/Schema.h"
#include "core/store/SqlTransaction.h"

#include "FixedClock.h"
#include "NumberCases.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace MessageCodes;

class TestStore : public QObject
{
    Q_OBJECT

    static QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        return TestSql::scalar(db, sql, values);
    }

private slots:
    void classifyNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("type");
        // 130 and 132 give type 1, 133 gives type 2, and 134 and 139 give type 3.
        QTest::newRow("130") << "13012345678" << 1;
        QTest::newRow("132") << "13212345678" << 1;
        QTest::newRow("133") << "13312345678" << 2;
        QTest::newRow("134") << "13412345678" << 3;
        // Leading and trailing blanks are trimmed before classifying.
        QTest::newRow("139 padded") << "  13912345678 " << 3;
        QTest::newRow("106") << "10658888" << 4;
        QTest::newRow("fixed line") << "02087654321" << 5;
        // A blank, a too-short or a non-digit number falls to type 5 like a fixed line.
        QTest::newRow("blank") << "   " << 5;
        QTest::newRow("short 13") << "13" << 5;
        QTest::newRow("letters") << "13a5678" << 5;
        // A +86 prefix is not removed here, so the number counts as unknown type 5.
        QTest::newRow("+86") << "+8613912345678" << 5;
    }
    void classifyNumber()
    {
        QFETCH(QString, number);
        QFETCH(int, type);
        QCOMPARE(ClassifyNumber(number), type);
    }

    void labels()
    {
        // Validity indexes 0 to 14 have their own labels; 15 and any negative index both give the
        // maximum-validity label.
        QCOMPARE(ValidityLabel(0), QStringLiteral("15分钟"));
        QCOMPARE(ValidityLabel(7), QStringLiteral("12小时"));
        QCOMPARE(ValidityLabel(14), QStringLiteral("1星期"));
        QCOMPARE(ValidityLabel(15), QStringLiteral("最大有效期"));
        QCOMPARE(ValidityLabel(-1), QStringLiteral("最大有效期"));
        QCOMPARE(PriorityLabel(1), QStringLiteral("普通"));
        QCOMPARE(PriorityLabel(2), QStringLiteral("加急"));
        QCOMPARE(PriorityLabel(3), QStringLiteral("紧急"));
        // A priority outside 1 to 3 gives an empty label.
        QCOMPARE(PriorityLabel(0), QString());
    }

    void percentPrint_data()
    {
        QTest::addColumn<int>("wf");
        QTest::addColumn<int>("yf");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("text");
        // The share done is (yf + err) / (wf + yf + err): for 3,1,1 that is 2 / 5 = 40%.
        QTest::newRow("3,1,1") << 3 << 1 << 1 << "40%";
        QTest::newRow("5,0,0") << 5 << 0 << 0 << "0%";
        QTest::newRow("0,2,1") << 0 << 2 << 1 << "100%";
        // 1 / 3 = 33.3 is cut, not rounded, to 33%.
        QTest::newRow("2,1,0 truncated") << 2 << 1 << 0 << "33%";
        // With nothing at all the result is 0%, with no division by zero.
        QTest::newRow("0,0,0") << 0 << 0 << 0 << "0%";
        // 199 / 200 = 99.5 is cut to 99%, so 100% only appears when nothing is waiting.
        QTest::newRow("1,199,0") << 1 << 199 << 0 << "99%";
    }
    void percentPrint()
    {
        QFETCH(int, wf);
        QFETCH(int, yf);
        QFETCH(int, err);
        QFETCH(QString, text);
        QCOMPARE(Percent_Print(wf, yf, err), text);
    }

    void contentAndSummary()
    {
        QCOMPARE(ContentText(QStringLiteral("普通短信")), QStringLiteral("普通短信"));
        // Text after [WAP] is split at §: the part before is the address and the part after is the
        // subject, printed subject first with a full-width space between.
        QCOMPARE(ContentText(QStringLiteral("[WAP]wap.example.cn/a§新品上市")),
            QStringLiteral("WAP主题：新品上市　WAP网址：wap.example.cn/a"));
        // An empty subject still prints both labels.
        QCOMPARE(
            ContentText(QStringLiteral("[WAP]wap.example.cn§")), QStringLiteral("WAP主题：　WAP网址：wap.example.cn"));

        // One recipient shows the number alone.
        QCOMPARE(RecipientSummary(QString(), QStringLiteral("13912345678"), 1, false), QStringLiteral("13912345678"));
        QCOMPARE(
            RecipientSummary(QStringLiteral("张三"), QStringLiteral("139"), 3, false), QStringLiteral("张三…共3人"));
        QCOMPARE(RecipientSummary(QString(), QStringLiteral("139"), 2, false), QStringLiteral("139…共2人"));
        // With the last argument true, only the name is shown, even when the count is 0.
        QCOMPARE(RecipientSummary(QStringLiteral("李四"), QStringLiteral("139"), 0, true), QStringLiteral("李四"));
    }

    void schemaIsCreatedOnce()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        QVERIFY(db.isOpen());
        QCOMPARE(Schema::version(db), Schema::Version);
        // A new schema writes exactly one super user, ID 1, with type 1 and no password.
        QCOMPARE(scalar(db, "select User_Type from USER_Info where ID=1").toInt(), 1);
        QVERIFY(scalar(db, "select User_Password from USER_Info where ID=1").isNull());
        // The handle is dropped before closing so the connection can be removed, and then the same
        // file is reopened.
        db = QSqlDatabase();
        dir.closeDatabase();
        // Opening again changes nothing.
        db = dir.openDatabase();
        QCOMPARE(scalar(db, "select count(*) from USER_Info").toInt(), 1);
    }

    void insertAndCount()
    {
        // Pins the clock, so SA_DateTime must read 2026-03-01 10:00:00.
        FixedClock clock(QStringLiteral("2026-03-01T10:00:00"));
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        MessageStore::NewMessage m;
        // Quotes and the #N# marker must be stored exactly as given.
        m.text = QStringLiteral("O'Brien's \"offer\" #N#");
        m.userId = 2;
        m.userName = QStringLiteral("op");
        // Padding around names and numbers is trimmed before storing.
        const qint64 id = store.insertMessage(m,
            { { QStringLiteral(" 张三 "), QStringLiteral(" 13912345678 "), QString() },
                { QString(), QStringLiteral("13012345678"), QStringLiteral("VIP") } });
        QVERIFY(id > 0);
        QCOMPARE(scalar(db, "select Send_Info from SJNote where ID=?", { id }).toString(), m.text);
        // Two recipients, both waiting, give SEND_WF = 2.
        QCOMPARE(scalar(db, "select SEND_WF from SJNote where ID=?", { id }).toInt(), 2);
        QCOMPARE(scalar(db, "select SA_DateTime from SJNote where ID=?", { id }).toString(),
            QStringLiteral("2026-03-01 10:00:00"));
        QCOMPARE(scalar(db, "select HandSet_NO from NUM_INFO where Client_Name='张三'").toString(),
            QStringLiteral("13912345678"));
        // 139 numbers are type 3, as in classifyNumber.
        QCOMPARE(scalar(db, "select NO_Type from NUM_INFO where Client_Name='张三'").toInt(), 3);
        // Recipients have no send time until their result arrives.
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO where Send_DateTime is null").toInt(), 2);

        // A received message's sender row records when it was written.
        const qint64 in = store.insertReceived(QStringLiteral("13812345678"), QStringLiteral("王五"),
            QStringLiteral("收到"), Clock::now(), 1, QStringLiteral("系统管理员"));
        QVERIFY(in > 0);
        QCOMPARE(scalar(db, "select SMS_State from NUM_INFO where NO_Relation=?", { in }).toInt(), 0);
        QVERIFY(!scalar(db, "select Send_DateTime from NUM_INFO where NO_Relation=?", { in }).toString().isEmpty());

        // Queue plus the unread received message give the counts below.
        store.setFolder(id, Queue);
        MessageStore::FolderCounts all = store.folderCounts();
        QCOMPARE(all.unreadInbox, 1);
        QCOMPARE(all.pending, 0);
        QCOMPARE(all.queue, 1);
        // Operator 2 sees only its own queued message, not operator 1's inbox.
        MessageStore::FolderCounts own = store.folderCounts(ListFilter::forOperator(2));
        QCOMPARE(own.unreadInbox, 0);
        QCOMPARE(own.queue, 1);
        // A deleted message leaves the queue count, and the deleting user is written to User_Name.
        store.markDeleted(id, QStringLiteral("admin"));
        QCOMPARE(store.folderCounts().queue, 0);
        QCOMPARE(scalar(db, "select User_Name from SJNote where ID=?", { id }).toString(), QStringLiteral("admin"));
        // Restoring brings it back to the queue it was deleted from.
        store.restore(id);
        QCOMPARE(store.folderCounts().queue, 1);
    }

    // The address book's names for many numbers at once: however the number is
    // written on either side, the first contact with a name wins, directories and blank names are
    // passed over, a name longer than a recipient's column is cut to it, and a given name stays.
    void contactNamesInBatches()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        QSqlQuery add(db);
        // UNIT_list 1 marks a directory and 0 a contact, as the calls below use it.
        add.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Link_Tel)"
                                   " VALUES (?, 0, ?, ?)"));
        const auto contact = [&](int kind, const QString &name, const QString &number) {
            add.addBindValue(kind);
            add.addBindValue(name);
            add.addBindValue(number);
            QVERIFY(add.exec());
        };
        // 2100 numbers are more than the size from which the address book is read in one pass, so
        // that path is used.
        constexpr int Many = 2100; // past the size from which the address book is read in one pass
        QList<MessageStore::Recipient> recipients;
        for (int i = 0; i < Many; ++i) {
            // Numbers 13900000000 to 13900002099, zero-padded to four digits.
            const QString number = QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
            // Only even i has a contact, so odd recipients must stay nameless.
            if (i % 2 == 0)
                contact(0, QStringLiteral("客户%1").arg(i), number);
            recipients.append({ {}, number, {} });
        }
        contact(1, QStringLiteral("目录"), QStringLiteral("13800000001"));
        // A blank name first and a real one later for the same number: the blank is skipped, so
        // the later name wins.
        contact(0, QStringLiteral(" "), QStringLiteral("13800000002"));
        contact(0, QStringLiteral("后来的"), QStringLiteral("13800000002"));
        // The book holds +86, and the recipient below does not, so numbers are matched after
        // normalizing.
        contact(0, QStringLiteral("王小明"), QStringLiteral("+8613800000003"));
        contact(0, QStringLiteral("李四"), QStringLiteral("13800000004"));
        // 55 characters, cut to Schema::RecipientNameChars when filled in.
        contact(0, QString(55, QChar(u'长')), QStringLiteral("13800000005"));
        recipients.append({ {}, QStringLiteral("13800000001"), {} });
        recipients.append({ {}, QStringLiteral("13800000002"), {} });
        recipients.append({ {}, QStringLiteral("13800000003"), {} });
        recipients.append({ {}, QStringLiteral("+86 138 0000 0004"), {} });
        recipients.append({ {}, QStringLiteral("13800000005"), {} });
        recipients.append({ QStringLiteral("张三"), QStringLiteral("13700000009"), {} });

        const ContactNames names(db);
        QList<MessageStore::Recipient> filled = recipients;
        // 1050 even contacts plus the later name, 王小明, 李四 and the long name = Many / 2 + 4. The
        // directory is not counted, and 张三 already had a name.
        QCOMPARE(names.fill(filled), Many / 2 + 4);
        QCOMPARE(filled[2].name, QStringLiteral("客户2"));
        QCOMPARE(filled[3].name, QString());
        QCOMPARE(filled[Many - 2].name, QStringLiteral("客户%1").arg(Many - 2));
        QCOMPARE(filled[Many].name, QString()); // a directory is nobody's name
        QCOMPARE(filled[Many + 1].name, QStringLiteral("后来的"));
        QCOMPARE(filled[Many + 2].name, QStringLiteral("王小明"));
        QCOMPARE(filled[Many + 3].name, QStringLiteral("李四"));
        QCOMPARE(filled[Many + 4].name, QString(Schema::RecipientNameChars, QChar(u'长')));
        QCOMPARE(filled[Many + 5].name, QStringLiteral("张三"));
        // Dashes are ignored too: 13900000004 is i = 4, which is even, so it has a contact.
        QCOMPARE(names.nameOf(QStringLiteral("139-0000-0004")), QStringLiteral("客户4"));
        QCOMPARE(names.nameOf(QStringLiteral("13700000000")), QString());

        // What the store writes for recipients without names: the same names.
        MessageStore::NewMessage m;
        m.text = QStringLiteral("#N#您好");
        const qint64 id = MessageStore(db).insertMessage(m, recipients);
        QVERIFY(id > 0);
        // The store fills names the same way: Many / 2 + 4 found, plus 张三 given by hand, makes
        // Many / 2 + 5.
        QCOMPARE(
            scalar(db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND Client_Name<>''"), { id })
                .toInt(),
            Many / 2 + 5); // and the name given
        QCOMPARE(scalar(db, QStringLiteral("SELECT Client_Name FROM NUM_INFO WHERE NO_Relation=? AND HandSet_NO=?"),
                     { id, QStringLiteral("13800000003") })
                     .toString(),
            QStringLiteral("王小明"));
    }

    void startupRepairAfterCrashMidSend()
    {
        // The timed messages below are due or not relative to 12:00 on this day.
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);

        // A queued message of five numbers: one with a device, one sent, one failed, two waiting, and
        // counters the crash left wrong.
        MessageStore::NewMessage queued;
        queued.sort = Queue;
        QList<MessageStore::Recipient> five;
        for (int i = 0; i < 5; ++i)
            five.append({ {}, QStringLiteral("1391234567%1").arg(i), {} });
        const qint64 q = store.insertMessage(queued, five);
        // The first three numbers are set to the states the comment above names, and the last two
        // stay waiting.
        QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=88 where HandSet_NO='13912345670'"));
        QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=2 where HandSet_NO='13912345671'"));
        QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=3 where HandSet_NO='13912345672'"));
        // Every message's counters are set wrong, so the repair has to recount them from NUM_INFO.
        QSqlQuery(db).exec(QStringLiteral("update SJNote set SEND_WF=9, SEND_YF=9, SEND_Err=9"));
        // A queued message without any numbers and a deleted queued one are recounted too.
        const qint64 empty = store.insertMessage(queued, {});
        // A message with no numbers but a nonzero counter must be recounted to zeros.
        QSqlQuery(db).exec(QStringLiteral("update SJNote set SEND_WF=4 where ID=%1").arg(empty));

        // Timed messages: one due yesterday, one earlier today, one later today, one deleted and due.
        MessageStore::NewMessage timed;
        timed.readState = TimedOnce;
        timed.timing = QDateTime::fromString("2026-05-09T08:00:00", Qt::ISODate);
        const qint64 yesterday = store.insertMessage(timed, {});
        timed.timing = QDateTime::fromString("2026-05-10T11:59:00", Qt::ISODate);
        const qint64 earlier = store.insertMessage(timed, {});
        timed.timing = QDateTime::fromString("2026-05-10T18:00:00", Qt::ISODate);
        const qint64 later = store.insertMessage(timed, {});
        timed.timing = QDateTime::fromString("2026-05-01T18:00:00", Qt::ISODate);
        const qint64 deleted = store.insertMessage(timed, {});
        store.markDeleted(deleted, QStringLiteral("x"));

        store.startupRepair(Clock::now());

        // No row is left in the with-device state after the repair.
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO where SMS_State=88").toInt(), 0);
        // Waiting 3 (the two waiting rows and the row the repair took back from the device), sent
        // 1, failed 1.
        QCOMPARE(
            scalar(db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { q }).toString(),
            QStringLiteral("3,1,1"));
        QCOMPARE(scalar(db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { empty })
                     .toString(),
            QStringLiteral("0,0,0"));
        // Both due messages, yesterday's and 11:59's, were moved to 2,4 by the repair.
        for (qint64 id : { yesterday, earlier })
            QCOMPARE(scalar(db, "select Info_Sort || ',' || Info_Read_State from SJNote where ID=?", { id }).toString(),
                QStringLiteral("2,4"));
        // 18:00 is not due yet, and the deleted message is skipped although it is due; both keep
        // TimedOnce.
        QCOMPARE(scalar(db, "select Info_Read_State from SJNote where ID=?", { later }).toInt(), int(TimedOnce));
        QCOMPARE(scalar(db, "select Info_Read_State from SJNote where ID=?", { deleted }).toInt(), int(TimedOnce));

        // The later one is queued by the scheduler when it falls due, not before.
        QCOMPARE(store.queueDueOnce(Clock::now()), 0);
        // A message due at exactly the given time counts as due.
        QCOMPARE(store.queueDueOnce(QDateTime::fromString("2026-05-10T18:00:00", Qt::ISODate)), 1);
        QCOMPARE(scalar(db, "select Info_Sort from SJNote where ID=?", { later }).toInt(), int(Queue));
    }

    void recountKeepsSentAndFailedApart_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("counters");
        // Uneven counts, so that sent and failed swapped would show.
        QTest::newRow("two sent, one failed") << QList<int> { SentOk, SentOk, SendFailed } << "0,2,1";
        QTest::newRow("one sent, two failed, one waiting")
            << QList<int> { SentOk, SendFailed, SendFailed, Waiting } << "1,1,2";
        QTest::newRow("with a device counts as waiting") << QList<int> { WithDevice, Waiting, SentOk } << "2,1,0";
    }

    void recountKeepsSentAndFailedApart()
    {
        QFETCH(QList<int>, states);
        QFETCH(QString, counters);
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        MessageStore::NewMessage queued;
        queued.sort = Queue;
        QList<MessageStore::Recipient> recipients;
        // The fourth field sets each recipient's stored state, so the repair has a known mix to
        // recount.
        for (int state : states)
            recipients.append({ {}, QStringLiteral("13912345678"), {}, state });
        const qint64 id = store.insertMessage(queued, recipients);
        store.startupRepair(QDateTime::fromString("2026-05-10T12:00:00", Qt::ISODate));
        QCOMPARE(
            scalar(db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            counters);
    }

    // The table's numbers as the store writes them: stored forms, invalid ones failed with their
    // cause (and never back to waiting on a daily run); a second waiting row for one number in one
    // message is refused, whichever way it is written, and nothing of the write stays.
    void numbersAsStoredAndRepeatsRefused()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        QList<MessageStore::Recipient> recipients;
        QSet<QString> seen;
        qint64 invalid = 0;
        for (const NumberCase &c : numberCases()) {
            // An empty stored form marks an invalid number. Keying on the stored form drops cases
            // that normalize to the same number, which the store would otherwise refuse as
            // repeats.
            const QString key = c.stored.isEmpty() ? c.text.trimmed() : c.stored;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            recipients.append({ QString(), c.text, QString() });
            invalid += c.stored.isEmpty();
        }
        MessageStore::NewMessage daily;
        // A daily message already sent, so queueDailyRun below has a sent message to bring back.
        daily.sort = Sent;
        daily.readState = TimedDaily;
        daily.timing = DbTime::fromText(DbTime::timeOfDay(QTime(9, 0)));
        const qint64 id = store.insertMessage(daily, recipients);
        QVERIFY2(id > 0, qPrintable(store.lastError()));
        // Waiting counts only the valid numbers, and the invalid ones are counted as failed.
        QCOMPARE(scalar(db, "select SEND_WF from SJNote where ID=?", { id }).toLongLong(), seen.size() - invalid);
        QCOMPARE(scalar(db, "select SEND_Err from SJNote where ID=?", { id }).toLongLong(), invalid);
        for (const NumberCase &c : numberCases()) {
            const QString key = c.stored.isEmpty() ? c.text.trimmed() : c.stored;
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("select SMS_State, Fail_Cause from NUM_INFO where NO_Relation=? and HandSet_NO=?"));
            q.addBindValue(id);
            q.addBindValue(key);
            QVERIFY(q.exec());
            QVERIFY2(q.next(), c.tag);
            // Invalid numbers are written as failed with cause InvalidNumber; valid ones are
            // written as waiting with no cause.
            QCOMPARE(q.value(0).toInt(), c.stored.isEmpty() ? int(SendFailed) : int(Waiting));
            QCOMPARE(q.value(1).toInt(), c.stored.isEmpty() ? int(InvalidNumber) : int(NoCause));
        }
        ScheduleStore schedule(db);
        QCOMPARE(schedule.queueDailyRun(id), ScheduleStore::DailyRun::Queued);
        // After a daily run only the valid numbers are waiting again, and the failed count stays
        // the same.
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO where NO_Relation=? and SMS_State=?", { id, int(Waiting) })
                     .toLongLong(),
            seen.size() - invalid);
        QCOMPARE(scalar(db, "select SEND_Err from SJNote where ID=?", { id }).toLongLong(), invalid);

        const qint64 rows = scalar(db, "select count(*) from NUM_INFO").toLongLong();
        {
            // The transaction scope ends right after the refused insert, and the count check below
            // shows that nothing of it stayed.
            SqlTransaction tx(db);
            // +86 138-0013-8000 normalizes to 13800138000, which already has a waiting row in this
            // message.
            QVERIFY(!store.insertRecipients(id, { { QString(), QStringLiteral("+86 138-0013-8000"), QString() } }));
            QCOMPARE(store.repeatedNumber(), QStringLiteral("13800138000"));
        }
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO").toLongLong(), rows);
        // Within one new message as well.
        QCOMPARE(store.insertMessage(MessageStore::NewMessage(),
                     { { QString(), QStringLiteral("13900000001"), QString() },
                         { QString(), QStringLiteral("0086 139 0000 0001"), QString() } }),
            -1);
        QCOMPARE(store.repeatedNumber(), QStringLiteral("13900000001"));
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO").toLongLong(), rows);
        // A sent row beside the waiting row of its number is no second waiting row.
        QVERIFY(store.insertRecipients(id, { { QString(), QStringLiteral("13800138000"), QString(), SentOk } }));
    }

    void dailyMessageReturnsBeforeItsTime()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        MessageStore::NewMessage daily;
        daily.readState = TimedDaily;
        daily.sort = Sent; // sent yesterday at 09:00
        // A daily message keeps only a time of day; the date stored with it is 1899-12-30, as
        // checked below.
        daily.timing = DbTime::fromText(DbTime::timeOfDay(QTime(9, 0)));
        const qint64 id = store.insertMessage(daily, {});
        QCOMPARE(scalar(db, "select Timming_Send from SJNote where ID=?", { id }).toString(),
            QStringLiteral("1899-12-30 09:00:00"));
        ScheduleStore schedule(db);
        // At 10:00 the 09:00 send has passed for the day, so nothing is restored.
        QCOMPARE(schedule.restoreDailyAhead(QTime(10, 0)), 0); // after its time: stays sent
        // At 08:30 the time is still ahead, so the sent message goes back to Pending for today's
        // run.
        QCOMPARE(schedule.restoreDailyAhead(QTime(8, 30)), 1); // next morning's login
        QCOMPARE(scalar(db, "select Info_Sort from SJNote where ID=?", { id }).toInt(), int(Pending));
    }
    // Folder commands change only the messages still where the command found them. Five messages:
    // received, pending, queued, sent, and a deleted pending one; every command is given all five.
    void folderCommandsTouchOnlyTheirFolder_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("changed"); // indexes into the five
        QTest::addColumn<QString>("after"); // Info_Sort/Info_Del_State/Info_Read_State of each

        // Starting states are 1/0/1, 2/0/4, 3/0/4, 4/0/4 and 2/1/4. Send moves only the undeleted
        // pending message from 2 to 3; the deleted pending one stays.
        QTest::newRow("send") << 0 << QList<int> { 1 } << "1/0/1 3/0/4 3/0/4 4/0/4 2/1/4";
        QTest::newRow("stop") << 1 << QList<int> { 2 } << "1/0/1 2/0/4 2/0/4 4/0/4 2/1/4";
        QTest::newRow("delete inbox") << 2 << QList<int> { 0 } << "1/1/1 2/0/4 3/0/4 4/0/4 2/1/4";
        QTest::newRow("delete pending") << 3 << QList<int> { 1 } << "1/0/1 2/1/4 3/0/4 4/0/4 2/1/4";
        // Restore and delete for good act only on the deleted message; "-" means its row is gone.
        QTest::newRow("restore") << 4 << QList<int> { 4 } << "1/0/1 2/0/4 3/0/4 4/0/4 2/0/4";
        QTest::newRow("for good") << 5 << QList<int> { 4 } << "1/0/1 2/0/4 3/0/4 4/0/4 -";
        // Only the received message's read state changes, from 1 to 3.
        QTest::newRow("replied") << 6 << QList<int> { 0 } << "1/0/3 2/0/4 3/0/4 4/0/4 2/1/4";
    }
    void folderCommandsTouchOnlyTheirFolder()
    {
        QFETCH(int, command);
        QFETCH(QList<int>, changed);
        QFETCH(QString, after);
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        QList<qint64> ids;
        ids << store.insertReceived(QStringLiteral("13912345678"), {}, QStringLiteral("in"), Clock::now(), 1, {});
        for (int sort : { Pending, Queue, Sent, Pending }) {
            MessageStore::NewMessage m;
            m.sort = sort;
            ids << store.insertMessage(m, { { {}, QStringLiteral("13012345678"), {} } });
        }
        store.markDeleted(ids.last(), QStringLiteral("op"));

        MessageStore::Changed result;
        // Command numbers match the data rows, 0 for send to 6 for replied; every command gets all
        // five IDs and must pick out its own.
        switch (command) {
        case 0:
            result = store.moveFolder(ids, Pending, Queue);
            break;
        case 1:
            result = store.moveFolder(ids, Queue, Pending);
            break;
        case 2:
            result = store.markDeleted(ids, Inbox, QStringLiteral("op"));
            break;
        case 3:
            result = store.markDeleted(ids, Pending, QStringLiteral("op"));
            break;
        case 4:
            result = store.restore(ids);
            break;
        case 5:
            result = store.deleteForGood(ids);
            break;
        case 6:
            result = store.setReadState(ids, Replied);
            break;
        }
        QVERIFY(result);
        QList<qint64> expected;
        for (int i : changed)
            expected << ids.at(i);
        // The result lists exactly the messages changed, in the order of the IDs.
        QCOMPARE(*result, expected);
        QStringList states;
        for (qint64 id : ids) {
            const QVariant state = scalar(db,
                "select Info_Sort || '/' || Info_Del_State || '/' || Info_Read_State from SJNote where ID=?", { id });
            // A row that no longer exists gives an invalid value, shown as "-".
            states << (state.isValid() ? state.toString() : QStringLiteral("-"));
        }
        QCOMPARE(states.join(QLatin1Char(' ')), after);
        // A message deleted for good takes its number rows with it.
        QCOMPARE(scalar(db, "select count(*) from NUM_INFO").toInt(), command == 5 ? 4 : 5);
    }

    // A command on many messages is one transaction: a refusal half-way leaves every row as it was.
    void folderCommandIsAllOrNothing()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << store.insertMessage({}, { { {}, QStringLiteral("13012345678"), {} } });
        // A trigger rejects the update of the third message only, so the first two are updated
        // before the refusal.
        QVERIFY(TestSql::refuse(db, QStringLiteral("refuse"), QStringLiteral("AFTER UPDATE ON SJNote"),
            QStringLiteral("NEW.ID = %1").arg(ids.at(2))));
        QVERIFY(!store.moveFolder(ids, Pending, Queue));
        QVERIFY(!store.lastError().isEmpty());
        // All three are still pending (Info_Sort 2), so the first two updates were undone.
        QCOMPARE(scalar(db, "select count(*) from SJNote where Info_Sort=2").toInt(), 3);
        // The move-all path is refused the same way and also keeps all three pending.
        QVERIFY(!store.moveAllInFolder(Pending, Queue, ListFilter::none()));
        QCOMPARE(scalar(db, "select count(*) from SJNote where Info_Sort=2").toInt(), 3);
    }

    // Send all and stop all move only the operator's own messages.
    void moveAllFollowsTheOperatorFilter()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        MessageStore::NewMessage mine;
        mine.userId = 2;
        MessageStore::NewMessage theirs;
        theirs.userId = 3;
        const qint64 a = store.insertMessage(mine, {});
        const qint64 b = store.insertMessage(theirs, {});
        // Only operator 2's message moves, and the changed list names just that one.
        const MessageStore::Changed moved = store.moveAllInFolder(Pending, Queue, ListFilter::forOperator(2));
        QVERIFY(moved);
        QCOMPARE(*moved, QList<qint64> { a });
        QCOMPARE(scalar(db, "select Info_Sort from SJNote where ID=?", { b }).toInt(), int(Pending));
        // With no filter, only operator 3's message is still pending, so one more moves.
        QCOMPARE(store.moveAllInFolder(Pending, Queue, ListFilter::none())->size(), 1);
    }

    // The identity check names senders found in the address book, once; the inbox print reads the
    // name and number it wrote, and the sender's number where no name was found.
    void identityCheckAndInboxRecords()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        MessageStore store(db);
        QSqlQuery q(db);
        // A directory row and a contact whose name holds a quote; only the contact may name a
        // sender.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, Link_men, Link_Tel) VALUES"
                                      " (1, '某部门', '13900000009'), (0, 'O''Neil 李', '13900000001')")));
        const qint64 known = store.insertReceived(
            QStringLiteral("13900000001"), {}, QStringLiteral("a"), QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 1, {});
        const qint64 unknown = store.insertReceived(
            QStringLiteral("13900000002"), {}, QStringLiteral("b"), QDateTime(QDate(2026, 3, 1), QTime(9, 1)), 1, {});
        const qint64 directory = store.insertReceived(
            QStringLiteral("13900000009"), {}, QStringLiteral("c"), QDateTime(QDate(2026, 3, 1), QTime(9, 2)), 1, {});
        // The read state set here must show up in the inbox records below.
        store.setReadState(unknown, Replied);

        // Only the sender with a contact is named; the unknown number and the directory's number
        // are passed over.
        const MessageStore::Changed found = store.identifySenders({ known, unknown, directory });
        QVERIFY(found);
        QCOMPARE(*found, QList<qint64> { known });
        // Accept_Men holds the name and number joined by "|".
        QCOMPARE(scalar(db, "select Accept_Men from SJNote where ID=?", { known }).toString(),
            QStringLiteral("O'Neil 李|13900000001"));
        QCOMPARE(scalar(db, "select Client_Name from NUM_INFO where NO_Relation=?", { known }).toString(),
            QStringLiteral("O'Neil 李"));
        QVERIFY(store.identifySenders({ known })->isEmpty()); // already named

        // Three records, returned here in the order the messages were received.
        const QList<MessageStore::InboxRecord> records = store.inboxRecords();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).name, QStringLiteral("O'Neil 李"));
        QCOMPARE(records.at(0).number, QStringLiteral("13900000001"));
        QCOMPARE(records.at(0).receivedAt, QStringLiteral("2026-03-01 09:00:00"));
        // The unknown sender has no name and keeps its number.
        QCOMPARE(records.at(1).name, QString());
        QCOMPARE(records.at(1).number, QStringLiteral("13900000002"));
        QCOMPARE(records.at(1).readState, int(Replied));
        QCOMPARE(records.at(2).text, QStringLiteral("c"));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
