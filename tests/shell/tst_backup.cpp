/*
 * Tests backup, compaction and restore of the program's SQLite database, both through
 * DatabaseMaintenance directly and through the main window's commands on a MainFixture. A
 * FixedClock fixes the stamp in each copy's name, so the tests can predict the files that appear
 * in the data folder and compare the folder's listing exactly. Restore is driven by a zero-delay
 * timer that picks an entry in the Frm_Beifen dialog once it is showing, while the fixture's
 * scripted prompt answers the confirmation. Helpers build damaged or foreign copies on a
 * connection of their own. The checks then show that a refused restore leaves the live file
 * unchanged, and that an accepted one upgrades the copy and carries over queue and memo-notice
 * state.
 */
#include "FixedClock.h"
#include "MainWindowFixture.h"
#include "TestSql.h"
#include "core/devices/Scheduler.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/store/MessageCodes.h"
#include "core/store/Schema.h"
#include "core/store/SqliteFile.h"
#include "gui/shell/Frm_Beifen.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MainCommands.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

namespace {

// The clock time every dated copy below is named from.
const QString kStamp = QStringLiteral("2024-05-01T13:45:10");
// The copy name built from kStamp: the time 13:45:10 appears as 13-45-10.
const QString kCopy = QStringLiteral("BAK(2024-05-01 13-45-10).mdb");

qint64 count(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    return TestSql::scalar(db, sql, values).toLongLong();
}

// What is in the data folder besides the database and its log files.
QStringList otherFiles(const QString &path)
{
    // Names come back in QDir's default sorting by name, which the exact list comparisons below
    // rely on.
    QStringList names;
    for (const QString &name : QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Anything starting with the database's own name is skipped, which covers its log files,
        // along with the WAV folder.
        if (!name.startsWith(QLatin1String("SMSdb.mdb")) && name != QLatin1String("WAV"))
            names << name;
    }
    return names;
}

// Answers the restore dialog the command is about to show: chooses the entry of `file` and
// confirms (the scripted prompt answers the question).
void answerRestore(const QString &file)
{
    // A zero-delay timer runs only once the dialog's own event loop is turning, that is after the
    // command has opened the dialog.
    QTimer::singleShot(0, [file] {
        auto *dialog = qobject_cast<Frm_Beifen *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Selects the row whose stored file name equals file; no row is selected when none
        // matches.
        for (int row = 0; row < dialog->ComboDataS()->count(); ++row) {
            if (dialog->ComboDataS()->item(row)->data(Qt::UserRole).toString() == file)
                dialog->ComboDataS()->setCurrentRow(row);
        }
        dialog->EnterOK()->click();
        // When the restore is refused, the dialog stays open. Rejecting it lets the command
        // return, so the test does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Kinds of file offered for restore that must be refused.
enum class BadCopy {
    // A file with a header of another format.
    AccessFile,
    EmptyFile,
    // A valid SQLite file with no tables, at user_version 0.
    NoTables,
    OtherProgram,
    Truncated,
    Damaged,
    MissingTable,
    Newer,
    // Marked as version 1 although it already has the current tables.
    FailsUpgrade,
    // A copy of ours with every operator deleted.
    NoOperator
};

QByteArray hashOf(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty hash.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// Runs `change` on a connection of its own to the SQLite file `file` (made when missing).
bool changeFile(const QString &file, const std::function<bool(QSqlDatabase)> &change)
{
    const QString name = QStringLiteral("changed-copy");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && change(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool execAll(QSqlDatabase db, const QStringList &statements)
{
    QSqlQuery q(db);
    // Stops at the first failing statement and logs it with the driver's message.
    for (const QString &statement : statements) {
        if (!q.exec(statement)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// A backup of the fixture's database under the name `file`, changed by `change`.
bool ourCopy(MainFixture &f, const QString &file, const std::function<bool(QSqlDatabase)> &change)
{
    const DatabaseMaintenance::Outcome backup = DatabaseMaintenance(f.db, f.data.folder()).backup();
    // The dated backup is moved to the requested name, so it no longer appears under its dated
    // name, and is then changed on its own connection.
    return backup.ok && QFile::rename(backup.file, file) && changeFile(file, change);
}

bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // A short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeBadCopy(MainFixture &f, BadCopy bad, const QString &file)
{
    // Wraps a list of SQL statements as a change to pass to changeFile or ourCopy.
    auto statements = [](const QStringList &list) { return [list](QSqlDatabase db) { return execAll(db, list); }; };
    switch (bad) {
    case BadCopy::AccessFile:
        // The length is given explicitly because the text holds zero bytes that would end a plain
        // C string early.
        return writeBytes(file, QByteArray("Standard Jet DB\0\0 old Access file", 34));
    case BadCopy::EmptyFile:
        return writeBytes(file, QByteArray());
    case BadCopy::NoTables:
        // Creating and dropping a table makes SQLite write a real header. The size check proves
        // the file did not stay at zero bytes.
        return changeFile(file, statements({ QStringLiteral("CREATE TABLE t(a)"), QStringLiteral("DROP TABLE t") }))
            && QFileInfo(file).size() > 0;
    case BadCopy::OtherProgram:
        return changeFile(file, statements({ QStringLiteral("CREATE TABLE SJNote(ID)") }));
    case BadCopy::Truncated:
    case BadCopy::Damaged: {
        // 200 messages of 500 characters make the file span many pages, so a cut or an overwrite
        // in the middle hits table data.
        for (int i = 0; i < 200; ++i)
            f.addOutgoing(2, 4, QString(500, QLatin1Char('x')), QDateTime::currentDateTime(), 3);
        if (!ourCopy(f, file, [](QSqlDatabase) { return true; }))
            return false;
        QFile copy(file);
        if (!copy.open(QIODevice::ReadWrite))
            return false;
        if (bad == BadCopy::Truncated)
            return copy.resize(copy.size() / 2);
        // A page in the middle overwritten: the header is fine, the tables are not.
        return copy.seek(copy.size() / 2 / 4096 * 4096) && copy.write(QByteArray(4096, '\x5a')) == 4096;
    }
    case BadCopy::MissingTable:
        return ourCopy(f, file, statements({ QStringLiteral("DROP TABLE BeiWang_Info") }));
    case BadCopy::Newer:
        // One above the version this program knows.
        return ourCopy(f, file, statements({ QStringLiteral("PRAGMA user_version=%1").arg(Schema::Version + 1) }));
    case BadCopy::FailsUpgrade:
        return ourCopy(f, file, statements({ QStringLiteral("PRAGMA user_version=1") }));
    case BadCopy::NoOperator:
        return ourCopy(f, file, statements({ QStringLiteral("DELETE FROM USER_Info") }));
    }
    return false;
}

// A memo with a notice by message to 13912345678 at its start.
qint64 addMemo(QSqlDatabase db, const QString &start, const QString &notice)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO BeiWang_Info (Thing_Main, Start_Time, Inform_Time, Snote_Label,"
                             " Snote_Inform_OR, Inform_Number, Inform_Matter) VALUES ('会议', ?, 0, 0, 1,"
                             " '13912345678', ?)"));
    q.addBindValue(start);
    q.addBindValue(notice);
    return q.exec() ? q.lastInsertId().toLongLong() : -1;
}

// The texts of the messages in the queue, in order.
QStringList noticesQueued(QSqlDatabase db)
{
    QStringList texts;
    QSqlQuery q(db);
    // Rows with Info_Sort 3 in SJNote are what the tests read as queued messages.
    q.exec(QStringLiteral("SELECT Send_Info FROM SJNote WHERE Info_Sort=3 ORDER BY ID"));
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void backupWritesADatedCopyThatIsListed()
    {
        FixedClock clock(kStamp);
        MainFixture f;
        // A folder with a database-like name and an unrelated file: neither must be listed as a
        // restore candidate.
        QDir(f.data.path()).mkdir(QStringLiteral("folder.mdb"));
        QFile(f.data.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
        f.addOutgoing(2, 4, QStringLiteral("留在备份里"), QDateTime::currentDateTime());
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.action(QStringLiteral("SYS_Backup"))->trigger();
        const QString copy = f.data.filePath(kCopy);
        QCOMPARE(f.prompt.lastText(), MainCommands::backupDoneText(copy));
        QVERIFY(SqliteFile::verify(copy));
        // A second backup in the same second replaces the first.
        f.action(QStringLiteral("SYS_Backup"))->trigger();
        // Writing over the earlier copy of the same second still reports success, not an error.
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Information);

        const QList<DatabaseMaintenance::Candidate> listed = DatabaseMaintenance(f.db, f.data.folder()).candidates();
        // Only the real copy is listed; the folder and the text file are left out.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().name, kCopy);
        QVERIFY(listed.first().size > 0);
        QVERIFY(DatabaseMaintenance::describe(listed.first()).startsWith(kCopy));
    }

    void failedBackupLeavesDatabaseAndNoPartialCopy()
    {
        FixedClock clock(kStamp);
        MainFixture f;
        // A folder under the copy's name: the copy can be written but never get its name.
        QDir(f.data.path()).mkdir(kCopy);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.action(QStringLiteral("SYS_Backup"))->trigger();
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("备份数据库时，发生")));
        // Only the blocking folder is left in the data folder: no temporary or half-written copy.
        QCOMPARE(otherFiles(f.data.path()), QStringList { kCopy });
        // The connection still reads and writes.
        QVERIFY(f.addOutgoing(2, 4, QStringLiteral("之后"), QDateTime::currentDateTime()) > 0);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote")), 1);

        // Compaction does not start without its copy.
        f.action(QStringLiteral("SYS_Compact"))->trigger();
        QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("压缩数据库时，发生")));
        QCOMPARE(otherFiles(f.data.path()), QStringList { kCopy });
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote")), 1);
    }

    // On a PostgreSQL server there is no file here: backup, compaction and restore say where the
    // database is and how it is backed up, and write nothing.
    void serverDatabaseIsNotTreatedAsAFile()
    {
        TestDataFolder data;
        const QString name = QStringLiteral("server-database");
        {
            // A driver name and connection settings are enough for onServer to answer; no server
            // is contacted.
            QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name); // never opened
            server.setHostName(QStringLiteral("db.office.lan"));
            server.setDatabaseName(QStringLiteral("sms"));
            DatabaseMaintenance maintenance(server, data.folder());
            QVERIFY(maintenance.onServer());
            QVERIFY(maintenance.serverText().contains(QStringLiteral("db.office.lan")));
            QVERIFY(maintenance.serverText().contains(QStringLiteral("pg_dump")));
            for (const DatabaseMaintenance::Outcome &outcome :
                { maintenance.backup(), maintenance.compact(), maintenance.restore(kCopy) }) {
                QVERIFY(!outcome.ok);
                QCOMPARE(outcome.error, maintenance.serverText());
            }
            // Nothing is written to the data folder.
            QCOMPARE(otherFiles(data.path()), QStringList());
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Each row: a copy that must not replace the database, and what the message says about it.
    // Refused before anything is written: the database file is the same to the byte, and neither
    // a safety copy nor a prepared copy is left in the folder.
    void restoreRefusesBadCopies_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<QString>("reason");
        const QString notOurFile = QStringLiteral("该文件不是本程序的数据库文件");
        QTest::newRow("not SQLite (an old Access file)") << int(BadCopy::AccessFile) << notOurFile;
        QTest::newRow("empty file") << int(BadCopy::EmptyFile) << notOurFile;
        // Would become a brand-new database of ours (with its super user) if it got through.
        QTest::newRow("SQLite without tables, version 0") << int(BadCopy::NoTables) << notOurFile;
        QTest::newRow("another program's SQLite file")
            << int(BadCopy::OtherProgram) << QStringLiteral("该数据库不是本程序的数据库");
        // An empty reason is contained in any text, so this row accepts whatever message the
        // truncation leads to.
        QTest::newRow("truncated backup") << int(BadCopy::Truncated) << QString();
        QTest::newRow("damaged page") << int(BadCopy::Damaged) << QStringLiteral("数据库文件已损坏");
        QTest::newRow("a table missing") << int(BadCopy::MissingTable) << QStringLiteral("缺少数据表 BeiWang_Info");
        QTest::newRow("a newer program's database") << int(BadCopy::Newer) << QStringLiteral("较新版本");
        QTest::newRow("version 1 with today's tables: the upgrade fails")
            << int(BadCopy::FailsUpgrade) << QStringLiteral("无法升级到本程序的版本：");
        QTest::newRow("no operator") << int(BadCopy::NoOperator) << DatabaseMaintenance::NoOperatorText;
    }
    void restoreRefusesBadCopies()
    {
        QFETCH(int, bad);
        QFETCH(QString, reason);
        FixedClock clock(kStamp);
        MainFixture f;
        f.addOutgoing(2, 4, QStringLiteral("现在的数据"), QDateTime::currentDateTime());
        const QString chosen = f.data.filePath(QStringLiteral("old.mdb"));
        QVERIFY(writeBadCopy(f, BadCopy(bad), chosen));
        // Every confirmation is answered yes, so the refusal has to come from the copy's own
        // checks.
        f.prompt.defaultAnswer = true;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        const QString live = f.data.filePath(QStringLiteral("SMSdb.mdb"));
        // Moves the write-ahead log into the main file, so the hash taken next covers all data and
        // any write by the restore would change it.
        QVERIFY(QSqlQuery(f.db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        const QByteArray before = hashOf(live);

        answerRestore(QStringLiteral("old.mdb"));
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        const QString text = f.prompt.lastText();
        QVERIFY2(text.startsWith(QStringLiteral("恢复数据库时，发生")), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(text.endsWith(Frm_Beifen::UnchangedText));
        QCOMPARE(hashOf(live), before);
        // Only the bad copy remains: the refused restore left neither a safety copy nor a prepared
        // copy.
        QCOMPARE(otherFiles(f.data.path()), QStringList { QStringLiteral("old.mdb") });
        // The program goes on with its data.
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE Send_Info=?"),
                     { QStringLiteral("现在的数据") }),
            1);
        QVERIFY(f.addOutgoing(2, 4, QStringLiteral("之后"), QDateTime::currentDateTime()) > 0);
    }

    // A copy made by an older version of the program is upgraded on the way in; daily messages
    // still ahead today wait in the pending folder as after a login.
    void olderCopyRestoredAndUpgraded()
    {
        MainFixture f;
        const QDateTime daily(QDate(1899, 12, 30), QTime(15, 0));
        const qint64 ahead = f.addOutgoing(
            4, int(MessageCodes::TimedDaily), QStringLiteral("每日"), QDateTime::currentDateTime(), 1, 1, daily);
        const qint64 kept = f.addOutgoing(2, 4, QStringLiteral("旧数据"), QDateTime::currentDateTime());
        const QString chosen = f.data.filePath(QStringLiteral("old.mdb"));
        // dropSortKeys turns the copy into an older-version database, version 2 as checked at the
        // end.
        QVERIFY(ourCopy(f, chosen, [](QSqlDatabase copy) { return TestSql::dropSortKeys(copy); }));
        // Written after the backup, so it must be gone once the copy replaces the database.
        f.addOutgoing(2, 4, QStringLiteral("备份之后"), QDateTime::currentDateTime());

        FixedClock clock(QStringLiteral("2024-05-02T11:00:00"));
        const DatabaseMaintenance::Outcome outcome
            = DatabaseMaintenance(f.db, f.data.folder()).restore(QStringLiteral("old.mdb"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // The restore saves the replaced database under a safety name taken from the current
        // clock, and reports that file.
        QCOMPARE(outcome.file, f.data.filePath(DatabaseMaintenance::safetyCopyName(Clock::now())));
        QCOMPARE(Schema::version(f.db), Schema::Version);
        // Two rows: the daily message and the kept one. The message written after the backup is
        // gone.
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote")), 2);
        QCOMPARE(
            count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE ID=? AND Party_Shown='张三'"), { kept }), 1);
        // The daily message is moved to the pending folder, as a login would do.
        QCOMPARE(count(f.db, QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { ahead }),
            int(MessageCodes::Pending));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SMS_Scheduler")), 1);
        QCOMPARE(otherFiles(f.data.path()),
            (QStringList { DatabaseMaintenance::safetyCopyName(Clock::now()), QStringLiteral("old.mdb") }));
        // The chosen file is left as it was: still the older version.
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chosen"));
        copy.setDatabaseName(chosen);
        QVERIFY(copy.open());
        QCOMPARE(Schema::version(copy), 2);
        copy.close();
        // The handle is dropped before removeDatabase so the connection is no longer in use.
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("chosen"));
    }

    // Notices the replaced database had sent stay sent, as do due ones of memos it no longer
    // holds; one it still waited for, and one still ahead, go out once, at their time.
    void memoNoticesSentBeforeTheRestoreStaySent()
    {
        MainFixture f;
        const qint64 sentSince = addMemo(f.db, QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("已发"));
        const qint64 stillWaiting = addMemo(f.db, QStringLiteral("2024-05-01 10:30:00"), QStringLiteral("仍待发"));
        const qint64 deletedSince = addMemo(f.db, QStringLiteral("2024-05-01 09:30:00"), QStringLiteral("已删"));
        const qint64 ahead = addMemo(f.db, QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("明天"));
        {
            FixedClock clock(QStringLiteral("2024-05-01T09:00:00"));
            // The copy holds all four memos with their notices still unsent.
            QVERIFY(DatabaseMaintenance(f.db, f.data.folder()).backup().ok);
        }
        // Since the copy: two notices went out, one memo of them was deleted, and one notice could
        // not be queued yet.
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE BeiWang_Info SET Snote_Label=1 WHERE ID IN (%1, %2)")
                                 .arg(sentSince)
                                 .arg(deletedSince));
        QSqlQuery(f.db).exec(QStringLiteral("DELETE FROM BeiWang_Info WHERE ID=%1").arg(deletedSince));

        FixedClock clock(QStringLiteral("2024-05-01T11:00:00"));
        // copyName rebuilds the dated copy's name from the same time the backup was made at.
        QVERIFY(DatabaseMaintenance(f.db, f.data.folder())
                    .restore(DatabaseMaintenance::copyName(
                        QDateTime::fromString(QStringLiteral("2024-05-01T09:00:00"), Qt::ISODate)))
                    .ok);
        auto sent = [&f](qint64 memo) {
            return count(f.db, QStringLiteral("SELECT Snote_Label FROM BeiWang_Info WHERE ID=?"), { memo });
        };
        // Notices sent since the copy are marked sent in the restored data, including the one
        // whose memo had been deleted in the live database.
        QCOMPARE(sent(sentSince), 1);
        QCOMPARE(sent(deletedSince), 1);
        QCOMPARE(sent(stillWaiting), 0);
        QCOMPARE(sent(ahead), 0);

        Scheduler scheduler(f.db, &f.settings, f.data.filePath(Scheduler::BirthdayFileName));
        // The first tick at 11:00 queues the notice still waiting (10:30); the second, on the next
        // day at 10:00, queues the one that was ahead. The two sent ones are not queued again.
        scheduler.tick(Clock::now());
        scheduler.tick(QDateTime::fromString(QStringLiteral("2024-05-02T10:00:00"), Qt::ISODate));
        QCOMPARE(noticesQueued(f.db), (QStringList { QStringLiteral("仍待发"), QStringLiteral("明天") }));
    }

    void oldBackupRestoredWithItsQueueHeld()
    {
        MainFixture f;
        // The copy holds a message in the queue whose second number was with a device.
        const qint64 queued = f.addOutgoing(3, 4, QStringLiteral("旧队列"), QDateTime::currentDateTime(), 3);
        // Marks the message's first number with state 88 and its second with state 2 before the
        // copy is taken.
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=88 WHERE HandSet_NO='13900001001'"));
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=2 WHERE HandSet_NO='13900001002'"));
        QString copy;
        {
            FixedClock clock(kStamp);
            copy = DatabaseMaintenance(f.db, f.data.folder()).backup().file;
        }
        // Then the data moves on: the message went out, another one was written.
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE SJNote SET Info_Sort=4"));
        // Every number now has state 2, and the message itself has left the queue.
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=2"));
        f.addOutgoing(2, 4, QStringLiteral("备份之后"), QDateTime::currentDateTime());

        FixedClock clock(QStringLiteral("2024-05-02T09:00:00"));
        f.prompt.defaultAnswer = true;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(2);
        // Before the restore, folder 2 holds only the message written after the backup.
        QCOMPARE(f.main->folderCount(2), 1);
        answerRestore(QFileInfo(copy).fileName());
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastText(), Frm_Beifen::DoneText);

        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE Send_Info=?"),
                     { QStringLiteral("备份之后") }),
            0);
        QCOMPARE(count(f.db, QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { queued }),
            int(MessageCodes::Pending));
        // No number keeps state 88 after the restore; both numbers of the queued message are back
        // at state 1.
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE SMS_State=88")), 0);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=1"),
                     { queued }),
            2);
        // The message's counters are Send_WF 2 and Send_YF 1, matching the numbers that are open
        // again.
        QCOMPARE(count(f.db, QStringLiteral("SELECT Send_WF FROM SJNote WHERE ID=?"), { queued }), 2);
        QCOMPARE(count(f.db, QStringLiteral("SELECT Send_YF FROM SJNote WHERE ID=?"), { queued }), 1);
        // The folders show the restored data at once.
        QCOMPARE(f.main->folderCount(2), 1);
        QCOMPARE(f.main->folderCount(3), 0);
        // The list shows the restored message rather than the one written after the backup, so the
        // views are refreshed without a new login.
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.main->listModel()->idAt(0), queued);
        // The data as it was before the restore is kept.
        QVERIFY(QFile::exists(f.data.filePath(DatabaseMaintenance::safetyCopyName(Clock::now()))));
    }

    void restoreRefusedWhileDevicesAreConnected()
    {
        MainFixture f;
        // One connected device is enough to refuse a restore.
        f.devices.connected = 1;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // Closes the dialog if it opens anyway, so the test cannot hang.
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget(); qobject_cast<Frm_Beifen *>(modal))
                modal->close();
        });
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastText(), Frm_Beifen::DevicesBusyText);
        // The busy message is the only prompt shown.
        QCOMPARE(f.prompt.shown.size(), 1);
    }

    void restoreDialogWithoutChoice()
    {
        MainFixture f;
        Frm_Beifen dialog(f.context, &f.devices);
        // A fresh data folder has no copies, so the dialog offers nothing to choose.
        QCOMPARE(dialog.ComboDataS()->count(), 0);
        dialog.EnterOK()->click();
        QCOMPARE(f.prompt.lastText(), Frm_Beifen::ChooseText);
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
    }

    void compactionKeepsEveryRowAndShrinksTheFile()
    {
        FixedClock clock(kStamp);
        MainFixture f;
        const QString big(2000, QLatin1Char('x'));
        // 300 messages of about 2000 characters each make the file large before the deletion.
        for (int i = 0; i < 300; ++i)
            f.addOutgoing(2, 4, big + QString::number(i), QDateTime::currentDateTime());
        // Numbers are deleted before their messages, so the rows left are the first 20 messages
        // and their own numbers.
        QSqlQuery(f.db).exec(
            QStringLiteral("DELETE FROM NUM_INFO WHERE NO_Relation IN (SELECT ID FROM SJNote WHERE ID > 20)"));
        QSqlQuery(f.db).exec(QStringLiteral("DELETE FROM SJNote WHERE ID > 20"));
        // Brings the log into the main file, so its size includes the freed pages.
        QSqlQuery(f.db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 before = QFileInfo(f.data.filePath(QStringLiteral("SMSdb.mdb"))).size();
        const qint64 messages = count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote"));
        const qint64 numbers = count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO"));
        QCOMPARE(messages, 20);

        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.action(QStringLiteral("SYS_Compact"))->trigger();
        QCOMPARE(f.prompt.lastText(), MainCommands::compactDoneText(f.data.filePath(kCopy)));
        const qint64 after = QFileInfo(f.data.filePath(QStringLiteral("SMSdb.mdb"))).size();
        // After compaction the file must be below a quarter of its size, while the row counts
        // below stay the same.
        QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote")), messages);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO")), numbers);
        // The copy holds the database as it was, and is offered for restore.
        QVERIFY(SqliteFile::verify(f.data.filePath(kCopy)));
        QCOMPARE(DatabaseMaintenance(f.db, f.data.folder()).candidates().first().name, kCopy);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
