#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/devices/Scheduler.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"
#include "core/store/Schema.h"

#include "DispatchRig.h"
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
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    static Run run(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess p;
        p.start(QStringLiteral(QUEUE_PROGRAM), arguments);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError() };
    }

    static QList<QJsonObject> jsonLines(const QByteArray &out)
    {
        QList<QJsonObject> lines;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

private slots:
    void queuedMessageIsSentByTheRunningEngine()
    {
        DispatchRig rig;
        rig.addDevice(1, QStringLiteral("所有网络用户"));
        Scheduler scheduler(rig.db, &rig.settings, QString());
        scheduler.tick(QDateTime::currentDateTime());
        const QString home = QFileInfo(rig.databasePath()).absolutePath();

        const Run r = run({ QStringLiteral("--home"), home, QStringLiteral("--text"), QStringLiteral("订单 42 已发货"),
            QStringLiteral("--priority"), QStringLiteral("紧急"), QStringLiteral("--to"), QStringLiteral("13912345678"),
            QStringLiteral("--to"), QStringLiteral("+86 130-0000-0001") });
        QVERIFY2(r.code == 0, r.err.constData());
        const qint64 id = r.out.trimmed().toLongLong();
        QVERIFY(id > 0);

        // The next second's tick of the program: the folder list learns of it, the dispatcher sends it.
        QSignalSpy counts(&scheduler, &Scheduler::countsChanged);
        scheduler.tick(QDateTime::currentDateTime());
        QCOMPARE(counts.size(), 1);
        QVERIFY(counts.first().at(2).toBool());
        QCOMPARE(scheduler.counts()->queue, 1);
        rig.dispatcher->tick();
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(id, MessageCodes::SentOk) == 2; }));
        QCOMPARE(rig.sentNumbers(), QStringList({ QStringLiteral("13912345678"), QStringLiteral("13000000001") }));
        QCOMPARE(rig.scalar(QStringLiteral("select User_Name from SJNote where ID=?"), { id }).toString(),
            Schema::SuperUserName);
        QCOMPARE(rig.scalar(QStringLiteral("select Send_Oder from SJNote where ID=?"), { id }).toInt(),
            int(MessageCodes::Emergency));
        rig.dispatcher->tick(); // writes the counters of the message it sent

        const Run s = run({ QStringLiteral("--home"), home, QStringLiteral("--status"), QString::number(id) });
        QVERIFY2(s.code == 0, s.err.constData());
        const QList<QJsonObject> lines = jsonLines(s.out);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].value(QStringLiteral("id")).toInteger(), id);
        QCOMPARE(lines[0].value(QStringLiteral("sent")).toInt(), 2);
        QCOMPARE(lines[0].value(QStringLiteral("waiting")).toInt(), 0);
        QCOMPARE(lines[1].value(QStringLiteral("number")).toString(), QStringLiteral("13912345678"));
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
        contact(QStringLiteral("张三"), QStringLiteral("+8613000000001"));
        contact(QString(), QStringLiteral("13800000002")); // the first row has no name: the next one's
        contact(QStringLiteral("李四"), QStringLiteral("13800000002"));
        const QString home = QFileInfo(rig.databasePath()).absolutePath();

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
        QVERIFY(rig.settings.save({ { QStringLiteral("AUTO_Birthday_BLESS"), QStringLiteral("True") },
            { QStringLiteral("AUTO_Birthday_BLESS_INFO"), QStringLiteral("#N#生日快乐！") } }));
        Scheduler scheduler(rig.db, &rig.settings, rig.folder().filePath(Scheduler::BirthdayFileName));
        QSignalSpy greeted(&scheduler, &Scheduler::messageQueued);
        scheduler.tick(QDateTime::fromString(QStringLiteral("2026-05-03T08:00:00"), Qt::ISODate));
        QCOMPARE(greeted.size(), 1);
        const qint64 greeting = greeted.first().first().toLongLong();
        rig.dispatcher->tick();
        QVERIFY(rig.tickUntil([&] { return rig.stateCount(greeting, MessageCodes::SentOk) == 2; }));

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
        QCOMPARE(rig.scalar(QStringLiteral("SELECT Client_Name FROM NUM_INFO WHERE NO_Relation=? AND HandSet_NO=?"),
                        { id, QStringLiteral("13912345678") })
                     .toString(),
            QStringLiteral("王小明"));
    }

    void fileAndTimedMessageAreStoredAsTheEditorStoresThem()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        const QByteArray file = "# export of today\n13912345678,张三\n\n  13312345678\t李四 \nnot a number\n"
                                "13912345678,again\n106575000\n12345678901234567890123\n";
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("提醒"),
                              QStringLiteral("--at"), QStringLiteral("2031-05-06 07:08"), QStringLiteral("-") },
            file);
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.err.contains("skipped 2 line(s) without a valid number (the first: line 5)"), r.err.constData());
        QVERIFY2(r.err.contains("1 repeated"), r.err.constData());
        const qint64 id = r.out.trimmed().toLongLong();

        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("select Info_Sort, Info_Read_State, Timming_Send, Send_Oder, SEND_WF from SJNote")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), int(MessageCodes::Pending));
        QCOMPARE(q.value(1).toInt(), int(MessageCodes::TimedOnce));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2031-05-06 07:08:00"));
        QCOMPARE(q.value(3).toInt(), int(MessageCodes::Urgent));
        QCOMPARE(q.value(4).toInt(), 3);
        QVERIFY(q.exec(QStringLiteral("select HandSet_NO, Client_Name, NO_Type, SMS_State from NUM_INFO order by ID")));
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
        QVERIFY(!q.next());

        // The scheduler queues it when its time comes.
        SystemSettings settings(dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
        Scheduler scheduler(db, &settings, QString());
        scheduler.tick(QDateTime(QDate(2031, 5, 6), QTime(7, 8)));
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select Info_Sort from SJNote where ID=?"), { id }).toInt(),
            int(MessageCodes::Queue));
    }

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
                                        << QByteArray("--to must be a telephone number, not \"139abc\"");
        QTest::newRow("file without numbers")
            << text + QStringList { "--from-file", "@nonumbers" } << QByteArray("no valid recipient number");
        QTest::newRow("unreadable file") << text + QStringList { "--from-file", "@missing" }
                                         << QByteArray("cannot read");
        QTest::newRow("unknown operator") << text + to + QStringList { "--operator", "nobody" }
                                          << QByteArray("there is no operator named \"nobody\"");
        QTest::newRow("bad date") << text + to + QStringList { "--at", "2031-02-30 10:00" }
                                  << QByteArray("--at must be a time");
        QTest::newRow("bad priority") << text + to + QStringList { "--priority", "快" }
                                      << QByteArray("--priority must be");
        QTest::newRow("bad validity") << text + to + QStringList { "--validity", "16" }
                                      << QByteArray("--validity must be");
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
        TestDataFolder dir;
        dir.openDatabase();
        dir.closeDatabase();
        QTemporaryDir other;
        QFile junk(other.filePath(QStringLiteral("junk")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no number here\n");
        junk.close();
        QFile foreign(other.filePath(QStringLiteral("SMSdb.mdb")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("not a database at all");
        foreign.close();
        QTemporaryDir empty;
        const QHash<QString, QString> places = { { QStringLiteral("@nonumbers"), junk.fileName() },
            { QStringLiteral("@missing"), other.filePath(QStringLiteral("missing")) },
            { QStringLiteral("@foreign"), other.path() }, { QStringLiteral("@empty"), empty.path() } };
        for (QString &a : arguments)
            a = places.value(a, a);
        const QStringList all = arguments.first() == QLatin1String("--home")
            ? arguments
            : QStringList { QStringLiteral("--home"), dir.path() } + arguments;
        const Run r = run(all);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(says), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
        QSqlDatabase db = dir.openDatabase();
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select count(*) from SJNote")).toInt(), 0);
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
        file += '\0';
        file += "B\n";
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("提醒"),
                              QStringLiteral("-") },
            file);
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
        QVERIFY(IniFile::WriteIniValue(
            DatabaseSettings::Section, key, value, QDir(dir.path()).filePath(SystemSettings::FileName)));
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("hi"),
            QStringLiteral("--to"), QStringLiteral("13912345678") });
        QCOMPARE(r.code, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(key + u'=' + value), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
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
        const QStringList args = { QStringLiteral("--home"), dir.path(), QStringLiteral("--busy-timeout"),
            QStringLiteral("100"), QStringLiteral("--text"), QStringLiteral("hi"), QStringLiteral("--to"),
            QStringLiteral("13912345678") };
        const Run busy = run(args);
        QCOMPARE(busy.code, 3);
        QCOMPARE(busy.err.count('\n'), 1);
        QVERIFY(busy.out.isEmpty());
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));

        const Run free = run(args);
        QVERIFY2(free.code == 0, free.err.constData());
        QCOMPARE(TestSql::scalar(db, QStringLiteral("select count(*) from NUM_INFO")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
