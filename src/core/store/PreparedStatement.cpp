/*
 * Holds one compiled statement per object and compiles it again when the connection's generation
 * counter shows the connection was reopened. A registry of live statements for all threads, keyed
 * by connection name, lets releaseAll() drop a connection's compiled queries before that
 * connection is opened anew.
 */
#include "PreparedStatement.h"

#include <QMultiHash>
#include <QMutex>
#include <QSqlError>
#include <QVariant>

namespace {

// Every statement by its connection's name. Statements live in the thread of their connection,
// but the list is one for all threads.
QMutex registryMutex;
// Filled by the constructor and emptied by the destructor, both under registryMutex.
QMultiHash<QString, PreparedStatement *> &registry()
{
    static QMultiHash<QString, PreparedStatement *> statements;
    return statements;
}

} // namespace

PreparedStatement::PreparedStatement(QSqlDatabase db, QString sql)
    : m_db(std::move(db))
    , m_query(m_db)
    , m_sql(std::move(sql))
    , m_generation(ConnectionGeneration::of(m_db.connectionName()))
{
    QMutexLocker lock(&registryMutex);
    registry().insert(m_db.connectionName(), this);
}

PreparedStatement::~PreparedStatement()
{
    QMutexLocker lock(&registryMutex);
    registry().remove(m_db.connectionName(), this);
}

void PreparedStatement::releaseAll(const QString &connectionName)
{
    QMutexLocker lock(&registryMutex);
    const QList<PreparedStatement *> statements = registry().values(connectionName);
    for (PreparedStatement *statement : statements) {
        // Assigning a fresh QSqlQuery drops the old compiled statement now, while the old
        // connection is still in place. m_prepared false makes the next query() compile again.
        statement->m_query = QSqlQuery(statement->m_db);
        statement->m_prepared = false;
    }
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
        // Records the generation this compile belongs to; once the counter moves past it, the next
        // call compiles again.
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
    // Values are bound by position starting at 0, in the order they are given.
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
