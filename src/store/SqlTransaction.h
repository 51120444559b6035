#pragma once

#include <QSqlDatabase>

// One transaction on a connection that rolls back unless committed, so every early return of an
// operation leaves the tables as they were.
class SqlTransaction final
{
    Q_DISABLE_COPY_MOVE(SqlTransaction)
public:
    explicit SqlTransaction(QSqlDatabase db)
        : m_db(std::move(db))
        , m_open(m_db.transaction())
    {
    }
    ~SqlTransaction()
    {
        if (m_open)
            m_db.rollback();
    }

    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return m_db.commit();
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};
