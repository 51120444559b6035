#pragma once

#include "core/base/AppFolder.h"
#include "core/store/SqlDialect.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

// A fresh data folder in a temporary directory, removed again when the test ends. The database is
// opened on its own connection name, so tests never share a connection.
//
// With MORVICA_TEST_PG naming the folder of a test server (tests/support/pgcluster.sh), the
// database is instead a new PostgreSQL database on that server, one per folder, named in the
// folder's SYSTEM_SET.ini as a workstation would name it; programs a test starts on the folder then
// use it too. When that server could not be made (PostgreSQL is not installed), the test program
// says so and ends at once with exit code 77, which CTest counts as skipped.
class TestDataFolder final
{
    Q_DISABLE_COPY_MOVE(TestDataFolder)
public:
    TestDataFolder();
    ~TestDataFolder();

    QString path() const { return m_dir.path(); }
    AppFolder folder() const { return AppFolder(m_dir.path()); }
    QString filePath(const QString &name) const;

    // Opens (and creates) SMSdb.mdb in the folder; fails the test's QVERIFY when it cannot.
    QSqlDatabase openDatabase();
    void closeDatabase();

    // The engine the tests of this run use.
    static SqlEngine engine();
    // Writes the [Database] section that points the folder at this run's database (nothing on
    // SQLite), creating the PostgreSQL database on first use. For tests that start programs on
    // the folder without opening the database themselves.
    void configureDatabase();

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_pgDatabase;
};
