#include "Frm_Link_info.h"

Frm_Link_info::Frm_Link_info(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("Frm_Link_info"));
    setWindowTitle(QStringLiteral("联系人资料"));
}

void Frm_Link_info::startAdd(qint64 directoryId, const QString &directoryName, const QString &number)
{
    Q_UNUSED(directoryId)
    Q_UNUSED(directoryName)
    Q_UNUSED(number)
}

bool Frm_Link_info::startEdit(qint64 contactId)
{
    Q_UNUSED(contactId)
    return false;
}

void Frm_Link_info::setNeighbours(bool hasPrevious, bool hasNext)
{
    Q_UNUSED(hasPrevious)
    Q_UNUSED(hasNext)
}
