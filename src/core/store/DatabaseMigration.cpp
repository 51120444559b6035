/*
 * Copies every table of a local SQLite database into a PostgreSQL database whose schema already
 * exists, in one target transaction that is either committed whole or undone. run() opens both
 * ends, first using DatabaseCheck to report an unusable target in the operator's words. copy()
 * hands the open connections to a Copier, whose run() does the work step by step: map the tables,
 * start both transactions, lock, refuse a target that holds data, clear, copy, sync the ID
 * numbering, and restore the triggers. Its finish() then commits or rolls back. Rows go in as
 * prepared multi-row inserts inside savepoints, so a refused batch can be retried row by row to
 * name the row at fault.
 */
#include "DatabaseMigration.h"

#include "Database.h"
#include "DatabaseCheck.h"
#include "SqlDialect.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// Rows go in as multi-row inserts: one round trip to the server per batch instead of per row.
constexpr int MaxRowsPerInsert = 200;
// PostgreSQL takes at most 65,535 parameters in one statement.
constexpr int MaxValuesPerInsert = 30000;

const QString IdColumn = QStringLiteral("ID");
const QString Savepoint = QStringLiteral("migration_batch");

// Qt keeps connections by name per process, so a random UUID keeps two migrations, or a migration
// and the program, from taking over each other's connection.
QString uniqueConnection(const QString &role)
{
    return QStringLiteral("migration-%1-%2").arg(role, QUuid::createUuid().toString(QUuid::Id128));
}

QString quotedTable(QSqlDatabase db, const QString &name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

QString quotedField(QSqlDatabase db, const QString &name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

// The program's own tables of a database, without the engine's bookkeeping.
QStringList userTables(QSqlDatabase db)
{
    QStringList tables = db.tables(QSql::Tables);
    // Only SQLite's own tables carry this prefix, so on the PostgreSQL side nothing is removed.
    tables.removeIf([](const QString &t) { return t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); });
    return tables;
}

QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    const QSqlRecord record = db.record(table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

// Source and target may spell the same table or column in different case; the match is returned as
// the list spells it, so that it can be quoted exactly as that database stores it.
std::optional<QString> findName(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return std::nullopt;
}

// The rows schema creation writes itself (the super user), per table: a target holding only these
// holds nothing of a business's own.
struct SeedRows
{
    QSet<qint64> ids;
    qint64 count = 0;
};

// Opens an empty in-memory database through Database::open and reads what it holds. Those rows are
// the baseline a target may hold and still count as empty. Keys are lower-cased table names, so
// lookups by a target name in any case find them. Returns nullopt only when the in-memory database
// cannot be opened.
std::optional<QHash<QString, SeedRows>> seedRows(QString *error)
{
    const QString name = uniqueConnection(QStringLiteral("fresh"));
    std::optional<QHash<QString, SeedRows>> seeds;
    {
        QSqlDatabase fresh = Database::open(QStringLiteral(":memory:"), error, name);
        if (fresh.isOpen()) {
            seeds.emplace();
            QSqlQuery q(fresh);
            for (const QString &table : userTables(fresh)) {
                SeedRows &rows = (*seeds)[table.toLower()];
                // Without an ID column, the constant 1 is selected only to count the rows.
                const bool hasId = findName(columnsOf(fresh, table), IdColumn).has_value();
                q.exec(QStringLiteral("SELECT %1 FROM %2")
                           .arg(hasId ? IdColumn : QStringLiteral("1"), quotedTable(fresh, table)));
                while (q.next()) {
                    ++rows.count;
                    if (hasId)
                        rows.ids.insert(q.value(0).toLongLong());
                }
            }
        }
    }
    // The inner block has already let go of the QSqlDatabase handle, so the named connection is no
    // longer in use when it is closed.
    Database::close(name);
    return seeds;
}

// One run of copy(): the two connections, the result being filled, and the first failure.
class Copier final
{
public:
    using Row = QVariantList;

    Copier(QSqlDatabase source, QSqlDatabase target, DatabaseMigration::Result &result)
        : m_source(source)
        , m_target(target)
        , m_engine(SqlDialect::engineOf(target))
        , m_result(result)
    {
    }

    bool run(const DatabaseMigration::TableDone &tableDone);
    // Ends the transactions run() began: kept on the target after success, undone otherwise.
    bool finish(bool keep);

private:
    // Only the first failure is kept, so errors raised while unwinding cannot hide the cause. It
    // always returns false, so callers can write `return fail(...)`.
    bool fail(const QString &why)
    {
        if (m_result.error.isEmpty())
            m_result.error = why;
        return false;
    }
    bool exec(const QString &sql, const QString &what);
    std::optional<qint64> count(QSqlDatabase db, const QString &table);
    std::optional<bool> holdsData(const QString &table, const SeedRows &seed);
    bool copyTable(const QString &sourceTable, const QString &targetTable);
    // `shown` names the table in messages as the source names it.
    bool insertBatch(QSqlQuery &insert, const QString &table, const QString &shown, const QStringList &columns,
        const QList<Row> &rows, qint64 firstRowNo, int idIndex);
    QString insertStatement(const QString &table, const QStringList &columns, qsizetype rows) const;

    QSqlDatabase m_source;
    QSqlDatabase m_target;
    SqlEngine m_engine;
    DatabaseMigration::Result &m_result;
    bool m_reading = false;
    bool m_writing = false;
    // Tables and their ID columns whose numbering is to follow the copied IDs.
    QList<QPair<QString, QString>> m_numbered;
};

bool Copier::exec(const QString &sql, const QString &what)
{
    QSqlQuery q(m_target);
    // An empty statement counts as done, so a dialect step that yields no SQL for this engine is
    // simply skipped.
    if (sql.isEmpty() || q.exec(sql))
        return true;
    return fail(QStringLiteral("%1失败：%2").arg(what, q.lastError().text()));
}

std::optional<qint64> Copier::count(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedTable(db, table))) || !q.next()) {
        fail(QStringLiteral("无法统计数据表 %1 的行数：%2").arg(table, q.lastError().text()));
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

// Returns true when the target table holds rows beyond the seed rows, and nullopt on a read
// failure. For example, with seed IDs {1, 2}, LIMIT 3 reads the rows 1, 2 and 5, and 5 is no seed
// ID, so the result is true. Provided the IDs are distinct, reading n+1 rows is enough: any extra
// row puts one ID outside the n seed IDs.
std::optional<bool> Copier::holdsData(const QString &table, const SeedRows &seed)
{
    const std::optional<QString> id = findName(columnsOf(m_target, table), IdColumn);
    if (!id) {
        const std::optional<qint64> rows = count(m_target, table);
        // Without IDs, only the row count can be compared; for example, 3 rows against 2 seed rows
        // counts as data.
        return rows ? std::optional<bool>(*rows > seed.count) : std::nullopt;
    }
    // One row past the seed rows is enough to tell.
    QSqlQuery q(m_target);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT %3")
                    .arg(quotedField(m_target, *id), quotedTable(m_target, table))
                    .arg(seed.ids.size() + 1))) {
        fail(QStringLiteral("无法读取目标数据表 %1：%2").arg(table, q.lastError().text()));
        return std::nullopt;
    }
    while (q.next()) {
        if (!seed.ids.contains(q.value(0).toLongLong()))
            return true;
    }
    return false;
}

QString Copier::insertStatement(const QString &table, const QStringList &columns, qsizetype rows) const
{
    QStringList fields;
    for (const QString &c : columns)
        fields << quotedField(m_target, c);
    // One parenthesised group of ? per row. For 3 columns and 2 rows this gives VALUES (?,?,?),
    // (?,?,?).
    const QString row
        = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(quotedTable(m_target, table), fields.join(QStringLiteral(", ")),
            QStringList(rows, row).join(QStringLiteral(", ")));
}

bool Copier::insertBatch(QSqlQuery &insert, const QString &table, const QString &shown, const QStringList &columns,
    const QList<Row> &rows, qint64 firstRowNo, int idIndex)
{
    // A savepoint around each batch, so that a batch the server refuses can be tried row by row to
    // name the row at fault.
    if (!exec(QStringLiteral("SAVEPOINT %1").arg(Savepoint), QStringLiteral("写入数据表 %1").arg(shown)))
        return false;
    int place = 0;
    // Values are bound positionally across the whole batch: row r, column c goes to place r ×
    // columns + c, matching the order insertStatement() lays out the placeholders.
    for (const Row &row : rows) {
        for (const QVariant &value : row)
            insert.bindValue(place++, value);
    }
    // One savepoint name is enough, because each batch releases or rolls back its savepoint before
    // the next batch sets it again.
    if (insert.exec())
        return exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(Savepoint), QStringLiteral("写入数据表 %1").arg(shown));
    const QString batchError = insert.lastError().text();
    // PostgreSQL refuses every further statement in a transaction after an error, until the
    // transaction rolls back to a savepoint. Without this step, the row-by-row retry could not
    // run.
    if (!exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(Savepoint), QStringLiteral("写入数据表 %1").arg(shown)))
        return false;
    QSqlQuery one(m_target);
    if (!one.prepare(insertStatement(table, columns, 1)))
        return fail(QStringLiteral("写入数据表 %1 失败：%2").arg(shown, batchError));
    // firstRowNo + i gives the 1-based row number in the source's read order, which is ID order
    // when the table has an ID.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < rows[i].size(); ++c)
            one.bindValue(c, rows[i][c]);
        if (!one.exec()) {
            const QString id = idIndex >= 0 ? QStringLiteral("（ID %1）").arg(rows[i][idIndex].toString()) : QString();
            fail(QStringLiteral("数据表 %1 第 %2 行%3无法写入目标数据库：%4")
                     .arg(shown)
                     .arg(firstRowNo + i)
                     .arg(id, one.lastError().text()));
            // The transaction is usable again, so that the prepared statements can be let go of
            // before everything is undone.
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(Savepoint), QString());
            return false;
        }
    }
    // Even when every row goes in alone, the batch as a whole still counts as failed and is
    // reported over its row range. finish() then undoes the whole transaction.
    return fail(QStringLiteral("写入数据表 %1 第 %2 至 %3 行失败：%4")
                    .arg(shown)
                    .arg(firstRowNo)
                    .arg(firstRowNo + rows.size() - 1)
                    .arg(batchError));
}

bool Copier::copyTable(const QString &sourceTable, const QString &targetTable)
{
    const QStringList targetColumns = columnsOf(m_target, targetTable);
    QStringList from;
    QStringList to;
    // Columns are paired by name in any case, in source order. Source columns the target lacks are
    // recorded and left out. Target columns the source lacks are not named in the insert.
    for (const QString &column : columnsOf(m_source, sourceTable)) {
        if (const std::optional<QString> match = findName(targetColumns, column)) {
            from << column;
            to << *match;
        } else {
            m_result.skippedColumns << QStringLiteral("%1.%2").arg(sourceTable, column);
        }
    }
    if (from.isEmpty())
        return fail(QStringLiteral("目标数据库的数据表 %1 没有源数据表的任何一列").arg(sourceTable));
    // This is −1 when no column matches ID, because the empty string then looked up is no column
    // name.
    const int idIndex = int(from.indexOf(findName(from, IdColumn).value_or(QString())));
    // The source is counted before it is read. Inside the read transaction that count must equal
    // the rows read, and the target's count after the copy must equal both.
    const std::optional<qint64> sourceCount = count(m_source, sourceTable);
    if (!sourceCount)
        return false;

    QStringList fields;
    for (const QString &c : from)
        fields << quotedField(m_source, c);
    QSqlQuery read(m_source);
    // Forward-only lets the driver hand rows over without keeping every row read in memory.
    read.setForwardOnly(true);
    const QString order = idIndex >= 0 ? QStringLiteral(" ORDER BY %1").arg(fields[idIndex]) : QString();
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2%3")
                       .arg(fields.join(QStringLiteral(", ")), quotedTable(m_source, sourceTable), order)))
        return fail(QStringLiteral("无法读取数据表 %1：%2").arg(sourceTable, read.lastError().text()));

    // The batch size is limited both by the row cap and by the parameter cap, and is at least 1.
    // For example, 12 columns give 30000/12 = 2500, which is clamped to 200. 200 columns give 150.
    // 40000 columns give 0, which is clamped to 1.
    const int perInsert = int(std::clamp<qsizetype>(MaxValuesPerInsert / from.size(), 1, MaxRowsPerInsert));
    QSqlQuery full(m_target);
    bool fullPrepared = false;
    QList<Row> batch;
    qint64 rowNo = 0;
    // After 400 rows read with a batch of 200, the batch starts at row 400 − 200 + 1 = 201.
    auto flush = [&](QSqlQuery &insert) {
        const bool ok = insertBatch(insert, targetTable, sourceTable, to, batch, rowNo - batch.size() + 1, idIndex);
        batch.clear();
        return ok;
    };
    while (read.next()) {
        Row row;
        row.reserve(from.size());
        for (int c = 0; c < from.size(); ++c)
            row << read.value(c);
        batch << row;
        ++rowNo;
        if (batch.size() < perInsert)
            continue;
        // The full-size statement is prepared once, at the first full batch, and is reused for
        // every later full batch.
        if (!fullPrepared && !(fullPrepared = full.prepare(insertStatement(targetTable, to, perInsert))))
            return fail(QStringLiteral("写入数据表 %1 失败：%2").arg(sourceTable, full.lastError().text()));
        if (!flush(full))
            return false;
    }
    if (read.lastError().isValid())
        return fail(QStringLiteral("读取数据表 %1 时出错：%2").arg(sourceTable, read.lastError().text()));
    // The leftover rows have fewer placeholders than a full batch, so they need a statement of
    // their own size.
    if (!batch.isEmpty()) {
        QSqlQuery rest(m_target);
        if (!rest.prepare(insertStatement(targetTable, to, batch.size())))
            return fail(QStringLiteral("写入数据表 %1 失败：%2").arg(sourceTable, rest.lastError().text()));
        if (!flush(rest))
            return false;
    }
    // The target's spelling of the ID column is recorded, because that is the column the numbering
    // is synced on.
    if (idIndex >= 0)
        m_numbered.append({ targetTable, to[idIndex] });
    const std::optional<qint64> targetCount = count(m_target, targetTable);
    if (!targetCount)
        return false;
    if (*sourceCount != rowNo || *targetCount != rowNo) {
        return fail(QStringLiteral("数据表 %1 复制后行数不符：源数据表 %2 行，读出 %3 行，目标数据表 %4 行")
                        .arg(sourceTable)
                        .arg(*sourceCount)
                        .arg(rowNo)
                        .arg(*targetCount));
    }
    m_result.counts.append({ sourceTable, *sourceCount, *targetCount });
    return true;
}

bool Copier::run(const DatabaseMigration::TableDone &tableDone)
{
    QString error;
    const std::optional<QHash<QString, SeedRows>> seeds = seedRows(&error);
    if (!seeds)
        return fail(QStringLiteral("无法建立用于对照的空数据库：%1").arg(error));
    // Every source table must exist in the target. Target tables the source lacks are neither
    // checked, cleared nor copied.
    const QStringList targetTables = userTables(m_target);
    QList<QPair<QString, QString>> tables;
    for (const QString &table : userTables(m_source)) {
        const std::optional<QString> target = findName(targetTables, table);
        if (!target)
            return fail(QStringLiteral("目标数据库中没有数据表 %1").arg(table));
        tables.append({ table, *target });
    }

    // The file is read as it stood at one moment, even while a program still works on it.
    if (!(m_reading = m_source.transaction()))
        return fail(QStringLiteral("无法读取源数据库：%1").arg(m_source.lastError().text()));
    // Every step from here on runs in this one transaction, so finish() can undo all of it
    // together.
    if (!(m_writing = m_target.transaction()))
        return fail(QStringLiteral("无法在目标数据库中开始事务：%1").arg(m_target.lastError().text()));
    // Nobody writes the tables between the look for data and the copy.
    for (const auto &[source, target] : std::as_const(tables)) {
        // The tables are locked before holdsData() looks at them. Otherwise rows written by
        // another workstation after the check could be deleted or mixed with the copied ones.
        if (!exec(SqlDialect::lockAgainstWriters(m_engine, quotedTable(m_target, target)),
                QStringLiteral("锁定目标数据表 %1").arg(target)))
            return false;
    }
    for (const auto &[source, target] : std::as_const(tables)) {
        // A workstation that was started on the new database before the move registered itself;
        // that is no data of the business.
        if (target.compare(QLatin1String("SMS_Station"), Qt::CaseInsensitive) == 0)
            continue;
        // A table missing from the seeds gets empty SeedRows, so any row at all in it counts as
        // data.
        const std::optional<bool> holds = holdsData(target, seeds->value(target.toLower()));
        if (!holds)
            return false;
        if (*holds) {
            return fail(
                QStringLiteral("目标数据库的数据表 %1 中已经有数据。为免覆盖或混杂，只能迁移到刚建立的空数据库。")
                    .arg(source));
        }
    }
    for (const auto &[source, target] : std::as_const(tables)) {
        const QString quoted = quotedTable(m_target, target);
        // DELETE removes the seed rows and any station rows, so copied rows carrying the same IDs
        // cannot collide with them. Triggers are off during the copy, so writing the rows fires
        // nothing of their own.
        if (!exec(QStringLiteral("DELETE FROM %1").arg(quoted), QStringLiteral("清空目标数据表 %1").arg(target))
            || !exec(SqlDialect::tableTriggers(m_engine, quoted, false),
                QStringLiteral("停用数据表 %1 的触发器").arg(target)))
            return false;
    }
    for (const auto &[source, target] : std::as_const(tables)) {
        if (!copyTable(source, target))
            return false;
        if (tableDone)
            tableDone(m_result.counts.last());
    }
    // Last, as a sequence moved on stays moved even when the transaction is undone.
    for (const auto &[table, column] : std::as_const(m_numbered)) {
        for (const QString &sync : SqlDialect::identitySync(m_engine, table, column)) {
            if (!exec(sync, QStringLiteral("调整数据表 %1 的编号").arg(table)))
                return false;
        }
    }
    // Triggers come back on inside the same transaction, so an undone migration leaves them as
    // they were.
    for (const auto &[source, target] : std::as_const(tables)) {
        if (!exec(SqlDialect::tableTriggers(m_engine, quotedTable(m_target, target), true),
                QStringLiteral("恢复数据表 %1 的触发器").arg(target)))
            return false;
    }
    return true;
}

bool Copier::finish(bool keep)
{
    // The source transaction was only read in, so it is always rolled back, whatever the outcome.
    if (m_reading)
        m_source.rollback();
    // No target transaction means run() failed before it began, so keep is false here.
    if (!m_writing)
        return keep;
    if (keep) {
        if (m_target.commit())
            return true;
        // When the commit fails, its error is recorded, unless an earlier failure is already
        // stored. The target is then rolled back like any other failure.
        fail(QStringLiteral("提交到目标数据库失败：%1").arg(m_target.lastError().text()));
    }
    m_target.rollback();
    return false;
}

} // namespace

DatabaseMigration::Result DatabaseMigration::copy(QSqlDatabase source, QSqlDatabase target, const TableDone &tableDone)
{
    Result result;
    Copier copier(source, target, result);
    // run() has to finish before finish() is called, because finish() takes run()'s result as
    // keep.
    result.ok = copier.finish(copier.run(tableDone));
    // skippedColumns is kept on failure, because it describes the source and not what was written.
    if (!result.ok)
        result.counts.clear(); // nothing of it stayed
    return result;
}

DatabaseMigration::Result DatabaseMigration::run(
    const AppFolder &from, const DatabaseSettings &target, const TableDone &tableDone)
{
    Result result;
    const QString file = from.filePath(Database::FileName);
    if (!QFileInfo(file).isFile()) {
        result.error = QStringLiteral("数据文件夹 %1 中没有数据库文件 %2").arg(from.path(), Database::FileName);
        return result;
    }
    // The target is checked first, so an unreachable or foreign database is reported in the
    // check's own operator-facing words before any connection is opened here.
    const DatabaseCheck::Result check = DatabaseCheck::run(target);
    if (!check.usable()) {
        result.error = check.message;
        return result;
    }
    const QString sourceName = uniqueConnection(QStringLiteral("source"));
    const QString targetName = uniqueConnection(QStringLiteral("target"));
    {
        QString error;
        QSqlDatabase source = Database::open(file, &error, sourceName);
        QSqlDatabase pg;
        // PostgreSQL is only opened once the file has opened, so error holds the first failure.
        if (source.isOpen())
            pg = Database::openPostgres(target, &error, targetName);
        if (!source.isOpen() || !pg.isOpen())
            result.error = error;
        else
            result = copy(source, pg, tableDone);
    }
    // Both names are closed even when an open failed, after the block has let go of the handles.
    Database::close(sourceName);
    Database::close(targetName);
    return result;
}
