#include "ContactTransfer.h"

#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

ContactTransfer::ContactTransfer(ShellContext &context, QWidget *parent)
    : m_context(context)
    , m_parent(parent)
{
}

bool ContactTransfer::importCsv(qint64 directoryId)
{
    Q_UNUSED(directoryId)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return false;
}

bool ContactTransfer::importDat(qint64 directoryId)
{
    Q_UNUSED(directoryId)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return false;
}

void ContactTransfer::exportXlsx(const QList<qint64> &contactIds)
{
    Q_UNUSED(contactIds)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
}
