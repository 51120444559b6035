#include "SqlTransaction.h"

#include "SqlDialect.h"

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

SqlTransaction::Statements::Statements(QSqlDatabase db)
    : m_begin(db, QStringLiteral("BEGIN"))
    , m_commit(db, QStringLiteral("COMMIT"))
    , m_rollback(db, QStringLiteral("ROLLBACK"))
{
}

SqlTransaction::SqlTransaction(QSqlDatabase db, Statements *statements)
    : m_db(std::move(db))
    // Where the engine cannot compile BEGIN and COMMIT, the driver's own calls do the same.
    , m_statements(SqlDialect::preparesTransactionControl(SqlDialect::engineOf(m_db)) ? statements : nullptr)
{
    Nesting &n = nesting()[m_db.connectionName()];
    if (n.depth == 0) {
        if (!begin())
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
        rollbackOuter();
    else
        n.failed = true;
}

bool SqlTransaction::begin()
{
    return m_statements ? m_statements->m_begin.exec({}) : m_db.transaction();
}

bool SqlTransaction::commitOuter()
{
    return m_statements ? m_statements->m_commit.exec({}) : m_db.commit();
}

void SqlTransaction::rollbackOuter()
{
    if (m_statements)
        m_statements->m_rollback.exec({});
    else
        m_db.rollback();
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
        rollbackOuter();
        return false;
    }
    if (commitOuter())
        return true;
    // A commit that failed (the file locked by another program past the wait) leaves the
    // transaction open; end it, so the next event starts from what is on disk.
    rollbackOuter();
    return false;
}
