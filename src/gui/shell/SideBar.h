#pragma once

#include <QWidget>

class QToolButton;

// The side bar: "短信管理" shows the message area, "通信管理", "事务管理" and "附加功能" show
// their launcher page, "退出系统" closes the main window.
class SideBar final : public QWidget
{
    Q_OBJECT
public:
    enum Page { Messages, Contacts, Affairs, Functions };

    explicit SideBar(QWidget *parent = nullptr);

    void setCurrentPage(Page page);
    QToolButton *button(Page page) const;

signals:
    void pageChosen(SideBar::Page page);
    void quitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_buttons[4];
};
