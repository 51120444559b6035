/*
 * Tests the copy of a workstation's database into PostgreSQL, both through DatabaseMigration::run
 * and through the command-line tool built as MIGRATE_PROGRAM. A SourceFolder opens the source
 * database under its own connection, and fill() writes one row of every kind an office keeps into
 * it. dump() and rows() then read source and target back as text and counts, so the two can be
 * compared. Tests that need the PostgreSQL server skip unless TestDataFolder::engine() names it;
 * the two refusal tests run on any engine.
 */
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/ContactTables.h"
#include "core/memo/MemoTable.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Database.h"
#include "core/store/DatabaseMigration.h"
#include "core/store/DatabaseSettings.h"
#include "core/store/MessageStore.h"

#include "TestDataFolder.h"
#include "TestSql.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

// A workstation's data folder with SMSdb.mdb, whatever engine the run tests.
class SourceFolder final
{
    // A copy would carry the same connection name, and each destructor would close that one
    // connection.
    Q_DISABLE_COPY_MOVE(SourceFolder)
public:
    // The UUID suffix keeps each connection name unique, so a source and a target can be open at
    // once in one process. A failed open only warns, so the test fails at its first query instead.
    SourceFolder()
        : m_connection(QStringLiteral("source-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QString error;
        db = Database::open(folder.filePath(Database::FileName), &error, m_connection);
        if (!db.isOpen())
            qWarning("cannot open the source: %s", qPrintable(error));
    }
    ~SourceFolder()
    {
        // Drops this handle before the named connection is closed, so the close does not find it
        // still in use.
        db = QSqlDatabase();
        Database::close(m_connection);
    }

    // Declared first, so it is destroyed last, after the destructor has closed the connection to
    // the file inside it.
    TestDataFolder folder;

private:
    QString m_connection;

public:
    QSqlDatabase db;
};

// Messages with their numbers, a received message, operators, contacts, a category, a phrase and
// a memo: every kind of row an office has, with texts that need quoting.
void fill(QSqlDatabase db, int recipients)
{
    MessageStore messages(db);
    MessageStore::NewMessage m;
    m.text = QStringLiteral("周末促销 'quoted' \\ back\\slash\n第二行 😀");
    m.saved = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    m.userId = 1;
    m.userName = QStringLiteral("系统管理员");
    QList<MessageStore::Recipient> list;
    // Only r = 0, 3, 6 and so on get a name, so both named and unnamed recipients are copied. The
    // numbers run from 13900001000 upward; r = 449 gives 13900001449.
    for (int r = 0; r < recipients; ++r)
        list.append(
            { r % 3 ? QString() : QStringLiteral("客户%1").arg(r), QStringLiteral("1390000%1").arg(1000 + r), {} });
    QVERIFY(messages.insertMessage(m, list) > 0);
    m.text = QStringLiteral("第二条");
    // The second message reuses the first two numbers, so NUM_INFO holds repeated numbers under
    // different messages.
    QVERIFY(messages.insertMessage(m, list.mid(0, 2)) > 0);
    QVERIFY(messages.insertReceived(QStringLiteral("13800138000"), QStringLiteral("张三"), QStringLiteral("收到"),
                QDateTime(QDate(2024, 5, 2), QTime(8, 0)), 1, QStringLiteral("系统管理员"))
        > 0);

    QVERIFY(OperatorTable(db).insert(QStringLiteral("值班员"), QStringLiteral("secret"), {}) > 0);
    // The super user as this office has it, which replaces the one a new schema writes.
    QSqlQuery q(db);
    // Changing the schema's own super user shows whether the copy replaces it rather than keeping
    // the target's.
    QVERIFY(q.exec(QStringLiteral("UPDATE USER_Info SET Restore_SMS = '已改' WHERE ID = 1")));

    ContactTables contacts(db);
    const qint64 dir = contacts.addDirectory(ContactTables::RootId, QStringLiteral("客户"), 1);
    QVERIFY(dir > 0);
    // The apostrophe tests quoting, and 29 February tests a date that only exists in leap years.
    QVERIFY(contacts.addContact({ { QStringLiteral("UNIT_Relative"), dir },
                { QStringLiteral("Link_men"), QStringLiteral("O'Brien 李") },
                { QStringLiteral("Link_Tel"), QStringLiteral("13912345678") },
                { QStringLiteral("Birthday"), QDate(1980, 2, 29) } })
        > 0);
    QVERIFY(contacts.addCategory(QStringLiteral("VIP")) > 0);
    // Written by hand because no store class is used here for phrases.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Common_Language (ID_List, Short_Language) VALUES (0, '节日快乐')")));

    Memo memo;
    memo.subject = QStringLiteral("续约");
    memo.start = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
    memo.end = QDateTime(QDate(2024, 6, 1), QTime(11, 0));
    memo.details = QStringLiteral("带合同");
    QVERIFY(MemoTable(db).insert(memo) > 0);
}

// Every row of a table as text, by ID: what both engines must hold alike.
QStringList dump(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table)))
        return { QStringLiteral("cannot read %1").arg(table) };
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

qint64 rows(QSqlDatabase db, const QString &table)
{
    return TestSql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// The seven tables fill() writes to; each must be reported, counted and dumped alike after a copy.
const QStringList Tables = { QStringLiteral("SJNote"), QStringLiteral("NUM_INFO"), QStringLiteral("Linker_Info"),
    QStringLiteral("Linker_Sort"), QStringLiteral("USER_Info"), QStringLiteral("Common_Language"),
    QStringLiteral("BeiWang_Info") };

} // namespace

class TestMigrate : public QObject
{
    Q_OBJECT

    static bool onPostgres() { return TestDataFolder::engine() == SqlEngine::Postgres; }

private slots:
    void refusesAFolderWithoutDatabase()
    {
        TestDataFolder empty;
        // The empty folder has no database file, so the run fails and the error names the missing
        // file.
        const DatabaseMigration::Result r = DatabaseMigration::run(empty.folder(), DatabaseSettings());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(Database::FileName), qPrintable(r.error));
    }

    // A target the folder's settings would name with a value the program refuses at start is
    // refused here too (exit 2, the key and the value named), before anything is reached.
    void toolRefusesBadSettings()
    {
        TestDataFolder folder;
        // Opening and closing creates a valid database, so only the port setting is wrong.
        folder.openDatabase();
        folder.closeDatabase();
        QVERIFY(IniFile::WriteIniValue(DatabaseSettings::Section, DatabaseSettings::PortKey, QStringLiteral("abc"),
            folder.filePath(SystemSettings::FileName)));
        QProcess tool;
        // No connection flags are given, so the tool has to read the target from the folder's
        // settings and meets Port=abc.
        tool.start(QStringLiteral(MIGRATE_PROGRAM),
            { QStringLiteral("--from"), folder.path(), QStringLiteral("--to-postgres") });
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("Port=abc")));
    }

    // Everything arrives as stored, the counts say so, and new rows are numbered after the copied
    // ones. A second run finds the data and changes nothing.
    void copiesEveryTableOnce()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        SourceFolder source;
        // More numbers than one insert carries.
        fill(source.db, 450);
        TestDataFolder target;
        // Writes the test server's settings into the target folder, so load() below returns them.
        target.configureDatabase();
        const DatabaseSettings settings = DatabaseSettings::load(target.folder());

        QStringList reported;
        const DatabaseMigration::Result r = DatabaseMigration::run(
            source.folder.folder(), settings, [&](const DatabaseMigration::TableCount &c) { reported << c.table; });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.skippedColumns.isEmpty());
        for (const QString &table : Tables)
            QVERIFY2(reported.contains(table), qPrintable(table));
        for (const DatabaseMigration::TableCount &c : r.counts) {
            // For each table the copied count equals the source count, and the source count equals
            // a live COUNT(*) on the source.
            QCOMPARE(c.target, c.source);
            QCOMPARE(c.source, rows(source.db, c.table));
        }

        QSqlDatabase pg = target.openDatabase();
        for (const QString &table : Tables) {
            const QStringList expected = dump(source.db, table);
            QVERIFY2(!expected.isEmpty(), qPrintable(table));
            QCOMPARE(dump(pg, table), expected);
        }
        // 450 from the first message, 2 from the second and 1 sender row from the received
        // message.
        QCOMPARE(rows(pg, QStringLiteral("NUM_INFO")), 450 + 2 + 1);

        const qint64 lastMessage = TestSql::scalar(pg, QStringLiteral("SELECT MAX(ID) FROM SJNote")).toLongLong();
        const qint64 received = MessageStore(pg).insertReceived(QStringLiteral("13800000000"), QString(),
            QStringLiteral("新"), QDateTime(QDate(2024, 7, 1), QTime(9, 0)), 1, QStringLiteral("系统管理员"));
        // The new ID follows the largest copied one, so the target's ID numbering was moved past
        // the copied rows.
        QCOMPARE(received, lastMessage + 1);
        // ID 3 follows the copied super user and operator at IDs 1 and 2.
        QCOMPARE(OperatorTable(pg).insert(QStringLiteral("新人"), QString(), {}), 3);

        const QStringList before = dump(pg, QStringLiteral("SJNote"));
        // The target already holds rows, so the second run must refuse with that message and leave
        // SJNote as the first run and one insert left it.
        const DatabaseMigration::Result again = DatabaseMigration::run(source.folder.folder(), settings);
        QVERIFY(!again.ok);
        QVERIFY2(again.error.contains(QStringLiteral("已经有数据")), qPrintable(again.error));
        QCOMPARE(dump(pg, QStringLiteral("SJNote")), before);
        // 453 copied rows plus the one sender row added by the received message above.
        QCOMPARE(rows(pg, QStringLiteral("NUM_INFO")), 454);
    }

    // A row the target refuses (a name longer than its column: SQLite never enforced the length)
    // undoes the whole copy, and the message names the table and the row.
    void failureLeavesTheTargetEmpty()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        SourceFolder source;
        fill(source.db, 5);
        ContactTables contacts(source.db);
        // 61 characters, longer than the target's Link_men column.
        const qint64 tooLong = contacts.addContact({ { QStringLiteral("Link_men"), QString(61, QLatin1Char('x')) } });
        QVERIFY(tooLong > 0);
        TestDataFolder target;
        QSqlDatabase pg = target.openDatabase(); // a schema of its own already, with its super user
        // Snapshot of the super user the new schema wrote, to show that the failed copy did not
        // replace it.
        const QStringList superUser = dump(pg, QStringLiteral("USER_Info"));
        const DatabaseSettings settings = DatabaseSettings::load(target.folder());

        const DatabaseMigration::Result r = DatabaseMigration::run(source.folder.folder(), settings);
        QVERIFY(!r.ok);
        // A failed run reports no counts at all, not even for the tables that were copied before
        // the bad row.
        QVERIFY(r.counts.isEmpty());
        QVERIFY2(r.error.contains(QStringLiteral("Linker_Info")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("ID %1").arg(tooLong)), qPrintable(r.error));
        // USER_Info is left out because the target's schema wrote its super user before the copy
        // began.
        for (const QString &table : Tables) {
            if (table != QLatin1String("USER_Info"))
                QVERIFY2(rows(pg, table) == 0, qPrintable(table));
        }
        QCOMPARE(dump(pg, QStringLiteral("USER_Info")), superUser);
        // The next received message still gets ID 1, so the undone copy used up no IDs.
        QCOMPARE(MessageStore(pg).insertReceived(QStringLiteral("13800000000"), QString(), QStringLiteral("新"),
                     QDateTime(QDate(2024, 7, 1), QTime(9, 0)), 1, QStringLiteral("系统管理员")),
            1);
    }

    // The tool as an office runs it: the counts per table, and no password on the command line.
    void toolCopiesAndPrintsCounts()
    {
        if (!onPostgres())
            QSKIP("needs the PostgreSQL test server");
        SourceFolder source;
        fill(source.db, 3);
        TestDataFolder target;
        target.configureDatabase();
        const DatabaseSettings s = DatabaseSettings::load(target.folder());

        QProcess tool;
        // A password on the command line is refused with exit 2, and the message points to
        // ~/.pgpass.
        tool.start(QStringLiteral(MIGRATE_PROGRAM),
            { QStringLiteral("--from"), source.folder.path(), QStringLiteral("--to-postgres"),
                QStringLiteral("--password"), QStringLiteral("x") });
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("~/.pgpass")));

        // The target given entirely by flags, taken from the test server's settings.
        tool.start(QStringLiteral(MIGRATE_PROGRAM),
            { QStringLiteral("--from"), source.folder.path(), QStringLiteral("--to-postgres"), QStringLiteral("--host"),
                s.host, QStringLiteral("--port"), QString::number(s.port), QStringLiteral("--name"), s.name,
                QStringLiteral("--user"), s.user });
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(tool.exitCode() == 0, qPrintable(out + QString::fromUtf8(tool.readAllStandardError())));
        // fill(source.db, 3) gives NUM_INFO 3 + 2 + 1 = 6 and SJNote 3 rows.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("NUM_INFO +source +6 +target +6"))), qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("SJNote +source +3 +target +3"))), qPrintable(out));

        // The same run again meets the copied data and must exit with 3, not with the settings
        // exit 2.
        tool.start(QStringLiteral(MIGRATE_PROGRAM),
            { QStringLiteral("--from"), source.folder.path(), QStringLiteral("--to-postgres"), QStringLiteral("--host"),
                s.host, QStringLiteral("--port"), QString::number(s.port), QStringLiteral("--name"), s.name,
                QStringLiteral("--user"), s.user });
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 3);
    }
};

QTEST_GUILESS_MAIN(TestMigrate)
#include "tst_migrate.moc"
