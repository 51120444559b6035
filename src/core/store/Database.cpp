#include "Database.h"

#include "DatabaseSettings.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

bool Database::looksLikeSqlite(const QString &file, QString *reason)
{
    QFile f(file);
    if (!f.exists() || f.size() == 0)
        return true; // a new, empty database
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    static const QByteArray header("SQLite format 3\0", 16);
    if (f.read(16) != header) {
        if (reason)
            *reason = QStringLiteral("该文件不是本程序可用的数据库文件");
        return false;
    }
    return true;
}

QSqlDatabase Database::open(const QString &file, QString *error, const QString &connectionName)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法打开数据库文件 %1：%2").arg(QFileInfo(file).absoluteFilePath(), reason);
        if (QSqlDatabase::contains(connectionName)) {
            QSqlDatabase::database(connectionName, false).close();
        }
        return QSqlDatabase();
    };

    QString reason;
    if (!looksLikeSqlite(file, &reason))
        return fail(reason);
    // SQLite would open it for reading only and fail at the first change instead.
    if (QFile f(file); f.exists() && !f.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("数据库文件是只读的，程序无法在其中保存数据（%1）").arg(f.errorString()));

    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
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
    for (const QString &statement : SqlDialect::connectionSetup(SqlEngine::Sqlite))
        q.exec(statement);

    if (!Schema::ensure(db, &reason))
        return fail(reason);
    return db;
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

QSqlDatabase Database::openPostgres(const DatabaseSettings &settings, QString *error, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(SqlDialect::driverName(SqlEngine::Postgres), connectionName);
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("无法打开数据库 %1：%2").arg(settings.describe(), reason);
        db.close();
        return QSqlDatabase();
    };
    if (!db.isValid())
        return fail(QStringLiteral("本机没有安装 PostgreSQL 数据库驱动（QPSQL）"));
    settings.applyTo(db);
    if (!db.open())
        return fail(db.lastError().text().trimmed());
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::connectionSetup(SqlEngine::Postgres)) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    QString reason;
    if (!Schema::ensure(db, &reason))
        return fail(reason);
    return db;
}

QSqlDatabase Database::openConfigured(const AppFolder &folder, QString *error, const QString &connectionName)
{
    const DatabaseSettings settings = DatabaseSettings::load(folder);
    if (settings.engine == SqlEngine::Postgres)
        return openPostgres(settings, error, connectionName);
    return open(folder.filePath(FileName), error, connectionName);
}
