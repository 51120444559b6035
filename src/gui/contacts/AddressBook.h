#pragma once

#include "gui/shell/ContactsHook.h"

#include <QObject>

class ContactTree;
class MessageEditorHook;
class QTreeWidget;
struct ShellContext;

// The address book as the rest of the program reaches it: opens its windows over the main window
// and keeps the main window's contact tree.
class AddressBook final : public QObject, public ContactsHook
{
    Q_OBJECT
public:
    // `tree` is the main window's contact tree (TreeLinker); `editor` opens the message editor
    // with the contacts handed over (may be null: then sending is not offered).
    AddressBook(ShellContext &context, QTreeWidget *tree, MessageEditorHook *editor, QWidget *parent);

    void openAddressBook(QWidget *parent, bool withSearch) override;
    void pickRecipients(QWidget *parent, RecipientList &into) override;
    void newContact(QWidget *parent, const QString &number) override;
    std::optional<ContactPick> pickContact(QWidget *parent, PickFor what) override;
    void rebuildContactTree() override;

    // The controller of the main window's contact tree; null without a tree.
    ContactTree *contactTree() const { return m_contactTree; }
    MessageEditorHook *messageEditor() const { return m_editor; }

private:
    ShellContext &m_context;
    QTreeWidget *m_tree;
    MessageEditorHook *m_editor;
    ContactTree *m_contactTree = nullptr;
};
