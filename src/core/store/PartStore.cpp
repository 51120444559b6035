#include "PartStore.h"

#include "DbTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

PartStore::PartStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool PartStore::add(const Part &part)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM SMS_Part WHERE Part_Sender = ? AND Part_Ref = ?"
                             " AND Part_Count = ? AND Part_No = ?"));
    q.addBindValue(part.key.sender);
    q.addBindValue(part.key.reference);
    q.addBindValue(part.key.count);
    q.addBindValue(part.sequence);
    if (!q.exec() || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (q.value(0).toInt() > 0)
        return true;
    q.prepare(QStringLiteral("INSERT INTO SMS_Part (Part_Sender, Part_Ref, Part_Count, Part_No, Part_Text,"
                             " Part_Time, Arrived_Time) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(part.key.sender);
    q.addBindValue(part.key.reference);
    q.addBindValue(part.key.count);
    q.addBindValue(part.sequence);
    q.addBindValue(part.text);
    q.addBindValue(part.sentAt.isValid() ? DbTime::toText(part.sentAt) : QString());
    q.addBindValue(DbTime::toText(part.arrivedAt));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

QList<PartStore::Part> PartStore::parts(const Key &key) const
{
    QList<Part> result;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Part_No, Part_Text, Part_Time, Arrived_Time FROM SMS_Part"
                             " WHERE Part_Sender = ? AND Part_Ref = ? AND Part_Count = ? ORDER BY Part_No"));
    q.addBindValue(key.sender);
    q.addBindValue(key.reference);
    q.addBindValue(key.count);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return result;
    }
    while (q.next())
        result.append({ key, q.value(0).toInt(), q.value(1).toString(), DbTime::fromText(q.value(2).toString()),
            DbTime::fromText(q.value(3).toString()) });
    return result;
}

bool PartStore::remove(const Key &key)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM SMS_Part WHERE Part_Sender = ? AND Part_Ref = ? AND Part_Count = ?"));
    q.addBindValue(key.sender);
    q.addBindValue(key.reference);
    q.addBindValue(key.count);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

QList<PartStore::Key> PartStore::waitingSince(const QDateTime &before) const
{
    QList<Key> result;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Part_Sender, Part_Ref, Part_Count FROM SMS_Part GROUP BY Part_Sender, Part_Ref,"
                             " Part_Count HAVING min(Arrived_Time) < ? ORDER BY min(ID)"));
    q.addBindValue(DbTime::toText(before));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return result;
    }
    while (q.next())
        result.append({ q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt() });
    return result;
}
