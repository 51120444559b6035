/*
 * Stores parts of long messages in SMS_Part, keyed by sender, reference and part count. add()
 * stores each part once, parts() reads one message's parts back in part order, remove() drops all
 * of them, and waitingSince() finds messages whose parts have waited too long. Every statement
 * goes through run(), which keeps the failure for lastError().
 */
#include "PartStore.h"

#include "DbTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

PartStore::PartStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// Values are bound by position in list order, so each list must follow the order of its ?
// placeholders.
bool PartStore::run(QSqlQuery &q, const QString &sql, const QVariantList &values) const
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    m_lastError = q.lastError();
    return false;
}

bool PartStore::add(const Part &part)
{
    const Key &k = part.key;
    QSqlQuery q(m_db);
    if (!run(q,
            QStringLiteral("SELECT count(*) FROM SMS_Part WHERE Part_Sender = ? AND Part_Ref = ?"
                           " AND Part_Count = ? AND Part_No = ?"),
            { k.sender, k.reference, k.count, part.sequence })
        || !q.next())
        return false;
    // A part with the same key and part number already stored counts as success, so a part
    // delivered twice is kept once.
    if (q.value(0).toInt() > 0)
        return true;
    // An invalid sentAt is written as an empty string.
    return run(q,
        QStringLiteral("INSERT INTO SMS_Part (Part_Sender, Part_Ref, Part_Count, Part_No, Part_Text,"
                       " Part_Time, Arrived_Time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { k.sender, k.reference, k.count, part.sequence, part.text,
            part.sentAt.isValid() ? DbTime::toText(part.sentAt) : QString(), DbTime::toText(part.arrivedAt) });
}

std::optional<QList<PartStore::Part>> PartStore::parts(const Key &key) const
{
    QList<Part> result;
    QSqlQuery q(m_db);
    if (!run(q,
            QStringLiteral("SELECT Part_No, Part_Text, Part_Time, Arrived_Time FROM SMS_Part"
                           " WHERE Part_Sender = ? AND Part_Ref = ? AND Part_Count = ? ORDER BY Part_No"),
            { key.sender, key.reference, key.count }))
        return std::nullopt;
    while (q.next())
        result.append({ key, q.value(0).toInt(), q.value(1).toString(), DbTime::fromText(q.value(2).toString()),
            DbTime::fromText(q.value(3).toString()) });
    return result;
}

bool PartStore::remove(const Key &key)
{
    QSqlQuery q(m_db);
    return run(q, QStringLiteral("DELETE FROM SMS_Part WHERE Part_Sender = ? AND Part_Ref = ? AND Part_Count = ?"),
        { key.sender, key.reference, key.count });
}

QList<PartStore::Key> PartStore::waitingSince(const QDateTime &before) const
{
    QList<Key> result;
    QSqlQuery q(m_db);
    // Grouping by key and testing min(Arrived_Time) selects messages by their earliest stored
    // part. ORDER BY min(ID) returns them in the order their first part was stored. On failure the
    // list is empty, the same as when nothing waits.
    if (!run(q,
            QStringLiteral("SELECT Part_Sender, Part_Ref, Part_Count FROM SMS_Part GROUP BY Part_Sender, Part_Ref,"
                           " Part_Count HAVING min(Arrived_Time) < ? ORDER BY min(ID)"),
            { DbTime::toText(before) }))
        return result;
    while (q.next())
        result.append({ q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt() });
    return result;
}
