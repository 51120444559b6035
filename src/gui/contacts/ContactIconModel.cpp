/*
 * Adds icons to the contact list without changing its rows: a drawn sex symbol in the sex column
 * and a marker in the view column, each read from a custom role of the source. Every icon is drawn
 * once into a 16×16 pixmap and kept in a function-local static.
 */
#include "ContactIconModel.h"

#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactTables.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon drawn(const QColor &fill, const QString &letter)
{
    // Draws an outlined, filled circle with an optional white label centred on a transparent 16×16
    // pixmap.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

} // namespace

QIcon ContactIconModel::sexIcon(int sexCode)
{
    static const QIcon male = drawn(QColor(0x2f, 0x6f, 0xc0), QStringLiteral("♂"));
    static const QIcon female = drawn(QColor(0xd0, 0x4a, 0x7a), QStringLiteral("♀"));
    static const QIcon unknown = drawn(QColor(0x90, 0x90, 0x90), QStringLiteral("?"));
    switch (sexCode) {
    case ContactTables::Male:
        return male;
    case ContactTables::Female:
        return female;
    default:
        return unknown;
    }
}

QIcon ContactIconModel::markerIcon(bool inList)
{
    static const QIcon in = drawn(QColor(0x2e, 0x9a, 0x3e), QStringLiteral("✓"));
    static const QIcon out = drawn(QColor(0xc8, 0xc8, 0xc8), QString());
    return inList ? in : out;
}

QVariant ContactIconModel::data(const QModelIndex &index, int role) const
{
    // Only decorations are replaced; other roles and invalid indexes go straight to the source.
    if (role != Qt::DecorationRole || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    if (index.column() == ContactListModel::SexColumn)
        return sexIcon(QIdentityProxyModel::data(index, ContactListModel::SexRole).toInt());
    if (index.column() == ContactListModel::ViewColumn) {
        const auto marker
            = ContactListModel::Marker(QIdentityProxyModel::data(index, ContactListModel::MarkerRole).toInt());
        if (marker != ContactListModel::Marker::None)
            return markerIcon(marker == ContactListModel::Marker::InList);
    }
    // Other columns, and a view cell whose marker is None, get no decoration, even if the source
    // supplies one.
    return QVariant();
}
