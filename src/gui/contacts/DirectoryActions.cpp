/*
 * Each operation opens its own ContactTables on the shared database and runs its dialog through
 * m_run. On a real change it calls treeChanged(), so the main window's contact tree is rebuilt.
 * For add and rename, the table write happens inside the name dialog's check callback, and the
 * callback's bool result is returned to the dialog. Without a session, the operator ID passed to
 * the table is 0.
 */
#include "DirectoryActions.h"

#include "Frm_Data_move.h"
#include "core/contacts/ContactTables.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QDialog>

using Outcome = ContactTables::DirectoryDeleteOutcome;

DirectoryActions::DirectoryActions(ShellContext &context, QWidget *parent, Caller caller)
    : m_run([](QDialog &dialog) { return dialog.exec(); })
    , m_context(context)
    , m_parent(parent)
    , m_caller(caller)
{
}

qint64 DirectoryActions::operatorId() const
{
    return m_context.session ? m_context.session->User_ID : 0;
}

void DirectoryActions::treeChanged()
{
    // Without a contacts hook, nothing is rebuilt.
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
}

qint64 DirectoryActions::addDirectory(qint64 parentId, const QString &parentName, bool underContact)
{
    ContactTables tables(m_context.db);
    FrmSortlist dialog(*m_context.prompt, m_parent);
    dialog.setCaption(AddCaption);
    dialog.setNote((underContact ? QStringLiteral("注意：你将会在‘%1’目录下添加这个子目录！")
                                 : QStringLiteral("注意：你将会在'%1'目录下添加这个子目录！"))
                       .arg(parentName));
    // Captured by reference: it holds the ID from the last check, and that ID is what an accepted
    // dialog returns.
    qint64 added = 0;
    dialog.setCheck([&](const QString &name) {
        // Each confirm attempt writes to the table; an ID of 0 or below counts as a refusal.
        added = tables.addDirectory(parentId, name, operatorId());
        if (added <= 0)
            m_context.prompt->error(&dialog, QStringLiteral("目录没有保存：%1").arg(tables.lastError()));
        return added > 0;
    });
    if (m_run(dialog) != QDialog::Accepted)
        return 0;
    treeChanged();
    return added;
}

bool DirectoryActions::renameDirectory(qint64 directoryId, const QString &currentName)
{
    // The root is refused before any dialog is built.
    if (directoryId == ContactTables::RootId) {
        m_context.prompt->warning(m_parent, QStringLiteral("根目录不可以修改！"));
        return false;
    }
    ContactTables tables(m_context.db);
    FrmSortlist dialog(*m_context.prompt, m_parent);
    dialog.setCaption(RenameCaption);
    dialog.setNote(m_caller == Caller::AddressBook
            ? QStringLiteral("注意：你将要修改的联系人目录是'%1'！").arg(currentName)
            : QStringLiteral("注意：当前目录为'%1'目录！").arg(currentName));
    dialog.setName(currentName);
    dialog.setCheck([&](const QString &name) {
        if (tables.renameDirectory(directoryId, name))
            return true;
        m_context.prompt->error(&dialog, QStringLiteral("目录没有保存：%1").arg(tables.lastError()));
        return false;
    });
    if (m_run(dialog) != QDialog::Accepted)
        return false;
    treeChanged();
    return true;
}

bool DirectoryActions::deleteDirectory(qint64 directoryId)
{
    ContactTables tables(m_context.db);
    Prompt &prompt = *m_context.prompt;
    // This pre-check runs before the operator is asked, so a refusal is reported without a
    // pointless confirmation question.
    switch (tables.checkDirectoryDelete(directoryId)) {
    case Outcome::Deletable:
        break;
    case Outcome::RefusedRoot:
        prompt.error(m_parent, ContactTables::RootDeleteRefused);
        return false;
    case Outcome::RefusedHasSubdirectory:
        prompt.error(m_parent, ContactTables::LowestFirstMessage);
        return false;
    default:
        // Gone meanwhile (another workstation): the tree is out of date.
        treeChanged();
        return false;
    }
    const QString question = m_caller == Caller::AddressBook
        ? QStringLiteral("你将删除目录及该目录下的所有联系人记录，确定要删除吗?")
        : QStringLiteral("你确定要删除该目录以及该目录下的所有联系人吗？");
    if (!prompt.ask(m_parent, question))
        return false;

    // Deletion is tried first without the shared flag. If the table answers
    // NeedsSharedConfirmation, the operator is asked a second question and the delete is retried
    // with the flag set. Declining either question returns false and changes nothing.
    ContactTables::DirectoryDeleteResult result = tables.deleteDirectory(directoryId, operatorId());
    if (result.outcome == Outcome::NeedsSharedConfirmation) {
        if (!prompt.ask(m_parent, ContactTables::SharedConfirmation))
            return false;
        result = tables.deleteDirectory(directoryId, operatorId(), true);
    }
    switch (result.outcome) {
    case Outcome::DeletedDirectory:
    // Deleting only the contacts the operator sees also counts as success and rebuilds the tree.
    case Outcome::DeletedVisibleContacts:
        treeChanged();
        return true;
    // A subdirectory can appear between the pre-check and the delete, so this case is handled
    // again here.
    case Outcome::RefusedHasSubdirectory:
        prompt.error(m_parent, ContactTables::LowestFirstMessage);
        return false;
    default:
        prompt.error(m_parent, QStringLiteral("目录没有删除：%1").arg(tables.lastError()));
        return false;
    }
}

std::optional<DirectoryActions::Choice> DirectoryActions::chooseDirectory(const QString &caption)
{
    ContactTables tables(m_context.db);
    Frm_Data_move dialog(tables, caption, m_parent);
    // A negative selected ID means nothing is selected. It is treated like a cancel even if the
    // runner reports Accepted.
    if (m_run(dialog) != QDialog::Accepted || dialog.selectedId() < 0)
        return std::nullopt;
    return Choice { dialog.selectedId(), dialog.selectedName() };
}

QList<qint64> DirectoryActions::moveContacts(const QList<qint64> &contactIds, qint64 directoryId)
{
    ContactTables tables(m_context.db);
    const QList<qint64> moved = tables.moveContacts(contactIds, directoryId, operatorId());
    // An error is shown only when IDs were given, none moved and the table recorded an error. An
    // empty request stays silent.
    if (moved.isEmpty() && !contactIds.isEmpty() && !tables.lastError().isEmpty())
        m_context.prompt->error(m_parent, QStringLiteral("联系人没有移动：%1").arg(tables.lastError()));
    // The tree is rebuilt only if at least one contact moved.
    if (!moved.isEmpty())
        treeChanged();
    return moved;
}
