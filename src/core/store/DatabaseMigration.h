#pragma once

#include "DatabaseSettings.h"
#include "core/base/AppFolder.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Moves a workstation's SMSdb.mdb into a PostgreSQL database that several workstations are to
// share. Every table of the file is copied as it is stored, in one transaction on the target that
// also checks, before anything is written, that the target holds no data of its own. On any failure
// the target is left as it was and the reason names the table and row.
class DatabaseMigration final
{
public:
    struct TableCount
    {
        QString table;
        qint64 source = 0;
        qint64 target = 0;
    };

    struct Result
    {
        bool ok = false;
        QString error;
        // Per table copied, in the order copied.
        QList<TableCount> counts;
        // Columns of the source that the target's table does not have ("table.column"); their values
        // were not copied.
        QStringList skippedColumns;
    };

    // Called after each table has been copied, with its counts.
    using TableDone = std::function<void(const TableCount &)>;

    // Opens DIR/SMSdb.mdb (upgrading an older file first) and the PostgreSQL database `target`
    // names (creating the program's tables when it is empty), and copies.
    static Result run(const AppFolder &from, const DatabaseSettings &target, const TableDone &tableDone = {});
    // Copies every table of the open `source` into the open `target`, whose schema is current.
    static Result copy(QSqlDatabase source, QSqlDatabase target, const TableDone &tableDone = {});

private:
    DatabaseMigration() = delete;
};
