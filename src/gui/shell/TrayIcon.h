#pragma once

#include <QObject>
#include <functional>

class FrmMain;
class MainCommands;
class QAction;
class QMenu;
class QSystemTrayIcon;
struct ShellContext;

// The main window's icon in the notification area and its menu "托盘menu" (TP). A click on the icon,
// or "显示主窗口" where the desktop sends tray icons no clicks, brings a minimised or hidden window
// back maximised. The command entries run the main window's commands, and only when that window
// could run them itself: after a login, not while locked, not while a modal dialog is open.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    TrayIcon(FrmMain &main, ShellContext &context);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu; }
    // Whether the command entries may run now.
    bool commandsAllowed() const;
    // Enables the entries for the state of the moment; done each time the menu opens.
    void updateEntries();
    // A left click: a minimised or hidden main window comes back maximised; a shown one stays.
    void bringBack();
    // A desktop notification through the icon, shown only while the main window is out of sight.
    void notify(const QString &title, const QString &text);
    // Where notifications go instead of the desktop (tests); also used where the desktop has no
    // notification area.
    using Notifier = std::function<void(const QString &title, const QString &text)>;
    void setNotifier(Notifier notifier) { m_notifier = std::move(notifier); }
    // A memo's reminder, never dropped: a notification while the main window is out of sight (and
    // the desktop has somewhere to show one), otherwise a message over the window.
    void remind(const QString &title, const QString &text);
    // A message was filed into the inbox.
    void messageArrived(qint64 messageId);
    // Whether the main window is out of sight (hidden in the tray or minimised).
    bool mainWindowAway() const;

private:
    bool canNotify() const { return m_notifier || m_icon; }
    void showNotification(const QString &title, const QString &text);
    QAction *command(const QString &name, const QString &caption, void (MainCommands::*run)());

    FrmMain &m_main;
    ShellContext &m_context;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QList<QAction *> m_commands;
    QAction *m_quit = nullptr;
    Notifier m_notifier;
};
