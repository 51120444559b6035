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
    // Temporary data in memory: a statement that fires triggers (the folder lists' party text)
    // keeps a journal of its own, which would otherwise be a file written page by page.
    return { QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
             QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA temp_store=MEMORY") };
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
