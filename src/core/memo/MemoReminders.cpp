#include "MemoReminders.h"

#include "MemoFormat.h"
#include "MemoTable.h"

MemoReminders::MemoReminders(QSqlDatabase db, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
{
}

void MemoReminders::tick(const QDateTime &now)
{
    if (!m_last.isValid() || now < m_last) {
        // First tick, or the clock went back: start counting from here.
        m_last = now;
        return;
    }
    if (now == m_last)
        return;
    const QList<Memo> due = MemoTable(m_db).remindersDue(m_last, now);
    m_last = now;
    for (const Memo &memo : due)
        emit reminderDue(memo);
}

QString MemoReminders::title()
{
    return QStringLiteral("备忘提醒");
}

QString MemoReminders::message(const Memo &memo)
{
    QString text = QStringLiteral("%1 %2").arg(MemoFormat::editorTime(memo.start), memo.subject);
    if (!memo.linker.isEmpty())
        text += QStringLiteral("（%1）").arg(memo.linker);
    return text;
}
