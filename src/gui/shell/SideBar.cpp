/*
 * Builds the bar of four checkable page buttons in one exclusive group, plus a separate quit
 * button, and paints its gradient background. A click on a page button emits pageChosen with that
 * button's Page. setCurrentPage only moves the check mark. The quit button only emits
 * quitRequested; what happens next is up to whoever is connected to it.
 */
#include "SideBar.h"

#include "IconSet.h"

#include <QButtonGroup>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Gives every side-bar button the same look. The fixed width of 84 is exactly the bar's 96 minus
// the layout's two side margins of 6.
QToolButton *makeButton(QWidget *parent, const QString &name, const QString &text, int icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(IconSet::icon(icon));
    b->setIconSize(QSize(40, 40));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(84, 74);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

SideBar::SideBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SideBar"));
    setFixedWidth(96);
    // Hover and checked states brighten the button by white overlays of rising opacity over the
    // painted gradient.
    setStyleSheet(QStringLiteral(
        "QToolButton { color: #f2f6fb; border: none; border-radius: 8px; padding: 4px; font-weight: bold; }"
        "QToolButton:hover { background: rgba(255,255,255,40); }"
        "QToolButton:checked { background: rgba(255,255,255,70); }"
        "QToolButton:focus { border: 1px solid rgba(255,255,255,190); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 12, 6, 12);
    layout->setSpacing(10);
    // The exclusive group unchecks the other buttons whenever one is checked, so setCurrentPage
    // only has to check the one it wants.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const struct
    {
        const char *name;
        const char *text;
        int icon;
    } pages[] = {
        { "VsN_Snote_Message", "短信管理", IconSet::SideMessages },
        { "VsN_Correspond_Message", "通信管理", IconSet::SideContacts },
        { "VsN_Affair_Message", "事务管理", IconSet::SideAffairs },
        { "VsN_Function_Message", "附加功能", IconSet::SideFunctions },
    };
    // The index i serves as the Page value, the group id and the slot in m_buttons, so the table's
    // order must stay Messages, Contacts, Affairs, Functions.
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]
            = makeButton(this, QString::fromLatin1(pages[i].name), QString::fromUtf8(pages[i].text), pages[i].icon);
        m_buttons[i]->setCheckable(true);
        group->addButton(m_buttons[i], i);
        layout->addWidget(m_buttons[i], 0, Qt::AlignHCenter);
        // Only a click emits pageChosen; setChecked from setCurrentPage does not emit clicked, so
        // moving the check mark from code signals nothing.
        connect(m_buttons[i], &QToolButton::clicked, this, [this, i] { emit pageChosen(Page(i)); });
    }
    m_buttons[Messages]->setChecked(true);
    // The stretch pushes the quit button to the bottom of the bar.
    layout->addStretch(1);
    QToolButton *quit = makeButton(this, QStringLiteral("VsN_Quit"), QStringLiteral("退出系统"), IconSet::SideQuit);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    // The quit button is neither checkable nor in the group, so it never takes the page check
    // mark.
    connect(quit, &QToolButton::clicked, this, &SideBar::quitRequested);
}

void SideBar::setCurrentPage(Page page)
{
    // The page indexes m_buttons directly, so it must be one of the four Page values.
    m_buttons[page]->setChecked(true);
}

QToolButton *SideBar::button(Page page) const
{
    return m_buttons[page];
}

void SideBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A vertical gradient that runs from a lighter blue at the top to a darker blue at the bottom.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(38, 92, 160));
    g.setColorAt(1, QColor(22, 54, 102));
    p.fillRect(rect(), g);
}
