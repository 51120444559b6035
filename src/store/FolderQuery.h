#pragma once

#include "FolderRow.h"
#include "ListFilter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The queries behind the folders of the main window. A folder is read in two steps that never
// issue one query per message: the keys of every row (ID and time) in one query, and the shown
// columns of any set of rows, with their first number row, in one joined query.
class FolderQuery final
{
public:
    // Folders 1-4 are SJNote.Info_Sort; folder 5 is every deleted message.
    enum Folder : int { Inbox = 1, Pending = 2, Queue = 3, Sent = 4, Deleted = 5 };

    struct Key
    {
        qint64 id = 0;
        qint64 time = 0; // SA_DateTime packed as yyyyMMddHHmmss
    };

    // What a sort by one column compares: a number, or a text.
    struct SortKey
    {
        qint64 id = 0;
        qint64 number = 0;
        QString text;
    };
    enum class SortField { ReadState, Party, Content, Priority, Validity, Free, User, Ratio };

    explicit FolderQuery(QSqlDatabase db);

    // Keys of every message of the folder under the operator filter. The queue comes in the
    // dispatcher's order (priority first, then oldest); other folders in ID order.
    QVector<Key> keys(int folder, const ListFilter &filter) const;

    // The shown columns of the given messages, in any order; IDs without a row are left out.
    QList<FolderRow> rows(const QVector<qint64> &ids) const;

    // One sort key per message of the folder, in ID order.
    QVector<SortKey> sortKeys(int folder, const ListFilter &filter, SortField field) const;

    // "|" + name + "|" + number of the message's first number row for kind 2; "" otherwise.
    QString Accept_Sstr(int kind, qint64 rsId) const;

    // "2005-03-12 14:05:09" → 20050312140509; anything unreadable → 0. Orders like the moments.
    static qint64 packTime(const QString &stored);

    static constexpr int PageSize = 100;

private:
    QString folderCondition(int folder, const ListFilter &filter) const;
    void bindFolder(class QSqlQuery &query, int folder, const ListFilter &filter) const;

    QSqlDatabase m_db;
};
