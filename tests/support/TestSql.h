#pragma once

#include "core/store/SqlDialect.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>
#include <functional>

// Small helpers the tests share.
namespace TestSql {

// The first column of the first row of a query with bound values, or an invalid value.
inline QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// Takes a database of the current version back to before the folder sort keys (schema 2): their
// indexes, triggers and column go (and everything later versions added), so that opening it again
// runs those upgrade steps.
inline bool dropSortKeys(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('index', 'trigger')"
                               " AND (name LIKE '%Sort%' OR name LIKE '%Party%')")))
        return false;
    QList<QPair<QString, QString>> drops;
    while (q.next())
        drops.append({ q.value(0).toString(), q.value(1).toString() });
    for (const auto &[type, name] : std::as_const(drops))
        if (!q.exec(QStringLiteral("DROP %1 %2").arg(type, name)))
            return false;
    if (drops.size() < 5 || !q.exec(QStringLiteral("ALTER TABLE SJNote DROP COLUMN Party_Shown")))
        return false;
    // What later versions added goes too.
    for (const char *statement : { "DROP TABLE SMS_ApiToken", "DROP TABLE SMS_Station", "DROP TABLE SMS_Scheduler",
             "ALTER TABLE NUM_INFO DROP COLUMN Send_Station", "DROP TABLE SMS_Report_Ref", "DROP TABLE SMS_OptOut",
             "DROP INDEX SJNote_Origin", "ALTER TABLE SJNote DROP COLUMN Info_Origin",
             "ALTER TABLE NUM_INFO DROP COLUMN Report_State", "ALTER TABLE NUM_INFO DROP COLUMN Report_Status",
             "ALTER TABLE NUM_INFO DROP COLUMN Report_Time", "ALTER TABLE NUM_INFO DROP COLUMN Fail_Cause" })
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    return q.exec(QStringLiteral("PRAGMA user_version=2"));
}

// Makes every change `event` names ("AFTER UPDATE ON SJNote") fail with `message` for the rows
// where `condition` holds (NEW and OLD name the row), on either engine: a write refused half-way.
// PostgreSQL reports it with the SQLSTATE `pgState` (as the server would for that cause).
inline bool refuse(QSqlDatabase db, const QString &name, const QString &event, const QString &condition,
    const QString &message = QStringLiteral("refused"), const QString &pgState = QStringLiteral("P0001"))
{
    const SqlEngine engine = SqlDialect::engineOf(db);
    const QString raise = engine == SqlEngine::Postgres
        ? QStringLiteral("RAISE EXCEPTION '%1' USING ERRCODE = '%2'").arg(message, pgState)
        : QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(message);
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::rowTrigger(engine, name, event, condition, raise)) {
        if (!q.exec(statement)) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Takes a refusal made by refuse() away again.
inline bool unrefuse(QSqlDatabase db, const QString &name, const QString &table)
{
    QSqlQuery q(db);
    if (SqlDialect::engineOf(db) == SqlEngine::Postgres)
        return q.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    return q.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}

// Runs the event loop until the condition holds or the time is up (end-to-end tests only).
inline bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

} // namespace TestSql
