/*
 * Finds or starts a throw-away PostgreSQL server by running a shell script, and makes databases on
 * it. read() turns FOLDER/env into a host, port, user and skip reason, and start() runs the
 * script's "start" and then calls read(). stop(), halt() and resume() run the script on the same
 * folder. createDatabase() connects to the "postgres" database through settings() and keeps that
 * connection open under a name built from the port.
 */
#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

PgTestServer PgTestServer::read(const QString &folder)
{
    PgTestServer server;
    server.m_folder = folder;
    QFile env(QDir(folder).filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly)) {
        server.m_skip = QStringLiteral("no PostgreSQL test server was started (%1)").arg(env.fileName());
        return server;
    }
    QHash<QString, QString> values;
    // Each line is split at its first '='. Lines with no '=', or with '=' first, are ignored.
    // Every single quote is removed from the value, so PGHOST='/tmp/pg' gives /tmp/pg. If a key
    // appears twice, the later line wins.
    for (const QByteArray &line : env.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(
                QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).remove(QLatin1Char('\'')));
    }
    // A skip reason written by the script wins. Without one, a missing host or a port of 0 makes
    // the server unusable; a port that is not a number also reads as 0.
    server.m_skip = values.value(QStringLiteral("MORVICA_PG_SKIP"));
    server.m_host = values.value(QStringLiteral("PGHOST"));
    server.m_port = values.value(QStringLiteral("PGPORT")).toInt();
    server.m_user = values.value(QStringLiteral("PGUSER"));
    if (server.m_skip.isEmpty() && (server.m_host.isEmpty() || server.m_port == 0))
        server.m_skip = QStringLiteral("the PostgreSQL test server's settings are incomplete");
    return server;
}

PgTestServer PgTestServer::start(const QString &folder, bool durable)
{
    QStringList arguments { QStringLiteral(PGCLUSTER_SCRIPT), QStringLiteral("start"), folder };
    if (durable)
        arguments << QStringLiteral("--durable");
    QProcess script;
    script.start(QStringLiteral("bash"), arguments);
    // Waits at most 120 seconds. A timeout or a non-zero exit gives a server with only the folder
    // and the script's trimmed error output as its skip reason.
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        PgTestServer failed;
        failed.m_folder = folder;
        failed.m_skip = QStringLiteral("the PostgreSQL server did not start: %1")
                            .arg(QString::fromLocal8Bit(script.readAllStandardError()).trimmed());
        return failed;
    }
    return read(folder);
}

void PgTestServer::stop() const
{
    QProcess::execute(QStringLiteral("bash"), { QStringLiteral(PGCLUSTER_SCRIPT), QStringLiteral("stop"), m_folder });
}

bool PgTestServer::halt() const
{
    return QProcess::execute(
               QStringLiteral("bash"), { QStringLiteral(PGCLUSTER_SCRIPT), QStringLiteral("halt"), m_folder })
        == 0;
}

bool PgTestServer::resume() const
{
    // The administrative connection went with the server.
    if (const QString admin = QStringLiteral("pg-admin-%1").arg(m_port); QSqlDatabase::contains(admin))
        QSqlDatabase::database(admin, false).close();
    return QProcess::execute(
               QStringLiteral("bash"), { QStringLiteral(PGCLUSTER_SCRIPT), QStringLiteral("resume"), m_folder })
        == 0;
}

QString PgTestServer::createDatabase(const QString &prefix) const
{
    // One administrative connection per server and thread of the run, kept open.
    const QString admin = QStringLiteral("pg-admin-%1").arg(m_port);
    // database(admin, false) does not open the connection, so an existing one may still be closed,
    // for example after resume() closed it; the check below opens it again.
    QSqlDatabase db = QSqlDatabase::contains(admin) ? QSqlDatabase::database(admin, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
    if (!db.isOpen()) {
        settings(QStringLiteral("postgres")).applyTo(db);
        if (!db.open()) {
            qWarning("cannot reach the PostgreSQL test server: %s", qPrintable(db.lastError().text()));
            return {};
        }
    }
    // Id128 gives 32 hex digits with no braces or dashes, so the name can go unquoted into CREATE
    // DATABASE.
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128);
    QSqlQuery q(db);
    // When creation fails, the name is dropped and an empty string is returned, the same as when
    // the server cannot be reached.
    if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
        qWarning("cannot create a PostgreSQL test database: %s", qPrintable(q.lastError().text()));
        return {};
    }
    return name;
}

DatabaseSettings PgTestServer::settings(const QString &name) const
{
    // No password is set; the connection relies on host, port and user alone.
    DatabaseSettings settings;
    settings.engine = SqlEngine::Postgres;
    settings.host = m_host;
    settings.port = m_port;
    settings.user = m_user;
    settings.name = name;
    return settings;
}
