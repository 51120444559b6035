#pragma once

#include "FolderRow.h"
#include "ListFilter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The queries behind the folders of the main window. A folder is read in two steps that never
// issue one query per message: the IDs of every row in the folder's order in one query (an index
// scan for the folders shown by time), and the shown columns of any set of rows, with their first
// number row, in one joined query.
class FolderQuery final
{
public:
    // Folders 1-4 are SJNote.Info_Sort; folder 5 is every deleted message.
    enum Folder : int { Inbox = 1, Pending = 2, Queue = 3, Sent = 4, Deleted = 5 };

    // What a sort by one column compares: a number, or a text.
    struct SortKey
    {
        qint64 id = 0;
        qint64 number = 0;
        QString text;
    };
    enum class SortField { ReadState, Party, Content, Priority, Validity, Free, User, Ratio };

    explicit FolderQuery(QSqlDatabase db);

    // The IDs of every message of the folder under the operator filter, in the folder's order: the
    // queue as the dispatcher works it (priority first, then oldest), every other folder by time
    // (SA_DateTime, then ID) in the given direction.
    QVector<qint64> ids(int folder, const ListFilter &filter, Qt::SortOrder timeOrder = Qt::DescendingOrder) const;
    // SA_DateTime of one message as stored ("" when there is none).
    QString timeOf(qint64 id) const;

    // The shown columns of the given messages, in any order; IDs without a row are left out.
    QList<FolderRow> rows(const QVector<qint64> &ids) const;

    // One sort key per message of the folder, in ID order.
    QVector<SortKey> sortKeys(int folder, const ListFilter &filter, SortField field) const;

    // "|" + name + "|" + number of the message's first number row for kind 2; "" otherwise.
    QString Accept_Sstr(int kind, qint64 rsId) const;

    static constexpr int PageSize = 100;

private:
    QString folderCondition(int folder, const ListFilter &filter) const;
    void bindFolder(class QSqlQuery &query, int folder, const ListFilter &filter) const;

    QSqlDatabase m_db;
};
