/*
 * Tests DispatchStore against a real database in a fresh data folder per slot. Each slot queues a
 * message through MessageStore, finds its recipient rows in NUM_INFO, drives claim, recordResult,
 * giveBack, addCounts, waitingNumbers, queue and moveFromQueue, and reads the rows back with plain
 * SQL. FixedClock pins the time a result is stamped with, and advance moves it on.
 */
#include "core/store/DispatchStore.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include "FixedClock.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QSqlQuery>
#include <QTest>

using namespace MessageCodes;

// The dispatcher's statements on a real database file: claims, results, the number batches of each
// network group, folder moves and the transaction with statements compiled once.
class TestDispatchStore : public QObject
{
    Q_OBJECT

    static QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        // Shorthand for TestSql::scalar; every check below reads back a single value this way.
        return TestSql::scalar(db, sql, values);
    }

    // Each number becomes one recipient with only its number set, so a message of n numbers gets n
    // NUM_INFO rows tied to the returned message ID.
    static qint64 queue(QSqlDatabase db, const QStringList &numbers, int priority = Normal)
    {
        MessageStore::NewMessage m;
        m.sort = Queue;
        m.priority = priority;
        m.text = QStringLiteral("你好");
        QList<MessageStore::Recipient> recipients;
        for (const QString &n : numbers)
            recipients.append({ {}, n, {} });
        return MessageStore(db).insertMessage(m, recipients);
    }

    // Reduces a batch to its IDs so that batches compare as plain lists in QCOMPARE.
    static QList<qint64> ids(const QList<DispatchStore::Number> &numbers)
    {
        QList<qint64> out;
        for (const DispatchStore::Number &n : numbers)
            out << n.id;
        return out;
    }

private slots:
    // One number through its whole life: the second claim reports Taken, a second result changes
    // no row and returns 0, and giveBack refuses. State and time therefore stay those of the first
    // result. addCounts(id, 1, 0) then moves the one waiting recipient to sent, giving waiting 0,
    // sent 1, failed 0.
    void numberIsHandedOutOnceAndCountedOnce()
    {
        FixedClock clock(QStringLiteral("2026-01-02T03:04:05"));
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DispatchStore store(db);
        const qint64 id = queue(db, { QStringLiteral("13912345678") });
        const qint64 number = scalar(db, "select ID from NUM_INFO where NO_Relation=?", { id }).toLongLong();
        QCOMPARE(store.claim(number), DispatchStore::Claim::Claimed);
        QCOMPARE(store.claim(number), DispatchStore::Claim::Taken);
        // The returned value is the number of recipient rows changed; 1 means this result was the
        // one stored.
        QCOMPARE(store.recordResult(number, true), 1);
        // The clock moves on so that a refused second result would have left a different time; the
        // Send_DateTime check shows the first one stayed.
        clock.advance(1000);
        QCOMPARE(store.recordResult(number, false), 0); // a result is recorded once
        QVERIFY(!store.giveBack(number)); // and never undone
        QCOMPARE(scalar(db, "select SMS_State from NUM_INFO where ID=?", { number }).toInt(), int(SentOk));
        QCOMPARE(scalar(db, "select Send_DateTime from NUM_INFO where ID=?", { number }).toString(),
            QStringLiteral("2026-01-02 03:04:05"));
        QVERIFY(store.addCounts(id, 1, 0));
        QCOMPARE(
            scalar(db, "select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("0,1,0"));
    }

    // The test takes the second recipient's ID to be the first one's plus one.
    void resultTimeFollowsTheClock()
    {
        // The time text is made once a second; a result a second later carries the new second.
        FixedClock clock(QStringLiteral("2026-01-02T23:59:59"));
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DispatchStore store(db);
        const qint64 id = queue(db, { QStringLiteral("13912345678"), QStringLiteral("13912345679") });
        const qint64 first = scalar(db, "select min(ID) from NUM_INFO where NO_Relation=?", { id }).toLongLong();
        QCOMPARE(store.claim(first), DispatchStore::Claim::Claimed);
        QCOMPARE(store.claim(first + 1), DispatchStore::Claim::Claimed);
        QCOMPARE(store.recordResult(first, true), 1);
        clock.advance(1000);
        // 23:59:59 plus 1000 ms crosses midnight, so the stamp must show the new day, 2026-01-03
        // 00:00:00, not a cached text.
        QCOMPARE(store.recordResult(first + 1, false), 1);
        QCOMPARE(scalar(db, "select Send_DateTime from NUM_INFO where ID=?", { first + 1 }).toString(),
            QStringLiteral("2026-01-03 00:00:00"));
        QCOMPARE(scalar(db, "select SMS_State from NUM_INFO where ID=?", { first + 1 }).toInt(), int(SendFailed));
    }

    // The third argument of waitingNumbers is the last ID already handed out; only larger IDs
    // follow. The fourth caps the batch size.
    void numberBatchesByGroupInTableOrder()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DispatchStore store(db);
        // Types 5, 4, 3, 4, 5, 1, 2 in table order; one more of an unknown type 7, and one other
        // number already sent.
        const qint64 id = queue(db,
            { "02012345678", "10658888", "13912345678", "10659999", "075512345678", "13012345678", "13312345678",
                "02099999999", "02088888888" });
        const qint64 base = scalar(db, "select min(ID) from NUM_INFO where NO_Relation=?", { id }).toLongLong();
        // Written directly, since an unknown type can only come from outside the store; the row
        // must still fall into the Other group.
        QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set NO_Type=7 where ID=%1").arg(base + 7));
        QSqlQuery(db).exec(QStringLiteral("update NUM_INFO set SMS_State=2 where ID=%1").arg(base + 8));
        const QList<qint64> other = { base, base + 1, base + 3, base + 4, base + 7 };
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::Other, 0, 64)), other);
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::Other, 0, 2)), other.mid(0, 2));
        // Continuing after base+1 with a batch of two skips base+2 (Mobile) and gives base+3 and
        // base+4.
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::Other, base + 1, 2)), other.mid(2, 2));
        // After base+4 only the unknown type is left, because base+5 and base+6 belong to the
        // Unicom groups and base+8 is already sent.
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::Other, base + 4, 64)), other.mid(4));
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::Mobile, 0, 64)), QList<qint64> { base + 2 });
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::UnicomGsm, 0, 64)), QList<qint64> { base + 5 });
        QCOMPARE(ids(store.waitingNumbers(id, NumberGroup::UnicomCdma, 0, 64)), QList<qint64> { base + 6 });
        // value(0) gives a default Number on an empty batch, so a failure shows as a wrong number
        // rather than a crash.
        const DispatchStore::Number first = store.waitingNumbers(id, NumberGroup::Other, 0, 1).value(0);
        QCOMPARE(first.number, QStringLiteral("02012345678"));
        // A claimed number is no longer waiting.
        QCOMPARE(store.claim(base + 2), DispatchStore::Claim::Claimed);
        QVERIFY(store.waitingNumbers(id, NumberGroup::Mobile, 0, 64).isEmpty());
        QVERIFY(store.giveBack(base + 2));
        QCOMPARE(store.waitingNumbers(id, NumberGroup::Mobile, 0, 64).size(), 1);
    }

    // Three queued messages, one of them deleted, which the queue no longer counts; Emergency
    // messages come before Normal ones.
    void queueOrderAndFolderMoves()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DispatchStore store(db);
        const qint64 normal = queue(db, { "13912345678" }, Normal);
        const qint64 urgent = queue(db, { "13912345678" }, Emergency);
        const qint64 deleted = queue(db, { "13912345678" }, Emergency);
        MessageStore(db).markDeleted(deleted, QStringLiteral("admin"));
        QCOMPARE(store.queueCount(), 2);
        // queue(true) returns only the Emergency messages, and only the one not deleted.
        QCOMPARE(store.queue(true).size(), 1);
        QCOMPARE(store.queue(true).first().id, urgent);
        const QList<DispatchStore::QueuedMessage> all = store.queue(false);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.last().id, normal);
        // unsent is 1 for a one-recipient message that nothing has been sent to yet.
        QCOMPARE(all.last().unsent, 1);
        // moveFromQueue succeeds only for a message still in the queue and not deleted; a second
        // move of the same message is refused.
        QVERIFY(store.moveFromQueue(urgent, Sent));
        QVERIFY(!store.moveFromQueue(urgent, Pending)); // only a queued message moves
        QVERIFY(!store.moveFromQueue(deleted, Pending));
        QCOMPARE(scalar(db, "select Info_Sort from SJNote where ID=?", { urgent }).toInt(), int(Sent));
        QCOMPARE(store.queueCount(), 1);
    }

    // SqlTransaction runs with the store's statements; leaving its scope without commit discards
    // what was done inside it.
    void transactionWithCompiledStatements()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        DispatchStore store(db);
        const qint64 id = queue(db, { "13912345678" });
        const qint64 number = scalar(db, "select ID from NUM_INFO where NO_Relation=?", { id }).toLongLong();
        {
            SqlTransaction abandoned(db, store.transactionStatements());
            QVERIFY(abandoned.isOpen());
            QCOMPARE(store.claim(number), DispatchStore::Claim::Claimed);
        }
        // The abandoned claim is gone, so the number is Waiting again.
        QCOMPARE(scalar(db, "select SMS_State from NUM_INFO where ID=?", { number }).toInt(), int(Waiting));
        for (int i = 0; i < 2; ++i) { // the same statements serve the next transaction
            SqlTransaction work(db, store.transactionStatements());
            QVERIFY(work.isOpen());
            QVERIFY(store.addCounts(id, 1, 0));
            QVERIFY(work.commit());
        }
        // Two committed addCounts on a one-recipient message: waiting 1-1-1 = -1 and sent 0+1+1 =
        // 2. Nothing keeps the waiting count at zero or above.
        QCOMPARE(scalar(db, "select SEND_WF || ',' || SEND_YF from SJNote where ID=?", { id }).toString(),
            QStringLiteral("-1,2"));
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestDispatchStore)
#include "tst_dispatchstore.moc"
