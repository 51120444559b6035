#pragma once

#include "PreparedStatement.h"

#include <QSqlDatabase>

// One transaction on a connection that rolls back unless committed, so every early return of an
// operation leaves the tables as they were. Transactions nest: an inner one joins the outer one,
// whose commit writes everything (and which rolls back if an inner one gave up). That lets a caller
// make several store operations one unit of work, for example one whole dispatcher event.
class SqlTransaction final
{
    Q_DISABLE_COPY_MOVE(SqlTransaction)
public:
    // BEGIN, COMMIT and ROLLBACK compiled once, for an owner that opens a transaction per event
    // (the dispatcher, per send result); without them each one is compiled anew.
    class Statements final
    {
        Q_DISABLE_COPY_MOVE(Statements)
    public:
        explicit Statements(QSqlDatabase db);

    private:
        friend class SqlTransaction;

        PreparedStatement m_begin;
        PreparedStatement m_commit;
        PreparedStatement m_rollback;
    };

    explicit SqlTransaction(QSqlDatabase db, Statements *statements = nullptr);
    ~SqlTransaction();

    bool isOpen() const { return m_open; }
    bool commit();

private:
    bool begin();
    bool commitOuter();
    void rollbackOuter();

    QSqlDatabase m_db;
    Statements *m_statements;
    bool m_open = false;
    bool m_outer = false;
};
