#include "SqlTransaction.h"

#include <QHash>

namespace {

struct Nesting
{
    int depth = 0;
    bool failed = false;
};

// Per connection, on the thread that uses it.
QHash<QString, Nesting> &nesting()
{
    thread_local QHash<QString, Nesting> map;
    return map;
}

} // namespace

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    Nesting &n = nesting()[m_db.connectionName()];
    if (n.depth == 0) {
        if (!m_db.transaction())
            return;
        m_outer = true;
        n.failed = false;
    }
    ++n.depth;
    m_open = true;
}

SqlTransaction::~SqlTransaction()
{
    if (!m_open)
        return;
    Nesting &n = nesting()[m_db.connectionName()];
    --n.depth;
    if (m_outer)
        m_db.rollback();
    else
        n.failed = true;
}

bool SqlTransaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    Nesting &n = nesting()[m_db.connectionName()];
    --n.depth;
    if (!m_outer)
        return !n.failed;
    if (n.failed) {
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}
