#pragma once

#include "MemoHook.h"
#include "MessageEditorHook.h"
#include "SideBar.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/shell/OperatorRights.h"

#include <QObject>
#include <functional>
#include <memory>

class FolderCommands;
class FrmMain;
class Frm_See_Info;
class MessageStore;
class PrintPreview;
class SenderCommands;
struct ShellContext;

// One method per command of the main window's menus, toolbar, side bar and pop-up menus. Each
// tests its right first. The commands on the shown folder's rows are FolderCommands', those on the
// senders of received messages SenderCommands'. The windows of the editor, the address book, memos, number tools,
// maintenance, export and printing come with their own subsystems: until a method is filled it
// reports "该功能尚未提供" in the status bar and does nothing else.
class MainCommands final : public QObject
{
    Q_OBJECT
public:
    MainCommands(FrmMain &main, ShellContext &context);
    ~MainCommands() override;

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

    // Sets the reading state of received messages and shows it in their rows and the counts;
    // false (and why, to the operator) when the database refused.
    bool applyReadState(const QList<qint64> &ids, int readState);
    // Tells the operator that the database refused a command; the list stays as it was.
    void storeRefused(const MessageStore &store);
    // The viewer, made on first use.
    Frm_See_Info *viewer();
    PrintPreview *printPreview() const;

    // The texts of the folder commands.
    static inline const QString DeletedCannotOpen = QStringLiteral("已删除的短信息不可以打开！");
    static inline const QString QueuedCannotOpen = QStringLiteral("正在发送中的短信息不可以打开！");
    static inline const QString NotChanged = QStringLiteral("短信息没有改变");
    static QString backupDoneText(const QString &file);
    static QString compactDoneText(const QString &file);

    // The texts shown when the help file is missing, and when no program on this computer opens a
    // file or address.
    static QString missingHelpText(const QString &file);
    static QString noProgramText(const QString &what);

private:
    void openSettings(MessageEditorHook::Settings which);
    void openMemos(MemoHook::View view);
    void notProvided();
    // "备份数据库时，发生5错误！…", titled "发生错误：5".
    void maintenanceFailed(const QString &doing, int code, const QString &error);
    DatabaseMaintenance::Outcome maintain(
        const QString &text, const std::function<DatabaseMaintenance::Outcome(DatabaseMaintenance &)> &job);
    // On a PostgreSQL server: says the server backs the database up, and true.
    bool refusedOnServer();
    int shownFolder() const;
    qint64 currentId() const;
    void play(const QString &sound);
    // Opens a file or address with the desktop's program, saying so when none was found.
    void openWithDesktop(const QUrl &url, const QString &what);

    FrmMain &m_main;
    ShellContext &m_context;
    std::unique_ptr<FolderCommands> m_folder;
    std::unique_ptr<SenderCommands> m_sender;
    Frm_See_Info *m_viewer = nullptr;
};
