#pragma once

#include <QSqlDatabase>
#include <QString>

// Makes a test database refuse writes the way users meet it, and take them again: another program
// holding the write lock (a backup, a second program), or a full disk (SQLite's page limit on the
// connection, with the free room of the file used up first).
class StoreFault final
{
    Q_DISABLE_COPY_MOVE(StoreFault)
public:
    enum class Kind { Locked, Full };

    // `db` is the connection under test; its busy wait is switched off so that a test never waits.
    StoreFault(QSqlDatabase db, QString file);
    ~StoreFault();

    bool start(Kind kind);
    void end();

private:
    QSqlDatabase m_db;
    QString m_file;
    QString m_lockConnection;
    bool m_full = false;
};
