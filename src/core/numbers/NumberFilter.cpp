/*
 * Keeps up to five trimmed, non-empty endings and marks every number whose trimmed text ends in
 * any of them.
 */
#include "NumberFilter.h"

NumberFilter::NumberFilter(const QStringList &conditions)
{
    // The first five are taken before blanks drop out, so a sixth non-empty condition is ignored
    // even when earlier ones are blank.
    for (const QString &condition : conditions.mid(0, MaxConditions)) {
        const QString text = condition.trimmed();
        if (!text.isEmpty())
            m_conditions.append(text);
    }
}

bool NumberFilter::matches(const QString &number) const
{
    const QString trimmed = number.trimmed();
    for (const QString &condition : m_conditions)
        if (trimmed.endsWith(condition))
            return true;
    return false;
}

QList<int> NumberFilter::rowsToRemove(const QStringList &numbers) const
{
    QList<int> rows;
    if (isEmpty())
        return rows;
    for (int i = 0; i < numbers.size(); ++i)
        if (matches(numbers.at(i)))
            rows.append(i);
    return rows;
}
