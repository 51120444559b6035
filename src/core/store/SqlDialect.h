#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The engines a database of this program can live on: the file SMSdb.mdb of one workstation, or a
// PostgreSQL server that several workstations share.
enum class SqlEngine { Sqlite, Postgres };

// Everything engine-specific in the store's SQL stays here; every other statement of the program is
// written once and runs unchanged on both engines.
class SqlDialect final
{
public:
    static SqlEngine engineOf(const QSqlDatabase &db);
    // The Qt driver of an engine.
    static QString driverName(SqlEngine engine);

    // Column definition of an auto-numbered primary key. Rows may still be written with an ID of
    // their own (the super user, a migration); identitySync() then moves the numbering past them.
    static QString identityColumn(SqlEngine engine, const QString &name);
    // After rows were written with IDs of their own: the statements that make the next generated
    // ID of `table` follow the highest one stored (none where the engine keeps track itself).
    static QStringList identitySync(SqlEngine engine, const QString &table, const QString &column = QStringLiteral("ID"));
    // Default expression of a column that records the local moment a row was written,
    // as text "yyyy-MM-dd HH:mm:ss".
    static QString nowDefault(SqlEngine engine);
    // Statements run once on every new connection (journal mode, waits on a lock, the session's
    // time zone).
    static QStringList connectionSetup(SqlEngine engine);
    // How long a statement waits for another program's lock before it fails, in milliseconds.
    static constexpr int BusyWaitMs = 5000;
    // Sets that wait for the connection; 0 is "do not wait".
    static QString busyWait(SqlEngine engine, int milliseconds);
    // Copies what the write-ahead log holds into the database file without waiting for anyone, so
    // that a long run of small commits does not pay for it on the commit path. Empty where the
    // engine has nothing of the kind.
    static QString passiveCheckpoint(SqlEngine engine);
    // The database's own clock, as seconds since 1970: workstations whose clocks differ still agree
    // on how long ago another one was last seen.
    static QString epochNow(SqlEngine engine);
    // Statements that make the current transaction the only one changing the schema, so that two
    // workstations starting on a new database at once do not both create it.
    static QStringList schemaLock(SqlEngine engine);
    // Appended to the columns of an index whose entries of one key are read in ID order ("…
    // AND ID>? ORDER BY ID LIMIT ?"): SQLite keeps them in that order anyway, PostgreSQL in the
    // order the rows lie in the table.
    static QString indexRowOrder(SqlEngine engine);
    // Appended to an INSERT of one row whose new ID the caller reads back with insertedId(): the
    // PostgreSQL driver cannot tell the ID otherwise.
    static QString returningId(SqlEngine engine);
    // The ID of the row that the INSERT `q` just made.
    static qint64 insertedId(QSqlQuery &q);
    // Appended to a SELECT: the rows read stay locked against other writers until the transaction
    // ends (SQLite's one writer at a time needs nothing).
    static QString lockRows(SqlEngine engine);
    // Whether BEGIN and COMMIT can be compiled once and run as prepared statements.
    static bool preparesTransactionControl(SqlEngine engine);
    // The schema version stored in the database: 0 for an empty database, -1 when it cannot be
    // read (`error` then says why).
    static int schemaVersion(QSqlDatabase db, QString *error = nullptr);
    // The statements that record the schema version.
    static QStringList writeSchemaVersion(SqlEngine engine, int version);
    // The bytes of a text expression as stored (UTF-8), for reading many texts without decoding.
    static QString textBytes(SqlEngine engine, const QString &expression);
    // Those bytes as text again, decoded as the database decodes what it stores.
    static QString textFromBytes(SqlEngine engine, const QString &expression);
    // "expression LIKE parameter" ignoring the case of Latin letters (initials "zs" find "ZS"),
    // with `escape` making the pattern's next character literal.
    static QString caseInsensitiveLike(
        SqlEngine engine, const QString &expression, const QString &parameter, QChar escape);
    // A trigger that runs the statement for every row an event ("AFTER INSERT ON SJNote") touches,
    // when the condition holds (an empty condition always holds). NEW and OLD name the row.
    static QStringList rowTrigger(SqlEngine engine, const QString &name, const QString &event,
        const QString &condition, const QString &statement);

    // Whole-file work, SQLite only (SqliteFile).
    // Copies the whole database into a new, compact file.
    static QString compactInto(const QString &file);
    // Rewrites the database in place without the space of deleted rows.
    static QString compactInPlace();
    // Copies the write-ahead log into the database file and empties the log, so that the file on
    // disk is the whole database (after compaction: at its new size).
    static QString truncatingCheckpoint();
    // A fast consistency check; its one result row reads "ok" when the file is sound.
    static QString quickCheck();

    // Copying a whole database into another one (DatabaseMigration).
    // Keeps other connections from writing the table until the transaction ends; empty where the
    // engine locks the whole database for a writing transaction anyway.
    static QString lockAgainstWriters(SqlEngine engine, const QString &table);
    // Turns the table's own triggers off (or on again) for the rest of the transaction, so that rows
    // copied as they are stored are not rewritten on the way in; empty where the engine cannot.
    static QString tableTriggers(SqlEngine engine, const QString &table, bool enabled);

private:
    SqlDialect() = delete;
};
