/*
 * Copies, checks, swaps in and compacts the SQLite database file, reporting each failure as a
 * result code and text through an optional Failure. snapshot() and prepare() both go through
 * writeCopy(), which has a temporary SideConnection write a copy into the hidden part file,
 * flushes it and renames it into place. prepare() runs verify() on the chosen file, then upgrades
 * and adjusts only the written copy. copyIn() then requires that copy to be at the current schema
 * version before SQLite's backup API replaces the main connection's pages.
 */
#include "SqliteFile.h"

#include "Schema.h"
#include "SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Records the failure only when a Failure was passed and always returns false, so callers can fail
// and return in one statement.
bool fail(SqliteFile::Failure *failure, int code, const QString &text)
{
    if (failure)
        *failure = { code, text };
    return false;
}

// Qt gives the native code as text; text that is not a number becomes the generic SQLITE_ERROR.
bool failSql(SqliteFile::Failure *failure, const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return fail(failure, numeric ? code : SQLITE_ERROR, error.text());
}

bool failErrno(SqliteFile::Failure *failure, const QString &what)
{
    // errno is read before the message is built, so no call in between can overwrite it.
    const int code = errno;
    return fail(failure, code, QStringLiteral("%1：%2").arg(what, QString::fromLocal8Bit(std::strerror(code))));
}

// The driver's handle type name is checked first, so a connection without a driver or of another
// driver yields nullptr rather than a misread pointer.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Opens the path read-only only to fsync it; writeCopy() also calls it on a folder path. False
// when the path cannot be opened or fsync fails.
bool flushFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A second connection of its own on a file, closed and removed when the work is done. The main
// connection and its transactions are never touched by it.
class SideConnection final
{
    Q_DISABLE_COPY_MOVE(SideConnection)
public:
    // The name is a fresh UUID, so side connections never collide with each other or the main one
    // in Qt's connection registry. A failed open() is not reported here: callers check
    // db().isOpen() and its lastError().
    SideConnection(const QString &file, bool readOnly)
        : m_name(QStringLiteral("smsdb-side-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        // The busy timeout makes the connection wait up to SqlDialect::BusyWaitMs for another
        // connection's lock instead of failing at once.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqlDialect::BusyWaitMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        db.open();
    }
    ~SideConnection()
    {
        {
            // The handle lives in an inner block because removeDatabase() should run only after
            // every QSqlDatabase copy of the connection is gone.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

QString SqliteFile::partFileOf(const QString &target)
{
    const QFileInfo info(target);
    // For example "/data/sms.db" gives "/data/.sms.db.part"; being in the target's folder keeps
    // the later rename inside one file system.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

bool SqliteFile::snapshot(QSqlDatabase db, const QString &target, Failure *failure)
{
    return writeCopy(db.databaseName(), target, failure);
}

bool SqliteFile::writeCopy(const QString &source, const QString &target, Failure *failure)
{
    const QString part = partFileOf(target);
    // SQLite refuses to write into an existing file; an earlier failure may have left one.
    if (QFile::exists(part) && !QFile::remove(part))
        return fail(failure, EACCES, QStringLiteral("无法删除临时文件 %1").arg(part));

    bool ok = false;
    {
        // Scoped to this block, so the side connection is closed and removed before the part file
        // is flushed and renamed.
        SideConnection side(source, true);
        QSqlDatabase from = side.db();
        if (!from.isOpen())
            return failSql(failure, from.lastError());
        QSqlQuery q(from);
        ok = q.exec(SqlDialect::compactInto(part));
        // ok stays false and the error is recorded; the cleanup below must still run, so there is
        // no early return.
        if (!ok)
            failSql(failure, q.lastError());
    }
    // Each later step runs only while ok holds, so the first failure is the one kept in Failure.
    if (ok && !flushFile(part))
        ok = failErrno(failure, QStringLiteral("无法将备份写入磁盘"));
    // rename() replaces an existing target in one step: readers see the old file or the complete
    // new one.
    if (ok && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        ok = failErrno(failure, QStringLiteral("无法创建文件 %1").arg(target));
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    // The new name itself is on disk only once its folder is.
    flushFile(QFileInfo(target).absolutePath());
    return true;
}

bool SqliteFile::verify(const QString &file, Failure *failure)
{
    const QString notOurs = QStringLiteral("该文件不是本程序的数据库文件");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(failure, SQLITE_CANTOPEN, f.errorString());
    // Every SQLite 3 file starts with these 16 bytes, NUL included; checking them rejects other
    // files before SQLite opens them.
    static const QByteArray header("SQLite format 3\0", 16);
    if (f.read(16) != header)
        return fail(failure, SQLITE_NOTADB, notOurs);
    f.close();

    SideConnection side(file, true);
    QSqlDatabase source = side.db();
    if (!source.isOpen())
        return failSql(failure, source.lastError());
    QSqlQuery q(source);
    if (!q.exec(SqlDialect::quickCheck()))
        return failSql(failure, q.lastError());
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    // Only the single row "ok" passes; any other rows are joined with ';' into the message.
    if (problems != QStringList { QStringLiteral("ok") })
        return fail(
            failure, SQLITE_CORRUPT, QStringLiteral("数据库文件已损坏：%1").arg(problems.join(QLatin1Char(';'))));
    QString why;
    if (!Schema::check(source, &why))
        return fail(failure, SQLITE_NOTADB, why);
    // An empty file passes the schema check (it would be made ours), but holds no data to restore.
    if (Schema::version(source) < 1)
        return fail(failure, SQLITE_NOTADB, notOurs);
    return true;
}

bool SqliteFile::prepare(const QString &file, const QString &work, const Adjustment &adjust, Failure *failure)
{
    if (!verify(file, failure))
        return false;
    if (QFile::exists(work) && !QFile::remove(work))
        return fail(failure, EACCES, QStringLiteral("无法删除临时文件 %1").arg(work));
    // The chosen file is only read; everything below is done to the copy.
    if (!writeCopy(file, work, failure))
        return false;
    bool ok = false;
    {
        // Opened writable, since Schema::ensure() and adjust change the copy.
        SideConnection side(work, false);
        QSqlDatabase copy = side.db();
        QString why;
        // Only the first failing step is recorded; ok becomes true only once the copy opened, was
        // upgraded and, if adjust is set, accepted.
        if (!copy.isOpen())
            failSql(failure, copy.lastError());
        else if (!Schema::ensure(copy, &why))
            fail(failure, SQLITE_ERROR, QStringLiteral("该数据库无法升级到本程序的版本：%1").arg(why));
        else if (adjust && !adjust(copy, &why))
            fail(failure, SQLITE_NOTADB, why);
        else
            ok = true;
    }
    if (ok && !flushFile(work))
        ok = failErrno(failure, QStringLiteral("无法将数据库写入磁盘"));
    // A failure removes work, so no half-upgraded copy is left to be copied in.
    if (!ok)
        QFile::remove(work);
    return ok;
}

bool SqliteFile::copyIn(QSqlDatabase db, const QString &file, Failure *failure)
{
    sqlite3 *target = handleOf(db);
    if (!target)
        return fail(failure, SQLITE_MISUSE, QStringLiteral("数据库连接没有打开"));
    SideConnection side(file, true);
    QSqlDatabase source = side.db();
    if (!source.isOpen())
        return failSql(failure, source.lastError());
    // Upgrading happens before, on the copy: the live data is replaced by a usable database, or
    // not at all.
    if (Schema::version(source) != Schema::Version)
        return fail(failure, SQLITE_MISMATCH, QStringLiteral("数据库文件 %1 未升级到本程序的版本").arg(file));
    sqlite3 *from = handleOf(source);
    if (!from)
        return fail(failure, SQLITE_MISUSE, QStringLiteral("无法读取数据库文件 %1").arg(file));
    // sqlite3_backup_init() reports its errors on the destination connection, so the message is
    // read from target.
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", from, "main");
    if (!backup)
        return fail(failure, sqlite3_extended_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    // A page count of -1 copies every page in one step, so SQLITE_DONE is expected; finish always
    // runs to free the backup object, and the step's code takes precedence when both fail.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = stepped != SQLITE_DONE ? stepped : finished;
        return fail(failure, code, QString::fromUtf8(sqlite3_errstr(code)));
    }
    return true;
}

bool SqliteFile::compact(QSqlDatabase db, Failure *failure)
{
    // The second statement runs only after the compaction succeeded; either failure returns its
    // error.
    QSqlQuery q(db);
    if (!q.exec(SqlDialect::compactInPlace()))
        return failSql(failure, q.lastError());
    if (!q.exec(SqlDialect::truncatingCheckpoint()))
        return failSql(failure, q.lastError());
    return true;
}
