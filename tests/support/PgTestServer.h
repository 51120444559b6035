#pragma once

#include "core/store/DatabaseSettings.h"

#include <QString>

// A throw-away PostgreSQL server made by tests/support/pgcluster.sh in a folder: its connection as
// the script wrote it to FOLDER/env, and new, empty databases on it. The tests share one per run
// (CTest starts it); a benchmark starts one of its own.
class PgTestServer final
{
public:
    // The server the script started in `folder`; skip() says why it cannot be used, if so.
    static PgTestServer read(const QString &folder);
    // Starts a server in `folder` (`durable`: flushing to disk as a real server does), or says why not.
    static PgTestServer start(const QString &folder, bool durable);
    // Stops the server started in the folder and removes it.
    void stop() const;
    // Stops the server as an administrator would (open connections are ended), and starts it
    // again on the same port with the same databases. For a server of one's own (start()).
    bool halt() const;
    bool resume() const;

    QString skip() const { return m_skip; }
    // A new, empty database named `prefix` and a unique part; empty (with a warning) on failure.
    QString createDatabase(const QString &prefix) const;
    // The settings by which a workstation reaches database `name` on this server.
    DatabaseSettings settings(const QString &name) const;

private:
    QString m_folder;
    QString m_skip;
    QString m_host;
    int m_port = 0;
    QString m_user;
};
