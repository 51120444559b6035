#pragma once

#include "SqlDialect.h"
#include "core/base/AppFolder.h"

#include <QSqlDatabase>
#include <QString>

// Which database a workstation works on, from the [Database] section of SYSTEM_SET.ini: the file
// SMSdb.mdb in its data folder (the default, also when the section is missing), or a PostgreSQL
// database that several workstations share. The password is never kept here: libpq reads it from
// ~/.pgpass or the file PGPASSFILE names.
class DatabaseSettings final
{
public:
    static inline const QString Section = QStringLiteral("Database");
    static inline const QString EngineKey = QStringLiteral("Engine");
    static inline const QString HostKey = QStringLiteral("Host");
    static inline const QString PortKey = QStringLiteral("Port");
    static inline const QString NameKey = QStringLiteral("Name");
    static inline const QString UserKey = QStringLiteral("User");
    static inline const QString StationKey = QStringLiteral("Station");
    static inline const QString LeaseKey = QStringLiteral("LeaseSeconds");
    static inline const QString SqliteText = QStringLiteral("SQLite");
    static inline const QString PostgresText = QStringLiteral("PostgreSQL");
    static constexpr int DefaultPort = 5432;
    static constexpr int MaxPort = 65535;
    static constexpr int DefaultLeaseSeconds = 60;
    static constexpr int MinLeaseSeconds = 15;

    SqlEngine engine = SqlEngine::Sqlite;
    QString host = QStringLiteral("localhost");
    int port = DefaultPort;
    QString name = QStringLiteral("morvica");
    QString user = QStringLiteral("morvica");
    // This workstation's name among those sharing the database; see station().
    QString stationName;
    // How long the numbers a workstation took stay its own after it was last seen alive.
    int leaseSeconds = DefaultLeaseSeconds;
    // Why the section cannot be used as it is written, in one line that names the key and its
    // value (an engine the program does not have, a port that is no port); empty when it can.
    // The fields then hold their defaults, for a settings dialog that writes the section anew;
    // no database is opened on them.
    QString problem;

    // The section, read. An empty or missing Engine is SQLite; "sqlite" and "postgresql" are
    // taken in any case.
    static DatabaseSettings load(const AppFolder &folder);
    // Writes the section; every other line of SYSTEM_SET.ini stays as it was.
    bool save(const AppFolder &folder, QString *error = nullptr) const;

    bool isShared() const { return engine == SqlEngine::Postgres; }
    // The workstation's name: the one stored, else one made of the host name and a random part,
    // written to the settings so that it stays the same across starts.
    QString station(const AppFolder &folder);
    // Points a PostgreSQL connection at the server and database named here. No password: libpq
    // finds it; and a server that does not answer is reported after a few seconds, not libpq's
    // default of never.
    void applyTo(QSqlDatabase &db) const;
    // "SQLite（本机文件 SMSdb.mdb）" or "PostgreSQL user@host:port/name", for the settings dialog.
    QString describe() const;
};
