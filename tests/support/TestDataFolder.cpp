/*
 * Gives each test a temporary data folder with its own connection name, and picks the engine from
 * the environment. SQLite is the default; with MORVICA_TEST_PG set, one shared server description
 * is read and each folder gets its own PostgreSQL database. That database is created on the first
 * configureDatabase() call and written into the folder's database settings. openDatabase() always
 * configures first and then opens on the folder's connection name; the destructor closes that
 * connection.
 */
#include "TestDataFolder.h"

#include "PgTestServer.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"

#include <QDir>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {

// The run's PostgreSQL server, when MORVICA_TEST_PG names the folder pgcluster.sh made it in.
bool pgWanted()
{
    return !qEnvironmentVariableIsEmpty("MORVICA_TEST_PG");
}

const PgTestServer &pgServer()
{
    // The function-local static reads the server description once per program, on first use, and
    // every folder shares it.
    static const PgTestServer s = PgTestServer::read(QString::fromLocal8Bit(qgetenv("MORVICA_TEST_PG")));
    return s;
}

// Runs before the test program's main(): a PostgreSQL run without a server skips the whole program.
const bool skipChecked = [] {
    if (pgWanted() && !pgServer().skip().isEmpty()) {
        std::fprintf(stderr, "SKIP: PostgreSQL tests skipped: %s\n", qPrintable(pgServer().skip()));
        std::exit(77);
    }
    return true;
}();

} // namespace

TestDataFolder::TestDataFolder()
    : m_connection(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // The reference only silences the unused-variable warning; the value itself is never read.
    Q_UNUSED(skipChecked);
}

TestDataFolder::~TestDataFolder()
{
    closeDatabase();
}

SqlEngine TestDataFolder::engine()
{
    return pgWanted() ? SqlEngine::Postgres : SqlEngine::Sqlite;
}

QString TestDataFolder::filePath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void TestDataFolder::configureDatabase()
{
    if (engine() != SqlEngine::Postgres)
        return;
    // m_pgDatabase keeps the created name, so repeated calls reuse one database per folder, for
    // example configureDatabase() followed by openDatabase().
    if (m_pgDatabase.isEmpty())
        m_pgDatabase = pgServer().createDatabase(QStringLiteral("t_"));
    // The folder's other keys (its workstation's name, say) stay as they are.
    const DatabaseSettings server = pgServer().settings(m_pgDatabase);
    DatabaseSettings settings = DatabaseSettings::load(folder());
    settings.engine = server.engine;
    settings.host = server.host;
    settings.port = server.port;
    settings.user = server.user;
    settings.name = server.name;
    QString error;
    // A failed write only warns, and the caller goes on with whatever settings the folder already
    // holds.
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
    // The handle is returned even when it is not open; the caller decides what to do about it.
    return db;
}

void TestDataFolder::closeDatabase()
{
    Database::close(m_connection);
}
