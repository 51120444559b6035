#pragma once

#include <QString>

class QSqlError;

// Why the database refused a write, in the few kinds a user can do something about, each with a
// short text to show.
class StoreFailure final
{
public:
    enum class Kind { Busy, DiskFull, ReadOnly, Other };

    static Kind kindOf(const QSqlError &error);
    static QString text(Kind kind);
    static QString describe(const QSqlError &error) { return text(kindOf(error)); }

private:
    StoreFailure() = delete;
};
