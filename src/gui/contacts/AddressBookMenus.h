#pragma once

#include <QObject>
#include <QString>

class Frm_TXB;
class QAction;
class QKeySequence;
class QMenu;
class QToolButton;
class QWidget;
struct ShellContext;

// The address book window's menu bar ("Menu_TXB"), its tree and list pop-up menus and its tool
// bar ("Toolbar1"), each entry wired to the window's command; help and about are answered here.
class AddressBookMenus final : public QObject
{
    Q_OBJECT
public:
    AddressBookMenus(ShellContext &context, Frm_TXB &window);

    // Puts the menu bar on the window's layout and returns the tool bar.
    QWidget *build();

    QMenu *treeMenu() const { return m_treeMenu; }
    QMenu *listMenu() const { return m_listMenu; }
    QToolButton *findButton() const { return m_findButton; }

    void help();
    void about();

private:
    void buildMenus();
    QWidget *buildToolBar();
    QAction *action(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut,
        void (Frm_TXB::*command)());
    QToolButton *toolButton(
        QWidget *bar, const QString &name, const QString &text, const QString &tip, const QString &hint);

    ShellContext &m_context;
    Frm_TXB &m_window;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QToolButton *m_findButton = nullptr;
};
