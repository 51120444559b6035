#include "NumberCursor.h"

#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
constexpr int BatchSize = 64;
}

NumberCursor::NumberCursor(QSqlDatabase db, qint64 messageId, Group group)
    : m_db(std::move(db)), m_messageId(messageId), m_group(group)
{
}

bool NumberCursor::fetch()
{
    m_rows.clear();
    m_next = 0;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString typeCondition = m_group == Other ? QStringLiteral("NO_Type>=4") : QStringLiteral("NO_Type=?");
    q.prepare(QStringLiteral("SELECT ID, Client_Name, HandSet_NO, Kidney_SMS FROM NUM_INFO"
                             " WHERE NO_Relation=? AND SMS_State=? AND %1 AND ID>? ORDER BY ID LIMIT %2")
                      .arg(typeCondition)
                      .arg(BatchSize));
    q.addBindValue(m_messageId);
    q.addBindValue(int(MessageCodes::Waiting));
    if (m_group != Other) {
        static const int types[] = { MessageCodes::MobileGsm, MessageCodes::UnicomGsm, MessageCodes::UnicomCdma };
        q.addBindValue(types[m_group]);
    }
    q.addBindValue(m_afterId);
    // A cursor that cannot be read counts as at end.
    if (!q.exec())
        return false;
    while (q.next()) {
        m_rows.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString() });
    }
    if (!m_rows.isEmpty())
        m_afterId = m_rows.last().id;
    return !m_rows.isEmpty();
}

bool NumberCursor::atEnd()
{
    if (m_messageId <= 0)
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
        row = m_rows[m_next++];
        if (MessageStore(m_db).claimNumber(row.id))
            return true;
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
