/*
 * Runs the headless program as a separate process, as a user would, and judges it only by exit
 * code, stderr and the database. Any wrong argument must give code 2 and exactly one line on
 * stderr. `--exit-when-done` with no device, or with every device given up, gives 3. SIGTERM gives
 * a normal exit with code 0. A reminder due in the past is queued under user 1. `run` wraps
 * `QProcess` with a 20-second limit, and `addMissingDevice` prepares the settings file, port map
 * and device list before the program starts.
 */
#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/driver/PortMap.h"

#include "TestDataFolder.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// morvica-headless as a user runs it: wrong input ends at once with one clear line and exit code
// 2, and a data folder without devices ends --exit-when-done with exit code 3 instead of running
// for ever.
class TestHeadless : public QObject
{
    Q_OBJECT

    struct Run
    {
        // -1 stays when the process timed out or crashed, so it can never pass a comparison with 2
        // or 3.
        int code = -1;
        QByteArray err;
    };

    static Run run(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral(HEADLESS_PROGRAM), arguments);
        // A process still running after the limit is killed and reaped so it does not outlive the
        // test, and the default `Run` is returned.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        // A crash is reported as -1 because `exitCode` means nothing unless the exit was normal.
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError() };
    }

private slots:
    void wrongInputIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("says");
        // Every numeric row expects the same sentence. 2147483647 still fits an int but exceeds
        // 1000000, and 99999999999 does not fit 32 bits, so neither may wrap into the accepted
        // range.
        const QByteArray range = "--queue-recipients must be a whole number from 1 to 1000000";
        QTest::newRow("letters") << QStringList { "--queue-recipients", "abc" } << range;
        QTest::newRow("negative") << QStringList { "--queue-recipients", "-5" } << range;
        QTest::newRow("zero") << QStringList { "--queue-recipients", "0" } << range;
        QTest::newRow("too many") << QStringList { "--queue-recipients", "1000001" } << range;
        QTest::newRow("beyond int") << QStringList { "--queue-recipients", "2147483647" } << range;
        QTest::newRow("beyond 32 bits") << QStringList { "--queue-recipients", "99999999999" } << range;
        // The empty-home row starts with `--home`, so the argument list is passed unchanged and no
        // second `--home` is prepended.
        QTest::newRow("empty home") << QStringList { "--home", "" } << QByteArray("--home needs a folder");
        QTest::newRow("unknown option") << QStringList { "--bogus" } << QByteArray("bogus");
        QTest::newRow("stray argument") << QStringList { "stray" } << QByteArray("unexpected argument");
    }

    void wrongInputIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, says);
        TestDataFolder dir;
        // The folder comes first, so that only the argument under test is wrong.
        const QStringList all = arguments.first() == QLatin1String("--home")
            ? arguments
            : QStringList { QStringLiteral("--home"), dir.path() } + arguments;
        const Run r = run(all);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(says), r.err.constData());
        // Exactly one newline means the refusal is a single line.
        QCOMPARE(r.err.count('\n'), 1);
    }

    void argumentNotUtf8IsRefused()
    {
        // Bytes that are not UTF-8 cannot be passed as a QString: the shell makes them.
        TestDataFolder dir;
        QProcess p;
        // In the `sh -c` script, $0 is the program and $1 the folder. printf appends "caf" and the
        // octal escape 351, a lone byte 0xE9 with no continuation byte, so the `--home` value,
        // argument 2, is not valid UTF-8.
        p.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("exec \"$0\" --home \"$(printf '%s/caf\\351' \"$1\")\""),
                QStringLiteral(HEADLESS_PROGRAM), dir.path() });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("argument 2 is not valid UTF-8"), err.constData());
    }

    void noDeviceEndsWithCodeThree()
    {
        TestDataFolder dir;
        // The folder has no device list, so the run must stop with 3 instead of waiting for ever.
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--queue-recipients"),
            QStringLiteral("3"), QStringLiteral("--exit-when-done") });
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("no device is configured"), r.err.constData());
    }

    // A device on a port that does not exist, without reconnection: it gives up at once.
    static void addMissingDevice(const TestDataFolder &dir)
    {
        {
            // The inner scope closes this settings object before `PortMap` writes to the same ini
            // file.
            SystemSettings settings(dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
            settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        }
        // Device 1's path names a file that does not exist inside the temporary folder.
        PortMap::setDevicePath(
            1, dir.filePath(QStringLiteral("no-such-tty")), dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
        DeviceEntry device;
        device.centre = QStringLiteral("+8613800100500");
        QVERIFY(DeviceList::write(dir.filePath(DeviceList::FileName), { device }));
    }

    void everyDeviceGivenUpEndsWithCodeThree()
    {
        TestDataFolder dir;
        addMissingDevice(dir);
        const Run r = run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--queue-recipients"),
            QStringLiteral("3"), QStringLiteral("--exit-when-done"), QStringLiteral("--quiet") });
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("every device has given up; 1 messages are still queued"), r.err.constData());
    }

    void sigtermEndsInOrder()
    {
        TestDataFolder dir;
        addMissingDevice(dir);
        QProcess p;
        p.start(QStringLiteral(HEADLESS_PROGRAM), { QStringLiteral("--home"), dir.path() });
        // Its first line comes after the signal handling is set up.
        QVERIFY(p.waitForReadyRead(20000));
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // Nobody logs in to the headless program: what its scheduler queues is filed under the system
    // administrator, not under an operator that does not exist.
    void scheduledMessagesHaveAnAuthor()
    {
        TestDataFolder dir;
        dir.configureDatabase();
        // A first run against the configured database, before any device exists, must end with 3.
        QCOMPARE(run({ QStringLiteral("--home"), dir.path(), QStringLiteral("--exit-when-done") }).code, 3);
        {
            QSqlDatabase db = dir.openDatabase();
            QVERIFY(db.isOpen());
            QSqlQuery insert(db);
            QVERIFY(insert.exec(QStringLiteral(
                "INSERT INTO BeiWang_Info (Thing_Main, Start_Time, Inform_Time, Snote_Label, Snote_Inform_OR,"
                " Inform_Number, Inform_Matter) VALUES ('会议', '2024-05-03 12:00:00', 0, 0, 1, '13912345678', "
                "'开会')")));
            addMissingDevice(dir);
            QProcess p;
            p.start(QStringLiteral(HEADLESS_PROGRAM), { QStringLiteral("--home"), dir.path() });
            QSqlQuery author(db);
            // `qWaitFor` polls `SJNote` for a queued row, for up to 20 seconds, while the program
            // runs.
            const bool queued = QTest::qWaitFor(
                [&] { return author.exec(QStringLiteral("SELECT User_ID, User_Name FROM SJNote")) && author.next(); },
                20000);
            // The program is stopped before the checks, so a failed wait does not leave it
            // running.
            p.terminate();
            QVERIFY(p.waitForFinished(20000));
            QVERIFY(queued);
            // The queued message is filed under user ID 1 with the administrator's name.
            QCOMPARE(author.value(0).toLongLong(), 1);
            QCOMPARE(author.value(1).toString(), QStringLiteral("系统管理员"));
        }
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
