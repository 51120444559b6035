#pragma once

#include <QSqlDatabase>

// One transaction on a connection that rolls back unless committed, so every early return of an
// operation leaves the tables as they were. Transactions nest: an inner one joins the outer one,
// whose commit writes everything (and which rolls back if an inner one gave up). That lets a caller
// make several store operations one unit of work, for example one whole dispatcher event.
class SqlTransaction final
{
    Q_DISABLE_COPY_MOVE(SqlTransaction)
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();

    bool isOpen() const { return m_open; }
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_outer = false;
};
