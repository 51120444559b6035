#include "MemoReminders.h"

#include "MemoFormat.h"
#include "MemoTable.h"
#include "core/base/IniFile.h"
#include "core/store/DbTime.h"

namespace {

const QString MarkSection = QStringLiteral("Reminders");
const QString MarkKey = QStringLiteral("Announced_Until");

} // namespace

MemoReminders::MemoReminders(QSqlDatabase db, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
{
}

void MemoReminders::tick(const QDateTime &now)
{
    if (!m_last.isValid()) {
        // First tick: go on from where the last run stopped announcing; without a mark (or with
        // one ahead of the clock) start counting from here.
        const QDateTime mark = readMark();
        if (!mark.isValid() || mark >= now) {
            m_last = now;
            writeMark(now);
            return;
        }
        m_last = mark;
    }
    if (now < m_last) {
        // The clock went back: start counting from here.
        m_last = now;
        writeMark(now);
        return;
    }
    if (now == m_last)
        return;
    const QList<Memo> due = MemoTable(m_db).remindersDue(m_last, now);
    m_last = now;
    // Marked before they are announced: a reminder is shown at most once, even after a crash.
    if (!due.isEmpty())
        writeMark(now);
    for (const Memo &memo : due)
        emit reminderDue(memo);
}

QDateTime MemoReminders::readMark() const
{
    if (m_markFile.isEmpty())
        return QDateTime();
    return DbTime::fromText(IniFile::ReadIniValue(MarkSection, MarkKey, m_markFile));
}

void MemoReminders::writeMark(const QDateTime &moment) const
{
    if (!m_markFile.isEmpty())
        IniFile::WriteIniValue(MarkSection, MarkKey, DbTime::toText(moment), m_markFile);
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
