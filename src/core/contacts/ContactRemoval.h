#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Deletes a selection of contacts in one commit; a contact that cannot go does not stop the
// others, and one that is already gone counts as deleted.
class ContactRemoval final
{
public:
    struct Result
    {
        QList<qint64> gone;
        int failed = 0;
        QString reason; // why the last failure happened
    };

    static Result remove(QSqlDatabase db, const QList<qint64> &ids, qint64 operatorId);

private:
    ContactRemoval() = delete;
};
