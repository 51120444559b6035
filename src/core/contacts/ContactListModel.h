#pragma once

#include "ContactQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QVector>
#include <array>

// The address book's contact list. Loading reads only the IDs of the contacts the query finds (one
// query); the shown columns are read page by page as the view asks for them, so a list of 100,000
// contacts opens at once. In recipient-picker mode each row also carries whether its contact is in
// the recipient list.
class ContactListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        SexColumn, // "！": no text, the sex icon
        ViewColumn,
        NameColumn,
        DutyColumn,
        UnitColumn,
        PhoneColumn,
        FaxColumn,
        MobileColumn,
        EmailColumn,
        RemarkColumn,
        ColumnCount
    };
    Q_ENUM(Column)

    enum Role {
        IdRole = Qt::UserRole + 1,
        KeyRole, // "ID" + the contact's ID
        DirectoryRole, // UNIT_Relative
        SexRole, // the stored sex code
        MarkerRole, // Marker
    };

    enum class Marker { None, NotInList, InList };

    struct Row
    {
        qint64 id = 0;
        qint64 directory = 0;
        int sex = 0;
        std::array<QString, ColumnCount> cells; // SexColumn stays empty
    };

    explicit ContactListModel(QSqlDatabase db, QObject *parent = nullptr);

    void setOperator(qint64 operatorId) { m_operator = operatorId; }

    // Lists the contacts the query finds, in table order; the header sort is reset.
    void load(const ContactQuery &query);
    // Lists them again under the same query and sort (after a change elsewhere).
    void reload();
    void clear();
    const ContactQuery &query() const { return m_query; }

    static QString title(int column);
    // The Linker_Info column a list column shows (Sex for the icon column).
    static QString tableColumn(int column);

    // The header sort: by the column in the given order, then by ID.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    qint64 idAt(int row) const;
    int rowOfId(qint64 id) const;
    // The row's values (read from the table when not cached); an empty row past the end.
    Row rowAt(int row) const;
    const QVector<qint64> &ids() const { return m_ids; }

    // Takes rows out of the list (after the table changed).
    void removeIds(const QList<qint64> &ids);
    // Adds a contact saved meanwhile at the end of the list, whatever the list shows (a search it
    // would not meet included), so that the operator sees what was saved; nothing when listed.
    void appendId(qint64 id);
    // Reads one contact again (after it was edited); a contact that is gone leaves the list.
    void refreshRow(qint64 id);

    // Recipient-picker mode: every row shows whether its contact is in the recipient list.
    void setPicker(bool on);
    bool isPicker() const { return m_picker; }
    void setInList(qint64 id, bool inList);
    bool isInList(qint64 id) const { return m_inList.contains(id); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How many rows have been read so far, for tests and benchmarks.
    int cachedRows() const { return int(m_cache.size()); }

    static constexpr int PageSize = 200;

private:
    const Row *cached(int row) const;
    QList<Row> readRows(const QVector<qint64> &ids) const;
    void emitRowChanged(int row);

    QSqlDatabase m_db;
    qint64 m_operator = 0;
    ContactQuery m_query;
    QVector<qint64> m_ids;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_picker = false;
    QSet<qint64> m_inList;
    mutable QHash<qint64, Row> m_cache;
};
