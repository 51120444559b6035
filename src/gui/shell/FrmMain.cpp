#include "FrmMain.h"

#include "ContactsHook.h"
#include "DeviceWindowHook.h"
#include "FolderTree.h"
#include "Frm_login.h"
#include "IconSet.h"
#include "LauncherPage.h"
#include "ListSmsModel.h"
#include "MainCommands.h"
#include "MainMenus.h"
#include "MainStatusBar.h"
#include "MessageArea.h"
#include "MessageListView.h"
#include "PreviewPane.h"
#include "Prompt.h"
#include "ScreenRoom.h"
#include "ShellContext.h"
#include "TrayIcon.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/shell/ComKz.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/ShellTexts.h"
#include "core/shell/Startup.h"
#include "core/store/FolderQuery.h"
#include "core/store/ScheduleStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// The size the window was laid out for, and what a window manager's frame and title bar take
// around it.
constexpr QSize kDesignedSize { 1180, 760 };

const QString kNotProvided = QStringLiteral("该功能尚未提供");
const QString kQueueKeys = QStringLiteral("正在发送队列中的短信不可以做任何编辑操作，请先“停止发送”！");
} // namespace

FrmMain::FrmMain(ShellContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowIcon(IconSet::icon(IconSet::Application));
    m_commands = new MainCommands(*this, m_context);

    m_quitTimer = new QTimer(this);
    m_quitTimer->setObjectName(QStringLiteral("Quit_Timer"));
    m_quitTimer->setInterval(200);
    connect(m_quitTimer, &QTimer::timeout, this, &FrmMain::quitTimerTick);
    m_deferred = new DeferredCommands(*m_commands, this);
    m_timerDateTime = new QTimer(this);
    m_timerDateTime->setObjectName(QStringLiteral("TimerDate_Time"));
    m_timerDateTime->setInterval(1000);
    connect(m_timerDateTime, &QTimer::timeout, this, &FrmMain::dateTimeTick);
    m_timerEvery = new QTimer(this);
    m_timerEvery->setObjectName(QStringLiteral("Timer_Every"));
    m_timerEvery->setInterval(1000);
    connect(m_timerEvery, &QTimer::timeout, this, &FrmMain::timerEveryTick);

    buildWindow();
    m_login = new Frm_login(m_context, this);
    loadWork();
}

FrmMain::~FrmMain() = default;

void FrmMain::buildWindow()
{
    m_menus = new MainMenus(*this, *m_commands);

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sideBar = new SideBar(central);
    row->addWidget(m_sideBar);
    m_pages = new QStackedWidget(central);
    m_status = new MainStatusBar(this);
    setStatusBar(m_status);
    m_messageArea = new MessageArea(m_context, *m_status, m_menus->toolBar(), m_menus->markMenu(), m_pages);
    connectMessageArea();
    m_launcher = new LauncherPage(m_pages);
    m_pages->addWidget(m_messageArea);
    m_pages->addWidget(m_launcher);
    row->addWidget(m_pages, 1);
    setCentralWidget(central);
    connect(m_status, &MainStatusBar::fullScreenClicked, this, &FrmMain::toggleFullScreen);
    connect(m_status, &MainStatusBar::linkSetClicked, m_commands, &MainCommands::showDeviceWindow);

    connect(m_sideBar, &SideBar::pageChosen, this, &FrmMain::showSidePage);
    connect(m_sideBar, &SideBar::quitRequested, this, &QWidget::close);
    connect(m_launcher, &LauncherPage::launched, m_commands, &MainCommands::launch);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDesignedSize);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize(available), available));
}

QSize FrmMain::defaultSize(const QRect &available)
{
    const QSize room = available.size() - ScreenRoom::FrameAllowance;
    return kDesignedSize.boundedTo(room).expandedTo(SmallestSize.boundedTo(room));
}

QList<QWidget *> FrmMain::panes() const
{
    return m_messageArea->panes();
}

bool FrmMain::focusNextPrevChild(bool next)
{
    // Within the message area Tab walks the panes, never the cells of the list or the buttons.
    const QList<QWidget *> order = panes();
    const QWidget *focus = focusWidget();
    const auto current = std::find_if(order.cbegin(), order.cend(),
        [focus](const QWidget *pane) { return focus && (pane == focus || pane->isAncestorOf(focus)); });
    if (current == order.cend())
        return QMainWindow::focusNextPrevChild(next);
    const int count = int(order.size());
    const int from = int(current - order.cbegin());
    for (int step = 1; step < count; ++step) {
        QWidget *pane = order.at((from + (next ? step : count - step)) % count);
        if (pane->isVisible() && pane->isEnabled()) {
            pane->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void FrmMain::connectMessageArea()
{
    MessageListView *list = m_messageArea->list();
    connect(m_messageArea, &MessageArea::folderLoading, this, &FrmMain::COM_KZ);
    connect(list, &MessageListView::openRequested, m_commands, &MainCommands::openMessage);
    connect(list, &QAbstractItemView::doubleClicked, m_commands, [this](const QModelIndex &index) {
        if (index.isValid())
            m_commands->openMessage();
    });
    connect(list, &MessageListView::deleteRequested, m_commands, &MainCommands::deleteMessages);
    connect(list, &MessageListView::queueKeyPressed, this, [this] { showStatus(kQueueKeys); });
    connect(list, &MessageListView::contextMenuRequested, this,
        [this](const QPoint &pos) { m_menus->listMenu()->popup(pos); });
}

FolderTree *FrmMain::TreeSMS() const
{
    return m_messageArea->tree();
}

MessageListView *FrmMain::ListSMS() const
{
    return m_messageArea->list();
}

ListSmsModel *FrmMain::listModel() const
{
    return m_messageArea->model();
}

PreviewPane *FrmMain::SMSYL() const
{
    return m_messageArea->preview();
}

QTreeWidget *FrmMain::TreeLinker() const
{
    return m_messageArea->contacts();
}

QLabel *FrmMain::OP() const
{
    return m_status->operatorLabel();
}

QLabel *FrmMain::Date_Time() const
{
    return m_status->dateTime();
}

QToolButton *FrmMain::Link_Set() const
{
    return m_status->linkSet();
}

void FrmMain::loadWork()
{
    // Each step goes on whatever the one before did.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    dateTimeTick();
    setWindowTitle(ShellTexts::windowTitle());
    // Numbers left with a device, overdue one-time messages and the queue counters were repaired
    // by the start-up before this window was made. The counts cover every operator until a login.
    m_messageArea->showCountsOfAll();
    TreeSMS()->selectFolder(1);
    COM_KZ();
    addTrayIcon();
    m_timerDateTime->start();
    QGuiApplication::restoreOverrideCursor();
}

void FrmMain::start()
{
    show();
    m_quitTimer->start();
}

// ---------------------------------------------------------------------------------------------
// Folders

void FrmMain::Load_SMS(int folder)
{
    m_messageArea->Load_SMS(folder);
}

void FrmMain::openFolder(int folder)
{
    if (m_locked || !m_context.session->loggedIn())
        return;
    if (m_pages->currentWidget() != m_messageArea)
        showSidePage(SideBar::Messages);
    m_messageArea->chooseFolder(folder);
}

void FrmMain::COM_KZ()
{
    const int folder = TreeSMS()->selectedFolder();
    for (QAction *action : findChildren<QAction *>()) {
        if (ComKz::governs(action->objectName()))
            action->setEnabled(ComKz::isEnabled(action->objectName(), folder));
    }
}

void FrmMain::Auto_Rize(int)
{
    ListSMS()->autoSizeContent();
}

QString FrmMain::Accept_Sstr(int kind, qint64 rsId) const
{
    return FolderQuery(m_context.db).Accept_Sstr(kind, rsId);
}

int FrmMain::shownFolder() const
{
    return m_messageArea->shownFolder();
}

int FrmMain::addMessageRow(qint64 id)
{
    return m_messageArea->addMessageRow(id);
}

void FrmMain::refreshMessageRow(qint64 id)
{
    m_messageArea->refreshMessageRow(id);
}

void FrmMain::removeMessageRow(qint64 id)
{
    m_messageArea->removeMessageRow(id);
}

void FrmMain::removeMessageRows(const QList<qint64> &ids)
{
    m_messageArea->removeMessageRows(ids);
}

void FrmMain::showMessageRow(int row)
{
    m_messageArea->showMessageRow(row);
}

void FrmMain::recountFolders()
{
    m_messageArea->recountFolders();
}

void FrmMain::setFolderCount(int folder, qint64 count)
{
    TreeSMS()->setCount(folder, count);
}

qint64 FrmMain::folderCount(int folder) const
{
    return TreeSMS()->count(folder);
}

void FrmMain::refreshFolderCounts()
{
    m_messageArea->refreshFolderCounts();
}

void FrmMain::showFolderCounts(const MessageStore::FolderCounts &counts)
{
    m_messageArea->showFolderCounts(counts);
}

// ---------------------------------------------------------------------------------------------
// Status bar

void FrmMain::showStatus(const QString &text)
{
    m_status->showStatus(text);
}

void FrmMain::showDeviceStatus(const QString &text)
{
    m_status->showDeviceStatus(text);
}

QString FrmMain::statusText(int panel) const
{
    return m_status->text(panel);
}

void FrmMain::notProvided()
{
    showStatus(kNotProvided);
}

// ---------------------------------------------------------------------------------------------
// Timers

void FrmMain::runDeferred(Deferred what)
{
    m_deferred->runDeferred(what);
}

void FrmMain::timerMenuTick()
{
    m_deferred->timerMenuTick();
}

void FrmMain::showLater(ShowLater window)
{
    m_deferred->showLater(window);
}

void FrmMain::timerFrmShowTick()
{
    m_deferred->timerFrmShowTick();
}

void FrmMain::dateTimeTick()
{
    m_status->showTime(Clock::now());
}

void FrmMain::timerEveryTick()
{
    // The scheduler's steps run in the sending engine's tick, which the headless program shares;
    // what they queue shows up in these counts. While the engine runs it counts and tells.
    if (!m_countsFed)
        refreshFolderCounts();
}

void FrmMain::quitTimerTick()
{
    if (!m_context.session->loggedIn()) {
        // Nobody has logged in yet.
        m_quitTimer->stop();
        if (showLogin())
            loadDeviceWindow();
        else if (hasExitMark())
            close();
        return;
    }
    if (hasExitMark())
        close();
}

// ---------------------------------------------------------------------------------------------
// Login, lock, exit

bool FrmMain::showLogin()
{
    const bool loggedInBefore = m_context.session->loggedIn();
    m_login->prepare();
    if (m_login->exec() == QDialog::Accepted) {
        afterLogin();
        return true;
    }
    // Unloading the login window marks the main window for exit; after a lock the quit timer then
    // ends the program without asking.
    setExitMark(true);
    if (loggedInBefore)
        m_quitTimer->start();
    return false;
}

void FrmMain::afterLogin()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    OperatorSession &session = *m_context.session;
    m_status->showOperator(session.User_Name);
    session.Unit_Name = OperatorSession::readUnitName(m_context.folder.filePath(OperatorSession::UnitFile));
    // The counts now follow the operator's filter, so the inbox status is right from the start.
    refreshFolderCounts();
    TreeSMS()->selectFolder(m_folderAfterLogin);
    Load_SMS(m_folderAfterLogin);
    ListSMS()->setFocus();
    rebuildContactTree();
    ScheduleStore(m_context.db).restoreDailyAhead(Clock::now().time());
    if (m_devices)
        m_devices->operatorChanged();
    m_timerEvery->start();
    m_locked = false;
    QGuiApplication::restoreOverrideCursor();
}

void FrmMain::databaseReplaced()
{
    m_status->showOperator(m_context.session->User_Name);
    refreshFolderCounts();
    if (const int folder = shownFolder())
        Load_SMS(folder);
    rebuildContactTree();
}

void FrmMain::rebuildContactTree()
{
    // Filled by the contacts subsystem: the directories and the contacts this operator may see.
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
}

void FrmMain::loadDeviceWindow()
{
    if (m_devices)
        m_devices->loadHidden();
}

void FrmMain::setDeviceWindow(DeviceWindowHook *hook)
{
    m_devices = hook;
}

void FrmMain::lock()
{
    // Nothing of the locked session stays on the screen, and what remains agrees: no folder
    // highlighted, no rows, no preview, no folder summary. The chosen folder comes back with the
    // next login.
    if (const int chosen = TreeSMS()->selectedFolder())
        m_folderAfterLogin = chosen;
    m_messageArea->clearAll();
    COM_KZ();
    showStatus(MainStatusBar::ReadyText);
    m_locked = true;
    showLogin();
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    if (m_sendingStop == SendingStop::Waiting) {
        event->ignore();
        return;
    }
    const bool confirmed = hasExitMark() || m_sendingStop == SendingStop::Stopped;
    if (!confirmed && !m_context.prompt->ask(this, QStringLiteral("确定要退出本系统吗?"))) {
        event->ignore();
        return;
    }
    if (m_waitForSending && m_sendingStop == SendingStop::Running) {
        // Devices finish the messages they are sending before they are disconnected; the window
        // stays, without commands, until then.
        m_sendingStop = SendingStop::Waiting;
        event->ignore();
        setEnabled(false);
        showStatus(WaitingForSendingText);
        emit stopSendingRequested();
        return;
    }
    if (!hasExitMark() && m_devices)
        m_devices->cutAll();
    m_timerEvery->stop();
    m_quitTimer->stop();
    m_deferred->stop();
    m_timerDateTime->stop();
    if (m_devices)
        m_devices->unloadForExit();
    removeTrayIcon();
    // Every other window goes too, hidden ones included.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isWindow())
            window->close();
    }
    listModel()->clear();
    event->accept();
    emit exited();
}

void FrmMain::sendingStopped()
{
    if (m_sendingStop != SendingStop::Waiting)
        return;
    m_sendingStop = SendingStop::Stopped;
    // Possibly called from inside the close that asked for it: the window closes afterwards.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Layout

void FrmMain::toggleFullScreen()
{
    // The tag holds "1" in the standard mode and "0" when the message area covers the side bar.
    if (isStandardMode()) {
        m_fullScreenTag = QStringLiteral("0");
        m_sideBar->hide();
    } else {
        m_fullScreenTag = QStringLiteral("1");
        m_sideBar->show();
    }
    m_status->showMode(isStandardMode());
    ListSMS()->autoSizeContent();
}

void FrmMain::showSidePage(SideBar::Page page)
{
    m_sideBar->setCurrentPage(page);
    if (page == SideBar::Messages) {
        m_pages->setCurrentWidget(m_messageArea);
        ListSMS()->setFocus();
        return;
    }
    m_launcher->setPage(page);
    m_pages->setCurrentWidget(m_launcher);
    // The keyboard starts on the page's first button, and the page shows which one has it.
    m_launcher->button(0)->setFocus(Qt::OtherFocusReason);
}

void FrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimised with "最小化时只显示托盘" ticked, only the tray icon remains; without a tray the
    // window stays on the task bar so that it can always be brought back.
    if ((windowState() & Qt::WindowMinimized) && m_context.settings->AUTO_MINIMIZE_VIEW && m_context.trayAvailable)
        QTimer::singleShot(0, this, &QWidget::hide);
}

bool FrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Toolbar hints: the tooltip shows in panel 2 while the pointer is over a button.
    if (auto *button = qobject_cast<QToolButton *>(watched)) {
        if (event->type() == QEvent::Enter) {
            showStatus(button->toolTip());
        } else if (event->type() == QEvent::Leave && button->objectName() != QLatin1String("VsN_Send_Note")) {
            showStatus(MainStatusBar::ReadyText);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmMain::addTrayIcon()
{
    // The menu exists with or without a notification area; the icon only where there is one.
    if (!m_tray)
        m_tray = new TrayIcon(*this, m_context);
}

void FrmMain::removeTrayIcon()
{
    if (!m_tray)
        return;
    delete m_tray;
    m_tray = nullptr;
}
