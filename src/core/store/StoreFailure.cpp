#include "StoreFailure.h"

#include <QSqlError>

namespace {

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

QString StoreFailure::text(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("数据库正被其他程序占用");
    case Kind::DiskFull:
        return QStringLiteral("磁盘空间已满");
    case Kind::ReadOnly:
        return QStringLiteral("数据库文件只读");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库写入出错");
}
