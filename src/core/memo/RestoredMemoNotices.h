#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Memo notices after an older copy of the data replaced the database. The copy does not know
// which notices went out since it was taken; left as it says, the scheduler would send them a
// second time. What the database being replaced says about a notice is kept: a notice it still
// waits for waits, one it sent stays sent. A notice it does not hold as it is in the copy (the memo
// was deleted or its notice changed since) counts as sent when it was due by `now`: the scheduler
// sends a due notice within a second, so the replaced database dealt with it, one way or another.
// A notice that is still ahead goes out at its time.
class RestoredMemoNotices final
{
public:
    // Marks in `restored` the notices that count as sent; false with the reason when a mark could
    // not be written.
    static bool keepSent(QSqlDatabase replaced, QSqlDatabase restored, const QDateTime &now, QString *error = nullptr);

private:
    RestoredMemoNotices() = delete;
};
