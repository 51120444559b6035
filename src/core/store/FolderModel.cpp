/*
 * Table model behind a message folder list. load asks FolderQuery for the folder's message IDs in
 * order and picks the column set. Row contents are read lazily, one page at a time, into a cache
 * keyed by ID whenever the view asks for data. Static helpers turn one FolderRow into cell text,
 * hidden values, tooltips and icon numbers, per column and per folder. sort reorders m_ids through
 * RowOrder and moves persistent indexes along. addRow, refreshRow and removeIds keep the list in
 * step with single messages that change after the load, without reloading it.
 */
#include "FolderModel.h"

#include "DbTime.h"
#include "MessageCodes.h"
#include "RowOrder.h"

#include <QSet>

using namespace MessageCodes;

namespace {
// Once the cache holds more than this many rows it is emptied before the next page is read, which
// bounds memory on long folders.
constexpr int kCacheLimit = 6000;

const QVector<FolderModel::Column> kInboxColumns = { FolderModel::IconColumn, FolderModel::PartyColumn,
    FolderModel::ContentColumn, FolderModel::TimeColumn, FolderModel::UserColumn };
const QVector<FolderModel::Column> kOutgoingColumns = { FolderModel::IconColumn, FolderModel::PartyColumn,
    FolderModel::ContentColumn, FolderModel::TimeColumn, FolderModel::PriorityColumn, FolderModel::ValidityColumn,
    FolderModel::FreeColumn, FolderModel::UserColumn, FolderModel::RatioColumn };
// The sent folder has the outgoing columns plus a trailing delivery column.
const QVector<FolderModel::Column> kSentColumns
    = kOutgoingColumns + QVector<FolderModel::Column> { FolderModel::DeliveryColumn };

bool isOutgoingFolder(int folder)
{
    // Treats every folder number from Pending through Sent as outgoing.
    return folder >= FolderQuery::Pending && folder <= FolderQuery::Sent;
}

// A received message shows its sender: the name when there is one, else the number.
bool showsSenderName(const FolderRow &row)
{
    return !row.firstName.isEmpty();
}

bool isReceived(int folder, const FolderRow &row)
{
    // A deleted message counts as received when its Info_Sort says it came from the inbox.
    return folder == FolderQuery::Inbox || (folder == FolderQuery::Deleted && row.infoSort == Inbox);
}

QString shortTime(const QString &stored)
{
    const QDateTime moment = DbTime::fromText(stored);
    // A stored time that does not parse shows as an empty cell.
    return moment.isValid() ? moment.toString(QStringLiteral("yy-MM-dd HH:mm:ss")) : QString();
}

// The due time kept with a timed pending message: a time of day for daily messages.
QString dueText(const FolderRow &row)
{
    const QDateTime moment = DbTime::fromText(row.timmingSend);
    // A value that does not parse is shown as it is stored.
    if (!moment.isValid())
        return row.timmingSend;
    if (row.readState == TimedDaily)
        return moment.time().toString(QStringLiteral("HH:mm:ss"));
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

FolderModel::FolderModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(std::move(db))
{
}

void FolderModel::load(int folder, const ListFilter &filter)
{
    beginResetModel();
    // Any folder number outside Inbox..Deleted becomes 0, which the model treats as no folder: no
    // columns and no rows.
    m_folder = folder >= FolderQuery::Inbox && folder <= FolderQuery::Deleted ? folder : 0;
    m_filter = filter;
    m_cache.clear();
    m_columns = m_folder == 0 ? QVector<Column>()
        // The delivery column only once reports are in use: until then the folder looks as it
        // always did.
        : m_folder == FolderQuery::Sent && m_query.hasReports() ? kSentColumns
        : isOutgoingFolder(m_folder)                            ? kOutgoingColumns
                                                                : kInboxColumns;
    // The query gives the folder's own order: the queue's, or newest first.
    m_ids = m_folder == 0 ? QVector<qint64>() : m_query.ids(m_folder, filter, Qt::DescendingOrder);
    // The load order is by time, descending, so a sortable folder starts with the time column
    // marked as its sort column; otherwise the sort column is -1.
    m_sortColumn = isSortable() ? sectionOf(TimeColumn) : -1;
    m_sortOrder = Qt::DescendingOrder;
    endResetModel();
}

void FolderModel::clear()
{
    beginResetModel();
    m_folder = 0;
    m_columns.clear();
    m_ids.clear();
    m_cache.clear();
    m_sortColumn = -1;
    endResetModel();
}

FolderModel::Column FolderModel::columnKind(int section) const
{
    // An out-of-range section, including -1 when nothing is sorted, reads as the icon column.
    return section >= 0 && section < m_columns.size() ? m_columns.at(section) : IconColumn;
}

int FolderModel::sectionOf(Column column) const
{
    // Gives -1 when the column is not in the current set.
    return int(m_columns.indexOf(column));
}

QString FolderModel::title(int folder, Column column)
{
    switch (column) {
    case IconColumn:
        return QStringLiteral("！");
    case PartyColumn:
        return folder == FolderQuery::Inbox  ? QStringLiteral("发件人")
            : folder == FolderQuery::Deleted ? QStringLiteral("发／收件人")
                                             : QStringLiteral("收件人");
    case ContentColumn:
        return QStringLiteral("短信内容");
    case TimeColumn:
        return isOutgoingFolder(folder) ? QStringLiteral("创建时间") : QStringLiteral("接收时间");
    case PriorityColumn:
        return QStringLiteral("优先权");
    case ValidityColumn:
        return QStringLiteral("短信有效期");
    case FreeColumn:
        return QStringLiteral("免");
    case UserColumn:
        return QStringLiteral("用户");
    case RatioColumn:
        return QStringLiteral("比率");
    case DeliveryColumn:
        return QStringLiteral("送达");
    }
    return QString();
}

bool FolderModel::isCentred(Column column)
{
    return column != IconColumn && column != PartyColumn && column != ContentColumn;
}

QString FolderModel::cellText(int folder, Column column, const FolderRow &row)
{
    const bool received = isReceived(folder, row);
    switch (column) {
    case IconColumn:
    case FreeColumn:
        return QString();
    case PartyColumn:
        if (received)
            return showsSenderName(row) ? row.firstName : row.firstNumber;
        // Outgoing rows show a summary built from the first recipient and the total number of
        // recipients.
        return RecipientSummary(row.firstName, row.firstNumber, row.total(), false);
    case ContentColumn:
        // The inbox shows a received text as it came; other folders decode WAP push content.
        return folder == FolderQuery::Inbox ? row.sendInfo : ContentText(row.sendInfo);
    case TimeColumn:
        return shortTime(row.saDateTime);
    case PriorityColumn:
        return PriorityLabel(row.sendOder);
    case ValidityColumn:
        return ValidityLabel(row.yxDays);
    case UserColumn:
        return folder == FolderQuery::Inbox ? QString() : row.userName;
    case RatioColumn:
        return Percent_Print(row.sendWf, row.sendYf, row.sendErr);
    case DeliveryColumn:
        // Delivered over asked, e.g. "3/5"; blank when no report was asked for.
        return row.reportsAsked > 0 ? QStringLiteral("%1/%2").arg(row.delivered).arg(row.reportsAsked) : QString();
    }
    return QString();
}

QString FolderModel::dueNote(const FolderRow &row)
{
    if (row.readState == TimedDaily)
        return QStringLiteral("每天 %1 定时发送，每天重复").arg(dueText(row));
    if (row.readState == TimedOnce)
        return QStringLiteral("%1 定时发送，只发送一次").arg(dueText(row));
    return QString();
}

QString FolderModel::hiddenValue(int folder, Column column, const FolderRow &row)
{
    // In these two folders only a received message carries hidden values: "0" on the party column
    // when a name is shown, and the sender's number on the content column.
    if (folder == FolderQuery::Inbox || folder == FolderQuery::Deleted) {
        const bool received = isReceived(folder, row);
        if (column == PartyColumn)
            return received && showsSenderName(row) ? QStringLiteral("0") : QString();
        if (column == ContentColumn)
            return received ? row.firstNumber : QString();
        return QString();
    }
    // Outgoing folders keep their counters and settings in the hidden values of other columns:
    // unsent under content, sent under time, failed under priority, validity under validity,
    // priority under free, and the total under ratio.
    switch (column) {
    case ContentColumn:
        return QString::number(row.sendWf);
    case TimeColumn:
        return QString::number(row.sendYf);
    case PriorityColumn:
        return QString::number(row.sendErr);
    case ValidityColumn:
        return QString::number(row.yxDays);
    case FreeColumn:
        return QString::number(row.sendOder);
    case UserColumn:
        if (folder == FolderQuery::Pending && (row.readState == TimedOnce || row.readState == TimedDaily))
            return dueText(row);
        return QString();
    case RatioColumn:
        return QString::number(row.total());
    default:
        return QString();
    }
}

int FolderModel::rowIcon(int folder, const FolderRow &row)
{
    // WAP content outside the inbox takes precedence over the read state, and a daily timed
    // outgoing message comes next.
    if (folder != FolderQuery::Inbox && IsWapContent(row.sendInfo))
        return 19;
    if (isOutgoingFolder(folder) && row.readState == TimedDaily)
        return 7;
    return row.readState;
}

int FolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int FolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const FolderRow *FolderModel::cached(int row) const
{
    // An out-of-range row gives null, and data() then returns an empty value.
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const qint64 id = m_ids.at(row);
    auto it = m_cache.constFind(id);
    if (it != m_cache.cend())
        return &it.value();

    // Read the whole page around the row in one query.
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    // The page is the aligned block that holds the row: with a page size of 50, row 137 reads rows
    // 100 to 149, fewer at the end of the list.
    const int first = row / FolderQuery::PageSize * FolderQuery::PageSize;
    const int last = qMin<int>(int(m_ids.size()), first + FolderQuery::PageSize);
    QVector<qint64> wanted;
    wanted.reserve(last - first);
    // Rows already cached are skipped, so only missing IDs are queried.
    for (int r = first; r < last; ++r) {
        if (!m_cache.contains(m_ids.at(r)))
            wanted.append(m_ids.at(r));
    }
    QList<FolderRow> page = m_query.rows(wanted);
    // Only the sent folder needs delivery counts, which are added to the page by a second query.
    if (m_folder == FolderQuery::Sent)
        m_query.addDeliveries(page);
    for (FolderRow &fetched : page)
        m_cache.insert(fetched.id, std::move(fetched));
    // A message that vanished meanwhile shows empty cells rather than being read again and again.
    for (qint64 missing : wanted) {
        if (!m_cache.contains(missing)) {
            FolderRow empty;
            empty.id = missing;
            m_cache.insert(missing, empty);
        }
    }
    // The requested ID lies inside the page, so it is now cached, either fetched or as an empty
    // placeholder, and find cannot miss.
    return &m_cache.find(id).value();
}

QVariant FolderModel::data(const QModelIndex &index, int role) const
{
    // Roles that need no row data are answered before the cache is touched, so ID, key and
    // alignment requests never trigger a page read.
    if (!index.isValid() || index.row() >= m_ids.size() || index.column() >= m_columns.size())
        return QVariant();
    const Column column = m_columns.at(index.column());
    switch (role) {
    case IdRole:
        return m_ids.at(index.row());
    case KeyRole:
        return QStringLiteral("ID%1").arg(m_ids.at(index.row()));
    case Qt::TextAlignmentRole:
        return isCentred(column) ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case HiddenRole:
    case IconRole:
    case RowTagRole:
        break;
    default:
        return QVariant();
    }
    const FolderRow *row = cached(index.row());
    if (!row)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(m_folder, column, *row);
    case Qt::ToolTipRole:
        // In the pending folder, the icon cell's tooltip describes the timed schedule; it is empty
        // for an untimed message.
        if (column == IconColumn && m_folder == FolderQuery::Pending)
            return dueNote(*row);
        return column == ContentColumn ? QVariant(cellText(m_folder, column, *row)) : QVariant();
    case HiddenRole:
        return hiddenValue(m_folder, column, *row);
    case IconRole:
        if (column == IconColumn)
            return rowIcon(m_folder, *row);
        if (column == FreeColumn)
            return row->freeInfo == 1 ? 11 : 10;
        return QVariant();
    case RowTagRole:
        return row->readState;
    }
    return QVariant();
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column column = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return title(m_folder, column);
    if (role == Qt::TextAlignmentRole)
        return isCentred(column) ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

qint64 FolderModel::idAt(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : -1;
}

int FolderModel::rowOfId(qint64 id) const
{
    for (int r = 0; r < m_ids.size(); ++r) {
        if (m_ids.at(r) == id)
            return r;
    }
    return -1;
}

int FolderModel::lastRowOf(const QList<qint64> &ids) const
{
    // One ID goes through rowOfId. Several IDs are put into a set and the list is scanned from the
    // end, so the result is the highest row among them, or -1 if none is listed.
    if (ids.size() == 1)
        return rowOfId(ids.first());
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    for (int r = int(m_ids.size()) - 1; r >= 0; --r) {
        if (wanted.contains(m_ids.at(r)))
            return r;
    }
    return -1;
}

std::optional<FolderRow> FolderModel::rowAt(int row) const
{
    const FolderRow *r = cached(row);
    if (!r)
        return std::nullopt;
    return *r;
}

FolderQuery::SortField FolderModel::sortField(Column column)
{
    switch (column) {
    case PartyColumn:
        return FolderQuery::SortField::Party;
    case ContentColumn:
        return FolderQuery::SortField::Content;
    case PriorityColumn:
        return FolderQuery::SortField::Priority;
    case ValidityColumn:
        return FolderQuery::SortField::Validity;
    case FreeColumn:
        return FolderQuery::SortField::Free;
    case UserColumn:
        return FolderQuery::SortField::User;
    case RatioColumn:
        return FolderQuery::SortField::Ratio;
    case DeliveryColumn:
    case IconColumn:
    case TimeColumn:
        break;
    }
    // Every column without a field of its own falls back to the read state.
    return FolderQuery::SortField::ReadState;
}

void FolderModel::sort(int column, Qt::SortOrder order)
{
    // Nothing happens, and no layout signal is sent, when the folder or the column does not allow
    // sorting.
    if (!isSortable() || column < 0 || column >= m_columns.size() || !sortsBy(m_columns.at(column)))
        return;
    // The view makes persistent indexes of its selection when it hears of the change, so they
    // are only collected after that.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const RowOrder present(m_ids);
    const std::vector<int> newRow = sortedRows(present, m_columns.at(column), order);
    QVector<qint64> sorted(m_ids.size());
    // newRow maps each old row to its new row, so each ID is written to the place it moves to.
    for (size_t row = 0; row < newRow.size(); ++row)
        sorted[newRow[row]] = m_ids.at(qsizetype(row));
    m_ids = std::move(sorted);
    m_sortColumn = column;
    m_sortOrder = order;

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before) {
        const size_t row = size_t(old.row());
        // A persistent index past the sorted rows becomes invalid.
        after.append(row < newRow.size() ? index(newRow[row], old.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> FolderModel::sortedRows(const RowOrder &present, Column column, Qt::SortOrder order) const
{
    // By time the folder query gives the order, and rows the folder no longer holds keep their
    // place at the end. Any other column is a stable sort of the rows by their cells.
    if (column == TimeColumn)
        return present.byList(m_query.ids(m_folder, m_filter, order));
    // The query ranks the present rows by the chosen field, and RowOrder arranges them by rank in
    // the requested direction.
    return present.byRank(m_query.sortRanks(m_folder, m_filter, sortField(column), present), order);
}

int FolderModel::timePosition(qint64 id, const QString &time) const
{
    // The same order as the folder query: SA_DateTime as text, then ID.
    auto before = [this](qint64 idA, const QString &timeA, qint64 idB, const QString &timeB) {
        const int c = timeA.compare(timeB);
        const bool less = c < 0 || (c == 0 && idA < idB);
        const bool greater = c > 0 || (c == 0 && idA > idB);
        return m_sortOrder == Qt::AscendingOrder ? less : greater;
    };
    // Binary search for the first row that does not come before the new one. For example,
    // descending with rows T3, T2 (ID 8), T1 and a new T2 with ID 9: T3 comes first, and the
    // existing T2 does not, so the new row lands at position 1.
    int low = 0;
    int high = int(m_ids.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        const qint64 midId = m_ids.at(mid);
        const auto hit = m_cache.constFind(midId);
        // Each row missing from the cache costs one query for its time, about log2 of the row
        // count of them per insert.
        const QString midTime = hit != m_cache.cend() ? hit->saDateTime : m_query.timeOf(midId);
        if (before(midId, midTime, id, time))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int FolderModel::addRow(qint64 id)
{
    // With no folder loaded, or with the ID already listed, nothing is added and the result is -1.
    if (m_folder == 0 || rowOfId(id) >= 0)
        return -1;
    // The load's own condition, operator filter included: another operator's message never joins
    // the list because the engine or a command filed it while the list was shown.
    if (!m_query.holds(m_folder, m_filter, id))
        return -1;
    const QList<FolderRow> fetched = m_query.rows({ id });
    // A message that vanished between the check and the read is not added.
    if (fetched.isEmpty())
        return -1;
    const FolderRow &row = fetched.first();
    int at = 0;
    // An unsortable folder appends at the end. When the folder is sorted by time, the row goes
    // where that order puts it; sorted by any other column, it goes to the top (row 0).
    if (!isSortable())
        at = int(m_ids.size());
    else if (columnKind(m_sortColumn) == TimeColumn)
        at = timePosition(id, row.saDateTime);
    beginInsertRows(QModelIndex(), at, at);
    m_ids.insert(at, id);
    // Cached at once, so the new row's first paint needs no query.
    m_cache.insert(id, row);
    endInsertRows();
    return at;
}

void FolderModel::refreshRow(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return;
    // Dropping the cached row makes the next data() call read it fresh from the database.
    m_cache.remove(id);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void FolderModel::removeIds(const QList<qint64> &ids)
{
    // A single ID is removed with row signals. Several IDs reset the model instead, which
    // invalidates the view's persistent indexes.
    if (ids.size() == 1) {
        removeId(ids.first());
        return;
    }
    const QSet<qint64> gone(ids.cbegin(), ids.cend());
    beginResetModel();
    m_ids.removeIf([&gone](qint64 id) { return gone.contains(id); });
    for (qint64 id : gone)
        m_cache.remove(id);
    endResetModel();
}

void FolderModel::removeId(qint64 id)
{
    const int row = rowOfId(id);
    // An ID that is not listed is ignored.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_ids.removeAt(row);
    m_cache.remove(id);
    endRemoveRows();
}
