/*
 * Gives the rest of the program its address-book entry points through ContactsHook. Each call
 * builds a modal Frm_TXB or Frm_Link_info on the stack, runs it with exec() and returns when it
 * closes. The ContactTree is created once, in the constructor, when a tree widget is given, and
 * rebuildContactTree forwards to it.
 */
#include "AddressBook.h"

#include "ContactTree.h"
#include "Frm_Link_info.h"
#include "Frm_TXB.h"
#include "core/compose/RecipientList.h"
#include "gui/shell/ShellContext.h"

#include <QTreeWidget>

AddressBook::AddressBook(ShellContext &context, QTreeWidget *tree, MessageEditorHook *editor, QWidget *parent)
    : QObject(parent)
    , m_context(context)
    , m_tree(tree)
    , m_editor(editor)
{
    // Without a tree widget no ContactTree exists, so contactTree() stays null and
    // rebuildContactTree does nothing.
    if (m_tree)
        m_contactTree = new ContactTree(context, m_tree, editor, parent);
}

void AddressBook::openAddressBook(QWidget *parent, bool withSearch)
{
    Frm_TXB window(m_context, Frm_TXB::Mode::Normal, parent);
    window.setEditorHook(m_editor);
    if (withSearch)
        window.Vs_lookup_Click();
    window.exec();
}

void AddressBook::pickRecipients(QWidget *parent, RecipientList &into)
{
    Frm_TXB window(m_context, Frm_TXB::Mode::RecipientPicker, parent);
    // A cancelled picker leaves the recipient list untouched.
    if (window.exec() != QDialog::Accepted)
        return;
    // A number the message already has is not added a second time.
    QList<RecipientList::Row> rows;
    for (const RecipientList::Row &row : window.pickedRecipients()) {
        if (!into.contains(row.number))
            rows << row;
    }
    into.append(rows);
}

void AddressBook::newContact(QWidget *parent, const QString &number)
{
    // No directory preset: the operator chooses one with "…".
    Frm_Link_info editor(m_context, parent);
    editor.setMessageEditor(m_editor);
    editor.startAdd(-1, QString(), number);
    editor.exec();
}

std::optional<ContactsHook::ContactPick> AddressBook::pickContact(QWidget *parent, PickFor what)
{
    Frm_TXB book(m_context, what == PickFor::MemoNumber ? Frm_TXB::Mode::MemoNumber : Frm_TXB::Mode::MemoName, parent);
    if (book.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::optional<Frm_TXB::MemoPick> pick = book.memoPick();
    // An accepted window with no pick still yields no result.
    if (!pick)
        return std::nullopt;
    return ContactPick { pick->id, pick->name, pick->number };
}

void AddressBook::rebuildContactTree()
{
    if (m_contactTree)
        m_contactTree->rebuild();
}
