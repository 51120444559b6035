/*
 * Reads and writes the [Database] section of the workstation's settings file through IniFile.
 * load() starts from the class defaults, takes each key that is set, and turns an unknown engine
 * or a bad port into one problem line. The first such problem is kept. station() creates the
 * workstation's name on first use and stores it. applyTo() points a Qt SQL connection at the
 * server named here, and describe() gives a one-line summary.
 */
#include "DatabaseSettings.h"

#include "Database.h"
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"

#include <QRandomGenerator>
#include <QSysInfo>

namespace {

// One line for the user: the file, the section, the key and the value as written, and what it
// must be instead.
QString refused(const QString &key, const QString &value, const QString &expected)
{
    return QStringLiteral("%1 中 [%2] 的设置 %3=%4 无法使用：%5。")
        .arg(SystemSettings::FileName, DatabaseSettings::Section, key, value, expected);
}

} // namespace

DatabaseSettings DatabaseSettings::load(const AppFolder &folder)
{
    const QString file = folder.filePath(SystemSettings::FileName);
    auto read = [&](const QString &key) { return IniFile::ReadIniValue(Section, key, file).trimmed(); };
    DatabaseSettings s;
    // The two names in any case; anything else could be meant as either, or as a third engine
    // this program does not have, so it is not guessed at.
    if (const QString engine = read(EngineKey); engine.compare(PostgresText, Qt::CaseInsensitive) == 0)
        s.engine = SqlEngine::Postgres;
    else if (!engine.isEmpty() && engine.compare(SqliteText, Qt::CaseInsensitive) != 0)
        s.problem
            = refused(EngineKey, engine, QStringLiteral("数据库类型只能是 %1 或 %2").arg(SqliteText, PostgresText));
    if (const QString host = read(HostKey); !host.isEmpty())
        s.host = host;
    bool ok = false;
    // A value that is out of range or not a number leaves the default port in place. For example,
    // "70000" or "abc" keeps 5432 and sets problem.
    if (const QString portText = read(PortKey); !portText.isEmpty()) {
        const int port = portText.toInt(&ok);
        if (ok && port >= 1 && port <= MaxPort)
            s.port = port;
        else if (s.problem.isEmpty())
            s.problem = refused(PortKey, portText, QStringLiteral("端口必须是 1 到 %1 之间的整数").arg(MaxPort));
    }
    if (const QString name = read(NameKey); !name.isEmpty())
        s.name = name;
    if (const QString user = read(UserKey); !user.isEmpty())
        s.user = user;
    s.stationName = read(StationKey);
    // A LeaseSeconds that is not a number keeps the default of 60. A number below the minimum is
    // raised to it, so "5" becomes 15.
    if (const int lease = read(LeaseKey).toInt(&ok); ok)
        s.leaseSeconds = qMax(MinLeaseSeconds, lease);
    return s;
}

bool DatabaseSettings::save(const AppFolder &folder, QString *error) const
{
    QList<IniFile::KeyValue> values = { { EngineKey, engine == SqlEngine::Postgres ? PostgresText : SqliteText },
        { HostKey, host }, { PortKey, QString::number(port) }, { NameKey, name }, { UserKey, user },
        { LeaseKey, QString::number(leaseSeconds) } };
    // An empty station name is not written, so saving before station() has run adds no empty
    // Station key.
    if (!stationName.isEmpty())
        values.append({ StationKey, stationName });
    return IniFile::WriteIniValues(Section, values, folder.filePath(SystemSettings::FileName), error);
}

QString DatabaseSettings::station(const AppFolder &folder)
{
    if (!stationName.isEmpty())
        return stationName;
    // The name is the host name cut to 40 characters, plus a 32-bit random value as 8 zero-padded
    // hex digits, for example "desk-0a1b2c3d".
    QString host = QSysInfo::machineHostName().left(40);
    if (host.isEmpty())
        host = QStringLiteral("station");
    stationName
        = QStringLiteral("%1-%2").arg(host).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Unsaved, the name still holds for this run; the next start then takes another.
    IniFile::WriteIniValue(Section, StationKey, stationName, folder.filePath(SystemSettings::FileName));
    return stationName;
}

void DatabaseSettings::applyTo(QSqlDatabase &db) const
{
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(name);
    db.setUserName(user);
    // The password is cleared, so one set earlier on the same connection does not stay, and libpq
    // looks it up itself.
    db.setPassword(QString());
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=morvica"));
}

QString DatabaseSettings::describe() const
{
    if (engine == SqlEngine::Postgres)
        return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(name);
    return QStringLiteral("SQLite（本机文件 %1）").arg(Database::FileName);
}
