#pragma once

#include <QKeySequence>
#include <QObject>

class FrmMain;
class MainCommands;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// Builds the main window's menu bar, its toolbar VTBar and the pop-up menus, names every entry
// after its control, and connects each to its command.
class MainMenus final : public QObject
{
    Q_OBJECT
public:
    MainMenus(FrmMain &main, MainCommands &commands);

    QToolBar *toolBar() const { return m_toolBar; }
    // "短信管理menu": the list's pop-up menu, with "反向选定(&I)" as its default entry.
    QMenu *listMenu() const { return m_listMenu; }
    // "标记状态为(&M)", also behind the preview's state button.
    QMenu *markMenu() const { return m_markMenu; }
    // ("通信簿menu" belongs to the contact tree's controller; "托盘menu" to the tray icon.)

    // Gives a button its drop-down menu, opened on the press, and draws the button released again
    // once the menu has closed, however it closed.
    static void attachDropDown(QToolButton *button, QMenu *menu);

private:
    QAction *action(const QString &name, const QString &text, const QKeySequence &shortcut = {});
    void buildPopupMenus();
    void buildMenuBar();
    void buildToolBar();
    QToolButton *toolButton(const QString &name, const QString &text, const QString &tip, int icon);

    FrmMain &m_main;
    MainCommands &m_commands;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_sendMenu = nullptr;
    QMenu *m_stopMenu = nullptr;
    QMenu *m_markMenu = nullptr;
};
