/*
 * Tests the token tool as a separate process on a TestDataFolder, with --home set to that folder
 * on every run. createListRevoke walks create, list and revoke, checking each step in the tool's
 * output and through ApiTokens on the same database. The bad-input rows and the locked database
 * expect exit codes 2 and 3, one line on standard error and an unchanged token table.
 */
#include "core/shell/ApiTokens.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Schema.h"

#include "TestDataFolder.h"
#include "TestSql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

// morvica-token as an administrator runs it on a data folder.
class TestToken : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 when run gives up on a hung or crashed process, so no code check passes by
        // accident.
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    static Run run(const TestDataFolder &dir, const QStringList &arguments)
    {
        QProcess p;
        // Adds --home with the folder path before the arguments; nothing is written to standard
        // input.
        p.start(QStringLiteral(TOKEN_PROGRAM), QStringList { QStringLiteral("--home"), dir.path() } + arguments);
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
    void createListRevoke()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        // Rights are given as "read,send"; the check below expects both granted to the super user.
        const Run made = run(dir,
            { QStringLiteral("create"), QStringLiteral("商城"), QStringLiteral("--operator"), Schema::SuperUserName,
                QStringLiteral("--rights"), QStringLiteral("read,send") });
        QVERIFY2(made.code == 0, made.err.constData());
        QVERIFY(made.err.isEmpty());
        // The token and nothing else.
        QCOMPARE(made.out.count('\n'), 1);
        // The token is the only line printed, read as Latin-1 and checked by ApiTokens itself.
        const QString token = QString::fromLatin1(made.out.trimmed());
        const ApiTokens::Verification v = ApiTokens(db).verify(token);
        QCOMPARE(v.check, ApiTokens::Check::Valid);
        QCOMPARE(v.operatorId, OperatorTable::SuperUserId);
        QCOMPARE(v.granted.toInt(), int(ApiRight::Send | ApiRight::Read));

        const Run listed = run(dir, { QStringLiteral("list") });
        QVERIFY2(listed.code == 0, listed.err.constData());
        const QString hash = TestSql::scalar(db, QStringLiteral("SELECT Token_Hash FROM SMS_ApiToken")).toString();
        // The listing must not show the token, its part from the second underscore on (for
        // "a_b_c_d" that is "c_d") or the stored hash.
        QVERIFY(!listed.out.contains(token.toLatin1()) && !listed.out.contains(token.section(u'_', 2).toLatin1()));
        QVERIFY(!listed.out.contains(hash.toLatin1()));
        QList<QJsonObject> lines = jsonLines(listed.out);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("name")).toString(), QStringLiteral("商城"));
        QCOMPARE(lines[0].value(QStringLiteral("operator")).toString(), Schema::SuperUserName);
        // Rights are expected as send then read, not in the order given to create.
        QCOMPARE(lines[0].value(QStringLiteral("rights")).toArray(),
            QJsonArray({ QStringLiteral("send"), QStringLiteral("read") }));
        // The verify call above is the only use of the token before this listing; revoked stays
        // null until revoke.
        QVERIFY(!lines[0].value(QStringLiteral("last_used")).isNull());
        QVERIFY(lines[0].value(QStringLiteral("revoked")).isNull());

        const Run revoked = run(dir, { QStringLiteral("revoke"), QStringLiteral("商城") });
        QVERIFY2(revoked.code == 0, revoked.err.constData());
        QVERIFY(revoked.out.isEmpty());
        QCOMPARE(ApiTokens(db).verify(token).check, ApiTokens::Check::Revoked);
        lines = jsonLines(run(dir, { QStringLiteral("list") }).out);
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines[0].value(QStringLiteral("revoked")).toString().isEmpty());

        // Revoking a token that is already revoked is refused with code 2.
        const Run again = run(dir, { QStringLiteral("revoke"), QStringLiteral("商城") });
        QCOMPARE(again.code, 2);
        QCOMPARE(again.err.count('\n'), 1);
    }

    // Bad input: exit status 2, one line on standard error, nothing on standard output, no token
    // made.
    void badInputEndsWithCodeTwo_data()
    {
        // Each row is run against a folder that has operator 客服 with no rights and a read-only
        // token named 在用.
        QTest::addColumn<QStringList>("arguments");
        const QString op = QStringLiteral("--operator");
        const QString super = Schema::SuperUserName;
        const QString create = QStringLiteral("create");
        QTest::newRow("unknown operator") << QStringList { create, QStringLiteral("a"), op, QStringLiteral("无此人") };
        QTest::newRow("unknown right") << QStringList { create, QStringLiteral("a"), op, super,
            QStringLiteral("--rights"), QStringLiteral("send,write") };
        QTest::newRow("right the operator lacks") << QStringList { create, QStringLiteral("a"), op,
            QStringLiteral("客服"), QStringLiteral("--rights"), QStringLiteral("admin") };
        QTest::newRow("no operator") << QStringList { create, QStringLiteral("a") };
        // The name in use with spaces around it is still refused, so names are compared trimmed.
        QTest::newRow("name in force") << QStringList { create, QStringLiteral(" 在用 "), op, super };
        QTest::newRow("blank name") << QStringList { create, QStringLiteral("  "), op, super };
        QTest::newRow("no name") << QStringList { create, op, super };
        QTest::newRow("revoke unknown") << QStringList { QStringLiteral("revoke"), QStringLiteral("无") };
        QTest::newRow("list with an argument") << QStringList { QStringLiteral("list"), QStringLiteral("x") };
        QTest::newRow("rights with list")
            << QStringList { QStringLiteral("list"), QStringLiteral("--rights"), QStringLiteral("read") };
        QTest::newRow("unknown command") << QStringList { QStringLiteral("delete"), QStringLiteral("在用") };
        QTest::newRow("no command") << QStringList {};
    }
    void badInputEndsWithCodeTwo()
    {
        QFETCH(QStringList, arguments);
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        // Empty flags give 客服 no rights, so asking for admin on it is refused.
        QVERIFY(OperatorTable(db).insert(QStringLiteral("客服"), QString(), OperatorRights::Flags {}) > 0);
        QCOMPARE(ApiTokens(db).create(QStringLiteral("在用"), 1, ApiRight::Read).problem, ApiTokens::Problem::None);
        const Run r = run(dir, arguments);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
        // One token still, not revoked: no row may add a token or revoke the one in use.
        QCOMPARE(TestSql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SMS_ApiToken")).toInt(), 1);
        QVERIFY(TestSql::scalar(db, QStringLiteral("SELECT Revoked_Time FROM SMS_ApiToken")).isNull());
    }

    void lockedDatabaseEndsWithCodeThree()
    {
        TestDataFolder dir;
        QSqlDatabase db = dir.openDatabase();
        QSqlQuery q(db);
        // Another program writing: SQLite's write lock, or PostgreSQL's lock on the token table.
        QVERIFY(q.exec(TestDataFolder::engine() == SqlEngine::Postgres
                ? QStringLiteral("BEGIN; LOCK TABLE SMS_ApiToken IN EXCLUSIVE MODE")
                : QStringLiteral("BEGIN IMMEDIATE")));
        // --busy-timeout comes before the command and keeps the wait on the held lock short.
        const QStringList args = { QStringLiteral("--busy-timeout"), QStringLiteral("100"), QStringLiteral("create"),
            QStringLiteral("a"), QStringLiteral("--operator"), Schema::SuperUserName };
        const Run busy = run(dir, args);
        QCOMPARE(busy.code, 3);
        QCOMPARE(busy.err.count('\n'), 1);
        QVERIFY(busy.out.isEmpty());
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));

        const Run free = run(dir, args);
        QVERIFY2(free.code == 0, free.err.constData());
        // Once the lock is released, the same arguments print a token starting with
        // ApiTokens::Prefix.
        QVERIFY(free.out.startsWith(ApiTokens::Prefix.toLatin1()));
    }
};

QTEST_GUILESS_MAIN(TestToken)
#include "tst_token.moc"
