/*
 * Backs the contact list view with a vector of contact IDs and a cache of row values that is
 * filled only as rows are asked for. load, reload and sort ask ContactQuery for the ordered IDs
 * inside a model reset or layout change. data answers the ID, key and marker roles from the ID
 * alone and reads the shown values through cached, which fetches the whole page around the asked
 * row in one IN query. removeIds, appendId and refreshRow keep m_ids and m_cache in step after
 * edits, and the picker flag together with m_inList decides the marker on the view column.
 */
#include "ContactListModel.h"

#include "ContactTables.h"

#include <QSqlQuery>

namespace {

// Once the cache holds more than this many rows, it is emptied before the next page is read, so it
// stays near this limit plus one page (6000 + 200 rows) however far the view scrolls.
constexpr int kCacheLimit = 6000;

// The shown columns after ID, UNIT_Relative and Sex, in list order from 显示 on.
const std::array<const char *, ContactListModel::ColumnCount> kTableColumns { "Sex", "Link_View", "Link_men",
    "Yehu_Duty", "Yehu_Unit", "Link_Tel1", "Fax", "Link_Tel", "Email1", "Remark" };

// Header captions indexed by Column; the first one heads the sex icon column.
const std::array<const char16_t *, ContactListModel::ColumnCount> kTitles { u"！", u"显示", u"联系人", u"职务",
    u"单位名称", u"电话", u"传真", u"手机", u"电子邮件", u"备注" };

} // namespace

ContactListModel::ContactListModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{
}

// Clears the header sort together with the query, so the IDs are asked for with no sort column and
// come back in ID order.
void ContactListModel::load(const ContactQuery &query)
{
    beginResetModel();
    m_query = query;
    m_cache.clear();
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_ids = m_query.ids(m_db, m_operator);
    endResetModel();
}

void ContactListModel::reload()
{
    beginResetModel();
    m_cache.clear();
    // Keeps the current header sort; with no sort column an empty name is passed, which
    // ContactQuery::ids turns into plain ID order.
    m_ids = m_query.ids(m_db, m_operator, m_sortColumn < 0 ? QString() : tableColumn(m_sortColumn), m_sortOrder);
    endResetModel();
}

void ContactListModel::clear()
{
    beginResetModel();
    m_query = ContactQuery();
    m_ids.clear();
    m_cache.clear();
    m_sortColumn = -1;
    endResetModel();
}

QString ContactListModel::title(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf16(kTitles.at(column)) : QString();
}

QString ContactListModel::tableColumn(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kTableColumns.at(column)) : QString();
}

// Sorts by running the query again with an ORDER BY on the column's table column, not in memory.
// Persistent indexes such as the selection are remembered by contact ID before m_ids is replaced,
// then moved to that ID's new row; an ID the new list lacks gets an invalid index.
void ContactListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<qint64> keptIds;
    keptIds.reserve(before.size());
    for (const QModelIndex &index : before)
        keptIds.append(idAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    m_ids = m_query.ids(m_db, m_operator, tableColumn(column), order);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = rowOfId(keptIds.at(i));
        after.append(row < 0 ? QModelIndex() : index(row, before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

qint64 ContactListModel::idAt(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0;
}

int ContactListModel::rowOfId(qint64 id) const
{
    // A linear search over m_ids; -1 when the ID is not listed.
    return int(m_ids.indexOf(id));
}

ContactListModel::Row ContactListModel::rowAt(int row) const
{
    const Row *r = cached(row);
    return r ? *r : Row();
}

void ContactListModel::appendId(qint64 id)
{
    // An ID that is already listed is ignored, so a contact never appears twice.
    if (m_ids.contains(id))
        return;
    const int row = int(m_ids.size());
    beginInsertRows(QModelIndex(), row, row);
    m_ids.append(id);
    endInsertRows();
}

void ContactListModel::removeIds(const QList<qint64> &ids)
{
    const QSet<qint64> gone(ids.cbegin(), ids.cend());
    // From the end, so that each removal keeps the rows before it where they are; runs of
    // neighbouring rows go in one step.
    int row = int(m_ids.size()) - 1;
    while (row >= 0) {
        if (!gone.contains(m_ids.at(row))) {
            --row;
            continue;
        }
        // Walks back over the whole run of removed IDs, so that when the IDs at rows 4, 5 and 6
        // go, rows 4 to 6 are removed with a single begin/endRemoveRows pair.
        int first = row;
        while (first > 0 && gone.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        for (int r = first; r <= row; ++r)
            m_cache.remove(m_ids.at(r));
        m_ids.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Picker membership is dropped for every given ID, whether or not it was listed.
    for (qint64 id : ids)
        m_inList.remove(id);
}

void ContactListModel::refreshRow(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return;
    // An empty result means the contact no longer has UNIT_list 0, is gone, or the read failed; in
    // each case its row leaves the list.
    const QList<Row> fresh = readRows({ id });
    if (fresh.isEmpty()) {
        removeIds({ id });
        return;
    }
    m_cache.insert(id, fresh.first());
    emitRowChanged(row);
}

// Only the view column's decoration and marker roles are announced as changed, across every row.
void ContactListModel::setPicker(bool on)
{
    if (m_picker == on)
        return;
    m_picker = on;
    if (!m_ids.isEmpty())
        emit dataChanged(
            index(0, ViewColumn), index(int(m_ids.size()) - 1, ViewColumn), { Qt::DecorationRole, MarkerRole });
}

void ContactListModel::setInList(qint64 id, bool inList)
{
    if (inList)
        m_inList.insert(id);
    else
        m_inList.remove(id);
    const int row = rowOfId(id);
    if (row >= 0)
        emit dataChanged(index(row, ViewColumn), index(row, ViewColumn), { Qt::DecorationRole, MarkerRole });
}

void ContactListModel::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ContactListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int ContactListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Binds every ID to its own placeholder in a single IN query. Rows come back in the database's
// order, IDs with no matching row are simply absent, and a failed exec yields an empty list.
QList<ContactListModel::Row> ContactListModel::readRows(const QVector<qint64> &ids) const
{
    QList<Row> rows;
    if (ids.isEmpty())
        return rows;
    QStringList marks;
    marks.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, UNIT_Relative, Sex, Link_View, Link_men, Yehu_Duty, Yehu_Unit, Link_Tel1,"
                             " Fax, Link_Tel, Email1, Remark FROM Linker_Info WHERE UNIT_list = 0 AND ID IN (%1)")
                  .arg(marks.join(QLatin1Char(','))));
    for (qint64 id : ids)
        q.addBindValue(id);
    if (!q.exec())
        return rows;
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.directory = q.value(1).toLongLong();
        r.sex = q.value(2).toInt();
        // List column c is select column c + 2 because ID, UNIT_Relative and Sex come first:
        // ViewColumn (1) reads column 3, Link_View, and RemarkColumn (9) reads column 11, Remark.
        for (int c = ViewColumn; c < ColumnCount; ++c)
            r.cells[c] = q.value(c + 2).toString();
        rows.append(std::move(r));
    }
    return rows;
}

// Returns a pointer into m_cache that is valid only until the cache next changes. On a miss it
// loads the page holding the row, skipping IDs already cached: for row 450 with PageSize 200 it
// loads rows 400 to 599, or fewer at the end of the list.
const ContactListModel::Row *ContactListModel::cached(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const qint64 id = m_ids.at(row);
    auto it = m_cache.constFind(id);
    if (it != m_cache.cend())
        return &it.value();

    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    const int first = row / PageSize * PageSize;
    const int last = qMin<int>(int(m_ids.size()), first + PageSize);
    QVector<qint64> wanted;
    wanted.reserve(last - first);
    for (int r = first; r < last; ++r) {
        if (!m_cache.contains(m_ids.at(r)))
            wanted.append(m_ids.at(r));
    }
    for (Row &fetched : readRows(wanted))
        m_cache.insert(fetched.id, std::move(fetched));
    // A contact deleted meanwhile shows empty cells rather than being read again and again.
    for (qint64 missing : std::as_const(wanted)) {
        if (!m_cache.contains(missing)) {
            Row empty;
            empty.id = missing;
            empty.sex = ContactTables::UnknownSex;
            m_cache.insert(missing, empty);
        }
    }
    // The asked ID is present now: it was not cached, so it was in wanted and was either read or
    // filled in as an empty row.
    return &m_cache.find(id).value();
}

// The ID, key and marker roles need no table read, so they are answered before cached is
// consulted.
QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size() || index.column() >= ColumnCount)
        return QVariant();
    const qint64 id = m_ids.at(index.row());
    switch (role) {
    case IdRole:
        return id;
    case KeyRole:
        return ContactTables::keyOf(id);
    case MarkerRole:
        // With the picker off the marker is None; with it on, InList or NotInList according to
        // m_inList.
        return int(!m_picker ? Marker::None : m_inList.contains(id) ? Marker::InList : Marker::NotInList);
    default:
        break;
    }
    const Row *r = cached(index.row());
    if (!r)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return r->cells.at(index.column());
    case DirectoryRole:
        return r->directory;
    case SexRole:
        return r->sex;
    default:
        return QVariant();
    }
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return title(section);
}
