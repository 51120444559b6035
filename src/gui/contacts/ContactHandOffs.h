#pragma once

#include "core/compose/RecipientList.h"
#include "core/contacts/ContactListModel.h"

#include <QList>
#include <QStringList>

class MessageEditorHook;
class PrintPreview;
class QWidget;
struct ShellContext;

// What the address book hands on for the contacts chosen: to the message editor, the mail
// program, the dialler, the number location, the do-not-send list and the printer.
class ContactHandOffs final
{
public:
    ContactHandOffs(ShellContext &context, QWidget *window);

    void setEditorHook(MessageEditorHook *editor) { m_editor = editor; }
    bool hasEditor() const { return m_editor != nullptr; }

    // The rows' mobile numbers into a new message; rows without one are skipped and a number two
    // contacts share is sent to once.
    void sendMessage(const QList<ContactListModel::Row> &rows);
    void sendEmail(const QList<ContactListModel::Row> &rows);
    void dial(qint64 contactId);
    void locateNumber(const QString &number);
    void optOutList();
    // Every contact the operator sees, in the print preview.
    void printContacts();

private:
    void notProvided();

    ShellContext &m_context;
    QWidget *m_window;
    MessageEditorHook *m_editor = nullptr;
    PrintPreview *m_print = nullptr;
};
