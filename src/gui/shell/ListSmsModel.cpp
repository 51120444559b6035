/*
 * Adds pictures, colours and fonts to the folder model's cells. It answers the decoration,
 * foreground and font roles itself and passes every other role to FolderModel::data. It also keeps
 * the set of message ids now being sent, and tells the view when the sending mark of a queue row
 * changes.
 */
#include "ListSmsModel.h"

#include "IconSet.h"

#include <QColor>
#include <QFont>
#include <QIcon>

QVariant ListSmsModel::data(const QModelIndex &index, int role) const
{
    // This is tested before the general decoration branch, so a queue content cell shows only the
    // sending icon or nothing, and never the row's own status icon.
    if (role == Qt::DecorationRole && folder() == FolderQuery::Queue && columnKind(index.column()) == ContentColumn)
        return isSending(idAt(index.row())) ? QVariant(IconSet::icon(IconSet::Sending)) : QVariant();
    if (role == Qt::DecorationRole) {
        const QVariant icon = FolderModel::data(index, IconRole);
        return icon.isValid() ? QVariant(IconSet::icon(icon.toInt())) : QVariant();
    }
    if (role == Qt::ForegroundRole && columnKind(index.column()) == RatioColumn)
        return QColor(0, 0, 139);
    // Unread messages stand out in the inbox.
    if (role == Qt::FontRole && folder() == FolderQuery::Inbox && FolderModel::data(index, RowTagRole).toInt() == 1) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return FolderModel::data(index, role);
}

void ListSmsModel::setSending(qint64 id, bool sending)
{
    // A call that asks for the state the id already has returns without emitting anything, for
    // example marking an id as sending twice.
    if (sending == m_sending.contains(id))
        return;
    if (sending)
        m_sending.insert(id);
    else
        m_sending.remove(id);
    const int row = rowOfId(id);
    if (folder() == FolderQuery::Queue && row >= 0) {
        const QModelIndex cell = index(row, sectionOf(ContentColumn));
        emit dataChanged(cell, cell, { Qt::DecorationRole });
    }
}
