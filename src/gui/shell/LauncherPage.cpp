/*
 * Builds a launcher page: a bold title above a two-by-two grid of large icon buttons, whose title,
 * captions and icons are swapped by setPage for the chosen side bar page. Clicking a button emits
 * launched with the current page and that button's index from 0 to 3. setPage ignores the Messages
 * page.
 */
#include "LauncherPage.h"

#include "IconSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

LauncherPage::LauncherPage(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    // The object name matches the #PicCOM selector, so the gradient paints only this widget and
    // not its children. WA_StyledBackground lets a plain QWidget draw that background.
    setObjectName(QStringLiteral("PicCOM"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#PicCOM { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, stop:1 #dde6f1); }"
        "QToolButton { border: 1px solid transparent; border-radius: 12px; padding: 10px; font-size: 14px; }"
        "QToolButton:hover { background: rgba(255,255,255,200); border-color: #b8c8de; }"
        // The keyboard's place: a clear frame that hover alone never draws.
        "QToolButton:focus { background: rgba(255,255,255,170); border: 2px solid #2f6fc0; }"
        "QToolButton:pressed { background: #cddcef; }"));
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: #244f86;"));
    m_title->setAlignment(Qt::AlignCenter);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(36);
    grid->setVerticalSpacing(28);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("asPopup%1").arg(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(72, 72));
        b->setFixedSize(168, 136);
        b->setCursor(Qt::PointingHandCursor);
        // m_page is read at click time, so after a later setPage the same buttons report the new
        // page.
        connect(b, &QToolButton::clicked, this, [this, i] { emit launched(m_page, i); });
        m_buttons[i] = b;
        // The index i gives row i/2 and column i%2; for example, button 3 sits at row 1, column 1.
        grid->addWidget(b, i / 2, i % 2);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addWidget(m_title);
    layout->addSpacing(24);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addLayout(grid);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(3);
    // Gives the buttons text and icons before first show, starting on Contacts.
    setPage(SideBar::Contacts);
}

QStringList LauncherPage::captions(SideBar::Page page)
{
    switch (page) {
    case SideBar::Contacts:
        return { QStringLiteral("通信簿"), QStringLiteral("查找联系人"), QStringLiteral("添加新联系人"),
            QStringLiteral("生日自动祝福") };
    case SideBar::Affairs:
        return { QStringLiteral("待办事务"), QStringLiteral("历史事务"), QStringLiteral("新建备忘事务"),
            QStringLiteral("万年历") };
    case SideBar::Functions:
        return { QStringLiteral("常用短语管理"), QStringLiteral("开户地查询"), QStringLiteral("拨号呼叫"),
            QStringLiteral("自动回复短信") };
    case SideBar::Messages:
        break;
    }
    return {};
}

void LauncherPage::setPage(SideBar::Page page)
{
    if (page == SideBar::Messages)
        return;
    m_page = page;
    // titles is indexed by the page's numeric value, so its order must follow SideBar::Page.
    static const char *const titles[] = { "", "通信管理", "事务管理", "附加功能" };
    m_title->setText(QString::fromUtf8(titles[page]));
    // Each page uses four consecutive icon ids: for Affairs, ids 404 to 407 give MemoPending,
    // MemoHistory, MemoNew and Calendar.
    const int firstIcon = page == SideBar::Contacts ? IconSet::LaunchAddressBook
        : page == SideBar::Affairs                  ? IconSet::LaunchMemoPending
                                                    : IconSet::LaunchPhrases;
    const QStringList texts = captions(page);
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->setText(texts.at(i));
        m_buttons[i]->setIcon(IconSet::icon(firstIcon + i));
    }
}
