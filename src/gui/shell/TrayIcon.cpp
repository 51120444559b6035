/*
 * Builds the tray menu in every case, but creates the icon only when the desktop has a
 * notification area. The command entries call member functions of the main window's MainCommands;
 * the state is checked when the menu opens and again when an entry fires. Notifications go to the
 * notifier or the icon, and only while the main window is out of sight. remind falls back to a
 * message box, so a reminder is always shown.
 */
#include "TrayIcon.h"

#include "FrmMain.h"
#include "IconSet.h"
#include "MainCommands.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/Startup.h"
#include "core/store/FolderQuery.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
// The platform's tip field holds 63 characters.
constexpr int TipLength = 63;
} // namespace

// Both this object and the menu are parented to the main window, so they are destroyed with it;
// the menu exists even without an icon, and setContextMenu does not take ownership of it.
TrayIcon::TrayIcon(FrmMain &main, ShellContext &context)
    : QObject(&main)
    , m_main(main)
    , m_context(context)
    , m_menu(new QMenu(QStringLiteral("托盘menu"), &main))
{
    setObjectName(QStringLiteral("TrayIcon"));
    m_menu->setObjectName(QStringLiteral("TP"));
    QAction *show = m_menu->addAction(QStringLiteral("显示主窗口"));
    show->setObjectName(QStringLiteral("TP_Show"));
    // "显示主窗口" is not in m_commands, so it stays enabled in every state.
    connect(show, &QAction::triggered, this, &TrayIcon::bringBack);
    m_menu->addSeparator();
    command(QStringLiteral("TP_New"), QStringLiteral("新建短信息(&N)..."), &MainCommands::newMessage);
    m_menu->addSeparator();
    command(QStringLiteral("TP_SendAll"), QStringLiteral("发送所有“待发送短信”(&S)"), &MainCommands::sendAllPending);
    command(
        QStringLiteral("TP_StopAll"), QStringLiteral("停止发送所有“发送对列中”短信(&T)"), &MainCommands::stopAllQueued);
    m_menu->addSeparator();
    command(QStringLiteral("TP_TXB"), QStringLiteral("通信簿(&C)..."), &MainCommands::addressBook);
    command(QStringLiteral("TP_NewLinker"), QStringLiteral("添加新联系人(&L)..."), &MainCommands::newContact);
    m_menu->addSeparator();
    command(QStringLiteral("TP_Memos"), QStringLiteral("待办事务(&A)..."), &MainCommands::pendingMemos);
    command(QStringLiteral("TP_NewMemo"), QStringLiteral("新建备忘事务(&M)..."), &MainCommands::newMemo);
    command(QStringLiteral("TP_Calendar"), QStringLiteral("万年历(&K)..."), &MainCommands::perpetualCalendar);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QStringLiteral("退出(&Q)"));
    m_quit->setObjectName(QStringLiteral("TP_Quit"));
    // Quitting only asks the main window to close, so the window's own close handling decides what
    // happens.
    connect(m_quit, &QAction::triggered, &m_main, &QWidget::close);
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::updateEntries);
    // The entries are set for the state at construction, before the menu is first opened.
    updateEntries();

    // Without a notification area there is no icon, and nothing to report.
    if (!m_context.trayAvailable)
        return;
    m_icon = new QSystemTrayIcon(IconSet::icon(IconSet::Application), this);
    m_icon->setToolTip(Startup::ApplicationTitle.left(TipLength));
    m_icon->setContextMenu(m_menu);
    // A single or double click brings the window back; the context click opens the menu through
    // setContextMenu.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringBack();
    });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::bringBack);
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    // The icon is hidden explicitly so that it leaves the notification area as this object goes.
    if (m_icon)
        m_icon->hide();
}

QAction *TrayIcon::command(const QString &name, const QString &caption, void (MainCommands::*run)())
{
    QAction *action = m_menu->addAction(caption);
    action->setObjectName(name);
    // The member pointer is called on the main window's current MainCommands each time the entry
    // fires.
    connect(action, &QAction::triggered, this, [this, run] {
        // The state may have changed since the menu opened (a lock by the idle timer).
        if (commandsAllowed())
            (m_main.commands()->*run)();
    });
    m_commands << action;
    return action;
}

bool TrayIcon::commandsAllowed() const
{
    // All three conditions must hold: a login, an unlocked window and no modal widget open.
    return m_context.session->loggedIn() && !m_main.isLocked() && !QApplication::activeModalWidget();
}

void TrayIcon::updateEntries()
{
    const bool allowed = commandsAllowed();
    for (QAction *action : std::as_const(m_commands))
        action->setEnabled(allowed);
    // Closing the main window under a modal dialog would pull the window from under that dialog.
    m_quit->setEnabled(!QApplication::activeModalWidget());
}

bool TrayIcon::mainWindowAway() const
{
    return !m_main.isVisible() || m_main.isMinimized();
}

void TrayIcon::bringBack()
{
    if (!mainWindowAway())
        return;
    // The window always comes back maximised, whatever size it had before.
    m_main.showMaximized();
    m_main.raise();
    m_main.activateWindow();
}

void TrayIcon::notify(const QString &title, const QString &text)
{
    if (mainWindowAway())
        showNotification(title, text);
}

void TrayIcon::remind(const QString &title, const QString &text)
{
    // While the window is visible, or when neither a notifier nor an icon exists, the reminder
    // becomes a message box titled with the reminder's title.
    if (mainWindowAway() && canNotify())
        showNotification(title, text);
    else
        m_context.prompt->message(&m_main, text, Prompt::Icon::Information, title);
}

void TrayIcon::showNotification(const QString &title, const QString &text)
{
    // A set notifier takes precedence over the icon; with neither, nothing is shown.
    if (m_notifier)
        m_notifier(title, text);
    else if (m_icon)
        m_icon->showMessage(title, text, QSystemTrayIcon::Information);
}

void TrayIcon::messageArrived(qint64 messageId)
{
    if (!mainWindowAway())
        return;
    // An id with no row in the folder query gives no notification.
    const QList<FolderRow> rows = FolderQuery(m_context.db).rows({ messageId });
    if (rows.isEmpty())
        return;
    const FolderRow &row = rows.first();
    // The number alone is used when there is no name or the name is the number itself; otherwise,
    // for example, name "A" and number "123" give "A（123）".
    const QString sender = row.firstName.isEmpty() || row.firstName == row.firstNumber
        ? row.firstNumber
        : QStringLiteral("%1（%2）").arg(row.firstName, row.firstNumber);
    notify(QStringLiteral("收到新短信息：%1").arg(sender), row.sendInfo);
}
