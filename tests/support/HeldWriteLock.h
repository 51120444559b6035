#pragma once

#include "core/base/AppFolder.h"
#include "core/store/Database.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Another program holding the SQLite database's write lock (a backup tool, a second program on the
// same file): a connection of its own inside BEGIN IMMEDIATE until the object goes.
class HeldWriteLock final
{
public:
    explicit HeldWriteLock(const AppFolder &folder)
    {
        QString error;
        QSqlDatabase db = Database::openConfigured(folder, &error, Name);
        m_held = db.isOpen() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~HeldWriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(Name, false);
            if (m_held)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        Database::close(Name);
    }
    Q_DISABLE_COPY_MOVE(HeldWriteLock)

    bool held() const { return m_held; }

private:
    static inline const QString Name = QStringLiteral("held-write-lock");
    bool m_held = false;
};
