#pragma once

#include <QSqlDatabase>
#include <QString>

// Creates and upgrades the tables of SMSdb.mdb. The version lives in the database itself; every
// table any window needs exists from version 1 on, so windows never migrate anything.
class Schema final
{
public:
    static constexpr int Version = 6;
    static inline const QString SuperUserName = QStringLiteral("系统管理员");
    // The characters a recipient's name (NUM_INFO.Client_Name) holds; PostgreSQL refuses a longer
    // one, SQLite would keep it.
    static constexpr int RecipientNameChars = 50;

    // Brings the database to the current version inside one transaction. False with a reason when
    // the database is newer than this program or a statement fails (nothing is then changed).
    static bool ensure(QSqlDatabase db, QString *error = nullptr);
    // Whether the database is empty or one of ours this program can use, without changing it.
    static bool check(QSqlDatabase db, QString *error = nullptr);

    // The stored schema version; -1 when it cannot be read (`error` says why).
    static int version(QSqlDatabase db, QString *error = nullptr);
    // The columns of the address book table (Linker_Info) as the program names them: PostgreSQL
    // reports every name in lower case.
    static QStringList contactColumns();

private:
    Schema() = delete;
};
