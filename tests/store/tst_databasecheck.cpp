/*
 * Tests DatabaseCheck, which examines the PostgreSQL database named by a DatabaseSettings and
 * reports an Outcome with a message and a detail text. One test feeds connection-error texts
 * straight to classifyConnectionError. The others call DatabaseCheck::run against a live test
 * server and skip on SQLite. They alter the settings (host, port, user, database name, password
 * file) or the database's contents to reach each outcome. AdminConnection and PlainRole give the
 * test its own connection and a login-only role; each removes what it made in its destructor. A
 * PlainRole must therefore be destroyed before the AdminConnection it uses.
 */
#include "core/store/DatabaseCheck.h"
#include "core/store/Schema.h"

#include "TestDataFolder.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using Outcome = DatabaseCheck::Outcome;
// Lets Outcome serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DatabaseCheck::Outcome)

namespace {

// A connection of the test's own to the database a folder's settings name, as the server's superuser.
class AdminConnection final
{
    // The connection is registered under m_name and removed in the destructor, so a copy would
    // remove it twice.
    Q_DISABLE_COPY_MOVE(AdminConnection)
public:
    // The UUID suffix keeps names unique in QSqlDatabase's registry, so two admin connections can
    // coexist, as in namesMissingRights. A failed open is only warned about; each later exec then
    // returns false.
    explicit AdminConnection(const DatabaseSettings &s)
        : m_name(QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        s.applyTo(db);
        if (!db.open())
            qWarning("admin connection: %s", qPrintable(db.lastError().text()));
    }
    ~AdminConnection()
    {
        // Passing false fetches the handle without opening it. The handle is a temporary, so no
        // copy remains when removeDatabase runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // isActive is true only after a successful exec; a failure has already been logged
        // together with its statement.
        return q.isActive();
    }

private:
    QString m_name;
};

// A role of the test server that may log in and nothing more; dropped again at the end.
class PlainRole final
{
    Q_DISABLE_COPY_MOVE(PlainRole)
public:
    // "r_" plus a hex UUID gives a name of letters, digits and an underscore, so it can stand
    // unquoted in the SQL built with arg().
    explicit PlainRole(const AdminConnection &admin)
        : m_admin(admin)
        , name(QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        // The result is not checked, so a failed CREATE shows only as a warning and as later test
        // failures.
        m_admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name));
    }
    // PostgreSQL refuses to drop a role that still holds privileges, which is why
    // namesMissingRights revokes its grant before this runs.
    ~PlainRole() { m_admin.exec(QStringLiteral("DROP ROLE %1").arg(name)); }

private:
    // Held by reference, so the AdminConnection must outlive this role; namesMissingRights
    // declares the role after it for that reason.
    const AdminConnection &m_admin;

public:
    // Public, so tests can put the role into settings.user and into GRANT statements.
    const QString name;
};

} // namespace

class TestDatabaseCheck : public QObject
{
    Q_OBJECT

    // A new, empty PostgreSQL database on the test server, and the settings that name it.
    static DatabaseSettings emptyDatabase(TestDataFolder &folder)
    {
        // Nothing is opened here, so the database has no tables until folder.openDatabase is
        // called.
        folder.configureDatabase();
        return DatabaseSettings::load(folder.folder());
    }

    // Every server test skips through this when the run uses SQLite.
    static bool onPostgres() { return TestDataFolder::engine() == SqlEngine::Postgres; }

private slots:
    // Texts as libpq and the server write them, in English and (with a Chinese locale) in Chinese.
    void classifiesConnectionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Outcome>("outcome");
        // Refused ports, missing sockets, unknown host names, timeouts and no route all map to
        // HostUnreachable, in either language.
        QTest::newRow("refused") << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
                                    "\tIs the server running on that host and accepting TCP/IP connections?"
                                 << Outcome::HostUnreachable;
        QTest::newRow("refused zh") << "连接到\"127.0.0.1\"上的服务器，端口1失败：拒绝连接\n"
                                       "\t服务器是否在该主机上运行并接受TCP/IP连接?"
                                    << Outcome::HostUnreachable;
        QTest::newRow("no socket") << "connection to server on socket \"/tmp/.s.PGSQL.1\" failed: No such file or "
                                      "directory\n\tIs the server running locally and accepting connections on that "
                                      "socket?"
                                   << Outcome::HostUnreachable;
        QTest::newRow("unknown host") << "could not translate host name \"db.example\" to address: Name or service not "
                                         "known"
                                      << Outcome::HostUnreachable;
        QTest::newRow("unknown host zh") << "无法解释主机名 \"db.example\" 到地址: 未知的名称或服务"
                                         << Outcome::HostUnreachable;
        QTest::newRow("timeout") << "connection to server at \"10.1.2.3\", port 5432 failed: timeout expired"
                                 << Outcome::HostUnreachable;
        QTest::newRow("no route") << "connection to server at \"10.1.2.3\", port 5432 failed: No route to host"
                                  << Outcome::HostUnreachable;
        // A missing or wrong password, a pg_hba rejection and an unknown role all count as
        // LoginRefused.
        QTest::newRow("no password") << "connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no "
                                        "password supplied"
                                     << Outcome::LoginRefused;
        QTest::newRow("bad password") << "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  "
                                         "password authentication failed for user \"morvica\""
                                      << Outcome::LoginRefused;
        QTest::newRow("bad password zh")
            << "连接到\"db\"上的服务器，端口5432失败：致命错误:  用户 \"morvica\" Password "
               "认证失败"
            << Outcome::LoginRefused;
        QTest::newRow("pg_hba") << "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"morvica\", database "
                                   "\"morvica\", no encryption"
                                << Outcome::LoginRefused;
        QTest::newRow("pg_hba zh") << "致命错误:  没有用于主机 \"10.0.0.9\", 用户 \"morvica\", 数据库 \"morvica\", "
                                      "no encryption 的 pg_hba.conf 记录"
                                   << Outcome::LoginRefused;
        QTest::newRow("no role") << "FATAL:  role \"morvica\" does not exist" << Outcome::LoginRefused;
        QTest::newRow("no role zh") << "致命错误:  角色 \"morvica\" 不存在" << Outcome::LoginRefused;
        // A missing database has an outcome of its own, separate from a refused login.
        QTest::newRow("no database") << "FATAL:  database \"morvica\" does not exist" << Outcome::DatabaseMissing;
        QTest::newRow("no database zh") << "致命错误:  数据库 \"morvica\" 不存在" << Outcome::DatabaseMissing;
        // localhost as ::1 refused, then as 127.0.0.1 answered by the server.
        QTest::newRow("second address reached")
            << "connection to server at \"localhost\" (::1), port 5432 failed: Connection refused\n"
               "\tIs the server running on that host and accepting TCP/IP connections?\n"
               "connection to server at \"localhost\" (127.0.0.1), port 5432 failed: FATAL:  database \"sms\" does "
               "not exist"
            << Outcome::DatabaseMissing;
        // A text matching none of the patterns above falls to Other.
        QTest::newRow("shutting down") << "FATAL:  the database system is shutting down" << Outcome::Other;
    }
    void classifiesConnectionTexts()
    {
        QFETCH(QString, text);
        QFETCH(Outcome, outcome);
        // Classification works from the text alone; no server is needed.
        QCOMPARE(DatabaseCheck::classifyConnectionError(text), outcome);
    }

    // An empty database is fine and stays empty; one the program made is ours.
    void acceptsEmptyAndOwnDatabases()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        TestDataFolder folder;
        const DatabaseSettings settings = emptyDatabase(folder);
        // An empty database is usable, and the message names it.
        DatabaseCheck::Result r = DatabaseCheck::run(settings);
        QCOMPARE(r.outcome, Outcome::EmptyDatabase);
        QVERIFY(r.usable());
        QVERIFY2(r.message.contains(settings.name), qPrintable(r.message));
        QCOMPARE(Schema::version(folder.openDatabase()), Schema::Version); // the check created nothing...
        folder.closeDatabase();
        r = DatabaseCheck::run(settings); // ...so opening created the tables now checked
        // After the folder's open created the tables, the same settings report Ok.
        QCOMPARE(r.outcome, Outcome::Ok);
        QVERIFY(r.usable());
    }
    void checkingCreatesNothing()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        TestDataFolder folder;
        const DatabaseSettings settings = emptyDatabase(folder);
        QCOMPARE(DatabaseCheck::run(settings).outcome, Outcome::EmptyDatabase);
        // Both runs see an empty database, showing that the first run left no tables behind.
        QCOMPARE(DatabaseCheck::run(settings).outcome, Outcome::EmptyDatabase);
    }

    void namesWhatStandsInTheWay_data()
    {
        QTest::addColumn<QString>("host"); // empty: the test server's socket folder
        QTest::addColumn<int>("port"); // 0: the test server's port
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("wrong port, socket") << "" << 1 << ""
                                            << "" << Outcome::HostUnreachable;
        QTest::newRow("wrong port, TCP") << "127.0.0.1" << 1 << ""
                                         << "" << Outcome::HostUnreachable;
        QTest::newRow("unknown host") << "no-such-host.invalid" << 0 << ""
                                      << "" << Outcome::HostUnreachable;
        QTest::newRow("unknown role") << "" << 0 << "nobody_here"
                                      << "" << Outcome::LoginRefused;
        QTest::newRow("missing database") << "" << 0 << ""
                                          << "no_such_db" << Outcome::DatabaseMissing;
        // TCP needs a password on the test server, and none is to be found.
        QTest::newRow("no password") << "127.0.0.1" << 0 << ""
                                     << "" << Outcome::LoginRefused;
    }
    void namesWhatStandsInTheWay()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(Outcome, outcome);
        TestDataFolder folder;
        DatabaseSettings settings = emptyDatabase(folder);
        QTemporaryDir home;
        // PGPASSFILE names a file that does not exist in a fresh temporary folder, so libpq finds
        // no password whatever the user's own file holds. This is what makes the no-password row
        // fail as LoginRefused.
        qputenv("PGPASSFILE", QFile::encodeName(home.filePath(QStringLiteral("none"))));
        // An empty text or zero keeps the folder's value for that field.
        if (!host.isEmpty())
            settings.host = host;
        if (port)
            settings.port = port;
        if (!user.isEmpty())
            settings.user = user;
        if (!database.isEmpty())
            settings.name = database;
        const DatabaseCheck::Result r = DatabaseCheck::run(settings);
        // Unset straight after the run, so later tests read the default password file again.
        qunsetenv("PGPASSFILE");
        // QVERIFY2 is used so that the check's message is printed when the outcome is wrong.
        QVERIFY2(r.outcome == outcome, qPrintable(r.message));
        QVERIFY(!r.usable());
        // With an empty host, this containment always holds, so only the port check constrains
        // socket rows.
        QVERIFY2(r.message.contains(settings.host), qPrintable(r.message));
        QVERIFY2(r.message.contains(QString::number(settings.port)), qPrintable(r.message));
        QVERIFY2(!r.detail.isEmpty(), "the server's own words are kept");
    }

    // The password comes from the password file libpq reads, never from the settings.
    void readsThePasswordFile_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("right") << QByteArray("morvica-test") << Outcome::EmptyDatabase;
        QTest::newRow("wrong") << QByteArray("guess") << Outcome::LoginRefused;
    }
    void readsThePasswordFile()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        QFETCH(QByteArray, password);
        QFETCH(Outcome, outcome);
        TestDataFolder folder;
        DatabaseSettings settings = emptyDatabase(folder);
        // Forced onto TCP loopback, where the test server asks for a password and the line written
        // below applies.
        settings.host = QStringLiteral("127.0.0.1");
        QTemporaryDir home;
        QFile pass(home.filePath(QStringLiteral("pgpass")));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        // libpq's password file format is host:port:database:user:password; the stars match any
        // port and any database.
        pass.write("127.0.0.1:*:*:" + settings.user.toUtf8() + ':' + password + '\n');
        pass.close();
        // libpq on Unix ignores a password file that group or others can read, so only the owner
        // keeps access.
        QVERIFY(pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        qputenv("PGPASSFILE", QFile::encodeName(pass.fileName()));
        const DatabaseCheck::Result r = DatabaseCheck::run(settings);
        qunsetenv("PGPASSFILE");
        QVERIFY2(r.outcome == outcome, qPrintable(r.message));
        // The password must never be echoed into the message.
        QVERIFY(!r.message.contains(QString::fromUtf8(password)));
    }

    void refusesDatabasesItCannotUse()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        {
            TestDataFolder folder;
            const DatabaseSettings settings = emptyDatabase(folder);
            AdminConnection admin(settings);
            // A table the program did not make marks the database as NotOurSchema.
            QVERIFY(admin.exec(QStringLiteral("CREATE TABLE customers (id INTEGER, name TEXT)")));
            const DatabaseCheck::Result r = DatabaseCheck::run(settings);
            QVERIFY2(r.outcome == Outcome::NotOurSchema, qPrintable(r.message));
        }
        {
            TestDataFolder folder;
            // Opening and closing through the folder creates the program's tables; the version is
            // then raised one above Schema::Version to give NewerSchema.
            folder.openDatabase();
            folder.closeDatabase();
            const DatabaseSettings settings = DatabaseSettings::load(folder.folder());
            AdminConnection admin(settings);
            QVERIFY(admin.exec(QStringLiteral("UPDATE SMS_Schema SET Version = %1").arg(Schema::Version + 1)));
            const DatabaseCheck::Result r = DatabaseCheck::run(settings);
            QVERIFY2(r.outcome == Outcome::NewerSchema, qPrintable(r.message));
        }
    }

    // A role that may log in but neither create tables in an empty database nor read ours.
    void namesMissingRights()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        TestDataFolder empty;
        DatabaseSettings settings = emptyDatabase(empty);
        AdminConnection admin(settings);
        PlainRole role(admin);
        // The login-only role can connect but cannot create tables, so the outcome is Other and
        // the message suggests a createdb command owned by that role.
        settings.user = role.name;
        DatabaseCheck::Result r = DatabaseCheck::run(settings);
        QVERIFY2(r.outcome == Outcome::Other, qPrintable(r.message));
        QVERIFY2(r.message.contains(QStringLiteral("createdb -O %1").arg(role.name)), qPrintable(r.message));

        TestDataFolder ours;
        ours.openDatabase();
        ours.closeDatabase();
        settings = DatabaseSettings::load(ours.folder());
        // A second admin connection is needed because GRANT acts in the database it runs in, which
        // here is the folder's own database.
        AdminConnection oursAdmin(settings);
        // The version is readable; the messages are not.
        QVERIFY(oursAdmin.exec(QStringLiteral("GRANT SELECT ON SMS_Schema TO %1").arg(role.name)));
        settings.user = role.name;
        r = DatabaseCheck::run(settings);
        QVERIFY2(r.outcome == Outcome::NotOurSchema, qPrintable(r.message));
        // The detail is expected to name the message table the role cannot read, in lower case.
        QVERIFY2(r.detail.contains(QStringLiteral("sjnote")), qPrintable(r.detail));
        // Revoked so that the PlainRole's DROP at the end of the test can succeed.
        QVERIFY(oursAdmin.exec(QStringLiteral("REVOKE ALL ON SMS_Schema FROM %1").arg(role.name)));
    }
};

// Only a QCoreApplication is built, since no widgets are involved.
QTEST_GUILESS_MAIN(TestDatabaseCheck)
#include "tst_databasecheck.moc"
