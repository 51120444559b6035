#pragma once

#include "ConnectionGeneration.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// A statement compiled once, on first use, and run again and again with new values: for the
// statements a long-lived store object issues per event (the dispatcher's, per send result), where
// compiling each time would cost more than running it. A connection opened anew after it was lost
// (Reconnector) has none of its compiled statements any more: the statement is compiled again there.
class PreparedStatement final
{
    Q_DISABLE_COPY_MOVE(PreparedStatement)
public:
    PreparedStatement(QSqlDatabase db, QString sql);
    ~PreparedStatement();

    // Drops what every statement of the connection compiled, before the connection is opened anew:
    // a compiled statement dropped later would be dropped on the new connection, by its name,
    // which the new connection may have given to another statement already (and in the middle of
    // a transaction, that failure would undo it).
    static void releaseAll(const QString &connectionName);

    // The compiled statement, ready for binding; nullptr when it cannot be compiled (the connection
    // is not open, or a table is missing), in which case the next call tries again. A closed
    // connection is not asked at all, so an outage does not fill the log with warnings.
    QSqlQuery *query();
    // Runs it with the given values bound in order; false on an error (see lastError()).
    bool exec(std::initializer_list<QVariant> values);
    QString lastError() const;
    QSqlError lastSqlError() const;

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
    QString m_sql;
    const ConnectionGeneration::Counter *m_generation;
    quint64 m_preparedIn = 0;
    bool m_prepared = false;
};
