#pragma once

#include "ConnectionFactory.h"
#include "core/base/AppFolder.h"

#include <QSqlDatabase>
#include <QString>

class DatabaseSettings;

// The program's database: AppFolder/SMSdb.mdb (an SQLite file despite its name), or the PostgreSQL
// database the folder's settings name. Opening creates the schema in a new database and upgrades an
// older one; a database that is not ours, or cannot be read, is left untouched and the reason is
// returned for the user. Every connection is made by ConnectionFactory; these are its entry points.
class Database final
{
public:
    static inline const QString FileName = QStringLiteral("SMSdb.mdb");
    static inline const QString DefaultConnection = QStringLiteral("smsdb");
    using Role = ConnectionRole;

    // Returns an open connection, or an invalid/closed one with `error` naming the file and reason.
    static QSqlDatabase open(const QString &file, QString *error = nullptr,
        const QString &connectionName = DefaultConnection, Role role = Role::Worker);
    // A PostgreSQL database, as the settings name it; the password comes from ~/.pgpass or
    // PGPASSFILE, as libpq finds it.
    static QSqlDatabase openPostgres(const DatabaseSettings &settings, QString *error = nullptr,
        const QString &connectionName = DefaultConnection, Role role = Role::Worker);
    // The database the folder's settings choose: SMSdb.mdb in the folder, or the PostgreSQL one.
    // Settings the program does not understand are refused (`error` names the key and value).
    // Every new connection of a thread or a tool is opened here.
    static QSqlDatabase openConfigured(const AppFolder &folder, QString *error = nullptr,
        const QString &connectionName = DefaultConnection, Role role = Role::Worker);
    static void close(const QString &connectionName = DefaultConnection);

    // "SQLite format 3" header check, done before the driver touches the file.
    static bool looksLikeSqlite(const QString &file, QString *reason = nullptr);

private:
    Database() = delete;
};
