#pragma once

#include "DatabaseSettings.h"

#include <QString>

// Tries the PostgreSQL database a workstation's settings name, changing nothing in it (no schema is
// created), and says in the operator's words whether the program can work on it and, if not, what
// stands in the way. Safe to run on any thread: it opens and closes a connection of its own.
class DatabaseCheck final
{
public:
    enum class Outcome {
        Ok, // one of ours, this version or an older one the program upgrades
        EmptyDatabase, // reachable and empty: the program creates its tables there
        DriverMissing, // Qt's PostgreSQL driver is not installed
        HostUnreachable, // no route, refused, timed out, unknown host, no server on the socket
        LoginRefused, // bad or missing password, no such role, no pg_hba.conf entry
        DatabaseMissing,
        NotOurSchema, // tables of another program, or tables the role cannot read or create
        NewerSchema, // made by a newer version of this program
        Other,
    };

    struct Result
    {
        Outcome outcome = Outcome::Other;
        // For the operator: what was tried and what failed, naming host, port, database and role.
        QString message;
        // The driver's or server's own words, when there were any.
        QString detail;

        // Whether the program can start on the database.
        bool usable() const { return outcome == Outcome::Ok || outcome == Outcome::EmptyDatabase; }
    };

    static Result run(const DatabaseSettings &settings);

    // What a failed connection's text says went wrong. libpq and the server write these texts in the
    // client's and the server's language, so both English and Chinese wordings are recognised.
    static Outcome classifyConnectionError(const QString &text);
    static QString message(Outcome outcome, const DatabaseSettings &settings, const QString &detail = {});

private:
    DatabaseCheck() = delete;
};
