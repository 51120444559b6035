#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Removes from a list of recipients every number that ends in one of a few digit strings (the
// editor's "筛选过滤"): a pure decision over the numbers, so that the window only removes rows.
class NumberFilter final
{
public:
    static constexpr int MaxConditions = 5;
    static constexpr int MaxLength = 10;

    // Empty conditions are ignored; only the first five count.
    explicit NumberFilter(const QStringList &conditions);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    bool matches(const QString &number) const;
    // Indexes of the numbers to remove, in increasing order.
    QList<int> rowsToRemove(const QStringList &numbers) const;

private:
    QStringList m_conditions;
};
