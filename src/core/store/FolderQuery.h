#pragma once

#include "FolderRow.h"
#include "ListFilter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <vector>

class RowOrder;

// The queries behind the folders of the main window. A folder is read in two steps that never
// issue one query per message: the IDs of every row in the folder's order in one query (an index
// scan for the folders shown by time), and the shown columns of any set of rows, with their first
// number row, in one joined query.
class FolderQuery final
{
public:
    // Folders 1-4 are SJNote.Info_Sort; folder 5 is every deleted message.
    enum Folder : int { Inbox = 1, Pending = 2, Queue = 3, Sent = 4, Deleted = 5 };

    enum class SortField { ReadState, Party, Content, Priority, Validity, Free, User, Ratio };

    explicit FolderQuery(QSqlDatabase db);

    // The IDs of every message of the folder under the operator filter, in the folder's order: the
    // queue as the dispatcher works it (priority first, then oldest), every other folder by time
    // (SA_DateTime, then ID) in the given direction.
    QVector<qint64> ids(int folder, const ListFilter &filter, Qt::SortOrder timeOrder = Qt::DescendingOrder) const;
    // Whether the folder under the operator filter holds the message: the condition of ids(), so a
    // row added to a loaded list passes exactly what the load passed.
    bool holds(int folder, const ListFilter &filter, qint64 id) const;
    // SA_DateTime of one message as stored ("" when there is none).
    QString timeOf(qint64 id) const;

    // The shown columns of the given messages, in any order; IDs without a row are left out.
    QList<FolderRow> rows(const QVector<qint64> &ids) const;
    // Fills the delivery counts of the rows (FolderRow::delivered and reportsAsked) from their
    // recipients' reports: one query for all of them.
    void addDeliveries(QList<FolderRow> &rows) const;
    // Whether any device ever asked for a delivery report in this database.
    bool hasReports() const;

    // The rank of each shown row (rows knows which message each row shows) in a sort by one
    // column, comparing as the list compares its cells: numbers by value, texts as
    // QString::compare does. Equal cells rank equal and a lower rank sorts first; an empty text
    // ranks 0, and so does a row whose message the folder no longer holds. Read from indexes only,
    // without a QString per message.
    std::vector<qint64> sortRanks(int folder, const ListFilter &filter, SortField field, const RowOrder &rows) const;

    // "|" + name + "|" + number of the message's first number row for kind 2; "" otherwise.
    QString Accept_Sstr(int kind, qint64 rsId) const;

    static constexpr int PageSize = 100;

private:
    QString folderCondition(int folder, const ListFilter &filter) const;
    void bindFolder(class QSqlQuery &query, int folder, const ListFilter &filter) const;
    std::vector<qint64> numberRanks(
        int folder, const ListFilter &filter, const QString &expression, const RowOrder &rows) const;
    std::vector<qint64> textRanks(int folder, const ListFilter &filter, SortField field, const RowOrder &rows) const;
    // Runs the query of the messages' IDs and stored text bytes in the database's order of the texts.
    bool execTexts(class QSqlQuery &query, int folder, const ListFilter &filter, const QString &column) const;
    // Stored bytes of a text as the list reads them back.
    QString decoded(const QByteArray &bytes) const;

    QSqlDatabase m_db;
};
