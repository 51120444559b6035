/*
 * Tests the queue command-line tool by starting it as a separate process with arguments and
 * optional standard input, then checking its exit code, its standard output and error, and the
 * rows it leaves in the data folder's database. Several tests build a DispatchRig and tick its
 * Scheduler and dispatcher after the tool has run, so the path checked goes from the tool's
 * arguments through the SJNote and NUM_INFO tables to the numbers and texts the rig's devices
 * record as sent. Refusal tests expect exit code 2, one line on standard error, empty standard
 * output and no SJNote row. A locked database is expected to give code 3. Every test goes through
 * the shared run helper, and the status test reads its output through jsonLines.
 */
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/devices/Scheduler.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"
#include "core/store/Schema.h"

#include "DispatchRig.h"
#include "NumberCases.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// morvica-queue as a script runs it, against a data folder that the sending engine works on in the
// same test.
class TestQueue : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 when run gives up on a hung or crashed process, so a comparison with 0, 2 or 3
        // cannot pass by accident.
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    // Starts the tool, writes input to its standard input and closes it, then waits up to 20
    // seconds and collects the exit code and both output streams.
    static Run run(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess p;
        p.start(QStringLiteral(QUEUE_PROGRAM), arguments);
        p.write(input);
        // Closing the write channel gives the tool end of input; a run reading recipients from "-"
        // would otherwise wait for more lines until the timeout.
        p.closeWriteChannel();
        // On timeout the process is killed and reaped, and a default Run is returned: code -1 and
        // empty output.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        // A crash maps to -1 and is not read as exitCode(), so a crashed tool is never taken for a
        // success or a refusal.
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError() };
    }

    // Parses output that holds one JSON object per line; empty pieces, such as the one after the
    // trailing newline, are skipped, and a line that does not parse gives an empty object, which
    // the field checks then reject.
    static QList<QJsonObject> jsonLines(const QByteArray &out)
    {
        QList<QJsonObject> lines;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

private slots:
    // The scheduler ticks once before the tool runs, so the second tick sees the queued message as
    // a change and emits countsChanged exactly once.
    void queuedMessageIsSentByTheRunningEngine()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        Scheduler scheduler(rig.db, &rig.settings, QString());
        scheduler.tick(QDateTime::currentDateTime());
        const QString home = QFileInfo(rig.databasePath()).absolutePath();

        // The two numbers are written differently; the second, with country code, spaces and
        // dashes, is expected to reach the modem as 13000000001, and the priority word is expected
        // to be stored as Emergency.
        const Run r = run({ QStringLiteral("--home"), home, QStringLiteral("--text"), QStringLiteral("订单 42 已发货"),
            QStringLiteral("--priority"), QStringLiteral("紧急"), QStringLiteral("--to"), QStringLiteral("13912345678"),
            QStringLiteral("--to"), QStringLiteral("+86 130-0000-0001") });
        QVERIFY2(r.code == 0, r.err.constData());
        // The tool prints the new message's ID; trimmed drops the newline, and toLongLong gives 0
        // for anything else, which the next check rejects.
        const qint64 id = r.out.trimmed().toLongLong();
        QVERIFY(id > 0);

        // The next second's tick of the program: the folder list learns of it, the dispatcher sends it.
        QSignalSpy counts(&scheduler, &Scheduler::countsChanged);
        scheduler.tick(QDateTime::currentDateTime());
        QCOMPARE(counts.size(), 1);
        QVERIFY(counts.first().at(2).toBool());
        QCOMPARE(scheduler.counts()->queue, 1);
        rig.dispatcher->tick();
        // tickUntil keeps ticking the dispatcher until both recipients reach SentOk; sentNumbers
        // then lists them in the order they were given with --to.
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, MessageCodes::SentOk) == 2; }));
        QCOMPARE(rig.sentNumbers(), QStringList({ QStringLiteral("13912345678"), QStringLiteral("13000000001") }));
        // No --operator was given, so the message is expected to carry the super user's name.
        QCOMPARE(rig.scalar(QStringLiteral("select User_Name from SJNote where ID=?"), { id }).toString(),
            Schema::SuperUserName);
        QCOMPARE(rig.scalar(QStringLiteral("select Send_Oder from SJNote where ID=?"), { id }).toInt(),
            int(MessageCodes::Emergency));
        // Without this tick the status below could report counters that the dispatcher has not yet
        // written.
        rig.dispatcher->tick(); // writes the counters of the message it sent

        // --status prints one summary line for the message, then one line per recipient: 1 + 2
        // recipients = 3 lines.
        const Run s = run({ QStringLiteral("--home"), home, QStringLiteral("--status"), QString::number(id) });
        QVERIFY2(s.code == 0, s.err.constData());
        const QList<QJsonObject> lines = jsonLines(s.out);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].value(QStringLiteral("id")).toInteger(), id);
        QCOMPARE(lines[0].value(QStringLiteral("sent")).toInt(), 2);
        QCOMPARE(lines[0].value(QStringLiteral("waiting")).toInt(), 0);
        QCOMPARE(lines[1].value(QStringLiteral("number")).toString(), QStringLiteral("13912345678"));
        // mid(1) skips the summary; each recipient line must show a sent state, a send time, no
        // delivery report and a fail_cause key even though nothing failed.
        for (const QJsonObject &line : lines.mid(1)) {
            QCOMPARE(line.value(QStringLiteral("state")).toString(), QStringLiteral("sent"));
            QVERIFY(!line.value(QStringLiteral("send_time")).toString().isEmpty());
            QCOMPARE(line.value(QStringLiteral("report_state")).toString(), QStringLiteral("none"));
            QVERIFY(line.value(QStringLiteral("report_status")).isNull());
            QVERIFY(line.contains(QStringLiteral("fail_cause")));
        }
    }

    // Recipients made without a name, by the queue tool and by the scheduler's birthday greetings,
    // get the address book's (found however the number is written), and the modem is handed the
    // text with "#N#" filled, or left out for a number the book does not name: never the mark.
    void namesFromTheAddressBookReachTheModem()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        // Adds an address book row; the birthday defaults to empty, so only rows given one take
        // part in the greetings below.
        const auto contact = [&](const QString &name, const QString &number, const QString &birthday = {}) {
            QSqlQuery q(rig.db);
            q.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Link_Tel, Birthday)"
                                     " VALUES (0, 0, ?, ?, ?)"));
            q.addBindValue(name);
            q.addBindValue(number);
            q.addBindValue(birthday);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        };
        contact(QStringLiteral("王小明"), QStringLiteral("13912345678"));
        // Stored with +86 while the tool is given 13000000001, so the lookup has to match the
        // number across the two forms.
        contact(QStringLiteral("张三"), QStringLiteral("+8613000000001"));
        // An unnamed row and a named row share 13800000002; the expected text shows the name comes
        // from the named row, and 13700000003 has no row at all.
        contact(QString(), QStringLiteral("13800000002")); // the first row has no name: the next one's
        contact(QStringLiteral("李四"), QStringLiteral("13800000002"));
        const QString home = QFileInfo(rig.databasePath()).absolutePath();

        // Each recipient expects the text with "#N#" replaced by its book name, or dropped where
        // the book has none.
        const Run r = run({ QStringLiteral("--home"), home, QStringLiteral("--text"),
            QStringLiteral("#N#您好！周日加场"), QStringLiteral("--to"), QStringLiteral("+86 139 1234 5678"),
            QStringLiteral("--to"), QStringLiteral("13000000001"), QStringLiteral("--to"),
            QStringLiteral("13800000002"), QStringLiteral("--to"), QStringLiteral("13700000003") });
        QVERIFY2(r.code == 0, r.err.constData());
        const qint64 id = r.out.trimmed().toLongLong();
        rig.dispatcher->tick();
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, MessageCodes::SentOk) == 4; }));

        // Greetings: a contact of the day without a name shares a number with a named one.
        contact(QString(), QStringLiteral("13600000004"), QStringLiteral("1980-05-03"));
        contact(QStringLiteral("赵六"), QStringLiteral("13600000004"));
        contact(QString(), QStringLiteral("13500000005"), QStringLiteral("1990-05-03"));
        // Turns greetings on with a template that starts with the name mark.
        QVERIFY(rig.settings.save({ { QStringLiteral("AUTO_Birthday_BLESS"), QStringLiteral("True") },
            { QStringLiteral("AUTO_Birthday_BLESS_INFO"), QStringLiteral("#N#生日快乐！") } }));
        // The tick falls on the day and month of both birthday rows; one messageQueued emission is
        // expected, carrying one message whose two recipients are both greeted.
        Scheduler scheduler(rig.db, &rig.settings, rig.folder().filePath(Scheduler::BirthdayFileName));
        QSignalSpy greeted(&scheduler, &Scheduler::messageQueued);
        scheduler.tick(QDateTime::fromString(QStringLiteral("2026-05-03T08:00:00"), Qt::ISODate));
        QCOMPARE(greeted.size(), 1);
        const qint64 greeting = greeted.first().first().toLongLong();
        rig.dispatcher->tick();
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(greeting, MessageCodes::SentOk) == 2; }));

        // Collects the text each device handed over, keyed by the number it was sent to, across
        // all devices of the rig.
        QMap<QString, QString> texts;
        for (const auto &[n, d] : rig.devices)
            for (const QJsonObject &o : d.sent)
                texts.insert(o.value(QStringLiteral("to")).toString(), o.value(QStringLiteral("text")).toString());
        const QMap<QString, QString> expected {
            { QStringLiteral("13912345678"), QStringLiteral("王小明您好！周日加场") },
            { QStringLiteral("13000000001"), QStringLiteral("张三您好！周日加场") },
            { QStringLiteral("13800000002"), QStringLiteral("李四您好！周日加场") },
            { QStringLiteral("13700000003"), QStringLiteral("您好！周日加场") },
            { QStringLiteral("13600000004"), QStringLiteral("赵六生日快乐！") },
            { QStringLiteral("13500000005"), QStringLiteral("生日快乐！") },
        };
        QCOMPARE(texts, expected);
        // The book name is also kept in the recipient's NUM_INFO row, found by message ID and the
        // number's stored form.
        QCOMPARE(rig.scalar(QStringLiteral("SELECT Client_Name FROM NUM_INFO WHERE NO_Relation=? AND HandSet_NO=?"),
                        { id, QStringLiteral("13912345678") })
                     .toString(),
            QStringLiteral("王小明"));
    }

    void fileAndTimedMessageAreStoredAsTheEditorStoresThem()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        // A comment line, a blank line, a tab-separated line with spaces, the first number again
        // in another form and a short service number: three rows are expected, the repeat folded
        // into the first with its name 张三 kept.
        const QByteArray file = "# export of today\n13912345678,张三\n\n  13312345678\t李四 \n"
                                "+86 139-1234-5678,again\n106575000\n";
        // A month ahead: --at takes nothing past or more than a year away.
        const QDateTime at = QDateTime(QDate::currentDate().addMonths(1), QTime(7, 8));
        // "-" makes the tool read the recipients from standard input, here the file above.
        const Run r
            = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("提醒"),
                      QStringLiteral("--at"), at.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("-") },
                file);
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.err.contains("queued 1 repeated number(s) once"), r.err.constData());
        const qint64 id = r.out.trimmed().toLongLong();

        QSqlQuery q(db);
        // Without --priority the message is expected to be stored as Urgent, pending and timed
        // once; SEND_WF is expected to be 3.
        QVERIFY(
            q.exec(QStringLiteral("select Info_Sort, Info_Read_State, Timming_Send, Send_Oder, SEND_WF from SJNote")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), int(MessageCodes::Pending));
        QCOMPARE(q.value(1).toInt(), int(MessageCodes::TimedOnce));
        QCOMPARE(q.value(2).toString(), at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(q.value(3).toInt(), int(MessageCodes::Urgent));
        QCOMPARE(q.value(4).toInt(), 3);
        QVERIFY(q.exec(QStringLiteral("select HandSet_NO, Client_Name, NO_Type, SMS_State from NUM_INFO order by ID")));
        // Each number gets a type from its form (139 GSM, 133 CDMA, 106575000 a service number)
        // and starts as Waiting.
        const QList<QVariantList> expected = { { "13912345678", "张三", int(MessageCodes::MobileGsm) },
            { "13312345678", "李四", int(MessageCodes::UnicomCdma) },
            { "106575000", "", int(MessageCodes::ServiceNumber) } };
        for (const QVariantList &row : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), row[0].toString());
            QCOMPARE(q.value(1).toString(), row[1].toString());
            QCOMPARE(q.value(2).toInt(), row[2].toInt());
            QCOMPARE(q.value(3).toInt(), int(MessageCodes::Waiting));
        }
        // No fourth row: the repeated number was queued once, as the standard error line says.
        QVERIFY(!q.next());

        // The scheduler queues it when its time comes.
        SystemSettings settings(dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
        Scheduler scheduler(db, &settings, QString());
        // Ticking at exactly the --at time moves the message from Pending to Queue.
        scheduler.tick(at);
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select Info_Sort from SJNote where ID=?"), { id }).toInt(),
            int(MessageCodes::Queue));
    }

    // Each row pairs arguments with a piece the single error line must contain; "@" words are
    // replaced with prepared paths in the test.
    void badInputIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("says");
        const QStringList text = { QStringLiteral("--text"), QStringLiteral("hi") };
        const QStringList to = { QStringLiteral("--to"), QStringLiteral("13912345678") };
        QTest::newRow("unknown option") << text + to + QStringList { "--bogus" }
                                        << QByteArray("Unknown option 'bogus'");
        QTest::newRow("no text") << to << QByteArray("--text is empty");
        QTest::newRow("blank text") << QStringList { "--text", "  " } + to << QByteArray("--text is empty");
        QTest::newRow("no numbers") << text << QByteArray("give the recipients one way");
        QTest::newRow("two ways") << text + to + QStringList { "-" } << QByteArray("give the recipients one way");
        QTest::newRow("invalid number") << text + QStringList { "--to", "139abc" }
                                        << QByteArray("--to \"139abc\" is no valid number (号码无效)");
        // Ten digits, one short of a mobile number.
        QTest::newRow("short number") << text + QStringList { "--to", "1370000000" }
                                      << QByteArray("--to \"1370000000\" is no valid number");
        QTest::newRow("file without numbers") << text + QStringList { "--from-file", "@nonumbers" }
                                              << QByteArray("line 1: \"no number here\" is no valid number");
        // The past row checks the quoted value before the message; the long past row checks only
        // the message.
        QTest::newRow("past") << text + to
                + QStringList {
                      "--at", "2001-01-01 00:00"
                  } << QStringLiteral("--at \"2001-01-01 00:00\": 对不起，定时的时间必须大于现在的时间！").toUtf8();
        QTest::newRow("long past") << text + to + QStringList { "--at", "1900-01-01 00:00" }
                                   << QStringLiteral("对不起，定时的时间必须大于现在的时间！").toUtf8();
        QTest::newRow("years ahead") << text + to + QStringList { "--at", "9999-12-31 23:59" }
                                     << QStringLiteral("对不起，定时的时间不能超过一年！").toUtf8();
        // 5000 characters give 72 messages, consistent with 70 characters each, as 700 give 10 in
        // longTextNeedsMany.
        QTest::newRow("72 messages a recipient") << QStringList { "--text", QString(5000, u'字') }
                + to << QByteArray("the text becomes 72 messages; give --many to send more than 10");
        QTest::newRow("unreadable file") << text + QStringList { "--from-file", "@missing" }
                                         << QByteArray("cannot read");
        QTest::newRow("unknown operator") << text + to + QStringList { "--operator", "nobody" }
                                          << QByteArray("there is no operator named \"nobody\"");
        // February has no 30th, so the text is no time at all.
        QTest::newRow("bad date") << text + to + QStringList { "--at", "2031-02-30 10:00" }
                                  << QByteArray("--at must be a time");
        QTest::newRow("bad priority") << text + to + QStringList { "--priority", "快" }
                                      << QByteArray("--priority must be");
        QTest::newRow("bad validity") << text + to + QStringList { "--validity", "16" }
                                      << QByteArray("--validity must be");
        // These rows give --home first, so the test does not add its own folder.
        QTest::newRow("not our folder") << QStringList { "--home", "@empty" } + text + to
                                        << QByteArray("is not a data folder of the program");
        QTest::newRow("not our database")
            << QStringList { "--home", "@foreign" } + text + to << QByteArray("is not a data folder of the program");
        QTest::newRow("status of nothing")
            << QStringList { "--status", "999" } << QByteArray("there is no outgoing message with ID 999");
        QTest::newRow("status with text")
            << QStringList { "--status", "1" } + text << QByteArray("--status takes no message");
    }

    void badInputIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, says);
        // The folder gets its database made beforehand and then closed, so the tool opens an
        // existing one and the count at the end has a table to read.
        TestDataFolder dir;
        dir.openDatabase();
        dir.closeDatabase();
        QTemporaryDir other;
        QFile junk(other.filePath(QStringLiteral("junk")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no number here\n");
        junk.close();
        // A file with the database's name but plain text in it makes the "@foreign" folder.
        QFile foreign(other.filePath(QStringLiteral("SMSdb.mdb")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("not a database at all");
        foreign.close();
        QTemporaryDir empty;
        // Maps placeholders to paths: a file whose one line holds no number, a file that does not
        // exist, the folder with the fake database and an empty folder.
        const QHash<QString, QString> places = { { QStringLiteral("@nonumbers"), junk.fileName() },
            { QStringLiteral("@missing"), other.filePath(QStringLiteral("missing")) },
            { QStringLiteral("@foreign"), other.path() }, { QStringLiteral("@empty"), empty.path() } };
        // value(a, a) leaves every argument that is no placeholder as it is.
        for (QString &a : arguments)
            a = places.value(a, a);
        const QStringList all = arguments.first() == QLatin1String("--home")
            ? arguments
            : QStringList { QStringLiteral("--home"), dir.path() } + arguments;
        const Run r = run(all);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(says), r.err.constData());
        // Exactly one newline: the refusal is one line, not a usage text.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
        // Reads the prepared folder even for rows that pointed --home elsewhere; nothing may have
        // been queued there either.
        QSqlDatabase db = dir.openDatabase();
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select count(*) from SJNote")).toInt(), 0);
    }

    // The shared table of numbers through the tool, each written twice, into the running engine:
    // every valid number reaches the modem once, in its stored form.
    void tableNumbersReachTheModemOnce()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        const QString home = QFileInfo(rig.databasePath()).absolutePath();
        QByteArray file;
        QStringList expected;
        int lines = 0;
        // Cases with an empty stored form are the invalid numbers, left to
        // invalidNumberNamesItsLine.
        for (const NumberCase &c : numberCases()) {
            if (c.stored.isEmpty())
                continue;
            // Each valid case goes in twice, once named and once bare; expected keeps distinct
            // stored forms, as two cases may store the same number.
            file += c.text.toUtf8() + ",客户\n" + c.text.toUtf8() + "\n";
            lines += 2;
            if (!expected.contains(c.stored))
                expected << c.stored;
        }
        const Run r = run(
            { QStringLiteral("--home"), home, QStringLiteral("--text"), QStringLiteral("您好"), QStringLiteral("-") },
            file);
        QVERIFY2(r.code == 0, r.err.constData());
        // Repeats are lines minus distinct numbers; e.g. 3 cases, two storing the same number,
        // give 6 lines, 2 distinct and 4 repeats.
        QVERIFY2(
            r.err.contains(QStringLiteral("queued %1 repeated number(s) once").arg(lines - expected.size()).toUtf8()),
            r.err.constData());
        const qint64 id = r.out.trimmed().toLongLong();
        rig.dispatcher->tick();
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, MessageCodes::SentOk) == expected.size(); }));
        // Twenty more ticks after all are sent, so a second send of any number would show in
        // sentNumbers.
        rig.tick(20);
        QStringList sent = rig.sentNumbers();
        // Both lists are sorted because the order of sending is not checked.
        sent.sort();
        expected.sort();
        QCOMPARE(sent, expected);
    }

    // Any invalid number of the table stops the run and names its line; nothing is queued.
    void invalidNumberNamesItsLine_data()
    {
        // One row per invalid case of the shared table, tagged with the case's tag.
        QTest::addColumn<QString>("number");
        for (const NumberCase &c : numberCases())
            if (c.stored.isEmpty())
                QTest::newRow(c.tag) << c.text;
    }
    void invalidNumberNamesItsLine()
    {
        QFETCH(QString, number);
        TestDataFolder dir;
        dir.openDatabase();
        dir.closeDatabase();
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("您好"),
                              QStringLiteral("-") },
            "# list\n13912345678,张三\n" + number.toUtf8() + ",李四\n13812345678\n");
        QCOMPARE(r.code, 2);
        // The message quotes the number trimmed, under the program's name prefix.
        QVERIFY2(r.err.startsWith(QStringLiteral("morvica-queue: line 3: \"%1\" is no valid number (号码无效)")
                                      .arg(number.trimmed())
                                      .toUtf8()),
            r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QSqlDatabase db = dir.openDatabase();
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select count(*) from SJNote")).toInt(), 0);
    }

    // More than 10 messages for any one recipient (its name in the text) needs --many.
    void longTextNeedsMany()
    {
        TestDataFolder dir;
        dir.openDatabase();
        dir.closeDatabase();
        // 697 characters plus the name mark: a 3-character name gives 700 characters (10
        // messages), a 5-character name 702 (11).
        const QString text = QString(697, u'字') + QStringLiteral("#N#");
        const QStringList queue
            = { QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), text, QStringLiteral("-") };
        QCOMPARE(run(queue, "13912345678,王小明\n").code, 0); // 700 characters: 10 messages
        // One recipient over 10 messages is enough to refuse the whole batch, even with 王小明
        // fitting.
        const Run refused = run(queue, "13912345678,王小明\n13812345678,欧阳小明明\n");
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.err.contains("the text becomes 11 messages; give --many"), refused.err.constData());
        // --many lets the same 11-message recipient through.
        QCOMPARE(run(queue + QStringList { QStringLiteral("--many") }, "13812345678,欧阳小明明\n").code, 0);
    }

    // An operator without the right to send messages cannot queue one through the tool.
    void operatorNeedsTheSendRight()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        // All rights set, then only the send right cleared for 小李 and set again for 小王.
        OperatorRights::Flags rights {};
        rights.fill(true);
        rights[int(Right::Send_Snote_OR)] = false;
        QVERIFY(OperatorTable(db).insert(QStringLiteral("小李"), QString(), rights) > 0);
        rights[int(Right::Send_Snote_OR)] = true;
        QVERIFY(OperatorTable(db).insert(QStringLiteral("小王"), QString(), rights) > 0);
        dir.closeDatabase();
        const QStringList queue
            = { QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("您好"),
                  QStringLiteral("--to"), QStringLiteral("13912345678"), QStringLiteral("--operator") };
        const Run refused = run(queue + QStringList { QStringLiteral("小李") });
        QCOMPARE(refused.code, 2);
        // The whole standard error is compared: the program's prefix, the operator's name and one
        // newline.
        QCOMPARE(refused.err,
            QStringLiteral("morvica-queue: the operator \"小李\" has no right to send messages (允许发送短信息)\n")
                .toUtf8());
        const Run queued = run(queue + QStringList { QStringLiteral("小王") });
        QVERIFY2(queued.code == 0, queued.err.constData());
        // The refused run left no row, so the one SJNote row read here is 小王's.
        db = dir.openDatabase();
        QCOMPARE(
            TestSql::scalar(db, QStringLiteral("select User_Name from SJNote")).toString(), QStringLiteral("小王"));
    }

    // A name longer than its column skips its one line, counted; a NUL byte in a name is stored
    // as U+FFFD. The rest of the file is queued, on either engine.
    void longAndNulNamesDoNotHoldUpTheBatch()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        const QString fits = QString(Schema::RecipientNameChars, QChar(u'长'));
        QByteArray file = "13912345678,张三\n13312345678," + QString(fits + u'长').toUtf8() + "\n13012345678,"
            + fits.toUtf8() + "\n13512345678,A";
        // The NUL byte is appended separately, as a string literal would end at it.
        file += '\0';
        file += "B\n";
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("提醒"),
                              QStringLiteral("-") },
            file);
        // A skipped line still ends with exit code 0 and a count on standard error.
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.err.contains("skipped 1 line(s) whose name is longer than 50 characters (the first: line 2)"),
            r.err.constData());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select HandSet_NO, Client_Name from NUM_INFO order by ID")));
        const QList<QStringList> expected
            = { { "13912345678", "张三" }, { "13012345678", fits }, { "13512345678", QStringLiteral("A\uFFFDB") } };
        for (const QStringList &row : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), row[0]);
            QCOMPARE(q.value(1).toString(), row[1]);
        }
        QVERIFY(!q.next());
    }

    // Settings the program would refuse at start are refused here too, with exit code 2 and the
    // key and value named; no database is made in their place.
    void badDatabaseSettingsEndWithCodeTwo_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Two unknown engines, a port that is not a number and one above 65535.
        QTest::newRow("Engine=Oracle") << QStringLiteral("Engine") << QStringLiteral("Oracle");
        QTest::newRow("Engine=pg") << QStringLiteral("Engine") << QStringLiteral("pg");
        QTest::newRow("Port=abc") << QStringLiteral("Port") << QStringLiteral("abc");
        QTest::newRow("Port=99999") << QStringLiteral("Port") << QStringLiteral("99999");
    }
    void badDatabaseSettingsEndWithCodeTwo()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        // A fresh folder whose settings file holds only this one key in the database section.
        QVERIFY(IniFile::WriteIniValue(
            DatabaseSettings::Section, key, value, QDir(dir.path()).filePath(SystemSettings::FileName)));
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("hi"),
            QStringLiteral("--to"), QStringLiteral("13912345678") });
        QCOMPARE(r.code, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(key + u'=' + value), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        // The tool must stop before making a database file in the folder.
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(Database::FileName)));
    }

    void lockedDatabaseEndsWithCodeThree()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        QSqlQuery q(db);
        // Another program writing: SQLite's write lock, or PostgreSQL's lock on the message tables.
        QVERIFY(q.exec(TestDataFolder::engine() == SqlEngine::Postgres
                ? QStringLiteral("BEGIN; LOCK TABLE SJNote, NUM_INFO IN EXCLUSIVE MODE")
                : QStringLiteral("BEGIN IMMEDIATE")));
        // A short --busy-timeout makes the tool give up quickly instead of waiting on the lock.
        const QStringList args = { QStringLiteral("--home"), dir.path(), QStringLiteral("--busy-timeout"),
            QStringLiteral("100"), QStringLiteral("--text"), QStringLiteral("hi"), QStringLiteral("--to"),
            QStringLiteral("13912345678") };
        const Run busy = run(args);
        QCOMPARE(busy.code, 3);
        QCOMPARE(busy.err.count('\n'), 1);
        QVERIFY(busy.out.isEmpty());
        // After ROLLBACK the same arguments succeed and queue one recipient row.
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));

        const Run free = run(args);
        QVERIFY2(free.code == 0, free.err.constData());
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select count(*) from NUM_INFO")).toInt(), 1);
    }
};

// QProcess and QSignalSpy need a core application; this macro makes one without a GUI.
QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
