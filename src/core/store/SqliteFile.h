#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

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
    // Work done on a prepared copy before it may replace the database: false with the reason
    // refuses the copy.
    using Adjustment = std::function<bool(QSqlDatabase copy, QString *why)>;
    // Makes `file` ready to replace the database without writing to it: verifies it, writes a
    // consistent copy of it to `work`, brings that copy to the current schema version, runs
    // `adjust` on it and flushes it to disk. On any failure `work` is removed and nothing else
    // was written.
    static bool prepare(const QString &file, const QString &work, const Adjustment &adjust, Failure *failure = nullptr);
    // Replaces the content of the database behind `db` by that of `file` (prepared, so at the
    // current schema version), page by page inside one write transaction of `db`: every
    // connection to the database sees the old content or the new one, and a failure or a crash
    // leaves the old.
    static bool copyIn(QSqlDatabase db, const QString &file, Failure *failure = nullptr);
    // Rewrites the database in place without the space of deleted rows and shrinks the file.
    static bool compact(QSqlDatabase db, Failure *failure = nullptr);

    // The hidden file a snapshot is written into before it gets its name.
    static QString partFileOf(const QString &target);

private:
    // Writes a consistent copy of the database file `source` to `target` as snapshot() does.
    static bool writeCopy(const QString &source, const QString &target, Failure *failure);

    SqliteFile() = delete;
};
