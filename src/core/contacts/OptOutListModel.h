#pragma once

#include "core/store/OptOutStore.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the do-not-send list window: every listed number, newest first, narrowed by a number
// search as the operator types. The whole list is held once and the search only picks rows from it,
// so typing never goes back to the database.
class OptOutListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn, TimeColumn, SourceColumn, InfoColumn, ColumnCount };

    static inline const QString ByMessageText = QStringLiteral("收到退订短信");
    static inline const QString ByOperatorText = QStringLiteral("操作员添加");

    explicit OptOutListModel(QObject *parent = nullptr);

    // Replaces the rows (newest first, as OptOutStore::list gives them).
    void setEntries(QList<OptOutStore::Entry> entries);
    // Shows only the numbers that contain the text (its digits, spaces and dashes ignored); an
    // empty text shows all.
    void setFilter(const QString &text);

    const OptOutStore::Entry &entryAt(int row) const;
    qsizetype totalCount() const { return m_entries.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What the last column says: the message that asked, or who added the number (and their note).
    static QString infoText(const OptOutStore::Entry &entry);

private:
    void applyFilter();

    QList<OptOutStore::Entry> m_entries;
    QList<int> m_shown; // indexes into m_entries
    QString m_filter;
};
