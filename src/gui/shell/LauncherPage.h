#pragma once

#include "SideBar.h"

#include <QWidget>

class QLabel;
class QToolButton;

// PicCOM: the launcher page of the side bar's "通信管理", "事务管理" and "附加功能" buttons, four
// large buttons asPopup1 … asPopup4 that run the menu command of their caption.
class LauncherPage final : public QWidget
{
    Q_OBJECT
public:
    explicit LauncherPage(QWidget *parent = nullptr);

    void setPage(SideBar::Page page);
    SideBar::Page page() const { return m_page; }
    QToolButton *button(int index) const { return m_buttons[index]; }

    static QStringList captions(SideBar::Page page);

signals:
    // A button of a page was pressed: button 0 … 3 of the page, in caption order.
    void launched(SideBar::Page page, int button);

private:
    SideBar::Page m_page = SideBar::Contacts;
    QLabel *m_title;
    QToolButton *m_buttons[4];
};
