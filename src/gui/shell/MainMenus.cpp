/*
 * Builds the main window's pop-up menus, menu bar and toolbar, and connects each entry to a
 * MainCommands method or to FrmMain. The constructor builds the list's pop-up menus first, then
 * the menu bar, then the toolbar. The toolbar's send and stop buttons drop down the very send and
 * stop menus that the list menu holds. Pop-up actions are also added to the main window, so their
 * shortcuts act without the menu being open. Some entries go through FrmMain instead of
 * MainCommands: opening and creating messages, reply and forward via runDeferred, the folder
 * shortcuts via openFolder, and select all and invert on the list view.
 */
#include "MainMenus.h"

#include "FrmMain.h"
#include "IconSet.h"
#include "MainCommands.h"
#include "MessageListView.h"
#include "core/shell/ShellTexts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

MainMenus::MainMenus(FrmMain &main, MainCommands &commands)
    : QObject(&main)
    , m_main(main)
    , m_commands(commands)
{
    // The order matters. buildToolBar attaches m_sendMenu and m_stopMenu to its drop-down buttons,
    // so the pop-up menus must exist first.
    buildPopupMenus();
    buildMenuBar();
    buildToolBar();
}

QAction *MainMenus::action(const QString &name, const QString &text, const QKeySequence &shortcut)
{
    // The action is parented to the main window, so it lives as long as the window rather than any
    // menu that shows it.
    auto *a = new QAction(text, &m_main);
    a->setObjectName(name);
    // An empty sequence, which is the default, leaves the action without a shortcut.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // Shortcuts of the pop-up menus work while their menu is closed.
    m_main.addAction(a);
    return a;
}

void MainMenus::buildPopupMenus()
{
    MainCommands *c = &m_commands;
    FrmMain *main = &m_main;

    // The send and stop submenus are built before the list menu because the list menu and the
    // toolbar's drop-down buttons both reuse these same objects.
    m_sendMenu = new QMenu(QStringLiteral("发送短信息(&S)"), &m_main);
    m_sendMenu->setObjectName(QStringLiteral("SMSsend_Menu"));
    QAction *sendSelected = action(QStringLiteral("list_Send1"), QStringLiteral("所选短信息(&H)"));
    // Ctrl+S sends every pending message at once; sending only the selection has no shortcut.
    QAction *sendAll = action(QStringLiteral("list_Send2"), QStringLiteral("所有\"待发送\"短信息(&S)"),
        QKeySequence(QStringLiteral("Ctrl+S")));
    m_sendMenu->addActions({ sendSelected, sendAll });
    connect(sendSelected, &QAction::triggered, c, &MainCommands::sendSelected);
    connect(sendAll, &QAction::triggered, c, &MainCommands::sendAllPending);

    m_stopMenu = new QMenu(QStringLiteral("停止发送(&P)"), &m_main);
    m_stopMenu->setObjectName(QStringLiteral("SMSstop_Menu"));
    QAction *stopSelected = action(QStringLiteral("list_Stop1"), QStringLiteral("所选短信息(&T)"));
    // Ctrl+O stops every queued message, the stop menu's counterpart to Ctrl+S.
    QAction *stopAll = action(QStringLiteral("list_Stop2"), QStringLiteral("所有\"发送队列中\"短信息(&O)"),
        QKeySequence(QStringLiteral("Ctrl+O")));
    m_stopMenu->addActions({ stopSelected, stopAll });
    connect(stopSelected, &QAction::triggered, c, &MainCommands::stopSelected);
    connect(stopAll, &QAction::triggered, c, &MainCommands::stopAllQueued);

    m_markMenu = new QMenu(QStringLiteral("标记状态为(&M)"), &m_main);
    m_markMenu->setObjectName(QStringLiteral("list_Mark"));
    QAction *unread = action(QStringLiteral("list_UnRead"), QStringLiteral("未读(&R)"));
    // The three mark entries carry Status1 to Status3, in unread, read and replied order, matching
    // the menu order.
    unread->setIcon(IconSet::icon(IconSet::Status1));
    QAction *read = action(QStringLiteral("list_Read"), QStringLiteral("已读(&U)"));
    read->setIcon(IconSet::icon(IconSet::Status2));
    QAction *replied = action(QStringLiteral("list_HuiF"), QStringLiteral("已回复(&L)"));
    replied->setIcon(IconSet::icon(IconSet::Status3));
    m_markMenu->addActions({ unread, read, replied });
    connect(unread, &QAction::triggered, c, &MainCommands::markUnread);
    connect(read, &QAction::triggered, c, &MainCommands::markRead);
    connect(replied, &QAction::triggered, c, &MainCommands::markReplied);

    // "短信管理menu": the list's pop-up menu.
    m_listMenu = new QMenu(QStringLiteral("短信管理menu"), &m_main);
    m_listMenu->setObjectName(QStringLiteral("list"));
    QAction *see = action(QStringLiteral("list_See"), QStringLiteral("打开短信息(&O)..."));
    // Opening, like creating, is handed to FrmMain::runDeferred rather than calling MainCommands
    // directly.
    connect(see, &QAction::triggered, main, [main] { main->runDeferred(FrmMain::Deferred::OpenMessage); });
    m_listMenu->addAction(see);
    m_listMenu->addSeparator();
    m_listMenu->addMenu(m_sendMenu);
    m_listMenu->addMenu(m_stopMenu);
    QAction *create = action(
        QStringLiteral("list_New"), QStringLiteral("新建短信息(&N)..."), QKeySequence(QStringLiteral("Ctrl+N")));
    connect(create, &QAction::triggered, main, [main] { main->runDeferred(FrmMain::Deferred::NewMessage); });
    m_listMenu->addAction(create);
    m_listMenu->addSeparator();
    QAction *del
        = action(QStringLiteral("list_Del"), QStringLiteral("删除短信息(&D)"), QKeySequence(QStringLiteral("Ctrl+D")));
    // Delete and restore go straight to MainCommands, where delete tests Del_Snote_OR and restore
    // tests no right.
    connect(del, &QAction::triggered, c, &MainCommands::deleteMessages);
    QAction *restore
        = action(QStringLiteral("list_Huan"), QStringLiteral("还原短信息(&E)"), QKeySequence(QStringLiteral("Ctrl+E")));
    connect(restore, &QAction::triggered, c, &MainCommands::restoreMessages);
    m_listMenu->addActions({ del, restore });
    m_listMenu->addSeparator();
    // Reply and forward test the right at once and run after the menu has closed.
    QAction *reply = action(
        QStringLiteral("list_Hui"), QStringLiteral("回复短信息(&R)..."), QKeySequence(QStringLiteral("Ctrl+R")));
    connect(reply, &QAction::triggered, main, [main] {
        // An operator without the right gets the refusal and nothing is handed to runDeferred.
        if (main->commands()->allowed(Right::Send_Snote_OR))
            main->runDeferred(FrmMain::Deferred::ReplyMessage);
    });
    QAction *forward = action(
        QStringLiteral("list_ZhFa"), QStringLiteral("转发短信息(&T)..."), QKeySequence(QStringLiteral("Ctrl+T")));
    connect(forward, &QAction::triggered, main, [main] {
        if (main->commands()->allowed(Right::Send_Snote_OR))
            main->runDeferred(FrmMain::Deferred::ForwardMessage);
    });
    m_listMenu->addActions({ reply, forward });
    m_listMenu->addSeparator();
    // The four sender commands go to SenderCommands through MainCommands with no right test in
    // between.
    QAction *call = action(QStringLiteral("Call_Linker_menu"), QStringLiteral("呼叫“发件人”(&C)..."));
    connect(call, &QAction::triggered, c, &MainCommands::callSender);
    QAction *addContact = action(QStringLiteral("addTXB_menu"), QStringLiteral("将“发件人”添加入通信簿(&W)..."));
    connect(addContact, &QAction::triggered, c, &MainCommands::addSenderToContacts);
    QAction *identity = action(QStringLiteral("list_Send_Men"), QStringLiteral("检查“发件人”身份(&G)"));
    connect(identity, &QAction::triggered, c, &MainCommands::checkSenderIdentity);
    QAction *location = action(QStringLiteral("list_KHD"), QStringLiteral("检查“发件人”开户地(&K)..."));
    connect(location, &QAction::triggered, c, &MainCommands::senderLocation);
    m_listMenu->addActions({ call, addContact, identity, location });
    m_listMenu->addSeparator();
    m_listMenu->addMenu(m_markMenu);
    m_listMenu->addSeparator();
    QAction *all
        = action(QStringLiteral("list_All"), QStringLiteral("全部选定(&A)"), QKeySequence(QStringLiteral("Ctrl+A")));
    // The selection commands act on the list view directly and bypass MainCommands.
    connect(all, &QAction::triggered, main, [main] { main->ListSMS()->selectAll(); });
    QAction *invert
        = action(QStringLiteral("list_Fan"), QStringLiteral("反向选定(&I)"), QKeySequence(QStringLiteral("Ctrl+I")));
    connect(invert, &QAction::triggered, main, [main] { main->ListSMS()->invertSelection(); });
    m_listMenu->addActions({ all, invert });
    m_listMenu->setDefaultAction(invert);
}

void MainMenus::buildMenuBar()
{
    MainCommands *c = &m_commands;
    QMenuBar *bar = m_main.menuBar();
    // entry adds an action to a menu, names it, sets the optional shortcut and connects it to a
    // MainCommands slot. It returns the action so the caller can chain setIcon. slot is a generic
    // parameter, so any member function pointer of MainCommands fits.
    auto entry
        = [this](QMenu *menu, const QString &name, const QString &text, auto slot, const QKeySequence &shortcut = {}) {
              QAction *a = menu->addAction(text);
              a->setObjectName(name);
              if (!shortcut.isEmpty())
                  a->setShortcut(shortcut);
              connect(a, &QAction::triggered, &m_commands, slot);
              return a;
          };

    // A blank first caption, as the old menu bar had: no entries, no action.
    QMenu *blank = bar->addMenu(QStringLiteral(" "));
    blank->setObjectName(QStringLiteral("menu_Blank"));
    // Being disabled, this caption cannot be opened by mouse or keyboard.
    blank->setEnabled(false);

    QMenu *sms = bar->addMenu(QStringLiteral("短信管理(&M)"));
    sms->setObjectName(QStringLiteral("menu_SMS"));
    // Ctrl+M opens the device window, the same command as the toolbar's first button.
    entry(sms, QStringLiteral("SMS_Link_Set"), QStringLiteral("设备管理(&Q)..."), &MainCommands::showDeviceWindow,
        QKeySequence(QStringLiteral("Ctrl+M")))
        ->setIcon(IconSet::icon(IconSet::ToolDevice));
    sms->addSeparator();
    // The menu bar carries only the all-messages send and stop commands; the commands for the
    // selection live in the pop-up submenus.
    entry(sms, QStringLiteral("SMS_SendAll"), QStringLiteral("发送所有“待发送短信”(&S)"), &MainCommands::sendAllPending)
        ->setIcon(IconSet::icon(IconSet::ToolSend));
    entry(sms, QStringLiteral("SMS_StopAll"), QStringLiteral("停止发送所有“发送对列中”短信(&T)"),
        &MainCommands::stopAllQueued)
        ->setIcon(IconSet::icon(IconSet::ToolStop));
    sms->addSeparator();
    // This entry has no shortcut of its own. Ctrl+N belongs to the list menu's action, which is
    // added to the window and so works anywhere in it.
    entry(sms, QStringLiteral("SMS_New"), QStringLiteral("新建短信息(&N)..."), &MainCommands::newMessage)
        ->setIcon(IconSet::icon(IconSet::ToolNew));
    sms->addSeparator();
    // The folders from the keyboard: the tree is one pane among four, these work from any of them.
    for (int folder = 1; folder <= 5; ++folder) {
        QAction *open = sms->addAction(QStringLiteral("%1(&%2)").arg(ShellTexts::folderName(folder)).arg(folder));
        open->setObjectName(QStringLiteral("SMS_Folder%1").arg(folder));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(folder)));
        // folder is captured by value, so each action keeps its own number after the loop ends.
        connect(open, &QAction::triggered, &m_main, [this, folder] { m_main.openFolder(folder); });
    }
    sms->addSeparator();
    entry(sms, QStringLiteral("SMS_Export"), QStringLiteral("导出“收件箱”短信息(&O)..."), &MainCommands::exportInbox)
        ->setIcon(IconSet::icon(IconSet::ToolExport));
    entry(sms, QStringLiteral("SMS_Print"), QStringLiteral("打印“收件箱”短信息(&P)..."), &MainCommands::printInbox)
        ->setIcon(IconSet::icon(IconSet::ToolPrint));

    QMenu *contacts = bar->addMenu(QStringLiteral("通信管理(&F)"));
    contacts->setObjectName(QStringLiteral("menu_Contacts"));
    // The contact commands take Ctrl+F1 to Ctrl+F3 in menu order; birthday greetings has no
    // shortcut.
    entry(contacts, QStringLiteral("TXB_Book"), QStringLiteral("通信簿(&C)..."), &MainCommands::addressBook,
        QKeySequence(QStringLiteral("Ctrl+F1")))
        ->setIcon(IconSet::icon(IconSet::LaunchAddressBook));
    entry(contacts, QStringLiteral("TXB_Find"), QStringLiteral("通信簿查找(&F)..."), &MainCommands::findContact,
        QKeySequence(QStringLiteral("Ctrl+F2")))
        ->setIcon(IconSet::icon(IconSet::LaunchFindContact));
    entry(contacts, QStringLiteral("TXB_Add"), QStringLiteral("添加新联系人(&N)..."), &MainCommands::newContact,
        QKeySequence(QStringLiteral("Ctrl+F3")))
        ->setIcon(IconSet::icon(IconSet::LaunchNewContact));
    contacts->addSeparator();
    entry(contacts, QStringLiteral("TXB_Birthday"), QStringLiteral("生日自动祝福(&B)..."),
        &MainCommands::birthdayGreetings)
        ->setIcon(IconSet::icon(IconSet::LaunchBirthday));

    QMenu *affairs = bar->addMenu(QStringLiteral("事务管理(&T)"));
    affairs->setObjectName(QStringLiteral("menu_Affairs"));
    // The memo commands take Shift+F1 to Shift+F3, and phrases continues with Shift+F4 in the next
    // menu.
    entry(affairs, QStringLiteral("BW_Pending"), QStringLiteral("待办事务(&A)..."), &MainCommands::pendingMemos,
        QKeySequence(QStringLiteral("Shift+F1")))
        ->setIcon(IconSet::icon(IconSet::LaunchMemoPending));
    entry(affairs, QStringLiteral("BW_History"), QStringLiteral("历史事务(&H)..."), &MainCommands::pastMemos,
        QKeySequence(QStringLiteral("Shift+F2")))
        ->setIcon(IconSet::icon(IconSet::LaunchMemoHistory));
    entry(affairs, QStringLiteral("BW_New"), QStringLiteral("新建备忘事务(&N)..."), &MainCommands::newMemo,
        QKeySequence(QStringLiteral("Shift+F3")))
        ->setIcon(IconSet::icon(IconSet::LaunchMemoNew));
    affairs->addSeparator();
    entry(affairs, QStringLiteral("BW_Calendar"), QStringLiteral("万年历(&C)..."), &MainCommands::perpetualCalendar)
        ->setIcon(IconSet::icon(IconSet::LaunchCalendar));

    QMenu *functions = bar->addMenu(QStringLiteral("附加功能(&O)"));
    functions->setObjectName(QStringLiteral("menu_Functions"));
    entry(functions, QStringLiteral("FN_Phrases"), QStringLiteral("常用短语管理(&L)..."), &MainCommands::phrases,
        QKeySequence(QStringLiteral("Shift+F4")))
        ->setIcon(IconSet::icon(IconSet::LaunchPhrases));
    entry(functions, QStringLiteral("FN_Dial"), QStringLiteral("呼叫“联系人”(&C)..."), &MainCommands::dialContact)
        ->setIcon(IconSet::icon(IconSet::LaunchDial));
    entry(functions, QStringLiteral("FN_Location"), QStringLiteral("开户地查询(&F)..."), &MainCommands::numberLocation)
        ->setIcon(IconSet::icon(IconSet::LaunchLocation));
    functions->addSeparator();
    entry(functions, QStringLiteral("FN_AutoReply"), QStringLiteral("自动回复短信(&A)..."), &MainCommands::autoReply)
        ->setIcon(IconSet::icon(IconSet::LaunchAutoReply));

    // Quit and the calculator are plain actions placed directly on the menu bar, so clicking them
    // runs them instead of opening a menu. Quit closes the main window.
    QAction *quit = bar->addAction(QStringLiteral("退出系统(&X)"));
    quit->setObjectName(QStringLiteral("menu_Quit"));
    connect(quit, &QAction::triggered, &m_main, &QWidget::close);
    QAction *calc = bar->addAction(QStringLiteral("  计算器(&C)"));
    calc->setObjectName(QStringLiteral("menu_Calculator"));
    // Runs MainCommands::calculator, which searches the system for a desktop calculator program.
    connect(calc, &QAction::triggered, c, &MainCommands::calculator);

    QMenu *system = bar->addMenu(QStringLiteral("系统管理(&S)"));
    system->setObjectName(QStringLiteral("menu_System"));
    entry(system, QStringLiteral("SYS_Lock"), QStringLiteral("锁住系统(&L)"), &MainCommands::lockSystem,
        QKeySequence(QStringLiteral("Ctrl+L")))
        ->setIcon(IconSet::icon(IconSet::Lock));
    system->addSeparator();
    entry(
        system, QStringLiteral("SYS_Password"), QStringLiteral("操作员密码设置(&M)..."), &MainCommands::changePassword);
    entry(system, QStringLiteral("SYS_Operators"), QStringLiteral("操作员及权限(&Q)..."), &MainCommands::operators)
        ->setIcon(IconSet::icon(IconSet::Operator));
    system->addSeparator();
    // The menu shows backup, restore and compact unconditionally; MainCommands checks their rights
    // and the server case when they run.
    entry(system, QStringLiteral("SYS_Backup"), QStringLiteral("数据库备份(&B)..."), &MainCommands::backupDatabase);
    entry(system, QStringLiteral("SYS_Restore"), QStringLiteral("数据库恢复(&H)..."), &MainCommands::restoreDatabase);
    entry(system, QStringLiteral("SYS_Compact"), QStringLiteral("数据库压缩(&Z)"), &MainCommands::compactDatabase);
    system->addSeparator();
    entry(system, QStringLiteral("SYS_Settings"), QStringLiteral("系统设置(&O)..."), &MainCommands::systemSettings);

    QMenu *help = bar->addMenu(QStringLiteral("  帮助(&H)"));
    help->setObjectName(QStringLiteral("menu_Help"));
    entry(help, QStringLiteral("HELP_File"), QStringLiteral("帮助文件(&H)..."), &MainCommands::helpFile,
        QKeySequence(QStringLiteral("F1")));
    help->addSeparator();
    // Each web entry passes its index i, the same index openWebPage uses into the address table.
    // Object names count from 1, so index 0 is HELP_Web1.
    const QStringList pages = MainCommands::webPageCaptions();
    for (int i = 0; i < pages.size(); ++i) {
        QAction *a = help->addAction(pages.at(i));
        a->setObjectName(QStringLiteral("HELP_Web%1").arg(i + 1));
        // i is captured by value, as folder is in the folder loop.
        connect(a, &QAction::triggered, c, [c, i] { c->openWebPage(i); });
    }
    entry(help, QStringLiteral("HELP_Support"), QStringLiteral("技术支持(&T)"), &MainCommands::technicalSupport);
    help->addSeparator();
    entry(help, QStringLiteral("HELP_About"), QStringLiteral("关于(&A)..."), &MainCommands::about);
}

void MainMenus::attachDropDown(QToolButton *button, QMenu *menu)
{
    // InstantPopup opens the menu on press and does not trigger the button's own action, so these
    // buttons act only through their menu entries.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // Runs after the button's own handling of the closed menu has returned: whatever that left
    // behind, the button is up and drawn anew.
    connect(menu, &QMenu::aboutToHide, button, [button] {
        // Without this reset, the button could stay drawn pressed after an entry is chosen or the
        // menu is dismissed.
        QMetaObject::invokeMethod(
            button,
            [button] {
                // setDown is called only when the button is still down; update repaints it either
                // way.
                if (button->isDown())
                    button->setDown(false);
                button->update();
            },
            Qt::QueuedConnection);
    });
}

QToolButton *MainMenus::toolButton(const QString &name, const QString &text, const QString &tip, int icon)
{
    // Each button gets its own action, parented to the main window, that carries the icon, caption
    // and tooltip; the button displays that action.
    auto *a = new QAction(IconSet::icon(icon), text, &m_main);
    a->setObjectName(name);
    a->setToolTip(tip);
    auto *b = new QToolButton(m_toolBar);
    // The button and its action share one object name.
    b->setObjectName(name);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // The 26×26 icon size matches the toolbar's own, and the 58-pixel minimum width stops short
    // captions from narrowing a button.
    b->setIconSize(QSize(26, 26));
    b->setMinimumWidth(58);
    // A mouse tool: the keyboard reaches these commands through the menus and their shortcuts, and
    // Tab stays with the panes.
    b->setFocusPolicy(Qt::NoFocus);
    // Every button's events pass through FrmMain's event filter first.
    b->installEventFilter(&m_main);
    m_toolBar->addWidget(b);
    return b;
}

void MainMenus::buildToolBar()
{
    // The toolbar can be neither moved nor floated, so it stays fixed where it is placed.
    m_toolBar = new QToolBar(QStringLiteral("VTBar"), &m_main);
    m_toolBar->setObjectName(QStringLiteral("VTBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(26, 26));
    MainCommands *c = &m_commands;
    // bind connects the default action that toolButton made for a button to a MainCommands slot.
    auto bind = [c](QToolButton *b, void (MainCommands::*slot)()) {
        connect(b->defaultAction(), &QAction::triggered, c, slot);
    };

    // The tooltip carries the longer description; for example, 设备管理 shows 连接GSM/CDMA设备.
    bind(toolButton(QStringLiteral("VsN_Link_Set"), QStringLiteral("设备管理"), QStringLiteral("连接GSM/CDMA设备"),
             IconSet::ToolDevice),
        &MainCommands::showDeviceWindow);
    QToolButton *send = toolButton(
        QStringLiteral("VsN_Send_Note"), QStringLiteral("发送短信"), QStringLiteral("发送短信息"), IconSet::ToolSend);
    // The send and stop buttons get no bound slot. They show m_sendMenu and m_stopMenu, the same
    // menus the list's pop-up menu holds.
    attachDropDown(send, m_sendMenu);
    QToolButton *stop = toolButton(
        QStringLiteral("VsN_Stop_Note"), QStringLiteral("停止发送"), QStringLiteral("停止发送短信"), IconSet::ToolStop);
    attachDropDown(stop, m_stopMenu);
    m_toolBar->addSeparator();
    bind(toolButton(QStringLiteral("VsN_New_Note"), QStringLiteral("新建短信"), QStringLiteral("新建短信息"),
             IconSet::ToolNew),
        &MainCommands::newMessage);
    bind(toolButton(QStringLiteral("VsN_Del_Note"), QStringLiteral("删除短信"), QStringLiteral("删除所选定的短信息"),
             IconSet::ToolDelete),
        &MainCommands::deleteMessages);
    bind(toolButton(QStringLiteral("VsN_Revert_Note"), QStringLiteral("还原短信"), QStringLiteral("还原已删除的短信息"),
             IconSet::ToolRevert),
        &MainCommands::restoreMessages);
    m_toolBar->addSeparator();
    // These buttons call replyMessage and forwardMessage directly, unlike the list menu, which
    // tests the right first and defers through FrmMain.
    bind(toolButton(QStringLiteral("VsN_Restore_Note"), QStringLiteral("回复短信"), QStringLiteral("回复发件人短信息"),
             IconSet::ToolReply),
        &MainCommands::replyMessage);
    bind(toolButton(QStringLiteral("VsN_ZhFa_Note"), QStringLiteral("转发短信"), QStringLiteral("转发短信息"),
             IconSet::ToolForward),
        &MainCommands::forwardMessage);
    m_toolBar->addSeparator();
    bind(toolButton(
             QStringLiteral("VsN_Call"), QStringLiteral("呼叫"), QStringLiteral("呼叫“发件人”"), IconSet::ToolCall),
        &MainCommands::callSender);
    bind(toolButton(QStringLiteral("Vs_addTXB"), QStringLiteral("添加入"), QStringLiteral("将“发件人”添加入通信簿"),
             IconSet::ToolAddContact),
        &MainCommands::addSenderToContacts);
    bind(toolButton(QStringLiteral("VsN_Degree"), QStringLiteral("检查身份"), QStringLiteral("检查“发件人”身份"),
             IconSet::ToolIdentity),
        &MainCommands::checkSenderIdentity);
    bind(toolButton(QStringLiteral("VsN_Of_Adress"), QStringLiteral("开户地"), QStringLiteral("检查“发件人”号码开户地"),
             IconSet::ToolLocation),
        &MainCommands::senderLocation);
    m_toolBar->addSeparator();
    // Export and print go through MainCommands to SenderCommands::exportInbox and printInbox.
    bind(toolButton(
             QStringLiteral("VsN_Out_data"), QStringLiteral("导出"), QStringLiteral("导出EXCEL"), IconSet::ToolExport),
        &MainCommands::exportInbox);
    bind(toolButton(QStringLiteral("VsN_Print_data"), QStringLiteral("打印"), QStringLiteral("打印输出收件箱中的短信"),
             IconSet::ToolPrint),
        &MainCommands::printInbox);
}
