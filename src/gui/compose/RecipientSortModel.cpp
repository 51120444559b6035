/*
 * Proxy that recolours only the status column's text by recipient state; every other role and
 * column passes through unchanged.
 */
#include "RecipientSortModel.h"

#include "core/compose/RecipientList.h"

#include <QColor>

QVariant RecipientSortModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && index.column() == RecipientList::Status) {
        // The state comes from Qt::UserRole, not the shown text; a state other than Waiting,
        // Failed or Invalid keeps the default colour.
        const int state = QSortFilterProxyModel::data(index, Qt::UserRole).toInt();
        if (state == RecipientList::Waiting)
            return QColor(Qt::blue);
        if (state == RecipientList::Failed || state == RecipientList::Invalid)
            return QColor(Qt::red);
    }
    return QSortFilterProxyModel::data(index, role);
}
