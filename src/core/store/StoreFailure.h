#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// Why the database refused a write, in the few kinds a user can do something about, each with a
// short text to show.
class StoreFailure final
{
public:
    // ConnectionLost: the server went away (restarted, stopped, the network dropped); the
    // connection must be opened anew, which Reconnector does.
    enum class Kind { Busy, DiskFull, ReadOnly, ConnectionLost, Other };

    static Kind kindOf(const QSqlError &error);
    // As above, and a connection that is closed, or that the client library has found broken,
    // counts as lost whatever the error says (a statement on it fails without a server's code).
    static Kind kindOf(const QSqlError &error, const QSqlDatabase &db);
    // The connection is closed or broken; no round trip to the server.
    static bool connectionLost(const QSqlDatabase &db);
    // Reads what the server sent meanwhile without waiting (a server that shuts down says so to
    // its idle connections), then answers as connectionLost().
    static bool pollConnection(const QSqlDatabase &db);
    static QString text(Kind kind);
    static QString describe(const QSqlError &error) { return text(kindOf(error)); }

private:
    StoreFailure() = delete;
};
