#pragma once

#include <QString>
#include <optional>

class QWidget;
class RecipientList;

// The address book belongs to the contacts subsystem. The main window, its menus and the message
// editor reach its windows only through this interface, which that subsystem implements and puts
// into the shell context. Without it, the commands that open them report that they are not there
// yet.
class ContactsHook
{
public:
    // A contact chosen for a memo: its ID, name and mobile number.
    struct ContactPick
    {
        qint64 id = 0;
        QString name;
        QString number;
    };
    // What the memo editor asks for: a contact's name, or a contact's mobile number.
    enum class PickFor { MemoName, MemoNumber };

    virtual ~ContactsHook() = default;

    // The address book window (Frm_TXB) in its normal mode; withSearch shows its search bar first.
    virtual void openAddressBook(QWidget *parent, bool withSearch) = 0;
    // The address book window as the message editor's recipient picker: the contacts the operator
    // hands over are appended to `into`.
    virtual void pickRecipients(QWidget *parent, RecipientList &into) = 0;
    // The contact editor for a new contact, its mobile number prefilled (may be empty) and no
    // directory preset.
    virtual void newContact(QWidget *parent, const QString &number) = 0;
    // The address book window in memo-pick mode; nothing when the operator chose no contact.
    virtual std::optional<ContactPick> pickContact(QWidget *parent, PickFor what) = 0;
    // Refills the main window's contact tree from the tables (after login, after an import).
    virtual void rebuildContactTree() = 0;
};
