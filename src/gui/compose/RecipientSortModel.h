#pragma once

#include <QSortFilterProxyModel>

// The editor's recipient list as the view shows it: sorted by the clicked column, and the status
// coloured (waiting blue, failed red).
class RecipientSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
