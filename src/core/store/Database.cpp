/*
 * Forwards each open call to ConnectionFactory, moving `error` and the connection name ahead of
 * the role. The file's SQLite header is checked here, and connections are closed by name.
 */
#include "Database.h"

#include <QFile>

bool Database::looksLikeSqlite(const QString &file, QString *reason)
{
    QFile f(file);
    // A file that is missing or has zero length counts as a new database, so opening can go on and
    // create it.
    if (!f.exists() || f.size() == 0)
        return true; // a new, empty database
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    // The explicit length keeps the trailing NUL in the 16 bytes. A shorter file reads fewer bytes
    // and does not compare equal.
    static const QByteArray header("SQLite format 3\0", 16);
    if (f.read(16) != header) {
        if (reason)
            *reason = QStringLiteral("该文件不是本程序可用的数据库文件");
        return false;
    }
    return true;
}

QSqlDatabase Database::open(const QString &file, QString *error, const QString &connectionName, Role role)
{
    return ConnectionFactory::openSqlite(file, role, connectionName, error);
}

void Database::close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase Database::openPostgres(
    const DatabaseSettings &settings, QString *error, const QString &connectionName, Role role)
{
    return ConnectionFactory::openPostgres(settings, role, connectionName, error);
}

QSqlDatabase Database::openConfigured(const AppFolder &folder, QString *error, const QString &connectionName, Role role)
{
    return ConnectionFactory::open(folder, role, connectionName, error);
}
