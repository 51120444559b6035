/*
 * Puts a test database into a fault and takes it out again. Locked has a second connection hold
 * the write lock; the other kind makes the store full. On PostgreSQL the lock is a transaction
 * holding exclusive table locks, and fullness comes from triggers that refuse writes. On SQLite
 * the lock is BEGIN IMMEDIATE on the same file, and fullness comes from a page-count cap with the
 * free room filled. end() undoes what start() set up, and the destructor calls it.
 */
#include "StoreFault.h"

#include "TestSql.h"
#include "core/store/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {
// Rows that only take room: in no folder, of no message.
constexpr int FillerSort = 9;
constexpr int FillerRelation = -1;
const QString FullTables[] = { QStringLiteral("SJNote"), QStringLiteral("NUM_INFO"), QStringLiteral("SMS_Part"),
    QStringLiteral("SMS_Report_Ref") };
} // namespace

StoreFault::StoreFault(QSqlDatabase db, QString file)
    : m_db(std::move(db))
    , m_file(std::move(file))
{
    // A busy wait of 0 on the test's own connection, so its writes that meet the lock fail at once
    // instead of waiting.
    QSqlQuery(m_db).exec(SqlDialect::busyWait(SqlDialect::engineOf(m_db), 0));
}

StoreFault::~StoreFault()
{
    end();
}

bool StoreFault::start(Kind kind)
{
    const bool postgres = SqlDialect::engineOf(m_db) == SqlEngine::Postgres;
    if (kind == Kind::Locked) {
        // The name is set before the open, so end() removes the connection even when the open or
        // the lock fails.
        m_lockConnection = QStringLiteral("lock-") + QUuid::createUuid().toString(QUuid::Id128);
        // PostgreSQL clones the test connection's settings; SQLite opens the same file by its
        // name.
        QSqlDatabase locker = postgres ? QSqlDatabase::cloneDatabase(m_db, m_lockConnection)
                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_lockConnection);
        if (!postgres)
            locker.setDatabaseName(m_file);
        if (!locker.open())
            return false;
        QSqlQuery q(locker);
        // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until end() rolls back.
        if (!postgres)
            return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Another program writing: readers go on, writers wait for it.
        return q.exec(QStringLiteral("BEGIN"))
            && q.exec(
                QStringLiteral("LOCK TABLE SJNote, NUM_INFO, SMS_Part, SMS_Report_Ref, SMS_OptOut IN EXCLUSIVE MODE"));
    }
    if (postgres) {
        // The server's disk is full: every row written or grown fails as the server says so.
        m_full = true;
        // m_full is already set, so end() also removes the triggers made before a failure here.
        for (const QString &table : FullTables) {
            if (!TestSql::refuse(m_db, table + QStringLiteral("_Full"),
                    QStringLiteral("AFTER INSERT OR UPDATE ON ") + table, QString(),
                    QStringLiteral("could not extend file: No space left on device"), QStringLiteral("53100")))
                return false;
        }
        return true;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS filler (x)")) || !q.exec(QStringLiteral("PRAGMA page_count"))
        || !q.next())
        return false;
    const qint64 pages = q.value(0).toLongLong();
    q.finish();
    // Capping max_page_count at the present page count keeps the file from growing.
    if (!q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)))
        return false;
    m_full = true;
    // Every free byte is taken: free pages, and the room left in the last pages of the message
    // tables and their indexes, so that the next row that grows or comes needs a page.
    const QString fills[] = {
        QStringLiteral("INSERT INTO filler VALUES (?)"),
        QStringLiteral("INSERT INTO SJNote (Info_Sort, Info_Del_State, Send_Info) VALUES (%1, 1, ?)").arg(FillerSort),
        QStringLiteral("INSERT INTO NUM_INFO (NO_Relation, HandSet_NO) VALUES (%1, ?)").arg(FillerRelation),
    };
    for (const QString &sql : fills) {
        q.prepare(sql);
        // Rows of 4096 characters go in until one fails, then 2048, halving down to 1, so the gaps
        // left are too small for any row; a failed insert is the expected end of each size.
        for (int size = 4096; size >= 1; size /= 2) {
            q.addBindValue(QString(size, QLatin1Char('x')));
            while (q.exec())
                q.addBindValue(QString(size, QLatin1Char('x')));
        }
    }
    // Returns true even though the last insert of each size failed.
    return true;
}

void StoreFault::end()
{
    if (!m_lockConnection.isEmpty()) {
        {
            // The inner scope destroys this handle before removeDatabase, as Qt expects of a
            // connection being removed; the ROLLBACK releases the lock.
            QSqlDatabase locker = QSqlDatabase::database(m_lockConnection, false);
            QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
            locker.close();
        }
        QSqlDatabase::removeDatabase(m_lockConnection);
        m_lockConnection.clear();
    }
    // Clearing m_full here keeps the SQLite clean-up below from running on PostgreSQL.
    if (m_full && SqlDialect::engineOf(m_db) == SqlEngine::Postgres) {
        for (const QString &table : FullTables)
            TestSql::unrefuse(m_db, table + QStringLiteral("_Full"), table);
        m_full = false;
    }
    if (m_full) {
        // Lifts the page cap, then removes the filler table and the filler rows, found by their
        // sort and relation markers.
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA max_page_count=1073741823"));
        QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE filler"));
        QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM SJNote WHERE Info_Sort=%1").arg(FillerSort));
        QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM NUM_INFO WHERE NO_Relation=%1").arg(FillerRelation));
        m_full = false;
    }
}
