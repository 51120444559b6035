#pragma once

#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

// This program's place among the workstations that share one database. It says it is alive by
// writing the database's time into its row now and then; the numbers it took from the queue stay
// its own while that time is younger than its lease. A workstation that stopped without giving
// them back (killed, power lost) is recognised by its old time, and whichever workstation starts
// next returns its numbers to the queue.
class Workstation final
{
public:
    Workstation(QSqlDatabase db, QString name, int leaseSeconds);

    const QString &name() const { return m_name; }
    int leaseSeconds() const { return m_leaseSeconds; }
    // How often beat() should run: three times per lease, so that one late beat loses nothing.
    int beatSeconds() const { return qMax(1, m_leaseSeconds / 3); }

    // A condition on the SMS_Station row `row` ("w"): that workstation was seen within its lease,
    // by the database's clock.
    static QString aliveCondition(SqlEngine engine, const QString &row);

    // Records that this workstation is alive, now; false (with lastError()) when the database
    // refused.
    bool beat();
    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_name;
    int m_leaseSeconds;
    QString m_lastError;
};
