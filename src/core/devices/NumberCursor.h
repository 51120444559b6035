#pragma once

#include "core/store/DispatchStore.h"

#include <QList>

// The waiting numbers of one network group of one queued message, in table order. Rows are read a
// few dozen at a time through the dispatch index; a number is only ever handed out after the store
// has claimed it (waiting → with a device), so a stale row is skipped, never sent twice.
class NumberCursor final
{
public:
    using Row = DispatchStore::Number;

    NumberCursor() = default;
    NumberCursor(DispatchStore *store, qint64 messageId, MessageCodes::NumberGroup group);

    // True when no waiting number is left; reads the next rows when the buffer ran empty.
    bool atEnd();
    // Claims and returns the next waiting number; false when none is left, or when the claim could
    // not be written (the row stays next in line for a later try).
    bool take(Row &row);
    // Forgets what was read, so the next look reads the table again (a number came back).
    void requery();

private:
    bool fetch();

    DispatchStore *m_store = nullptr;
    qint64 m_messageId = 0;
    MessageCodes::NumberGroup m_group = MessageCodes::NumberGroup::Mobile;
    QList<Row> m_rows;
    qsizetype m_next = 0;
    qint64 m_afterId = 0; // rows up to here were read already
    bool m_exhausted = false;
};
