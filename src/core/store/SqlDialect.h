#pragma once

#include <QString>

// Everything SQLite-specific in the store's SQL stays here, so that moving the queue to a shared
// PostgreSQL server later means changing this one place.
class SqlDialect final
{
public:
    // Column definition of an auto-numbered primary key.
    static QString identityColumn(const QString &name);
    // Default expression of a column that records the local moment a row was written,
    // as text "yyyy-MM-dd HH:mm:ss".
    static QString nowDefault();
    // Statements run once on every new connection (journal mode, waits on a busy file).
    static QStringList connectionSetup();
    // How long a statement waits for another program's lock before it fails, in milliseconds.
    static constexpr int BusyWaitMs = 5000;
    // Sets that wait for the connection.
    static QString busyWait(int milliseconds);
    // Copies what the write-ahead log holds into the database file without waiting for anyone, so
    // that a long run of small commits does not pay for it on the commit path.
    static QString passiveCheckpoint();
    // Reading and writing the schema version.
    static QString readSchemaVersion();
    static QString writeSchemaVersion(int version);
    // Copies the whole database into a new, compact file.
    static QString compactInto(const QString &file);
    // Rewrites the database in place without the space of deleted rows.
    static QString compactInPlace();
    // Copies the write-ahead log into the database file and empties the log, so that the file on
    // disk is the whole database (after compaction: at its new size).
    static QString truncatingCheckpoint();
    // A fast consistency check; its one result row reads "ok" when the file is sound.
    static QString quickCheck();
    // The bytes of a text expression as stored (UTF-8), for reading many texts without decoding.
    static QString textBytes(const QString &expression);
    // Those bytes as text again, decoded as the database decodes what it stores.
    static QString textFromBytes(const QString &expression);
    // "expression LIKE parameter" ignoring the case of Latin letters (initials "zs" find "ZS"),
    // with `escape` making the pattern's next character literal.
    static QString caseInsensitiveLike(const QString &expression, const QString &parameter, QChar escape);
    // A trigger that runs the statement for every row an event ("AFTER INSERT ON SJNote") touches,
    // when the condition holds (an empty condition always holds). NEW and OLD name the row.
    static QString rowTrigger(
        const QString &name, const QString &event, const QString &condition, const QString &statement);

private:
    SqlDialect() = delete;
};
