#pragma once

#include <QSqlDatabase>
#include <QString>

// Whole-file work on the database: consistent copies, checking a file before it may replace the
// data, copying one in through the open connection, and compacting in place. Each operation either
// completes or leaves the live database and its connection as they were; `error` then says why.
class SqliteFile final
{
public:
    struct Failure
    {
        int code = 0; // SQLite's result code, or errno for file-system failures
        QString text;
    };

    // Writes a consistent copy of the database behind `db` to `target`: first into a hidden file
    // beside it, flushed to disk, then renamed over `target`, so that `target` is never a
    // half-written file. A stale hidden file of an earlier failure is replaced.
    static bool snapshot(QSqlDatabase db, const QString &target, Failure *failure = nullptr);
    // Whether `file` is a database of this program that can be copied in: an SQLite file that opens
    // read-only, passes SQLite's quick check, and has the tables and a schema version this program
    // knows. Nothing is written to the file.
    static bool verify(const QString &file, Failure *failure = nullptr);
    // Replaces the content of the database behind `db` by that of `file`, page by page inside one
    // write transaction of `db` (so a failure leaves the old content), then brings the schema to
    // the current version.
    static bool copyIn(QSqlDatabase db, const QString &file, Failure *failure = nullptr);
    // Rewrites the database in place without the space of deleted rows and shrinks the file.
    static bool compact(QSqlDatabase db, Failure *failure = nullptr);

    // The hidden file a snapshot is written into before it gets its name.
    static QString partFileOf(const QString &target);

private:
    SqliteFile() = delete;
};
