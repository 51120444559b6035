#pragma once

#include "FolderQuery.h"
#include "FolderRow.h"
#include "ListFilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <optional>
#include <vector>

class RowOrder;

// The message list of one folder. Loading reads only the IDs of its rows in the folder's order
// (one query); the shown columns are read page by page, as the view asks for them, with one joined
// query per page, so a folder of a million messages shows at once. Rows carry the texts, hidden
// values, icon numbers and tags of the folder's row format.
class FolderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        IconColumn,
        PartyColumn,
        ContentColumn,
        TimeColumn,
        PriorityColumn,
        ValidityColumn,
        FreeColumn,
        UserColumn,
        RatioColumn,
        DeliveryColumn // sent messages: recipients delivered of those a report was asked for
    };
    Q_ENUM(Column)

    enum Role {
        HiddenRole = Qt::UserRole + 1, // the cell's hidden value (text; empty when it has none)
        IconRole, // column 0: the row's status icon number; "免": 10 ordinary, 11 flash
        RowTagRole, // Info_Read_State
        KeyRole, // "ID" + the message ID
        IdRole,
    };

    explicit FolderModel(QSqlDatabase db, QObject *parent = nullptr);

    // Runs the folder query and shows the rows in the folder's order: the queue in the
    // dispatcher's order, every other folder newest first.
    void load(int folder, const ListFilter &filter);
    void clear();

    int folder() const { return m_folder; }
    const QVector<Column> &columns() const { return m_columns; }
    Column columnKind(int section) const;
    int sectionOf(Column column) const;
    static QString title(int folder, Column column);
    static bool isCentred(Column column);

    // The queue keeps the dispatcher's order; header clicks do not reorder it.
    bool isSortable() const { return m_folder != FolderQuery::Queue && m_folder != 0; }
    // The delivery counts are added up per page from the recipients, so no index can sort them.
    static bool sortsBy(Column column) { return column != DeliveryColumn; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    qint64 idAt(int row) const;
    int rowOfId(qint64 id) const;
    // The last row holding any of these messages, -1 when none is listed; one pass over the list
    // however many IDs are given.
    int lastRowOf(const QList<qint64> &ids) const;
    std::optional<FolderRow> rowAt(int row) const;

    // Puts the message into the shown list when the shown folder, under the filter it was loaded
    // with, holds it: at its place in a list sorted by time, at the top of a list sorted
    // otherwise, at the end of the queue. Returns the row, or -1.
    int addRow(qint64 id);
    // Reads a shown row again (its counters or state changed).
    void refreshRow(qint64 id);
    void removeId(qint64 id);
    // Removes many rows in one pass (a folder command on thousands of selected rows).
    void removeIds(const QList<qint64> &ids);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Texts, hidden values and icons of a row in the given folder's format.
    static QString cellText(int folder, Column column, const FolderRow &row);
    static QString hiddenValue(int folder, Column column, const FolderRow &row);
    static int rowIcon(int folder, const FolderRow &row);
    // When a timed pending message goes and whether it goes again every day, in words ("" for a
    // message that is not timed): the preview and the row's status icon say it.
    static QString dueNote(const FolderRow &row);

    // How many rows have been read so far (the page cache), for tests and benchmarks.
    int cachedRows() const { return int(m_cache.size()); }

private:
    const FolderRow *cached(int row) const;
    static FolderQuery::SortField sortField(Column column);
    // The new row of each present row in a sort by the column.
    std::vector<int> sortedRows(const RowOrder &present, Column column, Qt::SortOrder order) const;
    // Where a message with this time goes in a list shown by time.
    int timePosition(qint64 id, const QString &time) const;

    FolderQuery m_query;
    ListFilter m_filter;
    int m_folder = 0;
    QVector<Column> m_columns;
    QVector<qint64> m_ids; // the shown order
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    mutable QHash<qint64, FolderRow> m_cache;
};
