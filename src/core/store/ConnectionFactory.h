#pragma once

#include "core/base/AppFolder.h"

#include <QSqlDatabase>
#include <QString>

class DatabaseSettings;

// Who a connection works for. It decides how long a statement waits for another program's lock.
enum class ConnectionRole {
    // The window's (and start-up's): a write that finds the database locked fails after a moment
    // and the window says so, instead of standing still for the whole wait.
    Window,
    // The sending engine's: nobody watches it paint, and a result it can write after a short wait
    // is better than one it has to hold.
    Engine,
    // A thread doing one long job for the window (an import, an export, a long save), or a tool.
    Worker,
};

// Makes every connection to the program's database, from the data folder's [Database] settings:
// SMSdb.mdb in the folder (SQLite) or the PostgreSQL database they name. Options of one driver never
// reach the other. Settings the program does not understand are refused with a line naming the key
// and its value; no other database (least of all a new, empty local file) is opened in their place.
class ConnectionFactory final
{
public:
    static constexpr int WindowBusyWaitMs = 100;

    // How long a statement of a connection in that role waits for a lock, in milliseconds.
    static int busyWaitMs(ConnectionRole role);

    // The database the folder's settings choose. On failure the connection returned is not open
    // and `error` says why, for the user.
    static QSqlDatabase open(
        const AppFolder &folder, ConnectionRole role, const QString &connectionName, QString *error = nullptr);
    // An SQLite file of this program, created with the schema when it is missing or empty.
    static QSqlDatabase openSqlite(
        const QString &file, ConnectionRole role, const QString &connectionName, QString *error = nullptr);
    // A PostgreSQL database as the settings name it; the password comes from ~/.pgpass or
    // PGPASSFILE, as libpq finds it.
    static QSqlDatabase openPostgres(
        const DatabaseSettings &settings, ConnectionRole role, const QString &connectionName, QString *error = nullptr);

private:
    ConnectionFactory() = delete;
};
