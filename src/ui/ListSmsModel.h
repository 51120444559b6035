#pragma once

#include "store/FolderModel.h"

// The folder model with its pictures and colours: status icons in the first column, the
// ordinary/flash icon in "免", and the "比率" column in dark blue.
class ListSmsModel final : public FolderModel
{
    Q_OBJECT
public:
    using FolderModel::FolderModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
