#pragma once

#include <QDeadlineTimer>
#include <QSqlDatabase>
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
    for (const char *statement : { "DROP TABLE SMS_Report_Ref", "DROP TABLE SMS_OptOut", "DROP INDEX SJNote_Origin",
             "ALTER TABLE SJNote DROP COLUMN Info_Origin",
             "ALTER TABLE NUM_INFO DROP COLUMN Report_State", "ALTER TABLE NUM_INFO DROP COLUMN Report_Status",
             "ALTER TABLE NUM_INFO DROP COLUMN Report_Time", "ALTER TABLE NUM_INFO DROP COLUMN Fail_Cause" })
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    return q.exec(QStringLiteral("PRAGMA user_version=2"));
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
