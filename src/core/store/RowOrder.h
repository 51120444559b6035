#pragma once

#include <QHash>
#include <QVector>
#include <Qt>
#include <vector>

// The shown order of a folder list's messages and the orders a header click makes of it. A new
// order is given as the new row of each present row. Every step is linear in the number of rows:
// a million rows take milliseconds.
class RowOrder final
{
public:
    explicit RowOrder(const QVector<qint64> &ids);

    size_t size() const { return size_t(m_ids.size()); }
    // The row that shows the message, or -1.
    int rowOf(qint64 id) const;

    // The new rows in the order of the ranks (rank[row]; a row without one ranks 0), ties keeping
    // their present order.
    std::vector<int> byRank(const std::vector<qint64> &rank, Qt::SortOrder order) const;

    // The new rows with the listed messages first, in the list's order, then the messages the list
    // lacks in their present order; listed messages that are not shown are left out.
    std::vector<int> byList(const QVector<qint64> &ids) const;

private:
    QVector<qint64> m_ids;
    // Row by message ID: a table from the lowest ID when the IDs are dense enough, else a hash.
    qint64 m_lowest = 0;
    QVector<int> m_table;
    QHash<qint64, int> m_hash;
};
