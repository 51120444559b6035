#include "OptOutFilter.h"

#include "core/base/PhoneNumber.h"

OptOutFilter::OptOutFilter(QSqlDatabase db)
    : m_store(std::move(db))
{
}

void OptOutFilter::reload()
{
    // Taken before the read: a change made meanwhile is read again at the next lookup.
    const quint64 generation = OptOutStore::generation();
    const OptOutStore::Signature signature = m_store.signature();
    std::optional<QSet<QString>> numbers = m_store.numbers();
    // A list that cannot be read keeps the one read last; the next look tries again.
    if (!numbers)
        return;
    m_numbers = std::move(*numbers);
    m_signature = signature;
    m_generation = generation;
    m_loaded = true;
}

bool OptOutFilter::listed(const QString &number)
{
    if (!m_loaded || m_generation != OptOutStore::generation())
        reload();
    return !m_numbers.isEmpty() && m_numbers.contains(PhoneNumber::listKey(number));
}

void OptOutFilter::checkTable()
{
    if (!m_loaded || m_generation != OptOutStore::generation()) {
        reload();
        return;
    }
    const OptOutStore::Signature now = m_store.signature();
    if (now.count >= 0 && !(now == m_signature))
        reload();
}
