/*
 * Collects the replaced database's notices by ID, then walks the restored database's open notices
 * and marks there the ones that count as sent.
 */
#include "RestoredMemoNotices.h"

#include "MemoLead.h"
#include "core/store/ScheduleStore.h"

#include <QHash>

bool RestoredMemoNotices::keepSent(QSqlDatabase replaced, QSqlDatabase restored, const QDateTime &now, QString *error)
{
    QHash<qint64, ScheduleStore::MemoNotice> known;
    for (const ScheduleStore::MemoNotice &notice : ScheduleStore(replaced).memoNotices())
        known.insert(notice.id, notice);
    ScheduleStore store(restored);
    for (const ScheduleStore::MemoNotice &notice : store.openMemoNotices()) {
        const auto before = known.constFind(notice.id);
        const QDateTime due = MemoLead::dueAt(notice.startTime, notice.leadCode);
        // A notice the replaced database holds unchanged keeps that database's sent flag. Any
        // other notice counts as sent when its due moment is valid and not after now.
        const bool sent
            = before != known.cend() && before->sameNotice(notice) ? before->sent : due.isValid() && due <= now;
        // Stops at the first mark that fails; marks already written stay.
        if (sent && !store.markMemoNoticeSent(notice.id)) {
            if (error)
                *error = store.lastError();
            return false;
        }
    }
    return true;
}
