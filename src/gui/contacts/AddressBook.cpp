#include "AddressBook.h"

#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QTreeWidget>

AddressBook::AddressBook(ShellContext &context, QTreeWidget *tree, MessageEditorHook *editor, QWidget *parent)
    : QObject(parent)
    , m_context(context)
    , m_tree(tree)
    , m_editor(editor)
{
}

void AddressBook::openAddressBook(QWidget *parent, bool withSearch)
{
    Q_UNUSED(withSearch)
    notProvided(parent);
}

void AddressBook::pickRecipients(QWidget *parent, RecipientList &into)
{
    Q_UNUSED(into)
    notProvided(parent);
}

void AddressBook::newContact(QWidget *parent, const QString &number)
{
    Q_UNUSED(number)
    notProvided(parent);
}

void AddressBook::rebuildContactTree() { }

void AddressBook::notProvided(QWidget *parent)
{
    m_context.prompt->information(parent, QStringLiteral("该功能尚未提供"));
}
