#include "DirectoryActions.h"

#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

DirectoryActions::DirectoryActions(ShellContext &context, QWidget *parent, Caller caller)
    : m_context(context)
    , m_parent(parent)
    , m_caller(caller)
{
}

qint64 DirectoryActions::addDirectory(qint64 parentId, const QString &parentName)
{
    Q_UNUSED(parentId)
    Q_UNUSED(parentName)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return 0;
}

bool DirectoryActions::renameDirectory(qint64 directoryId, const QString &currentName)
{
    Q_UNUSED(directoryId)
    Q_UNUSED(currentName)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return false;
}

bool DirectoryActions::deleteDirectory(qint64 directoryId)
{
    Q_UNUSED(directoryId)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return false;
}

std::optional<DirectoryActions::Choice> DirectoryActions::chooseDirectory(const QString &caption)
{
    Q_UNUSED(caption)
    m_context.prompt->information(m_parent, QStringLiteral("该功能尚未提供"));
    return std::nullopt;
}

QList<qint64> DirectoryActions::moveContacts(const QList<qint64> &contactIds, qint64 directoryId)
{
    Q_UNUSED(contactIds)
    Q_UNUSED(directoryId)
    return {};
}
