/*
 * Provides the table model of opt-out entries. setEntries() and setFilter() both rebuild m_shown,
 * the list of entry indexes that pass the search, inside a model reset so attached views re-read
 * everything. rowCount(), data() and entryAt() go through m_shown to reach the entries.
 */
#include "OptOutListModel.h"

#include "core/store/DbTime.h"

namespace {

// The search compares what the operator typed with the stored form of numbers, which holds no
// separators and ASCII digits only.
QString searchKey(const QString &text)
{
    // NFKC turns full-width digits into ASCII ones, and spaces and dashes are then dropped: "１３８
    // 0013-8000" becomes "13800138000".
    QString key = text.normalized(QString::NormalizationForm_KC);
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    return key;
}

} // namespace

OptOutListModel::OptOutListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void OptOutListModel::setEntries(QList<OptOutStore::Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    applyFilter();
    endResetModel();
}

void OptOutListModel::setFilter(const QString &text)
{
    const QString key = searchKey(text);
    // A key equal to the current one causes no reset, so typing only a space or a dash does not
    // rebuild the rows.
    if (key == m_filter)
        return;
    beginResetModel();
    m_filter = key;
    applyFilter();
    endResetModel();
}

void OptOutListModel::applyFilter()
{
    // m_shown is rebuilt from scratch, in the order of m_entries.
    m_shown.clear();
    m_shown.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_filter.isEmpty() || m_entries.at(i).number.contains(m_filter, Qt::CaseInsensitive))
            m_shown.append(i);
    }
}

const OptOutStore::Entry &OptOutListModel::entryAt(int row) const
{
    // `row` is a view row and must be below rowCount(), since both at() calls require a valid
    // index.
    return m_entries.at(m_shown.at(row));
}

int OptOutListModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int OptOutListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString OptOutListModel::infoText(const OptOutStore::Entry &entry)
{
    // For an entry that came by message, the info is the message itself. Otherwise it is the user
    // name, followed by the note after a full-width colon when there is one.
    if (entry.source == MessageCodes::ByMessage)
        return entry.info;
    if (entry.info.isEmpty())
        return entry.userName;
    return QStringLiteral("%1：%2").arg(entry.userName, entry.info);
}

QVariant OptOutListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against m_shown before entryAt(), which requires it to be in range.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const OptOutStore::Entry &e = entryAt(index.row());
    // The info column answers the tooltip role with the same text. Every other role except display
    // gets nothing.
    if (role == Qt::ToolTipRole && index.column() == InfoColumn)
        return infoText(e);
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case NumberColumn:
        return e.number;
    case TimeColumn:
        return DbTime::toText(e.time);
    case SourceColumn:
        // Any source other than ByOperator is shown as a received message.
        return e.source == MessageCodes::ByOperator ? ByOperatorText : ByMessageText;
    case InfoColumn:
        return infoText(e);
    // ColumnCount is not a real column; it is listed so the switch covers every enum value.
    case ColumnCount:
        break;
    }
    return {};
}

QVariant OptOutListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = { QStringLiteral("号码"), QStringLiteral("时间"), QStringLiteral("来源"),
        QStringLiteral("退订短信或操作员") };
    // value() gives an empty string for a section outside the four titles.
    return titles.value(section);
}
