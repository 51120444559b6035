#include "PreparedStatement.h"

#include <QSqlError>
#include <QVariant>

PreparedStatement::PreparedStatement(QSqlDatabase db, QString sql)
    : m_db(std::move(db))
    , m_query(m_db)
    , m_sql(std::move(sql))
    , m_generation(ConnectionGeneration::of(m_db.connectionName()))
{
}

QSqlQuery *PreparedStatement::query()
{
    if (!m_db.isOpen())
        return nullptr;
    const quint64 generation = m_generation->load(std::memory_order_acquire);
    if (m_prepared && generation != m_preparedIn) {
        // Compiled on the connection before it was reopened: the server does not know it any more.
        m_query = QSqlQuery(m_db);
        m_prepared = false;
    }
    if (!m_prepared) {
        m_preparedIn = generation;
        m_query.setForwardOnly(true);
        m_prepared = m_query.prepare(m_sql);
        if (!m_prepared)
            return nullptr;
    }
    return &m_query;
}

bool PreparedStatement::exec(std::initializer_list<QVariant> values)
{
    QSqlQuery *q = query();
    if (!q)
        return false;
    int position = 0;
    for (const QVariant &v : values)
        q->bindValue(position++, v);
    return q->exec();
}

QString PreparedStatement::lastError() const
{
    return m_query.lastError().text();
}

QSqlError PreparedStatement::lastSqlError() const
{
    return m_query.lastError();
}
