#include "TestDataFolder.h"

#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {

// The test server's connection, read from the env file pgcluster.sh wrote.
struct PgServer
{
    bool wanted = false;
    QString skip;
    QString host;
    int port = 0;
    QString user;
};

PgServer readServer()
{
    PgServer server;
    const QByteArray dir = qgetenv("MORVICA_TEST_PG");
    if (dir.isEmpty())
        return server;
    server.wanted = true;
    QFile env(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly)) {
        server.skip = QStringLiteral("no PostgreSQL test server was started (%1)").arg(env.fileName());
        return server;
    }
    QHash<QString, QString> values;
    for (const QByteArray &line : env.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).remove(QLatin1Char('\'')));
    }
    server.skip = values.value(QStringLiteral("MORVICA_PG_SKIP"));
    server.host = values.value(QStringLiteral("PGHOST"));
    server.port = values.value(QStringLiteral("PGPORT")).toInt();
    server.user = values.value(QStringLiteral("PGUSER"));
    if (server.skip.isEmpty() && (server.host.isEmpty() || server.port == 0))
        server.skip = QStringLiteral("the PostgreSQL test server's settings are incomplete");
    return server;
}

const PgServer &server()
{
    static const PgServer s = readServer();
    return s;
}

// Runs before the test program's main(): a PostgreSQL run without a server skips the whole program.
const bool skipChecked = [] {
    if (server().wanted && !server().skip.isEmpty()) {
        std::fprintf(stderr, "SKIP: PostgreSQL tests skipped: %s\n", qPrintable(server().skip));
        std::exit(77);
    }
    return true;
}();

QString createPgDatabase()
{
    const QString admin = QStringLiteral("test-pg-admin");
    QSqlDatabase db = QSqlDatabase::contains(admin) ? QSqlDatabase::database(admin, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
    if (!db.isOpen()) {
        db.setHostName(server().host);
        db.setPort(server().port);
        db.setUserName(server().user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            qWarning("cannot reach the PostgreSQL test server: %s", qPrintable(db.lastError().text()));
            return {};
        }
    }
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
        qWarning("cannot create a PostgreSQL test database: %s", qPrintable(q.lastError().text()));
        return {};
    }
    return name;
}

} // namespace

TestDataFolder::TestDataFolder()
    : m_connection(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
{
    Q_UNUSED(skipChecked);
}

TestDataFolder::~TestDataFolder()
{
    closeDatabase();
}

SqlEngine TestDataFolder::engine()
{
    return server().wanted ? SqlEngine::Postgres : SqlEngine::Sqlite;
}

QString TestDataFolder::filePath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void TestDataFolder::configureDatabase()
{
    if (engine() != SqlEngine::Postgres)
        return;
    if (m_pgDatabase.isEmpty())
        m_pgDatabase = createPgDatabase();
    DatabaseSettings settings = DatabaseSettings::load(folder());
    settings.engine = SqlEngine::Postgres;
    settings.host = server().host;
    settings.port = server().port;
    settings.user = server().user;
    settings.name = m_pgDatabase;
    QString error;
    if (!settings.save(folder(), &error))
        qWarning("cannot write the test folder's database settings: %s", qPrintable(error));
}

QSqlDatabase TestDataFolder::openDatabase()
{
    configureDatabase();
    QString error;
    QSqlDatabase db = Database::openConfigured(folder(), &error, m_connection);
    if (!db.isOpen())
        qWarning("cannot open test database: %s", qPrintable(error));
    return db;
}

void TestDataFolder::closeDatabase()
{
    Database::close(m_connection);
}
