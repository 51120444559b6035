// The one connection factory and the text it lets into the database, on the engine of the run
// (SQLite, or PostgreSQL in the _pg variant).
#include "core/devices/IncomingMessages.h"
#include "core/store/ConnectionFactory.h"
#include "core/store/Database.h"
#include "core/store/MessageCodes.h"
#include "core/store/SqlDialect.h"

#include "TestDataFolder.h"
#include "TestSql.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

class TestConnections : public QObject
{
    Q_OBJECT

    // How long the connection's statements wait for a lock, in milliseconds, as the engine says.
    static int busyWait(QSqlDatabase db)
    {
        QSqlQuery q(db);
        if (SqlDialect::engineOf(db) == SqlEngine::Postgres) {
            // "100ms", "5s": the server shows the unit it finds shortest.
            if (!q.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'")) || !q.next())
                return -1;
            return q.value(0).toInt();
        }
        return q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    // Every role gets a connection on the folder's engine, with the role's wait and the engine's
    // own setup; the window's gives up on a lock after a moment.
    void rolesOnTheFoldersEngine_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("wait");
        QTest::newRow("window") << int(ConnectionRole::Window) << ConnectionFactory::WindowBusyWaitMs;
        QTest::newRow("engine") << int(ConnectionRole::Engine) << SqlDialect::BusyWaitMs;
        QTest::newRow("worker") << int(ConnectionRole::Worker) << SqlDialect::BusyWaitMs;
    }
    void rolesOnTheFoldersEngine()
    {
        QFETCH(int, role);
        QFETCH(int, wait);
        TestDataFolder folder;
        folder.configureDatabase();
        const QString name = QStringLiteral("role-test");
        {
            QString error;
            QSqlDatabase db = Database::openConfigured(folder.folder(), &error, name, ConnectionRole(role));
            QVERIFY2(db.isOpen(), qPrintable(error));
            QCOMPARE(SqlDialect::engineOf(db), TestDataFolder::engine());
            QCOMPARE(busyWait(db), wait);
            if (TestDataFolder::engine() == SqlEngine::Sqlite)
                QCOMPARE(TestSql::scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
            else
                QVERIFY(db.connectOptions().contains(QStringLiteral("application_name")));
        }
        Database::close(name);
        // Nothing local is made for a PostgreSQL folder.
        QCOMPARE(QFile::exists(folder.filePath(Database::FileName)), TestDataFolder::engine() == SqlEngine::Sqlite);
    }

    // A received text holding U+0000 is filed with U+FFFD in its place (PostgreSQL refuses the
    // character; it would otherwise stay on the device for ever), whole or as parts of a long one.
    void nulInReceivedTextIsReplaced()
    {
        TestDataFolder folder;
        QSqlDatabase db = folder.openDatabase();
        IncomingMessages incoming(db, nullptr);
        const QDateTime at(QDate(2026, 3, 1), QTime(10, 0));
        const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

        IncomingMessages::Filed whole = incoming.receive(1, QStringLiteral("13912345678"), nul, at, {});
        QVERIFY2(whole.stored(), qPrintable(whole.failure));
        QVERIFY(whole.textReplaced);
        QCOMPARE(TestSql::scalar(db, QStringLiteral("SELECT Send_Info FROM SJNote WHERE ID=?"), { whole.messageId })
                     .toString(),
            QStringLiteral("a\uFFFDb"));
        // Handed in again (the device still holds it): known, not filed twice.
        QVERIFY(incoming.receive(1, QStringLiteral("13912345678"), nul, at, {}).duplicate);

        // A long message in two parts, the first holding the character.
        const QByteArray first = QByteArray::fromHex("050003070201");
        const QByteArray second = QByteArray::fromHex("050003070202");
        const IncomingMessages::Filed part = incoming.receive(1, QStringLiteral("13312345678"), nul, at, first);
        QVERIFY2(part.stored(), qPrintable(part.failure));
        QVERIFY(part.textReplaced);
        const IncomingMessages::Filed joined
            = incoming.receive(1, QStringLiteral("13312345678"), QStringLiteral("c"), at, second);
        QVERIFY2(joined.stored() && joined.messageId > 0, qPrintable(joined.failure));
        QVERIFY(!joined.textReplaced);
        QCOMPARE(TestSql::scalar(db, QStringLiteral("SELECT Send_Info FROM SJNote WHERE ID=?"), { joined.messageId })
                     .toString(),
            QStringLiteral("a\uFFFDbc"));
        QCOMPARE(TestSql::scalar(
                     db, QStringLiteral("SELECT COUNT(*) FROM SJNote WHERE Info_Sort=?"), { int(MessageCodes::Inbox) })
                     .toInt(),
            2);
    }
};

QTEST_GUILESS_MAIN(TestConnections)
#include "tst_connections.moc"
