/*
 * open() reads the folder's database settings and passes them to openSqlite or openPostgres. Each
 * one gets or reuses the named connection, opens it, checks and ensures the schema, and only then
 * sets the role's lock wait. Every failure closes the named connection, returns a default
 * QSqlDatabase, and, when `error` is given, writes a user message naming the file or server.
 */
#include "ConnectionFactory.h"

#include "Database.h"
#include "DatabaseSettings.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The connection of that name, made for `engine`'s driver when there is none yet.
QSqlDatabase connectionFor(SqlEngine engine, const QString &connectionName)
{
    // An existing connection is returned without opening it (the false argument), so a name that
    // failed before is reused, not added twice.
    return QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(SqlDialect::driverName(engine), connectionName);
}

// Opening and upgrading may wait the full time for a lock; the role's wait holds from then on.
bool settleWait(QSqlDatabase db, ConnectionRole role, QString *reason)
{
    QSqlQuery q(db);
    // Runs last in both open paths, after the schema work, which still has the long wait set at
    // connect time.
    if (q.exec(SqlDialect::busyWait(SqlDialect::engineOf(db), ConnectionFactory::busyWaitMs(role))))
        return true;
    *reason = q.lastError().text();
    return false;
}

} // namespace

int ConnectionFactory::busyWaitMs(ConnectionRole role)
{
    // Window gives 100 ms; Engine and Worker keep SqlDialect::BusyWaitMs.
    return role == ConnectionRole::Window ? WindowBusyWaitMs : SqlDialect::BusyWaitMs;
}

QSqlDatabase ConnectionFactory::open(
    const AppFolder &folder, ConnectionRole role, const QString &connectionName, QString *error)
{
    const DatabaseSettings settings = DatabaseSettings::load(folder);
    // A settings problem stops here; the local SMSdb.mdb is not opened in its place.
    if (!settings.problem.isEmpty()) {
        if (error)
            *error = settings.problem;
        return QSqlDatabase();
    }
    if (settings.engine == SqlEngine::Postgres)
        return openPostgres(settings, role, connectionName, error);
    return openSqlite(folder.filePath(Database::FileName), role, connectionName, error);
}

QSqlDatabase ConnectionFactory::openSqlite(
    const QString &file, ConnectionRole role, const QString &connectionName, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法打开数据库文件 %1：%2").arg(QFileInfo(file).absoluteFilePath(), reason);
        // The connection is closed but stays registered under its name.
        if (QSqlDatabase::contains(connectionName))
            QSqlDatabase::database(connectionName, false).close();
        return QSqlDatabase();
    };

    QString reason;
    // A missing or empty file passes this check; Schema::ensure later creates the tables in it.
    if (!Database::looksLikeSqlite(file, &reason))
        return fail(reason);
    // SQLite would open it for reading only and fail at the first change instead.
    if (QFile f(file); f.exists() && !f.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("数据库文件是只读的，程序无法在其中保存数据（%1）").arg(f.errorString()));

    QSqlDatabase db = connectionFor(SqlEngine::Sqlite, connectionName);
    if (!db.isValid())
        return fail(QStringLiteral("本机没有安装 SQLite 数据库驱动（QSQLITE）"));
    db.setDatabaseName(file);
    // The driver's timeout covers opening and the schema upgrade, before settleWait sets the
    // role's wait.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqlDialect::BusyWaitMs));
    if (!db.open())
        return fail(db.lastError().text());

    QSqlQuery q(db);
    // Reading the schema makes SQLite look at the file; an encrypted or damaged file fails here.
    if (SqlDialect::schemaVersion(db, &reason) < 0)
        return fail(reason);
    // Before the connection settings, which change the file (the journal mode).
    if (!Schema::check(db, &reason))
        return fail(reason);
    // A failed setup statement is passed over here. The Postgres path below stops at the first one
    // that fails.
    for (const QString &statement : SqlDialect::connectionSetup(SqlEngine::Sqlite))
        q.exec(statement);

    if (!Schema::ensure(db, &reason) || !settleWait(db, role, &reason))
        return fail(reason);
    return db;
}

QSqlDatabase ConnectionFactory::openPostgres(
    const DatabaseSettings &settings, ConnectionRole role, const QString &connectionName, QString *error)
{
    QSqlDatabase db = connectionFor(SqlEngine::Postgres, connectionName);
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法打开数据库 %1：%2").arg(settings.describe(), reason);
        db.close();
        return QSqlDatabase();
    };
    if (!db.isValid())
        return fail(QStringLiteral("本机没有安装 PostgreSQL 数据库驱动（QPSQL）"));
    // applyTo sets the connection's host, port, name and user from the settings.
    settings.applyTo(db);
    if (!db.open())
        return fail(db.lastError().text().trimmed());
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::connectionSetup(SqlEngine::Postgres)) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    QString reason;
    if (!Schema::ensure(db, &reason) || !settleWait(db, role, &reason))
        return fail(reason);
    return db;
}
