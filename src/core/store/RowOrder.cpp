/*
 * Maps message IDs to their shown rows and computes new row orders as a permutation: newRow[row]
 * is where each present row goes. Lookups use a flat table indexed from the lowest ID when the IDs
 * are close together, and a hash otherwise. byRank() sorts stably by per-row ranks, with a
 * counting sort when the ranks are narrow. byList() puts listed messages first.
 */
#include "RowOrder.h"

#include <algorithm>
#include <numeric>

RowOrder::RowOrder(const QVector<qint64> &ids)
    : m_ids(ids)
{
    if (ids.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(ids.cbegin(), ids.cend());
    // Unsigned arithmetic keeps extreme IDs from overflowing; with 1000 IDs, the table is used
    // while the span is below 5024.
    const quint64 span = quint64(*highest) - quint64(*lowest);
    if (span < quint64(ids.size()) * 4 + 1024) {
        m_lowest = *lowest;
        // -1 marks slots of IDs that are not shown; with duplicate IDs the later row wins, in both
        // the table and the hash.
        m_table.fill(-1, qsizetype(span) + 1);
        for (int row = 0; row < ids.size(); ++row)
            m_table[ids.at(row) - m_lowest] = row;
    } else {
        m_hash.reserve(ids.size());
        for (int row = 0; row < ids.size(); ++row)
            m_hash.insert(ids.at(row), row);
    }
}

int RowOrder::rowOf(qint64 id) const
{
    if (m_table.isEmpty())
        return m_hash.value(id, -1);
    // IDs below the lowest wrap to huge unsigned values, so one comparison rejects IDs on either
    // side of the table.
    const quint64 at = quint64(id) - quint64(m_lowest);
    return at < quint64(m_table.size()) ? m_table.at(qsizetype(at)) : -1;
}

std::vector<int> RowOrder::byRank(const std::vector<qint64> &ranks, Qt::SortOrder order) const
{
    const size_t count = size();
    // Missing ranks are filled with 0, and extra ranks are cut off, before the real work.
    if (ranks.size() != count) {
        std::vector<qint64> padded = ranks;
        padded.resize(count, 0);
        return byRank(padded, order);
    }
    const std::vector<qint64> &rank = ranks;
    std::vector<int> newRow(count);
    if (count == 0)
        return newRow;
    const bool ascending = order == Qt::AscendingOrder;
    const auto [lowest, highest] = std::minmax_element(rank.cbegin(), rank.cend());
    const quint64 span = quint64(*highest) - quint64(*lowest);
    // Widely spread ranks use a stable sort of the row indexes, and newRow is its inverse.
    if (span > count * 2 + 65536) {
        std::vector<int> sorted(count);
        std::iota(sorted.begin(), sorted.end(), 0);
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return ascending ? rank[size_t(a)] < rank[size_t(b)] : rank[size_t(a)] > rank[size_t(b)];
        });
        for (size_t i = 0; i < count; ++i)
            newRow[size_t(sorted[i])] = int(i);
        return newRow;
    }
    // Counting sort: stable, and linear for ranks in a narrow range (which dense ranks and the
    // small numbers of the list always are).
    const qint64 low = *lowest;
    const qint64 high = *highest;
    // Descending order maps the highest rank to bucket 0, so the same ascending counting serves
    // both orders.
    auto bucket = [&](qint64 r) { return size_t(ascending ? r - low : high - r); };
    // The counts are shifted by one so that the prefix sums give each bucket's first new row. For
    // ranks {3,1,3} ascending, the buckets are 2,0,2 and the starts are [0,1,1,3], which gives
    // newRow = [1,0,2].
    std::vector<int> start(size_t(span) + 2, 0);
    for (qint64 r : rank)
        ++start[bucket(r) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    for (size_t row = 0; row < count; ++row)
        newRow[row] = start[bucket(rank[row])]++;
    return newRow;
}

std::vector<int> RowOrder::byList(const QVector<qint64> &ids) const
{
    const size_t count = size();
    std::vector<int> newRow(count, -1);
    int next = 0;
    for (qint64 id : ids) {
        const int row = rowOf(id);
        // IDs that are not shown are skipped, and an ID listed twice counts only at its first
        // place.
        if (row >= 0 && newRow[size_t(row)] < 0)
            newRow[size_t(row)] = next++;
    }
    for (size_t row = 0; row < count; ++row) {
        if (newRow[row] < 0)
            newRow[row] = next++;
    }
    return newRow;
}
