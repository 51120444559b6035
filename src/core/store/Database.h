#pragma once

#include <QSqlDatabase>
#include <QString>

// The one database connection of the program, on AppFolder/SMSdb.mdb (an SQLite file despite its
// name). Opening creates the schema in a new file and upgrades an older one; a file that is not a
// database, or cannot be read, is left untouched and the reason is returned for the user.
class Database final
{
public:
    static inline const QString FileName = QStringLiteral("SMSdb.mdb");
    static inline const QString DefaultConnection = QStringLiteral("smsdb");

    // Returns an open connection, or an invalid/closed one with `error` naming the file and reason.
    static QSqlDatabase open(
        const QString &file, QString *error = nullptr, const QString &connectionName = DefaultConnection);
    static void close(const QString &connectionName = DefaultConnection);

    // "SQLite format 3" header check, done before the driver touches the file.
    static bool looksLikeSqlite(const QString &file, QString *reason = nullptr);

private:
    Database() = delete;
};
