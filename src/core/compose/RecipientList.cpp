/*
 * Holds the recipients as a Qt table model over m_rows, together with m_numbers, a count of rows
 * per PhoneNumber::repeatKey that every change to a row's number keeps up to date, so duplicate
 * checks never scan the rows. Rows coming in pass through takeNumber(), which stores the
 * normalised number and keeps the Invalid state and the InvalidNumber cause in step. admit()
 * applies that rule, drops repeats and does the counting for both append() and the
 * prepareAppend()/takePrepared() pair. Stored rows have a positive id: edits mark them changed,
 * removals collect their ids in m_removed, and markStored() clears both after a save. Counters are
 * recomputed from the rows on each call.
 */
#include "RecipientList.h"

#include "core/base/PhoneNumber.h"
#include "core/store/DbTime.h"
#include "core/store/DeliveryStatusText.h"
#include "core/store/MessageCodes.h"

#include <algorithm>

RecipientList::RecipientList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool RecipientList::contains(const QString &number) const
{
    // value() gives 0 for a key that is absent, so a number never seen is not contained.
    return m_numbers.value(PhoneNumber::repeatKey(number)) > 0;
}

// A count that drops to zero is removed, so the hash only holds numbers in use; a -1 on an absent
// key creates the entry and removes it again.
void RecipientList::countNumber(const QString &number, int delta)
{
    const QString key = PhoneNumber::repeatKey(number);
    int &n = m_numbers[key];
    n += delta;
    if (n <= 0)
        m_numbers.remove(key);
}

RecipientList::AddResult RecipientList::addTyped(const QString &number, const QString &name)
{
    Row row;
    row.name = name;
    row.number = number;
    return add(std::move(row));
}

RecipientList::AddResult RecipientList::add(Row row)
{
    row.number = row.number.trimmed();
    if (row.number.isEmpty())
        return AddResult::Empty;
    // The duplicate check uses the trimmed text's repeat key, before the number is normalised.
    if (contains(row.number))
        return AddResult::Duplicate;
    append({ row });
    return AddResult::Added;
}

void RecipientList::takeNumber(Row &row, const QString &number)
{
    const PhoneNumber::Entry entry = PhoneNumber::entry(number);
    // A valid number keeps PhoneNumber's stored form, so "+86 138-0013-8000" becomes 13800138000;
    // an invalid one keeps the trimmed text and only turns a Waiting row Invalid, so a Sent or
    // Failed row keeps its state.
    row.number = entry.valid() ? entry.number : number.trimmed();
    if (!entry.valid() && row.state == Waiting)
        row.state = Invalid;
    // An Invalid row always carries the InvalidNumber cause; a row that is no longer Invalid loses
    // that cause but keeps any other.
    if (row.state == Invalid)
        row.failCause = MessageCodes::InvalidNumber;
    else if (row.failCause == MessageCodes::InvalidNumber)
        row.failCause = MessageCodes::NoCause;
}

RecipientList::Admitted RecipientList::admit(QList<Row> &rows, QHash<QString, int> &numbers)
{
    Admitted admitted;
    // Kept rows move down in place: a generated list can hold a million rows, and each copy of it
    // costs as much as the rest of the work.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        takeNumber(row, row.number);
        // Rows brought in are never treated as stored: any ID they carried is dropped, so removing
        // them later adds nothing to m_removed.
        row.id = 0;
        // The kept number is its own repeat key.
        int &n = numbers[row.number];
        // n is the count before this row, so a positive value means the list or an earlier row of
        // rows already holds the number; for example, 138, 138, 139 into an empty hash keeps the
        // first and third and counts one repeat.
        if (n > 0) {
            ++admitted.repeated;
            continue;
        }
        ++n;
        if (row.state == Invalid)
            ++admitted.invalid;
        // A row is only moved once something before it has been dropped; until then it stays where
        // it is.
        if (kept != i)
            rows[kept] = std::move(row);
        ++kept;
    }
    // Cuts off the tail left behind by the dropped rows.
    rows.resize(kept);
    return admitted;
}

int RecipientList::append(QList<Row> rows)
{
    // admit() counts the new numbers straight into m_numbers, before the rows are inserted.
    admit(rows, m_numbers);
    // When every row was a repeat, nothing is inserted and no signal is sent.
    if (rows.isEmpty())
        return 0;
    const int added = int(rows.size());
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(std::move(rows));
    endInsertRows();
    emit countersChanged();
    return added;
}

QList<RecipientList::Row> RecipientList::rowsOf(const QStringList &numbers)
{
    QList<Row> rows;
    rows.reserve(numbers.size());
    for (const QString &number : numbers) {
        Row row;
        row.number = number;
        rows.append(std::move(row));
    }
    return rows;
}

RecipientList::Prepared RecipientList::prepareAppend(QList<Row> rows) const
{
    Prepared prepared;
    // basis is what takePrepared() compares against to tell whether the list changed in the
    // meantime.
    prepared.basis = m_rows.size();
    // Works on copies of m_numbers and m_rows, which is why the list must not change until
    // takePrepared() runs.
    prepared.numbers = m_numbers;
    const Admitted admitted = admit(rows, prepared.numbers);
    prepared.added = int(rows.size());
    prepared.repeated = admitted.repeated;
    prepared.invalid = admitted.invalid;
    // The whole new list is built here, so taking it in later only swaps containers.
    prepared.rows.reserve(m_rows.size() + rows.size());
    prepared.rows.append(m_rows);
    prepared.rows.append(std::move(rows));
    return prepared;
}

int RecipientList::takePrepared(Prepared prepared)
{
    // Only the row count is compared; on a mismatch the rows past basis go through append() again
    // and are checked against the list as it is now.
    if (prepared.basis != m_rows.size())
        return append(prepared.rows.mid(prepared.basis));
    if (prepared.added == 0)
        return 0;
    // A view's sorted proxy maps inserted rows one by one; for very many it is cheaper to have it
    // map the whole list afresh.
    const bool reset = prepared.added > ResetFrom;
    // For example, 50000 added rows are inserted row by row, while 50001 reset the model.
    if (reset)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), int(prepared.basis), int(prepared.basis + prepared.added - 1));
    // Swapping takes the prepared containers in constant time; the old rows end up in prepared and
    // are freed with it.
    m_rows.swap(prepared.rows);
    m_numbers.swap(prepared.numbers);
    if (reset)
        endResetModel();
    else
        endInsertRows();
    emit countersChanged();
    return prepared.added;
}

void RecipientList::reset(const QList<Row> &rows)
{
    beginResetModel();
    // The counts are rebuilt from the given rows by repeatKey, with no normalising and no dropping
    // of repeats: a loaded message is kept as it was stored.
    m_rows = rows;
    m_numbers.clear();
    for (const Row &row : std::as_const(m_rows))
        countNumber(row.number, 1);
    // A freshly loaded list has no stored rows waiting to be deleted.
    m_removed.clear();
    endResetModel();
    emit countersChanged();
}

int RecipientList::setMissingNames(const QHash<QString, QString> &names)
{
    int first = -1;
    int last = -1;
    int named = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &r = m_rows[i];
        if (!r.name.trimmed().isEmpty())
            continue;
        // The lookup uses the row's number exactly as kept, not its repeat key.
        const QString name = names.value(r.number).trimmed();
        if (name.isEmpty())
            continue;
        r.name = name;
        // Only stored rows become changed, and a row that was already changed stays changed.
        r.changed = r.changed || r.id > 0;
        first = first < 0 ? i : first;
        last = i;
        ++named;
    }
    // One dataChanged covers the first to the last named row, unnamed rows between them included.
    if (named > 0)
        emit dataChanged(index(first, Name), index(last, Name));
    return named;
}

void RecipientList::update(int row, const QString &name, const QString &number, const QString &personal)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    // The old number's count comes off first and the new one goes on last, so an unchanged number
    // keeps its count; there is no duplicate check here, unlike change().
    countNumber(r.number, -1);
    r.name = name.trimmed();
    const int before = r.state;
    // A corrected number is waiting to be sent again.
    if (r.state == Invalid)
        r.state = Waiting;
    takeNumber(r, number);
    // A change of state clears the send time; for example, a Sent row given an invalid number
    // stays Sent and keeps its time.
    if (r.state != before)
        r.sendTime.clear();
    r.personal = personal.trimmed();
    // changed is set afresh from id, so a row that is not stored is never marked changed.
    r.changed = r.id > 0;
    countNumber(r.number, 1);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (r.state != before)
        emit countersChanged();
}

RecipientList::AddResult RecipientList::change(
    int row, const QString &name, const QString &number, State state, const QString &personal)
{
    if (row < 0 || row >= m_rows.size())
        return AddResult::Empty;
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return AddResult::Empty;
    Row &r = m_rows[row];
    // The row's own number is no duplicate of itself.
    if (PhoneNumber::repeatKey(trimmed) != PhoneNumber::repeatKey(r.number) && contains(trimmed))
        return AddResult::Duplicate;
    countNumber(r.number, -1);
    const int before = r.state;
    r.name = name;
    r.state = state;
    // The requested state is set before takeNumber, so Waiting with an invalid number becomes
    // Invalid, and Invalid with a valid number stays Invalid.
    takeNumber(r, trimmed);
    r.personal = personal;
    if (r.state != before)
        r.sendTime.clear();
    r.changed = r.id > 0;
    countNumber(r.number, 1);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit countersChanged();
    return AddResult::Added;
}

void RecipientList::remove(QList<int> rows)
{
    // Sorting and dropping duplicates lets each index be handled once; both removal paths below
    // rely on ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= m_rows.size(); });
    if (rows.isEmpty())
        return;
    // Rows that are not stored (id 0) only give back their number count.
    const auto forget = [this](const Row &r) {
        countNumber(r.number, -1);
        if (r.id > 0)
            m_removed.append(r.id);
    };
    // Many scattered rows (a filter over a long list) go in one pass under a reset: removing them
    // one at a time moves the rest of the list, and every view's mapping of it, each time.
    if (rows.size() > ScatteredRemoval) {
        beginResetModel();
        QList<Row> kept;
        kept.reserve(m_rows.size() - rows.size());
        qsizetype next = 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            // rows is ascending, so next walks it alongside i; removing 2 and 5 from seven rows
            // keeps 0, 1, 3, 4 and 6.
            if (next < rows.size() && rows.at(next) == i) {
                ++next;
                forget(m_rows.at(i));
            } else {
                kept.append(std::move(m_rows[i]));
            }
        }
        m_rows = std::move(kept);
        endResetModel();
    } else {
        // From the last row to the first, so that the remaining indexes stay valid.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            beginRemoveRows(QModelIndex(), *it, *it);
            // Each row is taken out between its own begin and end calls, and forget runs
            // afterwards on the copy.
            const Row r = m_rows.takeAt(*it);
            endRemoveRows();
            forget(r);
        }
    }
    emit countersChanged();
}

void RecipientList::setState(const QList<int> &rows, State state)
{
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size())
            continue;
        Row &r = m_rows[row];
        // The state is set as given, without takeNumber's rule.
        r.state = state;
        r.sendTime.clear();
        r.changed = r.id > 0;
        // Each row reports only its Status and SendTime cells; countersChanged is sent once at the
        // end, even when no row was in range.
        emit dataChanged(index(row, Status), index(row, SendTime));
    }
    emit countersChanged();
}

void RecipientList::setReply(int row, const QString &time, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].replyTime = time;
    m_rows[row].replyText = text;
    emit dataChanged(index(row, ReplyTime), index(row, ReplyText));
}

void RecipientList::markStored(const QVector<qint64> &ids)
{
    // IDs pair with rows by position; rows beyond ids.size() keep their old id and changed flag,
    // while m_removed is cleared in every case.
    for (qsizetype i = 0; i < m_rows.size() && i < ids.size(); ++i) {
        m_rows[i].id = ids[i];
        m_rows[i].changed = false;
    }
    m_removed.clear();
}

RecipientList::Counters RecipientList::counters() const
{
    Counters c;
    // Invalid counts as failed, and any state other than Sent, Failed or Invalid counts as
    // waiting; each call walks every row.
    for (const Row &row : m_rows) {
        if (row.state == Sent)
            ++c.sent;
        else if (row.state == Failed || row.state == Invalid)
            ++c.failed;
        else
            ++c.waiting;
    }
    return c;
}

int RecipientList::storedState(int state)
{
    // Invalid is stored as MessageCodes::SendFailed; every other state is stored as its own value.
    return state == Invalid ? MessageCodes::SendFailed : state;
}

int RecipientList::shownState(int smsState, int failCause)
{
    // Only a failed row whose cause is InvalidNumber reads back as Invalid, so
    // shownState(storedState(Invalid), InvalidNumber) gives Invalid again.
    return smsState == MessageCodes::SendFailed && failCause == MessageCodes::InvalidNumber ? Invalid : smsState;
}

QString RecipientList::stateText(int state)
{
    switch (state) {
    case Waiting:
        return QStringLiteral("未发送");
    case Sent:
        return QStringLiteral("已发送");
    case Failed:
        return QStringLiteral("发送失败");
    case Invalid:
        return QStringLiteral("号码无效");
    default:
        // An unknown state shows as an empty cell.
        return QString();
    }
}

int RecipientList::stateFromText(const QString &text)
{
    // Waiting is left out of the loop: both its own text and any unknown text give Waiting.
    for (int state : { Sent, Failed, Invalid })
        if (text.trimmed() == stateText(state))
            return state;
    return Waiting;
}

int RecipientList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecipientList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecipientList::data(const QModelIndex &index, int role) const
{
    // The row is checked against m_rows here; an unknown column falls through to the switch's
    // default.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Name:
            return r.name;
        case Number:
            return r.number;
        case Status:
            return stateText(r.state);
        case SendTime:
            return r.sendTime;
        case Personal:
            return r.personal;
        case ReplyTime:
            return r.replyTime;
        case ReplyText:
            return r.replyText;
        case Report:
            // The report cell is built by DeliveryStatusText from the stored report fields, with
            // reportTime parsed through DbTime.
            return DeliveryStatusText::cell(r.reportState, r.reportStatus, DbTime::fromText(r.reportTime), r.failCause);
        default:
            return {};
        }
    }
    // UserRole on the Status column gives the numeric state rather than its text.
    if (role == Qt::UserRole && index.column() == Status)
        return r.state;
    return {};
}

bool RecipientList::hasReports() const
{
    // A row counts when its report state is anything but NoReport or it has any fail cause, so
    // Invalid rows with the InvalidNumber cause count too.
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
        [](const Row &r) { return r.reportState != MessageCodes::NoReport || r.failCause != MessageCodes::NoCause; });
}

QVariant RecipientList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList captions = { QStringLiteral("称呼"), QStringLiteral("号码"), QStringLiteral("状态"),
        QStringLiteral("发送时间"), QStringLiteral("个性内容"), QStringLiteral("回复时间"), QStringLiteral("回复内容"),
        QStringLiteral("状态报告") };
    // value() gives an empty string for a section past the eight captions.
    return captions.value(section);
}
