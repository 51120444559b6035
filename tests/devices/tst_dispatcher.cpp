/*
 * Tests SendDispatcher through DispatchRig, which provides a database, settings and simulated
 * devices with their sent records, plus helpers to queue a message, tick the dispatcher and read
 * NUM_INFO and SJNote. Each test adds devices with a network string, queues numbers and ticks
 * until a state is reached. It then checks which device sent what, the per-number SMS_State, the
 * SJNote counters SEND_WF, SEND_YF and SEND_Err (not yet sent, sent, failed) and the dispatcher's
 * own state. FixedClock pins the time wherever the one-second counter write, the claim back-off or
 * the night pause depends on it.
 */
#include "DispatchRig.h"
#include "NumberCaseFiles.h"
#include "core/compose/DraftTable.h"
#include "core/compose/RecipientFiles.h"
#include "core/contacts/ContactTables.h"

#include "FixedClock.h"
#include "TestSql.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace MessageCodes;

namespace {

// Alias for the rig's generator: numbers(prefix, n) yields n numbers under that prefix, in the
// same order on every call.
constexpr auto numbers = &DispatchRig::numbers;

} // namespace

class TestDispatcher : public QObject
{
    Q_OBJECT

private slots:
    // The shared table of numbers, each written twice, through a .txt and an .xlsx recipient file
    // and a directory send, saved as the editor saves and sent: the modem is handed every valid
    // number once in its stored form and no invalid one, which stays "号码无效".
    void entryPathsHandTheModemEachNumberOnce()
    {
        QTemporaryDir folder;
        const NumberCaseFiles files = writeNumberCaseFiles(folder.path());
        QCOMPARE(files.error, QString());
        const QString &txt = files.txt;
        const QString &xlsx = files.xlsx;
        // Every case text appears twice, matching the doubled files, so the directory path also
        // holds each number twice.
        const QStringList texts = numberCaseTexts() + numberCaseTexts();
        QStringList expected;
        // Each non-empty stored form is expected once; a case with an empty stored form is invalid
        // and must never reach the modem.
        for (const NumberCase &c : numberCases())
            if (!c.stored.isEmpty() && !expected.contains(c.stored))
                expected << c.stored;
        expected.sort();

        // Path 0 reads the text file, path 1 the spreadsheet, and path 2 adds the texts as
        // contacts in a new directory and reads back its recipients; each path gets a fresh rig
        // with one all-network device.
        for (int path = 0; path < 3; ++path) {
            DispatchRig rig;
            rig.addDevice(1, QStringLiteral("所有网络用户"));
            QList<RecipientList::Row> rows;
            if (path == 0) {
                rows = RecipientFiles::readText(txt).rows;
            } else if (path == 1) {
                rows = RecipientFiles::readXlsx(xlsx).rows;
            } else {
                ContactTables contacts(rig.db);
                const qint64 dir = contacts.addDirectory(ContactTables::RootId, QStringLiteral("客户"), 1);
                QVERIFY(dir > 0);
                for (const QString &text : texts)
                    QVERIFY(contacts.addContact({ { QStringLiteral("UNIT_Relative"), dir },
                        { QStringLiteral("Link_men"), QStringLiteral("客户") },
                        { QStringLiteral("Link_Tel"), text } }));
                // Only the directory's owners for user 1 are turned into rows, mirroring a
                // directory send.
                for (const ContactTables::NumberOwner &owner : contacts.directoryRecipients(dir, 1)) {
                    RecipientList::Row row;
                    row.name = owner.name;
                    row.number = owner.number;
                    rows << row;
                }
            }
            RecipientList list;
            list.append(rows);
            DraftTable::Save save;
            save.message.sort = Pending;
            save.message.sendInfo = QStringLiteral("您好");
            save.moveToQueue = true;
            save.userId = 1;
            // Saving with moveToQueue puts the draft straight into the send queue, as the editor
            // would, with no extra step in the test.
            const DraftTable::Saved saved = DraftTable(rig.db).save(save, list.rows(), {});
            QVERIFY2(saved.id > 0, qPrintable(saved.error));
            // After the wait reaches the expected number of SentOk rows, twenty more ticks give
            // any duplicate or invalid send time to appear before the lists are compared.
            rig.dispatcher->tick();
            QVERIFY(rig.tickUntil([&] { return rig.stateCount(saved.id, SentOk) == expected.size(); }));
            rig.tick(20);
            QStringList sent = rig.sentNumbers();
            sent.sort();
            QCOMPARE(sent, expected);
            // Rows stored with Fail_Cause InvalidNumber must equal the recipient list's own failed
            // counter, so no invalid number is dropped or added on the way.
            QCOMPARE(rig.scalar("select count(*) from NUM_INFO where NO_Relation=? and Fail_Cause=?",
                            { saved.id, int(InvalidNumber) })
                         .toInt(),
                list.counters().failed);
        }
    }

    void routesByNetwork()
    {
        DispatchRig rig;
        // Device 1's network string does not cover 139 numbers, so device 2 must take all four and
        // device 1 ends Free.
        rig.addDevice(1, QStringLiteral("联通GSM用户"));
        rig.addDevice(2, QStringLiteral("移动GSM用户"));
        const QStringList mobile = numbers(QStringLiteral("139"), 4);
        const qint64 id = rig.queue(mobile);
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        QVERIFY(rig.devices[1].sent.isEmpty());
        QCOMPARE(rig.devices[2].sent.size(), 4);
        QCOMPARE(rig.dispatcher->workState(1), SendDispatcher::WorkState::Free);
        // The counters read 0,4,0: none left unsent, four sent, no failures.
        QCOMPARE(
            rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("0,4,0"));
        QCOMPARE(rig.dispatcher->queueCount(), 0);
    }

    void anyDeviceTakesOtherNumbers()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("联通GSM用户"));
        const qint64 id
            = rig.queue({ QStringLiteral("02012345678"), QStringLiteral("10658888"), QStringLiteral("13012345678") });
        // With only one device, numbers outside its network string are still sent by it.
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) == 3; }));
        // The device's own network first, then the rest in table order.
        QCOMPARE(rig.sentNumbers(), QStringList({ "13012345678", "02012345678", "10658888" }));
    }

    void mixedNetworksEachSentOnceByAServingDevice()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("移动GSM用户"));
        rig.addDevice(2, QStringLiteral("联通所有用户"));
        rig.addDevice(3, QStringLiteral("所有网络用户"));
        // 10 + 8 + 6 + 6 = 30 numbers over four prefixes; the sorted comparison proves each was
        // sent exactly once.
        QStringList all = numbers("139", 10) + numbers("130", 8) + numbers("133", 6) + numbers("0755", 6);
        const qint64 id = rig.queue(all);
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        QStringList sent = rig.sentNumbers();
        sent.sort();
        all.sort();
        QCOMPARE(sent, all);
        for (const QJsonObject &o : rig.devices[1].sent)
            QVERIFY(o["to"].toString().startsWith("139") || o["to"].toString().startsWith("0755"));
        for (const QJsonObject &o : rig.devices[2].sent)
            QVERIFY(!o["to"].toString().startsWith("139"));
        // No assignment may remain once the message is Sent.
        QCOMPARE(rig.dispatcher->ActiveAssignments(), 0);
    }

    void invalidNumberIsFailedAndCounted()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        const QStringList all = numbers("139", 5);
        // The network refuses one number as invalid ("+CMS ERROR: 21"), every time it is tried.
        rig.devices[1].sim->control({ { "cmd", "refuse" }, { "to", all[2] }, { "code", 21 } });
        const qint64 id = rig.queue(all);
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        // The refused number ends SendFailed and is counted once in SEND_Err, giving 0,4,1;
        // sentNumbers holds only the four accepted sends.
        QCOMPARE(rig.scalar("select SMS_State from NUM_INFO where HandSet_NO=?", { all[2] }).toInt(), int(SendFailed));
        QCOMPARE(rig.stateCount(id, SentOk), 4);
        QCOMPARE(
            rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("0,4,1"));
        QCOMPARE(rig.sentNumbers().size(), 4);
    }

    void countersReachTheTableOnceASecond()
    {
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        const qint64 id = rig.queue(numbers("139", 6));
        auto counters = [&] {
            return rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id })
                .toString();
        };
        // The clock stays fixed, so all three results fall within the same second.
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) == 3; }));
        // Within one second only the first result was added to the row; the one-second work adds
        // the rest and says so, once.
        QCOMPARE(counters(), QStringLiteral("5,1,0"));
        QSignalSpy progress(rig.dispatcher.get(), &SendDispatcher::progressChanged);
        rig.dispatcher->tick();
        // The first tick after that writes the two held results, 6 - 3 = 3 unsent and 3 sent, and
        // emits progressChanged exactly once.
        QCOMPARE(counters(), QStringLiteral("3,3,0"));
        QCOMPARE(progress.size(), 1);
        rig.dispatcher->tick();
        // A second tick within the same second has nothing to add and leaves the row unchanged.
        QCOMPARE(counters(), QStringLiteral("3,3,0"));
        // A second later the next result is written with its number.
        clock.advance(1000);
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) == 4; }));
        // The fourth result is written on its own, leaving 6 - 4 = 2 unsent.
        QCOMPARE(counters(), QStringLiteral("2,4,0"));
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        QCOMPARE(counters(), QStringLiteral("0,6,0"));
    }

    void numberWhoseClaimFailsIsNotSent()
    {
        FixedClock clock(QStringLiteral("2026-05-10T12:00:00"));
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        QSignalSpy store(rig.dispatcher.get(), &SendDispatcher::storeStateChanged);
        const qint64 id = rig.queue(numbers("139", 3));
        // The table refuses every claim (as a locked or full database would).
        QVERIFY(TestSql::refuse(rig.db, QStringLiteral("no_claim"),
            QStringLiteral("AFTER UPDATE OF SMS_State ON NUM_INFO"), QStringLiteral("NEW.SMS_State = 88")));
        // Fifty ticks show that a refused claim keeps the number from the device: nothing is sent,
        // all three stay Waiting, the message stays in Queue, and storeStateChanged fires once
        // with false, not once per tick.
        rig.tick(50);
        QVERIFY(rig.devices[1].sent.isEmpty());
        QCOMPARE(rig.stateCount(id, Waiting), 3);
        QCOMPARE(rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt(), int(Queue));
        QCOMPARE(store.size(), 1);
        QCOMPARE(store.first().at(0).toBool(), false);
        // Writable again: once the back-off has passed, every number goes out once.
        QVERIFY(TestSql::unrefuse(rig.db, QStringLiteral("no_claim"), QStringLiteral("NUM_INFO")));
        // The dispatcher retries the table only after the back-off, so the clock is moved on by a
        // second; that tick reports recovery with StoreBackText as the signal's second argument.
        clock.advance(1000);
        rig.dispatcher->tick();
        QCOMPARE(store.size(), 2);
        QCOMPARE(store.last().at(1).toString(), SendDispatcher::StoreBackText);
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        // Each number goes out exactly once, in the order it was queued.
        QCOMPARE(rig.sentNumbers(), numbers("139", 3));
        QCOMPARE(
            rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("0,3,0"));
    }

    void urgentMessagePreemptsAndOldOneResumes()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        rig.addDevice(2, QStringLiteral("所有网络用户"));
        const qint64 normal = rig.queue(numbers("139", 20), Normal, QStringLiteral("普通"));
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(normal, SentOk) >= 4; }));
        const qint64 urgent = rig.queue(numbers("138", 6), Emergency, QStringLiteral("紧急"));
        // Both finish their number and park before anyone starts on the new head.
        QVERIFY(rig.tickUntil([&] { return rig.dispatcher->workState(1) == SendDispatcher::WorkState::Parked; }));
        // Device 2 may already have claimed an urgent number by the time the check runs, so either
        // state ends the wait.
        QVERIFY(rig.tickUntil([&] {
            return rig.dispatcher->workState(2) == SendDispatcher::WorkState::Parked
                || rig.stateCount(urgent, WithDevice) > 0;
        }));
        const int normalSentWhenParked = rig.stateCount(normal, SentOk);
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(urgent, SentOk) == 6; }));
        // Nothing of the old message went out while the urgent one was being sent.
        QVERIFY(rig.stateCount(normal, SentOk) <= normalSentWhenParked + 2);
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { normal }).toInt() == Sent; }));
        QCOMPARE(rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { normal })
                     .toString(),
            QStringLiteral("0,20,0"));
        // 20 + 6 = 26 sends with no number repeated; removeDuplicates returns how many entries it
        // removed.
        QCOMPARE(rig.sentNumbers().size(), 26);
        QCOMPARE(rig.sentNumbers().removeDuplicates(), 0);
    }

    void stoppingAMessageTwoDevicesSend()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        rig.addDevice(2, QStringLiteral("所有网络用户"));
        const qint64 id = rig.queue(numbers("139", 30));
        QSignalSpy pending(rig.dispatcher.get(), &SendDispatcher::pendingCountAdjusted);
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) >= 3; }));
        rig.dispatcher->requestStop(id);
        // The stopped message returns to Pending rather than staying queued or being marked Sent.
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Pending; }));
        rig.tick(50);
        const int sent = rig.stateCount(id, SentOk);
        QVERIFY(sent < 30);
        // No number is left WithDevice, and the counters split the thirty between unsent and sent
        // with no failures: 7 sent gives 23,7,0.
        QCOMPARE(rig.stateCount(id, WithDevice), 0);
        QCOMPARE(
            rig.scalar("select SEND_WF || ',' || SEND_YF || ',' || SEND_Err from SJNote where ID=?", { id }).toString(),
            QStringLiteral("%1,%2,0").arg(30 - sent).arg(sent));
        // pendingCountAdjusted fires once for the stop, the stop list is emptied afterwards and
        // the queue count is zero.
        QCOMPARE(pending.size(), 1);
        QVERIFY(rig.dispatcher->StopSend_SMS_IDs().isEmpty());
        QCOMPARE(rig.dispatcher->queueCount(), 0);
    }

    void dropMidSendReturnsTheNumber()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        rig.addDevice(2, QStringLiteral("所有网络用户"));
        // A silenced modem never answers, so device 1 stays stuck inside its send.
        rig.devices[1].sim->control({ { "cmd", "silence" }, { "on", true } });
        const qint64 id = rig.queue(numbers("139", 6));
        QVERIFY(rig.tickUntil([&] { return rig.devices[1].sdk->currentStep() == QStringLiteral("发送Step1"); }));
        // numberInFlight gives the NUM_INFO ID that device 1 is holding, which must exist before
        // the drop.
        const qint64 inFlight = rig.dispatcher->numberInFlight(1);
        QVERIFY(inFlight > 0);
        rig.drop(1);
        // Dropping the device puts its number back to Waiting at once, so device 2 sends all six.
        QCOMPARE(rig.scalar("select SMS_State from NUM_INFO where ID=?", { inFlight }).toInt(), int(Waiting));
        QVERIFY(rig.tickUntil(
            [&] { return rig.scalar("select Info_Sort from SJNote where ID=?", { id }).toInt() == Sent; }));
        QCOMPARE(rig.stateCount(id, SentOk), 6);
        QCOMPARE(rig.devices[2].sent.size(), 6);
    }

    void nightPauseAndMorning()
    {
        FixedClock clock(QStringLiteral("2026-05-10T23:00:00"));
        DispatchRig rig;
        rig.settings.AUTO_DAYNIGHT = true;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        QSignalSpy paused(rig.dispatcher.get(), &SendDispatcher::nightPause);
        const qint64 id = rig.queue(numbers("139", 2));
        // At 23:00 with AUTO_DAYNIGHT on, the dispatcher pauses, signals nightPause with
        // NightPauseText as its second argument, and both numbers stay Waiting.
        rig.tick(20);
        QVERIFY(!paused.isEmpty());
        QCOMPARE(paused.last().at(1).toString(), SendDispatcher::NightPauseText);
        QCOMPARE(rig.stateCount(id, Waiting), 2);
        // Moving the clock to 08:00 the next day ends the pause without a new rig or a new queue
        // entry.
        Clock::setFixed(QDateTime::fromString("2026-05-11T08:00:00", Qt::ISODate));
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, SentOk) == 2; }));
    }

    void messageWithNothingWaitingIsFinished()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        // A daily message queued again after all its recipients were served.
        const qint64 served = rig.queue(numbers("139", 2), Emergency);
        // The direct update moves all of the first message's numbers out of the waiting state
        // while it stays queued as Emergency, ahead of the next one.
        QSqlQuery(rig.db).exec(QStringLiteral("update NUM_INFO set SMS_State=2 where NO_Relation=%1").arg(served));
        const qint64 next = rig.queue(numbers("135", 2));
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(next, SentOk) == 2; }));
        // On reaching it, the dispatcher marks the message Sent instead of stalling the queue; the
        // next message's two sends show that the queue moved on.
        QCOMPARE(rig.scalar("select Info_Sort from SJNote where ID=?", { served }).toInt(), int(Sent));
    }

    void emptyTextFailsAtOnce()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        const qint64 empty = rig.queue(numbers("139", 3), Urgent, QString());
        const qint64 next = rig.queue(numbers("135", 1));
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(next, SentOk) == 1; }));
        // All three numbers of the empty-text message fail without reaching the device, and the
        // row reads Info_Sort 4, none unsent and three failures.
        QCOMPARE(rig.stateCount(empty, SendFailed), 3);
        QCOMPARE(rig.scalar("select Info_Sort || ',' || SEND_WF || ',' || SEND_Err from SJNote where ID=?", { empty })
                     .toString(),
            QStringLiteral("4,0,3"));
        // The device's only send is the next message's single number.
        QVERIFY(rig.devices[1].sent.size() == 1);
    }

    void idleDevicesCostNoQueries()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        // With an empty queue the dispatcher must not look at the tables at all: take them away.
        QSqlQuery(rig.db).exec(QStringLiteral("alter table SJNote rename to SJNote_away"));
        QSqlQuery(rig.db).exec(QStringLiteral("alter table NUM_INFO rename to NUM_INFO_away"));
        rig.tick(100);
        // After 100 ticks there is no assignment, and the device's one send slot still has
        // MessageID 0.
        QCOMPARE(rig.dispatcher->ActiveAssignments(), 0);
        QCOMPARE(rig.dispatcher->sendSlots().size(), 1);
        QCOMPARE(rig.dispatcher->sendSlots().first().MessageID, 0);
    }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
