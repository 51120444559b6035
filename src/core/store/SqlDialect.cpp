#include "SqlDialect.h"

#include <QStringList>

QString SqlDialect::identityColumn(const QString &name)
{
    return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqlDialect::nowDefault()
{
    return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
}

QStringList SqlDialect::connectionSetup()
{
    // The log is copied back into the file when it holds 8,000 pages (32 MB) instead of SQLite's
    // 1,000: the dispatcher commits once per send result, and at the smaller size every few dozen
    // commits paid for a copy and a flush to disk. The dispatcher's idle work copies it sooner.
    // Temporary data in memory: a statement that fires triggers (the folder lists' party text)
    // keeps a journal of its own, which would otherwise be a file written page by page.
    return { QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA wal_autocheckpoint=8000"),
        QStringLiteral("PRAGMA temp_store=MEMORY") };
}

QString SqlDialect::busyWait(int milliseconds)
{
    return QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds);
}

QString SqlDialect::passiveCheckpoint()
{
    return QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)");
}

QString SqlDialect::readSchemaVersion()
{
    return QStringLiteral("PRAGMA user_version");
}

QString SqlDialect::writeSchemaVersion(int version)
{
    return QStringLiteral("PRAGMA user_version=%1").arg(version);
}

QString SqlDialect::compactInto(const QString &file)
{
    QString quoted = file;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("VACUUM INTO '%1'").arg(quoted);
}

QString SqlDialect::compactInPlace()
{
    return QStringLiteral("VACUUM");
}

QString SqlDialect::truncatingCheckpoint()
{
    return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
}

QString SqlDialect::quickCheck()
{
    return QStringLiteral("PRAGMA quick_check");
}

QString SqlDialect::textBytes(const QString &expression)
{
    return QStringLiteral("CAST(%1 AS BLOB)").arg(expression);
}

QString SqlDialect::textFromBytes(const QString &expression)
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expression);
}

QString SqlDialect::rowTrigger(
    const QString &name, const QString &event, const QString &condition, const QString &statement)
{
    const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN %1").arg(condition);
    return QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW%3 BEGIN %4; END").arg(name, event, when, statement);
}

QString SqlDialect::caseInsensitiveLike(const QString &expression, const QString &parameter, QChar escape)
{
    // SQLite's LIKE already ignores the case of ASCII letters; elsewhere this would be ILIKE.
    return QStringLiteral("%1 LIKE %2 ESCAPE '%3'").arg(expression, parameter, QString(escape));
}
