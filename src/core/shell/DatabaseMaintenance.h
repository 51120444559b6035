#pragma once

#include "core/base/AppFolder.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class OperatorSession;

// Backup, restore and compaction of SMSdb.mdb in the data folder, all through the one open
// connection: it is never closed, so a failure at any step leaves the program working on the
// database it had. A restore never writes the database before the chosen copy has passed every
// check and is ready; a copy that fails one leaves it byte for byte as it was.
class DatabaseMaintenance final
{
public:
    DatabaseMaintenance(QSqlDatabase db, const AppFolder &folder);

    struct Outcome
    {
        bool ok = false;
        QString file; // the dated copy written (backup, compaction) or the safety copy (restore)
        int code = 0;
        QString error;
    };

    // A file that may replace the database: its name in the data folder, when it was last written
    // and its size.
    struct Candidate
    {
        QString name;
        QDateTime modified;
        qint64 size = 0;
    };

    // "BAK(2024-05-01 13-45-10).mdb": the dated copy's name with "-" between the parts of the date,
    // since a file name cannot hold "/".
    static QString copyName(const QDateTime &at);
    // The copy taken before a restore replaces the data; named apart from the dated copies, so
    // that a restore of a copy made in the same second never overwrites the file being restored.
    static QString safetyCopyName(const QDateTime &at);
    // Every file of the folder whose name ends in "mdb", except SMSdb.mdb, by name (dated copies
    // therefore oldest first).
    QList<Candidate> candidates() const;
    // "BAK(…).mdb  (2024-05-01 13:45, 1.2 MB)"
    static QString describe(const Candidate &candidate);

    // Whether the database is on a PostgreSQL server: there is no file here to copy, and the
    // server's own tools back it up. Backup, compaction and restore then refuse with serverText().
    bool onServer() const;
    QString serverText() const;

    // A dated copy of the database as it is now.
    Outcome backup();
    // A dated copy, then the database rewritten in place without the space of deleted rows.
    Outcome compact();
    // Restores the chosen file. First a copy of it beside the database is checked (SQLite's quick
    // check, our tables and a schema version this program knows), upgraded to the current version
    // and must hold an operator; on it, what referred to the rows of the old data is reset:
    // numbers left with a device go back to waiting, queued messages back to the pending folder,
    // the queue counters are counted again, daily messages still ahead today back to pending, and
    // memo notices already sent stay sent. Only then a safety copy of the database is taken and the
    // prepared copy replaces the data in one transaction.
    Outcome restore(const QString &name);
    static inline const QString NoOperatorText = QStringLiteral("该数据库中没有任何操作员，恢复后将无人能够登录。");
    // The hidden file in the data folder the chosen copy is prepared in.
    static QString workFileName();

    // The logged-in operator as the (restored) table has them now: false when that operator is no
    // longer there, and somebody must log in again.
    bool reloadOperator(OperatorSession &session) const;

private:
    Outcome dated(const QString &name);
    bool settleRestored(QSqlDatabase copy, const QDateTime &now, QString *why) const;
    Outcome refusedOnServer() const;

    QSqlDatabase m_db;
    AppFolder m_folder;
};
