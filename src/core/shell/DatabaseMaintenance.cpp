/*
 * Backs up, compacts and restores the program's local SQLite database file, and lists the copies
 * in the data folder. Every operation that touches the file is refused with an explanatory text
 * when the connection is to a PostgreSQL server. restore() prepares the chosen copy in a work file
 * and adjusts it through settleRestored(), takes a safety copy of the current database, and only
 * then copies the work file in. After a restore, reloadOperator() refreshes the logged-in operator
 * from the restored data.
 */
#include "DatabaseMaintenance.h"

#include "OperatorSession.h"
#include "OperatorTable.h"
#include "core/base/Clock.h"
#include "core/memo/RestoredMemoNotices.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/ScheduleStore.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"
#include "core/store/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>

namespace {
// Copies a SqliteFile failure's code and text into an Outcome, leaving ok unset.
DatabaseMaintenance::Outcome failed(const SqliteFile::Failure &failure)
{
    DatabaseMaintenance::Outcome outcome;
    outcome.code = failure.code;
    outcome.error = failure.text;
    return outcome;
}
} // namespace

DatabaseMaintenance::DatabaseMaintenance(QSqlDatabase db, const AppFolder &folder)
    : m_db(std::move(db))
    , m_folder(folder)
{
}

QString DatabaseMaintenance::copyName(const QDateTime &at)
{
    // The timestamp uses hyphens in the time part, so the name contains no colons.
    return QStringLiteral("BAK(%1).mdb").arg(at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

QString DatabaseMaintenance::safetyCopyName(const QDateTime &at)
{
    return QStringLiteral("BAK(%1 恢复前).mdb").arg(at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

QList<DatabaseMaintenance::Candidate> DatabaseMaintenance::candidates() const
{
    QList<Candidate> list;
    const QFileInfoList files = QDir(m_folder.path()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        // The live database itself is skipped. The work file from workFileName() ends in
        // ".restore", so it never shows up either.
        if (!info.fileName().endsWith(QLatin1String("mdb")) || info.fileName() == Database::FileName)
            continue;
        list.append({ info.fileName(), info.lastModified(), info.size() });
    }
    return list;
}

QString DatabaseMaintenance::describe(const Candidate &candidate)
{
    // Formatted with Chinese locale names at one decimal place, in 1024-based units.
    const QString size = QLocale(QLocale::Chinese, QLocale::China)
                             .formattedDataSize(candidate.size, 1, QLocale::DataSizeTraditionalFormat);
    return QStringLiteral("%1  (%2, %3)")
        .arg(candidate.name, candidate.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")), size);
}

bool DatabaseMaintenance::onServer() const
{
    return SqlDialect::engineOf(m_db) == SqlEngine::Postgres;
}

QString DatabaseMaintenance::serverText() const
{
    return QStringLiteral(
        "数据库在 PostgreSQL 服务器 %1 上（数据库 %2），不是本机的 %3 文件，本程序不能在这里备份、恢复或压缩它。"
        "请在服务器上用 pg_dump 备份、用 pg_restore 恢复；删除数据后的空间由服务器自动回收。")
        .arg(m_db.hostName(), m_db.databaseName(), Database::FileName);
}

DatabaseMaintenance::Outcome DatabaseMaintenance::refusedOnServer() const
{
    Outcome outcome;
    outcome.error = serverText();
    return outcome;
}

// Both manual backups and safety copies go through this method, so both are refused on a server
// and land in the data folder.
DatabaseMaintenance::Outcome DatabaseMaintenance::dated(const QString &name)
{
    if (onServer())
        return refusedOnServer();
    SqliteFile::Failure failure;
    const QString target = m_folder.filePath(name);
    if (!SqliteFile::snapshot(m_db, target, &failure))
        return failed(failure);
    Outcome outcome;
    outcome.ok = true;
    outcome.file = target;
    return outcome;
}

DatabaseMaintenance::Outcome DatabaseMaintenance::backup()
{
    return dated(copyName(Clock::now()));
}

DatabaseMaintenance::Outcome DatabaseMaintenance::compact()
{
    // Compaction rewrites the only copy of the data: without a copy first it does not start.
    Outcome outcome = backup();
    if (!outcome.ok)
        return outcome;
    SqliteFile::Failure failure;
    if (!SqliteFile::compact(m_db, &failure)) {
        // The backup already exists, so its path is kept in the failure for the user to fall back
        // on.
        Outcome fault = failed(failure);
        fault.file = outcome.file;
        return fault;
    }
    return outcome;
}

QString DatabaseMaintenance::workFileName()
{
    // The leading dot hides the file on Unix-like systems.
    return QStringLiteral(".%1.restore").arg(Database::FileName);
}

DatabaseMaintenance::Outcome DatabaseMaintenance::restore(const QString &name)
{
    if (onServer())
        return refusedOnServer();
    // One instant is shared by the safety copy's name and by the adjustments made to the restored
    // data.
    const QDateTime now = Clock::now();
    // Everything that may fail is done to a copy of the chosen file beside the database; the
    // database itself is written once, by the copy that passed.
    const QString work = m_folder.filePath(workFileName());
    SqliteFile::Failure failure;
    const auto adjust = [this, &now](QSqlDatabase copy, QString *why) { return settleRestored(copy, now, why); };
    if (!SqliteFile::prepare(m_folder.filePath(name), work, adjust, &failure))
        return failed(failure);
    // If the safety copy fails, copyIn() is never reached and the live database is left untouched.
    Outcome outcome = dated(safetyCopyName(now));
    if (outcome.ok && !SqliteFile::copyIn(m_db, work, &failure)) {
        outcome = failed(failure);
        outcome.file = m_folder.filePath(safetyCopyName(now));
    }
    // Removed whether or not the copy-in succeeded.
    QFile::remove(work);
    return outcome;
}

// Runs against the prepared copy, never the live database; `why` is written without a null check,
// so it must point to a string.
bool DatabaseMaintenance::settleRestored(QSqlDatabase copy, const QDateTime &now, QString *why) const
{
    // Nobody could log in to a database without operators.
    const OperatorTable operators(copy);
    if (operators.all().isEmpty()) {
        *why = operators.lastError().isEmpty() ? NoOperatorText : operators.lastError();
        return false;
    }
    // The adjustments below are committed together or, on an early return, not at all.
    SqlTransaction tx(copy);
    if (!tx.isOpen()) {
        *why = copy.lastError().text();
        return false;
    }
    MessageStore messages(copy);
    // A negative count means the update failed.
    if (messages.holdRestoredQueue(now) < 0) {
        *why = messages.lastSqlError().text();
        return false;
    }
    // As at login: daily messages whose time is still ahead today wait in the pending folder.
    ScheduleStore schedule(copy);
    if (schedule.restoreDailyAhead(now.time()) < 0) {
        *why = schedule.lastError();
        return false;
    }
    // Reads from the current database (m_db) and writes into the copy, so the memo notices it
    // keeps come from the data being replaced.
    if (!RestoredMemoNotices::keepSent(m_db, copy, now, why))
        return false;
    if (!tx.commit()) {
        *why = copy.lastError().text();
        return false;
    }
    return true;
}

bool DatabaseMaintenance::reloadOperator(OperatorSession &session) const
{
    // Returns false both when the operator no longer exists in the restored data and when the read
    // fails; the session is changed only on success.
    const std::optional<OperatorTable::Operator> row = OperatorTable(m_db).byId(session.User_ID);
    if (!row)
        return false;
    session.User_Name = row->name.trimmed();
    session.superUser = row->isSuperUser();
    session.rights = row->rights;
    return true;
}
