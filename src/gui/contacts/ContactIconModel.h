#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

// The address book's contact list as the view shows it: the sex icon in the first column and, in
// recipient-picker mode, the marker of the 显示 column (in the recipient list or not). The rows
// are those of the contact list model, one to one.
class ContactIconModel final : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // One icon each for 男, 女 and 未知 (any other code).
    static QIcon sexIcon(int sexCode);
    static QIcon markerIcon(bool inList);
};
