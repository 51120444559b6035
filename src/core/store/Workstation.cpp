/*
 * Builds the alive condition and writes this workstation's heartbeat row in SMS_Station, stamping
 * Seen_At by the database's clock.
 */
#include "Workstation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Workstation::Workstation(QSqlDatabase db, QString name, int leaseSeconds)
    : m_db(std::move(db))
    , m_name(std::move(name))
    , m_leaseSeconds(leaseSeconds)
{
}

QString Workstation::aliveCondition(SqlEngine engine, const QString &row)
{
    // For row "w" this gives w.Seen_At+w.Lease_Seconds>= the engine's current-epoch expression, so
    // both sides use the database's time.
    return QStringLiteral("%1.Seen_At+%1.Lease_Seconds>=%2").arg(row, SqlDialect::epochNow(engine));
}

bool Workstation::beat()
{
    const QString now = SqlDialect::epochNow(SqlDialect::engineOf(m_db));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE SMS_Station SET Seen_At=%1, Lease_Seconds=? WHERE Station=?").arg(now));
    q.addBindValue(m_leaseSeconds);
    q.addBindValue(m_name);
    // An UPDATE that matched no row without an error means the row is not there yet, so it is
    // inserted; an error instead stops with its text in m_lastError.
    if (q.exec() && q.numRowsAffected() > 0)
        return true;
    if (q.lastError().isValid()) {
        m_lastError = q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO SMS_Station (Station, Seen_At, Lease_Seconds) VALUES (?, %1, ?)").arg(now));
    q.addBindValue(m_name);
    q.addBindValue(m_leaseSeconds);
    if (q.exec())
        return true;
    m_lastError = q.lastError().text();
    return false;
}
