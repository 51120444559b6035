#include "ContactRemoval.h"

#include "ContactTables.h"
#include "core/store/SqlTransaction.h"

#include <QSqlError>

ContactRemoval::Result ContactRemoval::remove(QSqlDatabase db, const QList<qint64> &ids, qint64 operatorId)
{
    Result result;
    SqlTransaction tx(db);
    for (qint64 id : ids) {
        ContactTables tables(db); // one per row: its last error is this row's
        if (tables.deleteContact(id, operatorId) || tables.lastError().isEmpty()) {
            result.gone << id; // deleted now, or no longer there to delete
        } else {
            ++result.failed;
            result.reason = tables.lastError();
        }
    }
    if (!tx.commit()) {
        result.failed += int(result.gone.size());
        result.gone.clear();
        result.reason = db.lastError().text();
    }
    return result;
}
