#pragma once

#include <QSet>

#include "core/store/FolderModel.h"

// The folder model with its pictures and colours: status icons in the first column, the
// ordinary/flash icon in "免", and the "比率" column in dark blue.
class ListSmsModel final : public FolderModel
{
    Q_OBJECT
public:
    using FolderModel::FolderModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The queue's sending mark: the content cell of a message devices are sending shows it.
    void setSending(qint64 id, bool sending);
    bool isSending(qint64 id) const { return m_sending.contains(id); }

private:
    QSet<qint64> m_sending;
};
