// The scheduler, ticked with chosen times: timed messages once and daily (across midnight, late
// ticks, a second day, a database that refuses writes), memo notices with their lead, birthday greetings once a day (29
// February in a common year), the folder counts, and the engine that runs it.
#include "FixedClock.h"
#include "StoreFault.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/devices/Scheduler.h"
#include "core/devices/SendingEngine.h"
#include "core/driver/SerialPort.h"
#include "core/memo/MemoTable.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/ScheduleStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using TestSql::scalar;
using namespace MessageCodes;

namespace {

// Reads an ISO date and time such as "2024-05-03T09:00:00". Text it cannot read gives an invalid
// QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Binds the values in order to the ? placeholders. On failure it prints the database's error and
// returns false, so a QVERIFY around it fails with the reason in the log.
bool run(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

} // namespace

// init() and cleanup() run around every test function and every data row, so each one starts with
// an empty data folder, database and settings file.
class TestScheduler : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDataFolder> m_dir;
    QSqlDatabase m_db;
    std::unique_ptr<SystemSettings> m_settings;

    // Operator 1 with no list filter, so the folder counts cover every message. The birthday file
    // in the data folder is where the scheduler records the day it greeted.
    std::unique_ptr<Scheduler> makeScheduler()
    {
        auto s = std::make_unique<Scheduler>(m_db, m_settings.get(), birthdayFile());
        s->setOperator(1, QStringLiteral("系统管理员"), ListFilter::none());
        return s;
    }
    QString birthdayFile() const { return m_dir->filePath(Scheduler::BirthdayFileName); }

    // The first argument goes into readState, which is how a message is marked TimedOnce or
    // TimedDaily. Recipients are named 客户0, 客户1 and so on, and their numbers end in the index. The
    // message belongs to user 1, which folderCounts relies on.
    qint64 timed(int readState, const QDateTime &timing, int recipients = 1)
    {
        MessageStore::NewMessage m;
        m.readState = readState;
        m.text = QStringLiteral("定时");
        m.timing = timing;
        m.userId = 1;
        QList<MessageStore::Recipient> list;
        for (int i = 0; i < recipients; ++i)
            list.append({ QStringLiteral("客户%1").arg(i), QStringLiteral("1391234567%1").arg(i), QString() });
        return MessageStore(m_db).insertMessage(m, list);
    }
    int folderOf(qint64 id)
    {
        return scalar(m_db, QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { id }).toInt();
    }
    // Info_Sort 3 is the Queue folder. restoreDailyAhead sets a message to 3 and then expects
    // folderOf to report Queue.
    qint64 queuedCount()
    {
        return scalar(m_db, QStringLiteral("SELECT COUNT(ID) FROM SJNote WHERE Info_Sort=3")).toLongLong();
    }
    // lead is a code, not minutes: the rows pair 4 with thirty minutes ahead and 18 with one day.
    // label 1 marks a notice already sent, and informOr 0 means no notice by message.
    void memo(const QString &start, int lead, int label = 0, int informOr = 1,
        const QString &number = QStringLiteral("13912345678"))
    {
        QVERIFY(run(m_db,
            QStringLiteral("INSERT INTO BeiWang_Info (Thing_Main, Start_Time, Inform_Time, Snote_Label,"
                           " Snote_Inform_OR, Inform_Number, Inform_Matter) VALUES ('会议', ?, ?, ?, ?, ?, '开会')"),
            { start, lead, label, informOr, number }));
    }
    // kind goes into UNIT_list. The contact written with 1 is never greeted in the birthday rows.
    void contact(const QString &name, const QString &birthday, const QString &number, int kind = 0)
    {
        QVERIFY(run(m_db,
            QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Birthday, Link_Tel)"
                           " VALUES (?, 0, ?, ?, ?)"),
            { kind, name, birthday, number }));
    }
    // Written through save(), so the scheduler sees the new flag, text and days of advance at its
    // next tick. The #N# in the text is stored in the queued message as written.
    void greetings(bool on, const QString &text = QStringLiteral("生日快乐，#N#！"), int advance = 0)
    {
        QVERIFY(m_settings->save({ { QStringLiteral("AUTO_Birthday_BLESS"), IniFile::fromFlag(on) },
            { QStringLiteral("AUTO_Birthday_BLESS_INFO"), text },
            { Scheduler::AdvanceKey, QString::number(advance) } }));
    }
    // Each entry is "name:state". The list is sorted again in Qt so that it compares equal to the
    // sorted expected lists whatever order the database uses for Chinese names.
    QStringList recipientsOf(qint64 id)
    {
        QStringList names;
        QSqlQuery q(m_db);
        q.prepare(
            QStringLiteral("SELECT Client_Name, SMS_State FROM NUM_INFO WHERE NO_Relation=? ORDER BY Client_Name"));
        q.addBindValue(id);
        q.exec();
        while (q.next())
            names << QStringLiteral("%1:%2").arg(q.value(0).toString()).arg(q.value(1).toInt());
        names.sort();
        return names;
    }
    // The highest ID, taken as the most recent message.
    qint64 lastMessage() { return scalar(m_db, QStringLiteral("SELECT MAX(ID) FROM SJNote")).toLongLong(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<TestDataFolder>();
        m_db = m_dir->openDatabase();
        QVERIFY(m_db.isOpen());
        m_settings = std::make_unique<SystemSettings>(m_dir->filePath(SystemSettings::FileName));
    }
    // The settings go first. The database handle is then let go before the folder is removed, so
    // nothing still refers to the file.
    void cleanup()
    {
        m_settings.reset();
        m_db = QSqlDatabase();
        m_dir.reset();
    }

    // Each row: a message timed once or daily, the ticks, and the tick that first finds it queued.
    void timedMessages_data()
    {
        // A daily timing is a time of day on 1899-12-30. Only the time is compared with the ticks.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("timing");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<int>("queuedAt"); // index into ticks; -1 never

        // Due when a tick reaches or passes the time after an earlier tick that was before it. The
        // late-tick rows show that the exact second is not needed.
        QTest::newRow("once at its time") << int(TimedOnce) << "2024-05-03T10:00:00"
                                          << QStringList { "2024-05-03T09:59:59", "2024-05-03T10:00:00" } << 1;
        QTest::newRow("once, late tick") << int(TimedOnce) << "2024-05-03T10:00:00"
                                         << QStringList { "2024-05-03T09:59:00", "2024-05-03T10:07:00" } << 1;
        QTest::newRow("daily at its time")
            << int(TimedDaily) << "09:00:00" << QStringList { "2024-05-03T08:59:59", "2024-05-03T09:00:00" } << 1;
        // The first tick already lies past 09:00, so that day's run is not due. The next run comes
        // at 09:00 the following day, at tick index 3.
        QTest::newRow("daily saved after its time waits for tomorrow")
            << int(TimedDaily) << "09:00:00"
            << QStringList { "2024-05-03T10:00:00", "2024-05-03T10:00:01", "2024-05-04T08:59:59",
                   "2024-05-04T09:00:00" }
            << 3;
        QTest::newRow("daily at 00:00, 23:59:59 to 00:00")
            << int(TimedDaily) << "00:00:00" << QStringList { "2024-05-03T23:59:59", "2024-05-04T00:00:00" } << 1;
        QTest::newRow("daily at 00:00, late tick over midnight")
            << int(TimedDaily) << "00:00:00" << QStringList { "2024-05-03T23:59:58", "2024-05-04T00:00:03" } << 1;
        // A tick that passes midnight still catches a time just before midnight, and one at
        // midnight.
        QTest::newRow("daily at 23:59:59, late tick over midnight")
            << int(TimedDaily) << "23:59:59" << QStringList { "2024-05-03T23:59:58", "2024-05-04T00:00:01" } << 1;
        // Even one second after 00:00, the first look treats that day's run as already past.
        QTest::newRow("daily at 00:00, first tick at 00:00:01")
            << int(TimedDaily) << "00:00:00" << QStringList { "2024-05-04T00:00:01", "2024-05-04T00:00:02" } << -1;
        QTest::newRow("daily, machine slept past its time")
            << int(TimedDaily) << "09:00:00" << QStringList { "2024-05-03T08:00:00", "2024-05-03T11:30:00" } << 1;
        // Two days pass between ticks; the result is one run, on the next tick.
        QTest::newRow("daily, machine slept two days")
            << int(TimedDaily) << "09:00:00" << QStringList { "2024-05-03T10:00:00", "2024-05-05T08:00:00" } << 1;
        // The clock goes back across 09:00 and forward again. Crossing forward after a step back
        // does not make the run due.
        QTest::newRow("daily, clock put back a minute")
            << int(TimedDaily) << "09:00:00"
            << QStringList { "2024-05-03T09:00:30", "2024-05-03T08:59:30", "2024-05-03T09:00:10" } << -1;
    }
    void timedMessages()
    {
        QFETCH(int, kind);
        QFETCH(QString, timing);
        QFETCH(QStringList, ticks);
        QFETCH(int, queuedAt);
        const QDateTime due
            = kind == TimedOnce ? at(timing) : QDateTime(QDate(1899, 12, 30), QTime::fromString(timing));
        const qint64 id = timed(kind, due);
        auto scheduler = makeScheduler();
        int firstQueued = -1;
        for (int i = 0; i < ticks.size(); ++i) {
            // Records the index of the first tick after which the message is in the queue, and
            // keeps it.
            scheduler->tick(at(ticks[i]));
            if (firstQueued < 0 && folderOf(id) == Queue)
                firstQueued = i;
        }
        QCOMPARE(firstQueued, queuedAt);
    }

    // A daily message goes out every day with every recipient; one still being sent is left alone.
    void dailyEveryDay()
    {
        const qint64 id = timed(TimedDaily, QDateTime(QDate(1899, 12, 30), QTime(9, 0)), 3);
        auto scheduler = makeScheduler();
        QSignalSpy queued(scheduler.get(), &Scheduler::messageQueued);
        scheduler->tick(at("2024-05-03T08:59:59"));
        scheduler->tick(at("2024-05-03T09:00:00"));
        QCOMPARE(folderOf(id), int(Queue));
        QCOMPARE(queued.count(), 1);
        // Sent: one number went out, one failed, one is left over from an earlier day as waiting.
        QVERIFY(run(m_db, "UPDATE NUM_INFO SET SMS_State=2 WHERE Client_Name='客户0'"));
        QVERIFY(run(m_db, "UPDATE NUM_INFO SET SMS_State=3 WHERE Client_Name='客户1'"));
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=4, SEND_WF=1, SEND_YF=1, SEND_Err=1 WHERE ID=?", { id }));
        // Later ticks on the same day, and the next day up to one second before the time, leave
        // the sent message alone.
        scheduler->tick(at("2024-05-03T12:00:00"));
        scheduler->tick(at("2024-05-04T08:59:59"));
        QCOMPARE(folderOf(id), int(Sent));
        // At the next day's time every recipient is reset to state 1, the left-over waiting one
        // included. The counters start again at 3/0/0.
        scheduler->tick(at("2024-05-04T09:00:00"));
        QCOMPARE(folderOf(id), int(Queue));
        QCOMPARE(recipientsOf(id), (QStringList { "客户0:1", "客户1:1", "客户2:1" }));
        QCOMPARE(scalar(m_db, "SELECT SEND_WF || '/' || SEND_YF || '/' || SEND_Err FROM SJNote WHERE ID=?", { id })
                     .toString(),
            QStringLiteral("3/0/0"));
        // Still being sent the next day: nothing is taken from the device holding a number.
        QVERIFY(run(m_db, "UPDATE NUM_INFO SET SMS_State=88 WHERE Client_Name='客户0'"));
        QVERIFY(run(m_db, "UPDATE NUM_INFO SET SMS_State=2 WHERE Client_Name='客户1'"));
        scheduler->tick(at("2024-05-05T08:59:59"));
        scheduler->tick(at("2024-05-05T09:00:00"));
        // On the third day nothing is reset: 客户0 keeps 88, 客户1 keeps 2, and no messageQueued is
        // emitted, so the count stays 2.
        QCOMPARE(recipientsOf(id), (QStringList { "客户0:88", "客户1:2", "客户2:1" }));
        QCOMPARE(queued.count(), 2);
        // Deleted: never again.
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=4, Info_Del_State=1 WHERE ID=?", { id }));
        scheduler->tick(at("2024-05-06T08:59:59"));
        scheduler->tick(at("2024-05-06T09:00:00"));
        QCOMPARE(folderOf(id), int(Sent));
    }

    // Each row: a daily message whose time comes while another program holds the database's write
    // lock. Its run goes out once, on the first tick that can write, and the next one at its time.
    void lockedDailyTimeCaughtUpOnce_data()
    {
        QTest::addColumn<QString>("timing");
        QTest::addColumn<QStringList>("lockedTicks");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("nextRun");
        QTest::addColumn<bool>("fromStart"); // locked already at the program's first tick
        QTest::newRow("locked 09:00 to 09:05")
            << "09:00:00" << QStringList { "2024-05-03T09:00:00", "2024-05-03T09:00:01", "2024-05-03T09:04:59" }
            << "2024-05-03T09:05:00"
            << "2024-05-04T09:00:00" << false;
        // The day's run is late, not lost; the next one keeps its time.
        QTest::newRow("locked over midnight")
            << "23:59:00" << QStringList { "2024-05-03T23:59:00", "2024-05-03T23:59:30", "2024-05-04T00:00:30" }
            << "2024-05-04T00:01:00"
            << "2024-05-04T23:59:00" << false;
        // No tick happens before the lock, so the program's very first look is already locked.
        QTest::newRow("locked from the start")
            << "09:00:00" << QStringList { "2024-05-03T08:59:59", "2024-05-03T09:00:00" } << "2024-05-03T09:01:00"
            << "2024-05-04T09:00:00" << true;
        // A lock that outlasts the next time: one run, not two.
        QTest::newRow("locked longer than a day")
            << "09:00:00" << QStringList { "2024-05-03T09:00:00", "2024-05-03T18:00:00", "2024-05-04T09:00:00" }
            << "2024-05-04T09:30:00"
            << "2024-05-05T09:00:00" << false;
    }
    void lockedDailyTimeCaughtUpOnce()
    {
        QFETCH(QString, timing);
        QFETCH(QStringList, lockedTicks);
        QFETCH(QString, back);
        QFETCH(QString, nextRun);
        QFETCH(bool, fromStart);
        const qint64 id = timed(TimedDaily, QDateTime(QDate(1899, 12, 30), QTime::fromString(timing)), 2);
        auto scheduler = makeScheduler();
        QSignalSpy queued(scheduler.get(), &Scheduler::messageQueued);
        // In the other rows the scheduler first looks one second before the locked ticks, so it
        // has seen the time approach before the lock.
        if (!fromStart)
            scheduler->tick(at(lockedTicks.first()).addSecs(-1));
        {
            // The lock lasts while fault is in scope. The tick at back comes after the block has
            // ended it.
            StoreFault fault(m_db, m_dir->filePath(Database::FileName));
            QVERIFY(fault.start(StoreFault::Kind::Locked));
            for (const QString &t : std::as_const(lockedTicks))
                scheduler->tick(at(t));
            // No write can happen under the lock, so the message has not moved to the queue.
            QCOMPARE(folderOf(id), int(Pending));
        }
        scheduler->tick(at(back));
        QCOMPARE(folderOf(id), int(Queue));
        QCOMPARE(queued.count(), 1);
        QCOMPARE(recipientsOf(id), (QStringList { "客户0:1", "客户1:1" }));
        // Sent at once: the ticks up to the next time queue nothing more.
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=4 WHERE ID=?", { id }));
        scheduler->tick(at(back).addSecs(1));
        scheduler->tick(at(back).addSecs(2));
        // One second before the next run: the missed time must not produce a second run.
        scheduler->tick(at(nextRun).addSecs(-1));
        QCOMPARE(folderOf(id), int(Sent));
        QCOMPARE(queued.count(), 1);
        scheduler->tick(at(nextRun));
        QCOMPARE(folderOf(id), int(Queue));
        QCOMPARE(queued.count(), 2);
    }

    // Daily messages due in the same tick are queued each on its own: one that the database
    // refuses holds up none of the others, and goes out itself, once, when it is taken again.
    void oneFailingDailyRunHoldsUpNoOther()
    {
        const QDateTime nine(QDate(1899, 12, 30), QTime(9, 0));
        const qint64 first = timed(TimedDaily, nine);
        const qint64 refused = timed(TimedDaily, nine);
        const qint64 last = timed(TimedDaily, nine);
        // The trigger refuses updates to the middle message only. The first and last messages
        // share its time and are checked for going through.
        QVERIFY(TestSql::refuse(m_db, QStringLiteral("refuse"), QStringLiteral("AFTER UPDATE ON SJNote"),
            QStringLiteral("NEW.ID = %1").arg(refused)));
        auto scheduler = makeScheduler();
        QSignalSpy queued(scheduler.get(), &Scheduler::messageQueued);
        scheduler->tick(at("2024-05-03T08:59:59"));
        scheduler->tick(at("2024-05-03T09:00:00"));
        // Still refused one second after the time; the message stays pending.
        scheduler->tick(at("2024-05-03T09:00:01"));
        QCOMPARE(folderOf(first), int(Queue));
        QCOMPARE(folderOf(refused), int(Pending));
        QCOMPARE(folderOf(last), int(Queue));
        QCOMPARE(queued.count(), 2);
        QVERIFY(TestSql::unrefuse(m_db, QStringLiteral("refuse"), QStringLiteral("SJNote")));
        // The time is already past, yet the refused message is queued at the first tick after the
        // trigger is removed, and only once.
        scheduler->tick(at("2024-05-03T09:00:02"));
        QCOMPARE(folderOf(refused), int(Queue));
        QCOMPARE(queued.count(), 3);
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=4"));
        scheduler->tick(at("2024-05-03T09:00:03"));
        // All three are in Sent. Ticks up to one second before the next day's time queue nothing
        // more.
        scheduler->tick(at("2024-05-04T08:59:59"));
        QCOMPARE(queued.count(), 3);
        QCOMPARE(queuedCount(), 0);
    }

    // The login's step: daily messages whose time is ahead go back to pending, never from the queue.
    void restoreDailyAhead()
    {
        const QDateTime nine(QDate(1899, 12, 30), QTime(9, 0));
        const qint64 pending = timed(TimedDaily, nine);
        const qint64 sent = timed(TimedDaily, nine);
        const qint64 queued = timed(TimedDaily, nine);
        // A message at 07:00 that is in Sent serves as the case whose time has already passed by
        // 08:00.
        const qint64 passed = timed(TimedDaily, QDateTime(QDate(1899, 12, 30), QTime(7, 0)));
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=4 WHERE ID IN (?, ?)", { sent, passed }));
        QVERIFY(run(m_db, "UPDATE SJNote SET Info_Sort=3 WHERE ID=?", { queued }));
        // Two is expected: the two messages timed after 08:00 that are not in the queue. One of
        // them was pending already.
        QCOMPARE(ScheduleStore(m_db).restoreDailyAhead(QTime(8, 0)), 2);
        QCOMPARE(folderOf(pending), int(Pending));
        QCOMPARE(folderOf(sent), int(Pending));
        QCOMPARE(folderOf(queued), int(Queue));
        QCOMPARE(folderOf(passed), int(Sent));
    }

    void memoNotices_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("informOr");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("queued");

        const QString noon = QStringLiteral("2024-05-03 12:00:00");
        const QString number = QStringLiteral("13912345678");
        QTest::newRow("a second early") << noon << 0 << 0 << 1 << number << "2024-05-03T11:59:59" << false;
        QTest::newRow("at its time") << noon << 0 << 0 << 1 << number << "2024-05-03T12:00:00" << true;
        QTest::newRow("found late") << noon << 0 << 0 << 1 << number << "2024-05-04T08:00:00" << true;
        // Lead code 4 means due thirty minutes before the start. One second earlier is too soon.
        QTest::newRow("30 minutes ahead") << noon << 4 << 0 << 1 << number << "2024-05-03T11:30:00" << true;
        QTest::newRow("30 minutes ahead, too early") << noon << 4 << 0 << 1 << number << "2024-05-03T11:29:59" << false;
        QTest::newRow("1 day ahead") << noon << 18 << 0 << 1 << number << "2024-05-02T12:00:00" << true;
        // An unknown lead code never makes the memo due, even a minute before the start.
        QTest::newRow("unknown lead code: none") << noon << 99 << 0 << 1 << number << "2024-05-03T11:59:00" << false;
        QTest::newRow("already sent") << noon << 0 << 1 << 1 << number << "2024-05-03T12:00:00" << false;
        QTest::newRow("no notice by message") << noon << 0 << 0 << 0 << number << "2024-05-03T12:00:00" << false;
        QTest::newRow("blank number") << noon << 0 << 0 << 1 << "  "
                                      << "2024-05-03T12:00:00" << false;
        // A start that cannot be read as a date and time is skipped.
        QTest::newRow("unreadable start") << "下午" << 0 << 0 << 1 << number << "2024-05-03T12:00:00" << false;
    }
    void memoNotices()
    {
        QFETCH(QString, start);
        QFETCH(int, lead);
        QFETCH(int, label);
        QFETCH(int, informOr);
        QFETCH(QString, number);
        QFETCH(QString, now);
        QFETCH(bool, queued);
        memo(start, lead, label, informOr, number);
        auto scheduler = makeScheduler();
        scheduler->tick(at(now));
        QCOMPARE(queuedCount(), queued ? 1 : 0);
        if (!queued)
            return;
        // An hour later there is still one notice, because the memo has been marked.
        scheduler->tick(at(now).addSecs(3600));
        QCOMPARE(queuedCount(), 1); // never twice
        const qint64 id = lastMessage();
        // The text comes from Inform_Matter with one number waiting. The message has the generated
        // priority and the name given in setOperator.
        QCOMPARE(scalar(m_db,
                     "SELECT Send_Info || '|' || SEND_WF || '|' || Send_Oder || '|' || User_Name FROM SJNote"
                     " WHERE ID=?",
                     { id })
                     .toString(),
            QStringLiteral("开会|1|%1|系统管理员").arg(int(GeneratedPriority)));
        QCOMPARE(scalar(m_db,
                     "SELECT HandSet_NO || '|' || NO_Type || '|' || SMS_State FROM NUM_INFO WHERE"
                     " NO_Relation=?",
                     { id })
                     .toString(),
            QStringLiteral("13912345678|%1|1").arg(int(MobileGsm)));
        // The memo is marked as sent only together with the queued message.
        QCOMPARE(scalar(m_db, "SELECT Snote_Label FROM BeiWang_Info").toInt(), 1);
    }

    // A memo whose mark or whose message cannot be written is neither queued nor marked; it is
    // tried again on later ticks and never queued more than once.
    void memoNoticeFailure_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        QTest::newRow("mark refused") << "AFTER UPDATE ON BeiWang_Info"
                                      << "BeiWang_Info";
        QTest::newRow("message refused") << "AFTER INSERT ON NUM_INFO"
                                         << "NUM_INFO";
    }
    void memoNoticeFailure()
    {
        QFETCH(QString, event);
        QFETCH(QString, table);
        memo(QStringLiteral("2024-05-03 12:00:00"), 0);
        // An empty condition makes the trigger refuse every such statement, on every tick.
        QVERIFY(TestSql::refuse(m_db, QStringLiteral("refuse"), event, QString()));
        auto scheduler = makeScheduler();
        for (int i = 0; i < 3; ++i)
            scheduler->tick(at("2024-05-03T12:00:00").addSecs(i));
        // Not even the SJNote row is left. When the recipient insert fails, the whole message is
        // undone along with the mark.
        QCOMPARE(scalar(m_db, "SELECT COUNT(ID) FROM SJNote").toInt(), 0);
        QCOMPARE(scalar(m_db, "SELECT Snote_Label FROM BeiWang_Info").toInt(), 0);
        QVERIFY(TestSql::unrefuse(m_db, QStringLiteral("refuse"), table));
        // After the trigger is removed, two ticks queue the notice once.
        scheduler->tick(at("2024-05-03T12:00:05"));
        scheduler->tick(at("2024-05-03T12:00:06"));
        QCOMPARE(queuedCount(), 1);
    }

    // A notice goes out once; saving the memo again with other details keeps it sent, while a
    // new text (or time or number) makes it due again and it goes out once more.
    void memoNoticeAfterEdit()
    {
        // Lead code 4: the notice is due at 11:30 for a noon start.
        memo(QStringLiteral("2024-05-03 12:00:00"), 4);
        auto scheduler = makeScheduler();
        scheduler->tick(at("2024-05-03T11:30:00"));
        QCOMPARE(queuedCount(), 1);
        MemoTable table(m_db);
        Memo m = table.list(MemoTable::Filter::all()).value(0);
        QVERIFY(m.noticeSent);
        m.details = QStringLiteral("带合同");
        // A change to details only keeps the notice marked as sent.
        QVERIFY(table.update(m));
        scheduler->tick(at("2024-05-03T11:30:01"));
        QCOMPARE(queuedCount(), 1);
        m.noticeText = QStringLiteral("改到三楼开会");
        // A new notice text makes the memo due again. Two ticks after the change queue exactly one
        // more message.
        QVERIFY(table.update(m));
        scheduler->tick(at("2024-05-03T11:30:02"));
        scheduler->tick(at("2024-05-03T11:30:03"));
        QCOMPARE(queuedCount(), 2);
        QCOMPARE(scalar(m_db, "SELECT Send_Info FROM SJNote WHERE ID=?", { lastMessage() }).toString(),
            QStringLiteral("改到三楼开会"));
    }

    // The start moved without the notice text (another program, an old copy of the data): a text
    // built from the old start goes out with the new one; a text written by hand as written.
    void memoNoticeTextFollowsAMovedStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        // The built text starts with the stored start in full, followed by 与 and Thing_Main_Sort.
        // The sent text must have the moved start in its place.
        QTest::newRow("built") << "2026-12-13 17:41:24与回访提醒"
                               << "2026-12-13 17:43:00与回访提醒";
        // The hand-written text holds only 17:41, not the full old start, and is sent unchanged.
        QTest::newRow("written by hand") << "17:41 回访"
                                         << "17:41 回访";
    }
    void memoNoticeTextFollowsAMovedStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QVERIFY(run(m_db,
            QStringLiteral("INSERT INTO BeiWang_Info (Thing_Main, Thing_Main_Sort, Linker, Start_Time, Inform_Time,"
                           " Snote_Label, Snote_Inform_OR, Inform_Number, Inform_Matter)"
                           " VALUES ('回访', '回访提醒', '', '2026-12-13 17:41:24', 0, 0, 1, '13912345678', ?)"),
            { text }));
        // Only the start changes; Inform_Matter still holds the text for the old start.
        QVERIFY(run(m_db, QStringLiteral("UPDATE BeiWang_Info SET Start_Time = '2026-12-13 17:43:00'")));
        auto scheduler = makeScheduler();
        scheduler->tick(at("2026-12-13T17:43:00"));
        QCOMPARE(queuedCount(), 1);
        QCOMPARE(scalar(m_db, "SELECT Send_Info FROM SJNote WHERE ID=?", { lastMessage() }).toString(), sent);
    }

    void birthdays_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("advance");
        QTest::addColumn<QStringList>("greeted");

        // 李四's birthday is written without zero padding, and his number has spaces around it; both
        // are still greeted. The contacts with a blank number or with kind 1 are left out.
        QTest::newRow("two born on 3 May") << "2024-05-03" << 0 << QStringList { "李四:1", "张三:1" };
        QTest::newRow("one day ahead") << "2024-05-02" << 1 << QStringList { "李四:1", "张三:1" };
        // Only 王五, born on 5 March, is greeted. The people born on 3 May are not, so day and month
        // are not swapped.
        QTest::newRow("5 March: 3-05 inside another date") << "2024-03-05" << 0 << QStringList { "王五:1" };
        // In a common year the 29 February birthday is greeted on the 28th. In a leap year each
        // date is greeted on its own day, and 1 March greets nobody.
        QTest::newRow("28 Feb of a common year takes 29 Feb")
            << "2023-02-28" << 0 << QStringList { "二八:1", "闰日:1" };
        QTest::newRow("28 Feb of a leap year") << "2024-02-28" << 0 << QStringList { "二八:1" };
        QTest::newRow("29 Feb of a leap year") << "2024-02-29" << 0 << QStringList { "闰日:1" };
        // Two days of advance from 26 February lands on the 28th of a common year, which again
        // takes both.
        QTest::newRow("advance onto 28 Feb of a common year")
            << "2023-02-26" << 2 << QStringList { "二八:1", "闰日:1" };
        QTest::newRow("1 March of a common year") << "2023-03-01" << 0 << QStringList {};
        QTest::newRow("nobody") << "2024-06-01" << 0 << QStringList {};
    }
    void birthdays()
    {
        QFETCH(QString, today);
        QFETCH(int, advance);
        QFETCH(QStringList, greeted);
        greeted.sort();
        contact(QStringLiteral("张三"), QStringLiteral("1980-05-03"), QStringLiteral("13912345678"));
        contact(QStringLiteral("李四"), QStringLiteral("1990-5-3"), QStringLiteral(" 13012345678 "));
        contact(QStringLiteral("没号码"), QStringLiteral("1985-05-03"), QStringLiteral(" "));
        contact(QStringLiteral("目录"), QStringLiteral("1985-05-03"), QStringLiteral("13812345678"), 1);
        contact(QStringLiteral("王五"), QStringLiteral("1975-03-05"), QStringLiteral("13712345678"));
        contact(QStringLiteral("赵六"), QStringLiteral("2003-05-20"), QStringLiteral("13612345678"));
        contact(QStringLiteral("闰日"), QStringLiteral("1996-02-29"), QStringLiteral("13512345678"));
        contact(QStringLiteral("二八"), QStringLiteral("1991-02-28"), QStringLiteral("13412345678"));
        greetings(true, QStringLiteral("生日快乐，#N#！"), advance);
        auto scheduler = makeScheduler();
        QSignalSpy queued(scheduler.get(), &Scheduler::messageQueued);
        // Two ticks on one day give one message at most.
        scheduler->tick(at(today + "T08:00:00"));
        scheduler->tick(at(today + "T08:00:01"));
        if (greeted.isEmpty()) {
            QCOMPARE(queuedCount(), 0);
            // When nobody is greeted, the day is not written to the birthday file.
            QVERIFY(IniFile::ReadIniValue(SystemSettings::Section, Scheduler::BirthdayKey, birthdayFile()).isEmpty());
            return;
        }
        QCOMPARE(queued.count(), 1);
        QCOMPARE(queuedCount(), 1);
        // messageQueued carries the new message's ID as its first argument.
        const qint64 id = queued.first().first().toLongLong();
        QCOMPARE(recipientsOf(id), greeted);
        // One message holds every greeted person. SEND_WF equals the number of recipients, and the
        // text keeps #N# as written.
        QCOMPARE(scalar(m_db, "SELECT Send_Info || '|' || SEND_WF FROM SJNote WHERE ID=?", { id }).toString(),
            QStringLiteral("生日快乐，#N#！|%1").arg(greeted.size()));
        QCOMPARE(IniFile::ReadIniValue(SystemSettings::Section, Scheduler::BirthdayKey, birthdayFile()), today);
        // A restart the same day reads the file and greets nobody again; the next day is new.
        auto restarted = makeScheduler();
        restarted->tick(at(today + "T09:00:00"));
        QCOMPARE(queuedCount(), 1);
    }

    // A contact whose birthday it is, added while the program runs, is greeted at the next look,
    // which comes a minute after a look that found nobody (not at every tick).
    void contactAddedLaterIsGreetedAtTheNextLook()
    {
        greetings(true, QStringLiteral("生日快乐！"), 0);
        auto scheduler = makeScheduler();
        scheduler->tick(at("2026-05-03T08:00:00"));
        QCOMPARE(queuedCount(), 0);
        contact(QStringLiteral("张三"), QStringLiteral("1980-05-03"), QStringLiteral("13912345678"));
        // Thirty seconds after a look that found nobody, the table is not read again.
        scheduler->tick(at("2026-05-03T08:00:30"));
        QCOMPARE(queuedCount(), 0);
        // One minute after that look, the new contact is found.
        scheduler->tick(at("2026-05-03T08:01:00"));
        QCOMPARE(queuedCount(), 1);
    }

    // Greetings go out once a day even when Birthday.ini cannot be written; off or without a text,
    // nothing is sent.
    void birthdayOncePerDay()
    {
        contact(QStringLiteral("张三"), QStringLiteral("1980-05-03"), QStringLiteral("13912345678"));
        // The same name and number with a second birthday, on 4 May, provides the next day's
        // greeting.
        contact(QStringLiteral("张三"), QStringLiteral("1980-05-04"), QStringLiteral("13912345678"));
        greetings(false);
        auto scheduler = makeScheduler();
        scheduler->tick(at("2024-05-03T08:00:00"));
        QCOMPARE(queuedCount(), 0);
        // A text of spaces counts as no text, so nothing is sent.
        greetings(true, QStringLiteral("  "));
        scheduler->tick(at("2024-05-03T08:00:01"));
        QCOMPARE(queuedCount(), 0);

        greetings(true);
        QVERIFY(QDir().mkpath(birthdayFile())); // a folder in its place: the file cannot be written
        QSignalSpy status(scheduler.get(), &Scheduler::statusText);
        // Three ticks on the same day while the file cannot be written. Only one message is
        // queued, and one status text reports the problem.
        for (int i = 2; i < 5; ++i)
            scheduler->tick(at("2024-05-03T08:00:00").addSecs(i));
        QCOMPARE(queuedCount(), 1);
        QCOMPARE(status.count(), 1);
        // At midnight on 4 May the second entry is greeted; the day already recorded does not
        // block it.
        scheduler->tick(at("2024-05-04T00:00:00"));
        QCOMPARE(queuedCount(), 2);
    }

    // The counts are told when they change, by operator; a queued message shows as one.
    void folderCounts()
    {
        auto scheduler = makeScheduler();
        QSignalSpy changed(scheduler.get(), &Scheduler::countsChanged);
        scheduler->tick(at("2024-05-03T08:00:00"));
        // The first tick always reports the counts.
        QCOMPARE(changed.count(), 1);
        scheduler->tick(at("2024-05-03T08:00:01"));
        // Unchanged counts are not reported again.
        QCOMPARE(changed.count(), 1);
        timed(TimedOnce, at("2024-05-03T08:00:05"), 5);
        scheduler->tick(at("2024-05-03T08:00:02"));
        // The second and third arguments tell whether the pending and queue folders hold anything.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(1).toBool(), true); // pending
        QCOMPARE(changed.last().at(2).toBool(), false); // queue
        scheduler->tick(at("2024-05-03T08:00:05"));
        // Queue 1 although the message has five recipients: a message counts once.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(scheduler->counts()->queue, 1);
        QCOMPARE(scheduler->counts()->pending, 0);
        // Another operator's view: his own messages only.
        scheduler->setOperator(7, QStringLiteral("操作员"), ListFilter::forOperator(7));
        scheduler->tick(at("2024-05-03T08:00:06"));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(scheduler->counts()->queue, 0);
    }

    // The engine's one-second work runs the scheduler on the program's clock and announces what it
    // queued as filed in the queue.
    void engineRunsScheduler()
    {
        memo(QStringLiteral("2024-05-03 12:00:00"), 0);
        // The clock is fixed at the memo's start, so the engine's tick, which takes the program's
        // clock, finds it due.
        FixedClock clock(QStringLiteral("2024-05-03T12:00:00"));
        // The port factory returns no port, so no device is opened and only the scheduler's work
        // shows.
        SendingEngine engine(m_db, m_settings.get(), m_dir->filePath(QStringLiteral("JointEquipment.DAT")),
            [] { return std::unique_ptr<SerialPort>(); });
        engine.setOperator(1, QStringLiteral("系统管理员"));
        QSignalSpy filed(&engine, &SendingEngine::messageFiled);
        QSignalSpy counts(&engine, &SendingEngine::folderCountsChanged);
        engine.tick();
        QCOMPARE(filed.count(), 1);
        // The second argument of messageFiled is the folder, which must be Queue.
        QCOMPARE(filed.first().at(1).value<MessageCodes::InfoSort>(), Queue);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(queuedCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
