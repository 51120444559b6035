#include "NumberCursor.h"

namespace {
constexpr int BatchSize = 64;
}

NumberCursor::NumberCursor(DispatchStore *store, qint64 messageId, MessageCodes::NumberGroup group)
    : m_store(store)
    , m_messageId(messageId)
    , m_group(group)
{
}

bool NumberCursor::fetch()
{
    // A batch that cannot be read counts as the end.
    m_rows = m_store->waitingNumbers(m_messageId, m_group, m_afterId, BatchSize);
    m_next = 0;
    if (!m_rows.isEmpty())
        m_afterId = m_rows.last().id;
    return !m_rows.isEmpty();
}

bool NumberCursor::atEnd()
{
    if (!m_store || m_messageId <= 0)
        return true;
    if (m_next < m_rows.size())
        return false;
    if (m_exhausted)
        return true;
    if (fetch())
        return false;
    m_exhausted = true;
    return true;
}

bool NumberCursor::take(Row &row)
{
    while (!atEnd()) {
        // Read through at(): the dispatcher keeps a copy of its cursors for the length of an event,
        // and writing access would copy the whole batch.
        switch (m_store->claim(m_rows.at(m_next).id)) {
        case DispatchStore::Claim::Claimed:
            row = m_rows.at(m_next++);
            return true;
        case DispatchStore::Claim::Taken:
            ++m_next;
            break;
        case DispatchStore::Claim::Failed:
            return false;
        }
    }
    return false;
}

void NumberCursor::requery()
{
    m_rows.clear();
    m_next = 0;
    m_afterId = 0;
    m_exhausted = false;
}
