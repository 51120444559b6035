#pragma once

#include "SideBar.h"
#include "core/shell/OperatorRights.h"

#include <QObject>

class FrmMain;
struct ShellContext;

// One method per command of the main window's menus, toolbar, side bar and pop-up menus. Each
// tests its right first. The windows of the editor, the address book, memos, number tools,
// maintenance, export and printing come with their own subsystems: until a method is filled it
// reports "该功能尚未提供" in the status bar and does nothing else.
class MainCommands final : public QObject
{
    Q_OBJECT
public:
    MainCommands(FrmMain &main, ShellContext &context);

    // Message commands of the shown folder.
    void openMessage();
    void newMessage();
    void replyMessage();
    void forwardMessage();
    void sendSelected();
    void sendAllPending();
    void stopSelected();
    void stopAllQueued();
    void deleteMessages();
    void restoreMessages();
    void markUnread();
    void markRead();
    void markReplied();
    void callSender();
    void addSenderToContacts();
    void checkSenderIdentity();
    void senderLocation();
    void exportInbox();
    void printInbox();

    // Devices.
    void showDeviceWindow();

    // Contacts.
    void addressBook();
    void findContact();
    void newContact();
    void birthdayGreetings();
    // The editor as a caller prepared it (contacts tree, address book).
    void showPreparedEditor();

    // Memos.
    void pendingMemos();
    void pastMemos();
    void newMemo();
    void perpetualCalendar();
    void showMemoWindow();

    // Other tools.
    void phrases();
    void dialContact();
    void numberLocation();
    void autoReply();
    void calculator();

    // System.
    void lockSystem();
    void changePassword();
    void operators();
    void backupDatabase();
    void restoreDatabase();
    void compactDatabase();
    void systemSettings();

    // Help.
    void helpFile();
    void openWebPage(int page);
    void technicalSupport();
    void about();

    // The launcher buttons run the menu command of their caption: button 0 … 3 of a page.
    void launch(SideBar::Page page, int button);

    // The web pages of the help menu, in menu order.
    static QStringList webPageCaptions();

    // The right test every command makes; a refusal is shown to the operator.
    bool allowed(Right right);

    // The texts shown when the help file is missing, and when no program on this computer opens a
    // file or address.
    static QString missingHelpText(const QString &file);
    static QString noProgramText(const QString &what);

private:
    void notProvided();
    // Opens a file or address with the desktop's program, saying so when none was found.
    void openWithDesktop(const QUrl &url, const QString &what);

    FrmMain &m_main;
    ShellContext &m_context;
};
