#pragma once

#include "core/base/AppFolder.h"
#include "core/store/Database.h"
#include "core/store/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Another program holding the database's write lock (a backup tool, a second program on the same
// file): a connection of its own inside BEGIN IMMEDIATE until the object goes. On PostgreSQL, which
// has no lock of the whole database, the same connection holds every table of the program in
// EXCLUSIVE mode: others still read, and every write waits.
class HeldWriteLock final
{
public:
    explicit HeldWriteLock(const AppFolder &folder)
    {
        QString error;
        QSqlDatabase db = Database::openConfigured(folder, &error, Name);
        if (!db.isOpen())
            return;
        if (SqlDialect::engineOf(db) != SqlEngine::Postgres) {
            m_held = QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
            return;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN"))
            || !q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()")))
            return;
        QStringList tables;
        while (q.next())
            tables << QLatin1Char('"') + q.value(0).toString().replace(QLatin1Char('"'), QStringLiteral("\"\""))
                    + QLatin1Char('"');
        m_held = !tables.isEmpty()
            && q.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QLatin1Char(','))));
    }
    ~HeldWriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(Name, false);
            if (m_held)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        Database::close(Name);
    }
    Q_DISABLE_COPY_MOVE(HeldWriteLock)

    bool held() const { return m_held; }

private:
    static inline const QString Name = QStringLiteral("held-write-lock");
    bool m_held = false;
};
