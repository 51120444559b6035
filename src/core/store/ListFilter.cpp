/*
 * Adds the optional user condition to folder queries; sql() and bind() both check active(), so the
 * placeholder is bound only when the clause is present.
 */
#include "ListFilter.h"

#include <QSqlQuery>
#include <QVariant>

QString ListFilter::sql(const QString &column) const
{
    return active() ? QStringLiteral(" and %1=:listFilterUser").arg(column) : QString();
}

void ListFilter::bind(QSqlQuery &query) const
{
    if (active())
        query.bindValue(QStringLiteral(":listFilterUser"), m_userId);
}
