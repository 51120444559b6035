/*
 * Builds the address book window's menu bar, its tree and list context menus and its tool bar, and
 * connects each entry to a Frm_TXB command through a member-function pointer. build() must run
 * after the window has a QVBoxLayout, because the menu bar is placed with setMenuBar on that
 * layout. The menus, and with them the import menu, are created before the tool bar, which reuses
 * the import menu as a drop-down. Help and about are handled here, not by the window.
 */
#include "AddressBookMenus.h"

#include "ContactSearchBar.h"
#include "Frm_TXB.h"
#include "gui/shell/AboutBox.h"
#include "gui/shell/MainMenus.h"
#include "gui/shell/ShellContext.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Parented to the window, so it is destroyed with the window.
AddressBookMenus::AddressBookMenus(ShellContext &context, Frm_TXB &window)
    : QObject(&window)
    , m_context(context)
    , m_window(window)
{
}

QWidget *AddressBookMenus::build()
{
    // Order matters: buildToolBar attaches m_importMenu, which buildMenus creates.
    buildMenus();
    return buildToolBar();
}

// Adds one menu entry with an object name for later lookup; a null command leaves the action
// unconnected, for the caller to wire.
QAction *AddressBookMenus::action(
    QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut, void (Frm_TXB::*command)())
{
    auto *a = menu->addAction(text);
    a->setObjectName(name);
    // A shortcut works only while the action belongs to a widget in the window, so actions with a
    // key are also added to the window itself; WindowShortcut keeps the key active anywhere in the
    // window while the menu is closed.
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        m_window.addAction(a);
    }
    // The lambda keeps the member pointer and calls it on m_window; using the window as context
    // drops the connection if the window is destroyed first.
    if (command)
        connect(a, &QAction::triggered, &m_window, [this, command] { (m_window.*command)(); });
    return a;
}

void AddressBookMenus::buildMenus()
{
    auto *bar = new QMenuBar(&m_window);
    bar->setObjectName(QStringLiteral("Menu_TXB"));
    // Requires the window's layout to be a QVBoxLayout; static_cast does not check this.
    static_cast<QVBoxLayout *>(m_window.layout())->setMenuBar(bar);

    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnu_File"));
    action(file, QStringLiteral("mnu_Find"), QStringLiteral("查找联系人(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
        &Frm_TXB::Vs_lookup_Click);
    m_importMenu = file->addMenu(QStringLiteral("导入(&I)"));
    m_importMenu->setObjectName(QStringLiteral("mnu_Import"));
    action(m_importMenu, QStringLiteral("mnu_Import_Csv"), QStringLiteral("*.Csv [逗号分隔文本文件] (&C)..."), {},
        &Frm_TXB::importCsv);
    action(m_importMenu, QStringLiteral("mnu_Import_Dat"), QStringLiteral("*.DAT [旧版本软件数据库] (&O)..."), {},
        &Frm_TXB::importDat);
    action(file, QStringLiteral("mnu_Export"), QStringLiteral("导出(&O)"), {}, &Frm_TXB::exportContacts);
    action(file, QStringLiteral("mnu_Print"), QStringLiteral("打印(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P),
        &Frm_TXB::printContacts);
    // Close is wired by hand because it rejects the dialog instead of calling a Frm_TXB command;
    // adding it to the window makes Ctrl+X work with the menu closed.
    QAction *close = file->addAction(QStringLiteral("关闭(&X)"));
    close->setObjectName(QStringLiteral("mnu_Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_window.addAction(close);
    connect(close, &QAction::triggered, &m_window, &QDialog::reject);

    QMenu *edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("mnu_Edit"));
    action(edit, QStringLiteral("mnu_Add_Sort"), QStringLiteral("添加目录(&A)..."), {}, &Frm_TXB::addDirectory);
    action(edit, QStringLiteral("mnu_Edit_Sort"), QStringLiteral("编辑目录(&X)..."), {}, &Frm_TXB::renameDirectory);
    action(edit, QStringLiteral("mnu_Del_Sort"), QStringLiteral("删除目录(&T)"), {}, &Frm_TXB::deleteDirectory);
    edit->addSeparator();
    action(edit, QStringLiteral("mnu_Add_data"), QStringLiteral("添加联系人(&N)..."),
        QKeySequence(Qt::CTRL | Qt::Key_N), &Frm_TXB::addContact);
    action(edit, QStringLiteral("mnu_Edit_data"), QStringLiteral("编辑联系人(&E)..."),
        QKeySequence(Qt::CTRL | Qt::Key_E), &Frm_TXB::VsN_Edit_data_Click);
    action(edit, QStringLiteral("mnu_Del_data"), QStringLiteral("删除联系人(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D),
        &Frm_TXB::deleteContacts);
    action(edit, QStringLiteral("mnu_Move_data"), QStringLiteral("移动联系人(&M)..."),
        QKeySequence(Qt::CTRL | Qt::Key_M), &Frm_TXB::moveContacts);

    QMenu *operate = bar->addMenu(QStringLiteral("操作(&I)"));
    operate->setObjectName(QStringLiteral("mnu_Operate"));
    action(operate, QStringLiteral("mnu_Send_Snote"), QStringLiteral("发送短信息(&S)..."),
        QKeySequence(Qt::CTRL | Qt::Key_S), &Frm_TXB::sendMessage);
    action(operate, QStringLiteral("mnu_Send_Email"), QStringLiteral("发送邮件(&E)..."), {}, &Frm_TXB::sendEmail);
    action(operate, QStringLiteral("mnu_Call"), QStringLiteral("呼叫(&C)..."), {}, &Frm_TXB::dial);
    operate->addSeparator();
    action(operate, QStringLiteral("mnu_Of_Adress"), QStringLiteral("开户地(&K)"), {}, &Frm_TXB::numberLocation);
    operate->addSeparator();
    action(operate, QStringLiteral("mnu_OptOut"), QStringLiteral("退订名单(&U)..."), {}, &Frm_TXB::optOutList);

    QMenu *helpMenu = bar->addMenu(QStringLiteral("  帮助(&H)"));
    helpMenu->setObjectName(QStringLiteral("mnu_Help"));
    // The caption names the key itself, as the menu always has; the key works anywhere in the window.
    connect(action(helpMenu, QStringLiteral("mnu_Help_Topics"), QStringLiteral("帮助主题(&H)...    F1"), {}, nullptr),
        &QAction::triggered, this, &AddressBookMenus::help);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), &m_window), &QShortcut::activated, this, &AddressBookMenus::help);
    connect(action(helpMenu, QStringLiteral("mnu_About"), QStringLiteral("关于(&A)..."), {}, nullptr),
        &QAction::triggered, this, &AddressBookMenus::about);

    // The tree and list context menus repeat menu-bar commands without shortcuts, so no key is
    // registered twice.
    m_treeMenu = new QMenu(&m_window);
    m_treeMenu->setObjectName(QStringLiteral("mnu_Tree"));
    action(m_treeMenu, QStringLiteral("mnu_Tree_Add"), QStringLiteral("添加目录(A)..."), {}, &Frm_TXB::addDirectory);
    action(
        m_treeMenu, QStringLiteral("mnu_Tree_Edit"), QStringLiteral("修改目录(&E)..."), {}, &Frm_TXB::renameDirectory);
    // Delete is the default action, which the menu draws in bold.
    m_treeMenu->setDefaultAction(
        action(m_treeMenu, QStringLiteral("mnu_Tree_Del"), QStringLiteral("删除目录"), {}, &Frm_TXB::deleteDirectory));

    m_listMenu = new QMenu(&m_window);
    m_listMenu->setObjectName(QStringLiteral("mnu_List"));
    action(m_listMenu, QStringLiteral("mnu_List_Add"), QStringLiteral("添加联系人(&N)..."), {}, &Frm_TXB::addContact);
    action(m_listMenu, QStringLiteral("mnu_List_Edit"), QStringLiteral("编辑联系人(&E)..."), {},
        &Frm_TXB::VsN_Edit_data_Click);
    m_listMenu->setDefaultAction(action(
        m_listMenu, QStringLiteral("mnu_List_Del"), QStringLiteral("删除联系人(&D)"), {}, &Frm_TXB::deleteContacts));
    action(
        m_listMenu, QStringLiteral("mnu_List_Move"), QStringLiteral("移动联系人(&M)..."), {}, &Frm_TXB::moveContacts);
    m_listMenu->addSeparator();
    action(m_listMenu, QStringLiteral("mnu_List_Send"), QStringLiteral("发送短信(&S)..."), {}, &Frm_TXB::sendMessage);
    action(m_listMenu, QStringLiteral("mnu_List_Email"), QStringLiteral("发送邮件(&F)..."), {}, &Frm_TXB::sendEmail);
    action(m_listMenu, QStringLiteral("mnu_List_Call"), QStringLiteral("呼叫“联系人”(&C)..."), {}, &Frm_TXB::dial);
    m_listMenu->addSeparator();
    action(m_listMenu, QStringLiteral("mnu_List_Adress"), QStringLiteral("检查“联系人”手机开户地(&K)..."), {},
        &Frm_TXB::numberLocation);
    m_listMenu->addSeparator();
    // These two carry their own shortcuts, which reach the window through action(); they appear in
    // no other menu.
    action(m_listMenu, QStringLiteral("mnu_Select_All"), QStringLiteral("全部选定(&A)"),
        QKeySequence(Qt::CTRL | Qt::Key_A), &Frm_TXB::selectAll);
    action(m_listMenu, QStringLiteral("mnu_Select_Invert"), QStringLiteral("反向选定(&I)"),
        QKeySequence(Qt::CTRL | Qt::Key_I), &Frm_TXB::invertSelection);
}

// Makes a text-only, auto-raised tool button; the status hint is kept apart from the tool tip, as
// the dynamic property "hint".
QToolButton *AddressBookMenus::toolButton(
    QWidget *bar, const QString &name, const QString &text, const QString &tip, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setProperty("hint", hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->installEventFilter(&m_window); // the window shows the hint
    return button;
}

QWidget *AddressBookMenus::buildToolBar()
{
    auto *bar = new QToolBar(&m_window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    // One row per button, in tool-bar order; a null command marks a button that is wired after the
    // loop (find, import, close) and not to a Frm_TXB method.
    const struct
    {
        const char *name;
        const char16_t *text;
        const char16_t *tip;
        const char16_t *hint;
        void (Frm_TXB::*command)();
    } buttons[] = {
        { "VsN_Add_data", u"添加(&A)", u"添加联系人记录", u"单击此按钮，是添加联系人的操作！", &Frm_TXB::addContact },
        { "VsN_Edit_data", u"编辑(&R)", u"编辑联系人记录",
            u"单击此按钮，是修改联系人的操作，不过必须选择要修改的联系人！", &Frm_TXB::VsN_Edit_data_Click },
        { "VsN_Del_data", u"删除(&D)", u"删除联系人记录",
            u"单击此按钮或按下“Del”，是删除联系人的操作，必须要选择联系人，可实行多项删除！",
            &Frm_TXB::deleteContacts },
        { "VsN_Move_data", u"移动(&M)", u"移动联系人记录",
            u"单击此按钮，是移动联系人至某级目录下的操作，前提是选择要移动的联系人！", &Frm_TXB::moveContacts },
        { "Vs_lookup", u"查找(&L)", u"查找联系人记录", u"单击此按钮，是查找联系人的操作！", nullptr },
        { "VsN_Send_Snote", u"发送短信", u"发送短信息", u"单击此按钮，是向所选择的联系人发短信息的操作！",
            &Frm_TXB::sendMessage },
        { "VsN_Send_Email", u"发送邮件", u"发送电子邮件", u"单击此按钮，是向所选择的联系人发送电子邮件的操作！",
            &Frm_TXB::sendEmail },
        { "VsN_Call", u"呼叫", u"呼叫所选定的联系人", u"单击此按钮，是以电话或手机的方式呼叫联系人的操作！",
            &Frm_TXB::dial },
        { "VsN_Of_Adress", u"开户地", u"手机开户地", u"单击此按钮，是查询联系人手机开户地的操作！",
            &Frm_TXB::numberLocation },
        { "VsN_In_Data", u"导入(&N)", u"", u"单击此按钮，是从别处导入数据的操作！", nullptr },
        { "VsN_Out_data", u"导出(&O)", u"导出EXCEL", u"单击此按钮，是将数据导出EXCEL的操作！",
            &Frm_TXB::exportContacts },
        { "VsN_Print_data", u"打印(&P)", u"打印所选择的记录", u"单击此按钮，是打印输出数据的操作！",
            &Frm_TXB::printContacts },
        { "VsN_Close", u"关闭(&X)", u"", u"", nullptr },
    };
    for (const auto &b : buttons) {
        QToolButton *button = toolButton(bar, QString::fromLatin1(b.name), QString::fromUtf16(b.text),
            QString::fromUtf16(b.tip), QString::fromUtf16(b.hint));
        bar->addWidget(button);
        if (b.command) {
            // A local copy is needed because a lambda cannot name a struct member in its capture
            // list.
            const auto command = b.command;
            connect(button, &QToolButton::clicked, &m_window, [this, command] { (m_window.*command)(); });
        }
    }
    // These lookups depend on the names "Vs_lookup", "VsN_In_Data" and "VsN_Close" in the table
    // above.
    m_findButton = bar->findChild<QToolButton *>(QStringLiteral("Vs_lookup"));
    // The find button toggles: its checked state, passed as the clicked() argument, shows or hides
    // the window's search bar.
    m_findButton->setCheckable(true);
    connect(m_findButton, &QToolButton::clicked, &m_window, [this](bool on) { m_window.searchBar()->setVisible(on); });
    // The import button opens the file menu's import submenu instead of running a command.
    MainMenus::attachDropDown(bar->findChild<QToolButton *>(QStringLiteral("VsN_In_Data")), m_importMenu);
    connect(
        bar->findChild<QToolButton *>(QStringLiteral("VsN_Close")), &QToolButton::clicked, &m_window, &QDialog::reject);
    return bar;
}

void AddressBookMenus::help()
{
    // Looks for help/index.html under the context's folder and opens it as a local-file URL; when
    // the file is missing, nothing happens and no message is shown.
    const QString file = m_context.folder.filePath(QStringLiteral("help/index.html"));
    if (!QFileInfo(file).isFile())
        return;
    const QUrl url = QUrl::fromLocalFile(file);
    m_context.openLink(url);
}

void AddressBookMenus::about()
{
    // Modal over the window; returns when the about box closes.
    AboutBox(&m_window).exec();
}
