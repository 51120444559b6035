#pragma once

#include "MemoHook.h"
#include "MessageEditorHook.h"
#include "SideBar.h"
#include "core/shell/OperatorRights.h"

#include <QObject>

class FrmMain;
class Frm_See_Info;
class MessageStore;
class PrintPreview;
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

    // Sets the reading state of received messages and shows it in their rows and the counts;
    // false (and why, to the operator) when the database refused.
    bool applyReadState(const QList<qint64> &ids, int readState);
    // Tells the operator that the database refused a command; the list stays as it was.
    void storeRefused(const MessageStore &store);
    // The viewer, made on first use.
    Frm_See_Info *viewer();
    PrintPreview *printPreview() const { return m_print; }

    // The texts of the folder commands.
    static inline const QString DeletedCannotOpen = QStringLiteral("已删除的短信息不可以打开！");
    static inline const QString QueuedCannotOpen = QStringLiteral("正在发送中的短信息不可以打开！");
    static inline const QString NoPending = QStringLiteral("当前“待发送短信”中没有短信！");
    static inline const QString NoQueued = QStringLiteral("当前“发送队列中”中没有短信！");
    static inline const QString StopByDevices
        = QStringLiteral("由于当前后台有GSM/CDMA设备正在工作，您所选择“停止发送”的短信息必须由后台完成操作。请稍等……");
    static inline const QString ChooseToDelete = QStringLiteral("请选择要删除的记录！");
    static inline const QString ChooseToRestore = QStringLiteral("请选择要还原的数据！");
    static inline const QString DeleteForGoodQuestion
        = QStringLiteral("确定要“彻底删除”所选择的记录吗？（删除后将无法恢复）");
    static inline const QString AlreadyInContacts = QStringLiteral("通信簿中已有该联系人！");
    static QString identityResultText(int found);
    static QString backupDoneText(const QString &file);
    static QString compactDoneText(const QString &file);
    static QString refusedText(const QString &why);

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
    // On a PostgreSQL server: says the server backs the database up, and true.
    bool refusedOnServer();
    // The named entries of windows that come with later subsystems.
    void contactEditorForSender(const QString &number);
    void dialWindowForSender();
    void locationWindowForSender();
    void exportInboxToSpreadsheet();

    int shownFolder() const;
    // The IDs of the selected rows, top to bottom.
    QList<qint64> selectedIds() const;
    // The message of the current row (the selected one the keyboard is on), 0 when none.
    qint64 currentId() const;
    // The rows of these messages leave the list; the row now at the place of the last of them
    // (or the last row) becomes the selected one; the counts follow the table.
    void removeRows(const QList<qint64> &ids);
    // Moves the selected rows, or every row of the folder, and keeps the shown list current.
    void moveSelected(int from, int to);
    void moveAll(int from, int to);
    void play(const QString &sound);
    // The sender's number of a received row: the hidden number when the row shows a name.
    QString senderNumber(int row) const;
    // Opens a file or address with the desktop's program, saying so when none was found.
    void openWithDesktop(const QUrl &url, const QString &what);

    FrmMain &m_main;
    ShellContext &m_context;
    Frm_See_Info *m_viewer = nullptr;
    PrintPreview *m_print = nullptr;
};
