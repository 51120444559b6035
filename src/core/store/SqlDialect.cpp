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
    return { QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
             QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA wal_autocheckpoint=8000") };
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
