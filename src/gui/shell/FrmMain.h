#pragma once

#include "DeferredCommands.h"
#include "SideBar.h"
#include "core/store/MessageStore.h"

#include <QMainWindow>
#include <QString>

class DeviceWindowHook;
class FolderTree;
class Frm_login;
class LauncherPage;
class ListSmsModel;
class MainCommands;
class MainMenus;
class MainStatusBar;
class MessageArea;
class MessageEditorHook;
class MessageListView;
class PreviewPane;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TrayIcon;
struct ShellContext;

// The program's main window: the message folders, the list of the chosen folder with its preview,
// the contacts tree, the toolbar, menus, side bar and launcher pages, and the services other
// windows call to keep the lists and counts current. Closing it is the only way out of the
// program.
class FrmMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit FrmMain(ShellContext &context, QWidget *parent = nullptr);
    ~FrmMain() override;

    // Shows the window and enables Quit_Timer, which hands over to the login.
    void start();

    // --- Services used by other windows ------------------------------------------------------
    // Loads folder 1 … 5 into the list.
    void Load_SMS(int folder);
    // Ctrl+1 … Ctrl+5: the message page shown with the folder chosen as by a click on its node.
    void openFolder(int folder);
    // Enables the commands of the folder selected in the tree.
    void COM_KZ();
    // Gives the content column the room the other columns leave.
    void Auto_Rize(int folder);
    QString Accept_Sstr(int kind, qint64 rsId) const;
    // Adds a message's row to the shown folder in that folder's format (the scheduler also selects
    // the first row and refreshes the preview and status text, as the queue shows it).
    int addMessageRow(qint64 id);
    void refreshMessageRow(qint64 id);
    void removeMessageRow(qint64 id);
    // Takes the rows of these messages out of the shown list at once.
    void removeMessageRows(const QList<qint64> &ids);
    // Makes the row the only selected one and shows it in the preview.
    void showMessageRow(int row);
    // The three folder counts as the table has them now, without loading the shown folder again
    // (a command has already brought the list up to date).
    void recountFolders();
    // Re-reads the three folder counts under the operator's filter; a shown pending or queue folder
    // whose count changed is loaded again.
    void refreshFolderCounts();
    // Shows counts read elsewhere; the pending or queue folder on view reloads when its count
    // changed.
    void showFolderCounts(const MessageStore::FolderCounts &counts);
    // Once the sending engine's one-second work delivers the counts, the window's own timer stops
    // counting as well, so the folders are counted once a second, not twice.
    void setFolderCountsFed(bool fed) { m_countsFed = fed; }
    void setFolderCount(int folder, qint64 count);
    qint64 folderCount(int folder) const;
    // The folder of the last load (the list's tag), 0 before any.
    int shownFolder() const;
    // Status bar panels: 2 carries summaries and hints, 4 the device state.
    void showStatus(const QString &text);
    void showDeviceStatus(const QString &text);
    QString statusText(int panel) const;
    // The place every command without its window yet ends in.
    void notProvided();

    // Deferred commands and deferred re-shows (see DeferredCommands).
    using Deferred = DeferredCommands::Deferred;
    void runDeferred(Deferred what);
    using ShowLater = DeferredCommands::ShowLater;
    void showLater(ShowLater window);

    // Timer work, called by the timers and directly by tests.
    void quitTimerTick();
    void timerMenuTick();
    void timerFrmShowTick();
    void dateTimeTick();
    void timerEveryTick();

    // --- Login, lock and exit ------------------------------------------------------------------
    void lock();
    // From a lock until the next login.
    bool isLocked() const { return m_locked; }
    // The data was replaced (a restore): the counts, the folder on view and the contacts tree are
    // read again.
    void databaseReplaced();
    bool hasExitMark() const { return m_exitMark; }
    void setExitMark(bool mark) { m_exitMark = mark; }
    void setDeviceWindow(DeviceWindowHook *hook);
    DeviceWindowHook *deviceWindow() const { return m_devices; }
    // The message editor of the compose subsystem; without it the commands that open the editor
    // report that it is not there yet.
    void setMessageEditor(MessageEditorHook *hook) { m_editor = hook; }
    MessageEditorHook *messageEditor() const { return m_editor; }
    // The program's exit first stops sending: the window asks with stopSendingRequested() and
    // closes once sendingStopped() is called (the messages devices are sending are answered and
    // recorded in between). Off by default: the window closes at once.
    void setWaitForSending(bool wait) { m_waitForSending = wait; }
    void sendingStopped();
    static inline const QString WaitingForSendingText = QStringLiteral("正在等待发送中的短信完成，请稍候……");

    // --- Layout ---------------------------------------------------------------------------------
    // The size the window opens at on a screen with this free area: room for every column of a
    // folder where the screen allows, never more than the area leaves for the window's frame (a
    // 1024×768 screen shows it whole).
    static QSize defaultSize(const QRect &available);
    // The window can be made this small; everything stays usable.
    static constexpr QSize SmallestSize { 800, 600 };
    // Tab and Shift+Tab move between these panes in this order: folder tree, message list,
    // preview text, contacts tree.
    QList<QWidget *> panes() const;
    void toggleFullScreen();
    bool isStandardMode() const { return m_fullScreenTag == QLatin1String("1"); }
    void showSidePage(SideBar::Page page);

    // --- Controls ---------------------------------------------------------------------------------
    FolderTree *TreeSMS() const;
    MessageListView *ListSMS() const;
    ListSmsModel *listModel() const;
    PreviewPane *SMSYL() const;
    QTreeWidget *TreeLinker() const;
    QLabel *OP() const;
    QLabel *Date_Time() const;
    // The small device button; the device window shows the connection state on it.
    QToolButton *Link_Set() const;
    QTimer *Quit_Timer() const { return m_quitTimer; }
    QTimer *TimerMENU() const { return m_deferred->menuTimer(); }
    QTimer *TimerFRMshow() const { return m_deferred->showTimer(); }
    QTimer *TimerDate_Time() const { return m_timerDateTime; }
    QTimer *Timer_Every() const { return m_timerEvery; }
    Deferred timerMenuTag() const { return m_deferred->menuTag(); }
    Frm_login *loginWindow() const { return m_login; }
    MainCommands *commands() const { return m_commands; }
    MainMenus *menus() const { return m_menus; }
    TrayIcon *tray() const { return m_tray; }
    ShellContext &context() const { return m_context; }

signals:
    // The window has closed for good: the program ends.
    void exited();
    // The operator confirmed the exit (or the exit mark is set): sending must stop first.
    void stopSendingRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildWindow();
    void connectMessageArea();
    void loadWork();
    // Shows the login modally; true when an operator logged in.
    bool showLogin();
    void afterLogin();
    void loadDeviceWindow();
    // The contacts tree of the main window is rebuilt by the contacts subsystem after a login.
    void rebuildContactTree();
    void addTrayIcon();
    void removeTrayIcon();

    ShellContext &m_context;
    MainCommands *m_commands = nullptr;
    DeferredCommands *m_deferred = nullptr;
    MainMenus *m_menus = nullptr;
    DeviceWindowHook *m_devices = nullptr;
    MessageEditorHook *m_editor = nullptr;
    Frm_login *m_login = nullptr;
    TrayIcon *m_tray = nullptr;

    SideBar *m_sideBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    MessageArea *m_messageArea = nullptr;
    LauncherPage *m_launcher = nullptr;
    MainStatusBar *m_status = nullptr;

    QTimer *m_quitTimer = nullptr;
    QTimer *m_timerDateTime = nullptr;
    QTimer *m_timerEvery = nullptr;
    bool m_countsFed = false;

    QString m_fullScreenTag = QStringLiteral("1");
    bool m_exitMark = false;
    enum class SendingStop { Running, Waiting, Stopped };
    bool m_waitForSending = false;
    SendingStop m_sendingStop = SendingStop::Running;
    bool m_locked = false;
    // The folder the next login shows: the inbox at first, the folder chosen before a lock after it.
    int m_folderAfterLogin = 1;
};
