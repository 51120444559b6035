#include "StoreFailure.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <libpq-fe.h>

namespace {

// The client library's connection behind a PostgreSQL connection of Qt's driver; none elsewhere.
PGconn *postgresConnection(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// SQLite's primary result codes (the low byte of an extended code).
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteFull = 13;

} // namespace

StoreFailure::Kind StoreFailure::kindOf(const QSqlError &error)
{
    // PostgreSQL names its errors with five-character SQLSTATE codes; SQLite's codes, extended
    // ones included, have at most four digits.
    const QString state = error.nativeErrorCode();
    if (state.size() == 5) {
        // Class 08: connection exceptions; 57P01-57P03: the server shuts down, crashed, or is
        // starting and does not take connections yet.
        if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
            || state == QLatin1String("57P03"))
            return Kind::ConnectionLost;
        if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
            return Kind::Busy; // lock wait timed out, deadlock, serialization failure
        if (state == QLatin1String("53100"))
            return Kind::DiskFull;
        if (state == QLatin1String("25006"))
            return Kind::ReadOnly;
        return Kind::Other;
    }
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xFF;
    if (!numeric)
        return Kind::Other;
    switch (code) {
    case SqliteBusy:
    case SqliteLocked:
        return Kind::Busy;
    case SqliteFull:
        return Kind::DiskFull;
    case SqliteReadOnly:
        return Kind::ReadOnly;
    default:
        return Kind::Other;
    }
}

StoreFailure::Kind StoreFailure::kindOf(const QSqlError &error, const QSqlDatabase &db)
{
    const Kind kind = kindOf(error);
    if (kind == Kind::Other && connectionLost(db))
        return Kind::ConnectionLost;
    return kind;
}

bool StoreFailure::connectionLost(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    if (PGconn *connection = postgresConnection(db))
        return PQstatus(connection) == CONNECTION_BAD;
    return false;
}

bool StoreFailure::pollConnection(const QSqlDatabase &db)
{
    if (PGconn *connection = postgresConnection(db); connection && PQstatus(connection) == CONNECTION_OK)
        PQconsumeInput(connection);
    return connectionLost(db);
}

QString StoreFailure::text(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("数据库正被其他程序占用");
    case Kind::DiskFull:
        return QStringLiteral("磁盘空间已满");
    case Kind::ReadOnly:
        return QStringLiteral("数据库文件只读");
    case Kind::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接已断开");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库写入出错");
}
