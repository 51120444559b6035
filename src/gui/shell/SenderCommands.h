#pragma once

#include "core/shell/OperatorRights.h"

#include <QString>

class FolderCommands;
class FrmMain;
class PrintPreview;
struct ShellContext;

// The commands on the senders of received messages (call, add to the address book, check who
// they are, where their number is from) and the inbox's export and print.
class SenderCommands final
{
public:
    SenderCommands(FrmMain &main, ShellContext &context, FolderCommands &folder);

    void callSender();
    void addSenderToContacts();
    void checkSenderIdentity();
    void senderLocation();
    void exportInbox();
    void printInbox();

    PrintPreview *printPreview() const { return m_print; }

    static inline const QString AlreadyInContacts = QStringLiteral("通信簿中已有该联系人！");
    static inline const QString NoIdentity = QStringLiteral("发件人的身份未检查");
    static QString identityResultText(int found);

private:
    bool allowed(Right right);
    // The windows of the address book, the dial window and the number location come with their
    // own subsystems; each has its one entry here.
    void contactEditorForSender(const QString &number);
    void dialWindowForSender();
    void locationWindowForSender();
    void exportInboxToSpreadsheet();

    FrmMain &m_main;
    ShellContext &m_context;
    FolderCommands &m_folder;
    PrintPreview *m_print = nullptr;
};
