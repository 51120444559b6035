#include "FixedClock.h"
#include "MainWindowFixture.h"
#include "TestSql.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/store/MessageCodes.h"
#include "core/store/SqliteFile.h"
#include "gui/shell/Frm_Beifen.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MainCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString kStamp = QStringLiteral("2024-05-01T13:45:10");
const QString kCopy = QStringLiteral("BAK(2024-05-01 13-45-10).mdb");

qint64 count(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    return TestSql::scalar(db, sql, values).toLongLong();
}

// What is in the data folder besides the database and its log files.
QStringList otherFiles(const QString &path)
{
    QStringList names;
    for (const QString &name : QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(QLatin1String("SMSdb.mdb")) && name != QLatin1String("WAV"))
            names << name;
    }
    return names;
}

// Answers the restore dialog the command is about to show: chooses the entry of `file` and
// confirms (the scripted prompt answers the question).
void answerRestore(const QString &file)
{
    QTimer::singleShot(0, [file] {
        auto *dialog = qobject_cast<Frm_Beifen *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (int row = 0; row < dialog->ComboDataS()->count(); ++row) {
            if (dialog->ComboDataS()->item(row)->data(Qt::UserRole).toString() == file)
                dialog->ComboDataS()->setCurrentRow(row);
        }
        dialog->EnterOK()->click();
        if (dialog->isVisible())
            dialog->reject();
    });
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
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Information);

        const QList<DatabaseMaintenance::Candidate> listed = DatabaseMaintenance(f.db, f.data.folder()).candidates();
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
            QCOMPARE(otherFiles(data.path()), QStringList());
        }
        QSqlDatabase::removeDatabase(name);
    }

    void restoreRefusesFilesThatAreNotOurDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("setup");
        QTest::newRow("text") << QByteArray("Standard Jet DB\0\0 old Access file", 34) << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("another program's SQLite file") << QByteArray() << QStringLiteral("CREATE TABLE t(a)");
        QTest::newRow("half-copied backup") << QByteArray("half") << QStringLiteral("copy");
        QTest::newRow("a newer program's database") << QByteArray() << QStringLiteral("PRAGMA user_version=99");
    }
    void restoreRefusesFilesThatAreNotOurDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, setup);
        FixedClock clock(kStamp);
        MainFixture f;
        f.addOutgoing(2, 4, QStringLiteral("现在的数据"), QDateTime::currentDateTime());
        const QString chosen = f.data.filePath(QStringLiteral("old.mdb"));
        if (setup == QLatin1String("copy")) {
            QVERIFY(DatabaseMaintenance(f.db, f.data.folder()).backup().ok);
            QFile whole(f.data.filePath(kCopy));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            whole.close();
            QFile::remove(whole.fileName());
            QFile half(chosen);
            QVERIFY(half.open(QIODevice::WriteOnly));
            half.write(bytes.left(bytes.size() / 2));
        } else if (!setup.isEmpty()) {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(chosen);
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("CREATE TABLE SJNote(ID)"));
            QVERIFY(QSqlQuery(other).exec(setup));
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        f.prompt.defaultAnswer = true;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        answerRestore(QStringLiteral("old.mdb"));
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("恢复数据库时，发生")));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE Send_Info=?"),
                     { QStringLiteral("现在的数据") }),
            1);
        // Refused before anything was copied: no safety copy either.
        QCOMPARE(otherFiles(f.data.path()), QStringList { QStringLiteral("old.mdb") });
    }

    void oldBackupRestoredWithItsQueueHeld()
    {
        MainFixture f;
        // The copy holds a message in the queue whose second number was with a device.
        const qint64 queued = f.addOutgoing(3, 4, QStringLiteral("旧队列"), QDateTime::currentDateTime(), 3);
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=88 WHERE HandSet_NO='13900001001'"));
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=2 WHERE HandSet_NO='13900001002'"));
        QString copy;
        {
            FixedClock clock(kStamp);
            copy = DatabaseMaintenance(f.db, f.data.folder()).backup().file;
        }
        // Then the data moves on: the message went out, another one was written.
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE SJNote SET Info_Sort=4"));
        QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=2"));
        f.addOutgoing(2, 4, QStringLiteral("备份之后"), QDateTime::currentDateTime());

        FixedClock clock(QStringLiteral("2024-05-02T09:00:00"));
        f.prompt.defaultAnswer = true;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(2);
        QCOMPARE(f.main->folderCount(2), 1);
        answerRestore(QFileInfo(copy).fileName());
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastText(), Frm_Beifen::DoneText);

        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE Send_Info=?"),
                     { QStringLiteral("备份之后") }),
            0);
        QCOMPARE(count(f.db, QStringLiteral("SELECT Info_Sort FROM SJNote WHERE ID=?"), { queued }),
            int(MessageCodes::Pending));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE SMS_State=88")), 0);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=1"),
                     { queued }),
            2);
        QCOMPARE(count(f.db, QStringLiteral("SELECT Send_WF FROM SJNote WHERE ID=?"), { queued }), 2);
        QCOMPARE(count(f.db, QStringLiteral("SELECT Send_YF FROM SJNote WHERE ID=?"), { queued }), 1);
        // The folders show the restored data at once.
        QCOMPARE(f.main->folderCount(2), 1);
        QCOMPARE(f.main->folderCount(3), 0);
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.main->listModel()->idAt(0), queued);
        // The data as it was before the restore is kept.
        QVERIFY(QFile::exists(f.data.filePath(DatabaseMaintenance::safetyCopyName(Clock::now()))));
    }

    void restoreRefusedWhileDevicesAreConnected()
    {
        MainFixture f;
        f.devices.connected = 1;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget(); qobject_cast<Frm_Beifen *>(modal))
                modal->close();
        });
        f.action(QStringLiteral("SYS_Restore"))->trigger();
        QCOMPARE(f.prompt.lastText(), Frm_Beifen::DevicesBusyText);
        QCOMPARE(f.prompt.shown.size(), 1);
    }

    void restoreDialogWithoutChoice()
    {
        MainFixture f;
        Frm_Beifen dialog(f.context, &f.devices);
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
        for (int i = 0; i < 300; ++i)
            f.addOutgoing(2, 4, big + QString::number(i), QDateTime::currentDateTime());
        QSqlQuery(f.db).exec(
            QStringLiteral("DELETE FROM NUM_INFO WHERE NO_Relation IN (SELECT ID FROM SJNote WHERE ID > 20)"));
        QSqlQuery(f.db).exec(QStringLiteral("DELETE FROM SJNote WHERE ID > 20"));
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
