/*
 * Keeps the do-not-send table SMS_OptOut: add() and remove() change one number each, and
 * contains(), list(), numbers() and signature() read the table. A failed statement leaves its
 * error for lastSqlError(). An add or remove that really changed a row also raises a counter
 * shared by the whole process, which generation() returns, so a holder of a numbers() copy can see
 * it is stale without asking the database.
 */
#include "OptOutStore.h"

#include "DbTime.h"
#include "core/base/PhoneNumber.h"

#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace {

std::atomic<quint64> changes { 0 };

} // namespace

OptOutStore::OptOutStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

quint64 OptOutStore::generation()
{
    return changes.load(std::memory_order_relaxed);
}

OptOutStore::Added OptOutStore::add(const QString &number, const QDateTime &time, const QString &info,
    MessageCodes::OptOutSource source, const QString &userName)
{
    // Only a number the program could send to is listed: "12" or a sender's name is no entry.
    const QString key = PhoneNumber::stored(number);
    // An empty key means PhoneNumber::stored() refused the input, so nothing is written and the
    // counter does not move.
    if (key.isEmpty())
        return Added::NoNumber;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO SMS_OptOut (OptOut_Number, OptOut_Time, OptOut_Info, OptOut_Source,"
                             " User_Name) VALUES (?, ?, ?, ?, ?) ON CONFLICT (OptOut_Number) DO NOTHING"));
    q.addBindValue(key);
    q.addBindValue(DbTime::toText(time));
    q.addBindValue(info);
    q.addBindValue(int(source));
    q.addBindValue(userName);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return Added::Failed;
    }
    // ON CONFLICT DO NOTHING affects zero rows for a number already listed, which separates a
    // repeat from a new entry without a SELECT first.
    if (q.numRowsAffected() != 1)
        return Added::AlreadyListed;
    ++changes;
    return Added::Added;
}

bool OptOutStore::remove(const QString &number)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM SMS_OptOut WHERE OptOut_Number=?"));
    q.addBindValue(PhoneNumber::listKey(number));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    // Zero rows deleted means the number was not listed. The result is false, but unlike a failed
    // statement m_lastError is left as it was.
    if (q.numRowsAffected() < 1)
        return false;
    ++changes;
    return true;
}

bool OptOutStore::contains(const QString &number)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID FROM SMS_OptOut WHERE OptOut_Number=?"));
    q.addBindValue(PhoneNumber::listKey(number));
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    return q.next();
}

QList<OptOutStore::Entry> OptOutStore::list()
{
    QList<Entry> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, OptOut_Number, OptOut_Time, OptOut_Info, OptOut_Source, User_Name"
                               " FROM SMS_OptOut ORDER BY ID DESC"))) {
        m_lastError = q.lastError();
        // On failure the list is empty, the same as an empty table; only lastSqlError() tells the
        // two apart.
        return out;
    }
    while (q.next()) {
        Entry e;
        e.id = q.value(0).toLongLong();
        e.number = q.value(1).toString();
        e.time = DbTime::fromText(q.value(2).toString());
        e.info = q.value(3).toString();
        // Any stored source other than ByOperator, including values not known here, reads back as
        // ByMessage.
        e.source = q.value(4).toInt() == MessageCodes::ByOperator ? MessageCodes::ByOperator : MessageCodes::ByMessage;
        e.userName = q.value(5).toString();
        out.append(e);
    }
    return out;
}

std::optional<QSet<QString>> OptOutStore::numbers()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT OptOut_Number FROM SMS_OptOut"))) {
        m_lastError = q.lastError();
        return std::nullopt;
    }
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

OptOutStore::Signature OptOutStore::signature()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(ID), MAX(ID) FROM SMS_OptOut")) || !q.next()) {
        m_lastError = q.lastError();
        return {};
    }
    // MAX(ID) is NULL on an empty table, so an empty list gives {0, 0}. A failed read keeps the
    // defaults {-1, -1}, which no table can produce.
    return { q.value(0).toLongLong(), q.value(1).isNull() ? 0 : q.value(1).toLongLong() };
}
