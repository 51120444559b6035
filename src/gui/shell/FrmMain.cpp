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
#include "MessageListView.h"
#include "PreviewPane.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "TrayIcon.h"
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/shell/ComKz.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/ShellTexts.h"
#include "core/shell/Startup.h"
#include "core/store/FolderQuery.h"
#include "core/store/MessageStore.h"
#include "core/store/ScheduleStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sizes of the old screens were given in twips; 15 twips make one pixel.
constexpr int twips(int t)
{
    return t / 15;
}

// The size the window was laid out for, and what a window manager's frame and title bar take
// around it.
constexpr QSize kDesignedSize { 1180, 760 };
constexpr QSize kFrameAllowance { 24, 56 };

const QString kReady = QStringLiteral("就绪");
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
    m_model = new ListSmsModel(m_context.db, this);

    m_quitTimer = new QTimer(this);
    m_quitTimer->setObjectName(QStringLiteral("Quit_Timer"));
    m_quitTimer->setInterval(200);
    connect(m_quitTimer, &QTimer::timeout, this, &FrmMain::quitTimerTick);
    m_timerMenu = new QTimer(this);
    m_timerMenu->setObjectName(QStringLiteral("TimerMENU"));
    m_timerMenu->setInterval(100);
    m_timerMenu->setSingleShot(true);
    connect(m_timerMenu, &QTimer::timeout, this, &FrmMain::timerMenuTick);
    m_timerFrmShow = new QTimer(this);
    m_timerFrmShow->setObjectName(QStringLiteral("TimerFRMshow"));
    m_timerFrmShow->setInterval(200);
    m_timerFrmShow->setSingleShot(true);
    connect(m_timerFrmShow, &QTimer::timeout, this, &FrmMain::timerFrmShowTick);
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
    m_messageArea = buildMessageArea();
    m_launcher = new LauncherPage(m_pages);
    m_pages->addWidget(m_messageArea);
    m_pages->addWidget(m_launcher);
    row->addWidget(m_pages, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(m_sideBar, &SideBar::pageChosen, this, &FrmMain::showSidePage);
    connect(m_sideBar, &SideBar::quitRequested, this, &QWidget::close);
    connect(m_launcher, &LauncherPage::launched, m_commands, &MainCommands::launch);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDesignedSize);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize(available), available));
}

QSize FrmMain::defaultSize(const QRect &available)
{
    const QSize room = available.size() - kFrameAllowance;
    return kDesignedSize.boundedTo(room).expandedTo(SmallestSize.boundedTo(room));
}

QList<QWidget *> FrmMain::panes() const
{
    return { m_tree, m_list, m_preview->SMStxt(), m_contacts };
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

QWidget *FrmMain::buildMessageArea()
{
    auto *area = new QWidget(m_pages);
    area->setObjectName(QStringLiteral("PicSMS"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_menus->toolBar());

    m_tree = new FolderTree(area);
    m_contacts = new QTreeWidget(area);
    m_contacts->setObjectName(QStringLiteral("TreeLinker"));
    m_contacts->setHeaderLabel(QStringLiteral("通信簿"));
    // Its pop-up menu belongs to the contacts subsystem, which takes the tree over.

    // The folder tree above the contacts tree; only the contacts tree grows.
    auto *left = new QWidget(area);
    left->setObjectName(QStringLiteral("TreePane"));
    auto *trees = new QVBoxLayout(left);
    trees->setContentsMargins(0, 0, 0, 0);
    trees->setSpacing(4);
    trees->addWidget(m_tree);
    trees->addWidget(m_contacts, 1);
    m_tree->setFixedHeight(5 * 28 + 10);
    // The divider between the trees and the list stays 2000 to 5000 twips from the left.
    left->setMinimumWidth(twips(2000));
    left->setMaximumWidth(twips(5000));

    m_list = new MessageListView(area);
    m_list->setListModel(m_model);
    m_preview = new PreviewPane(area);
    m_preview->setStateMenu(m_menus->markMenu());
    m_list->setMinimumHeight(twips(2000));
    m_preview->setMinimumHeight(twips(1200));

    m_listSplitter = new QSplitter(Qt::Vertical, area);
    m_listSplitter->setObjectName(QStringLiteral("ListSplitter"));
    m_listSplitter->addWidget(m_list);
    m_listSplitter->addWidget(m_preview);
    m_listSplitter->setChildrenCollapsible(false);
    m_listSplitter->setStretchFactor(0, 3);
    m_listSplitter->setStretchFactor(1, 1);
    m_listSplitter->setSizes({ 420, 170 });

    m_mainSplitter = new QSplitter(Qt::Horizontal, area);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_mainSplitter->addWidget(left);
    m_mainSplitter->addWidget(m_listSplitter);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setStretchFactor(1, 1);
    // The trees take what their folder names need; the list gets the rest for its columns.
    m_mainSplitter->setSizes({ 150, 850 });
    layout->addWidget(m_mainSplitter, 1);

    QWidget::setTabOrder(m_tree, m_list);
    QWidget::setTabOrder(m_list, m_preview->SMStxt());
    QWidget::setTabOrder(m_preview->SMStxt(), m_contacts);

    connect(m_tree, &FolderTree::folderChosen, this, &FrmMain::folderChosen);
    connect(m_list, &MessageListView::rowActivated, this, [this](int row) {
        if (!m_loading)
            showRowInPreview(row, false);
    });
    connect(m_list, &MessageListView::openRequested, m_commands, &MainCommands::openMessage);
    connect(m_list, &QAbstractItemView::doubleClicked, m_commands, [this](const QModelIndex &index) {
        if (index.isValid())
            m_commands->openMessage();
    });
    connect(m_list, &MessageListView::deleteRequested, m_commands, &MainCommands::deleteMessages);
    connect(m_list, &MessageListView::queueKeyPressed, this, [this] { showStatus(kQueueKeys); });
    connect(m_list, &MessageListView::contextMenuRequested, this,
        [this](const QPoint &pos) { m_menus->listMenu()->popup(pos); });
    return area;
}

void FrmMain::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SBar"));
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);

    m_fullScreen = new QToolButton(bar);
    m_fullScreen->setObjectName(QStringLiteral("Full_Screen"));
    m_fullScreen->setAutoRaise(true);
    m_fullScreen->setIcon(IconSet::icon(IconSet::FullScreen));
    m_fullScreen->setToolTip(QStringLiteral("全屏模式"));
    m_fullScreen->setIconSize(QSize(16, 16));
    m_fullScreen->setFocusPolicy(Qt::NoFocus);
    connect(m_fullScreen, &QToolButton::clicked, this, &FrmMain::toggleFullScreen);
    m_linkSet = new QToolButton(bar);
    m_linkSet->setObjectName(QStringLiteral("Link_Set"));
    m_linkSet->setAutoRaise(true);
    m_linkSet->setIcon(IconSet::icon(IconSet::ToolDevice));
    m_linkSet->setToolTip(QStringLiteral("连接GSM/CDMA设备"));
    m_linkSet->setIconSize(QSize(16, 16));
    m_linkSet->setFocusPolicy(Qt::NoFocus);
    connect(m_linkSet, &QToolButton::clicked, m_commands, &MainCommands::showDeviceWindow);
    bar->addWidget(m_fullScreen);
    bar->addWidget(m_linkSet);

    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("SBarPanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        m_panels[i] = panel;
    }
    m_dateTime = m_panels[2];
    m_dateTime->setObjectName(QStringLiteral("Date_Time"));
    m_panels[0]->setMinimumWidth(90);
    m_panels[1]->setText(kReady);
    // A long hint is cut at the panel's edge rather than widening the window.
    m_panels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_panels[3]->setMinimumWidth(150);
    bar->addWidget(m_panels[0]);
    bar->addWidget(m_panels[1], 1);
    bar->addPermanentWidget(m_panels[3]);
    bar->addPermanentWidget(m_dateTime);

    m_operator = new QLabel(ShellTexts::operatorLabel(QString()), bar);
    m_operator->setObjectName(QStringLiteral("OP"));
    m_operator->setContentsMargins(6, 0, 6, 0);
    m_operator->setMinimumWidth(130);
    bar->addPermanentWidget(m_operator);
}

void FrmMain::loadWork()
{
    // Each step goes on whatever the one before did.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    dateTimeTick();
    setWindowTitle(ShellTexts::windowTitle());
    // Numbers left with a device, overdue one-time messages and the queue counters were repaired
    // by the start-up before this window was made. The counts cover every operator until a login.
    const MessageStore::FolderCounts counts = MessageStore(m_context.db).folderCounts(ListFilter::none());
    m_tree->setCount(1, counts.unreadInbox);
    m_tree->setCount(2, counts.pending);
    m_tree->setCount(3, counts.queue);
    m_tree->selectFolder(1);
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

void FrmMain::folderChosen(int folder)
{
    m_preview->clearContent();
    Load_SMS(folder);
}

void FrmMain::Load_SMS(int folder)
{
    if (folder < 1 || folder > 5)
        return;
    m_list->setTag(QString::number(folder));
    COM_KZ();
    m_preview->setCaptions(folder);
    if (folder == FolderQuery::Queue)
        showStatus(ShellTexts::queueLoadingText());
    m_panels[0]->setText(m_tree->node(folder)->text(0).section(QLatin1Char(' '), 0, 0));

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_loading = true;
    m_model->load(folder, m_context.session->listFilter());
    m_list->prepareColumns();
    if (m_model->rowCount() == 0) {
        m_preview->clear();
    } else {
        m_list->selectSingleRow(0);
        showRowInPreview(0, true);
    }
    m_loading = false;
    setFolderStatus();
    Auto_Rize(m_tree->selectedFolder());
    QGuiApplication::restoreOverrideCursor();
}

void FrmMain::setFolderStatus()
{
    const int folder = shownFolder();
    if (folder > 0)
        showStatus(ShellTexts::statusText(folder, m_model->rowCount(), m_tree->count(1)));
}

void FrmMain::showRowInPreview(int row, bool afterLoad)
{
    const std::optional<FolderRow> data = m_model->rowAt(row);
    if (!data)
        return;
    const int folder = m_model->folder();
    m_preview->showRow(folder, *data, FolderModel::rowIcon(folder, *data), afterLoad);
}

void FrmMain::COM_KZ()
{
    const int folder = m_tree->selectedFolder();
    for (QAction *action : findChildren<QAction *>()) {
        if (ComKz::governs(action->objectName()))
            action->setEnabled(ComKz::isEnabled(action->objectName(), folder));
    }
}

void FrmMain::Auto_Rize(int)
{
    m_list->autoSizeContent();
}

QString FrmMain::Accept_Sstr(int kind, qint64 rsId) const
{
    return FolderQuery(m_context.db).Accept_Sstr(kind, rsId);
}

int FrmMain::shownFolder() const
{
    return m_list->tag().toInt();
}

int FrmMain::addMessageRow(qint64 id)
{
    const int row = m_model->addRow(id);
    if (row < 0)
        return row;
    if (m_model->rowCount() == 1 || shownFolder() == FolderQuery::Queue) {
        m_loading = true;
        m_list->selectSingleRow(0);
        m_loading = false;
        showRowInPreview(0, true);
    }
    setFolderStatus();
    return row;
}

void FrmMain::refreshMessageRow(qint64 id)
{
    m_model->refreshRow(id);
}

void FrmMain::removeMessageRow(qint64 id)
{
    m_model->removeId(id);
    setFolderStatus();
}

void FrmMain::removeMessageRows(const QList<qint64> &ids)
{
    m_model->removeIds(ids);
    setFolderStatus();
}

void FrmMain::showMessageRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_preview->clear();
        return;
    }
    m_loading = true;
    m_list->selectSingleRow(row);
    m_loading = false;
    showRowInPreview(row, false);
}

void FrmMain::recountFolders()
{
    const MessageStore::FolderCounts counts = MessageStore(m_context.db).folderCounts(m_context.session->listFilter());
    m_tree->setCount(1, counts.unreadInbox);
    m_tree->setCount(2, counts.pending);
    m_tree->setCount(3, counts.queue);
    setFolderStatus();
}

void FrmMain::setFolderCount(int folder, qint64 count)
{
    m_tree->setCount(folder, count);
}

qint64 FrmMain::folderCount(int folder) const
{
    return m_tree->count(folder);
}

void FrmMain::refreshFolderCounts()
{
    showFolderCounts(MessageStore(m_context.db).folderCounts(m_context.session->listFilter()));
}

void FrmMain::showFolderCounts(const MessageStore::FolderCounts &counts)
{
    m_tree->setCount(1, counts.unreadInbox);
    const bool pendingChanged = m_tree->setCount(2, counts.pending);
    const bool queueChanged = m_tree->setCount(3, counts.queue);
    const int shown = shownFolder();
    if ((shown == FolderQuery::Pending && pendingChanged) || (shown == FolderQuery::Queue && queueChanged))
        Load_SMS(shown);
}

// ---------------------------------------------------------------------------------------------
// Status bar

void FrmMain::showStatus(const QString &text)
{
    m_panels[1]->setText(text);
}

void FrmMain::showDeviceStatus(const QString &text)
{
    m_panels[3]->setText(text);
}

QString FrmMain::statusText(int panel) const
{
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

void FrmMain::notProvided()
{
    showStatus(kNotProvided);
}

// ---------------------------------------------------------------------------------------------
// Timers

void FrmMain::runDeferred(Deferred what)
{
    m_timerMenuTag = what;
    m_timerMenu->start();
}

void FrmMain::timerMenuTick()
{
    m_timerMenu->stop();
    switch (std::exchange(m_timerMenuTag, Deferred::None)) {
    case Deferred::None:
        break;
    case Deferred::OpenMessage:
        m_commands->openMessage();
        break;
    case Deferred::NewMessage:
        m_commands->newMessage();
        break;
    case Deferred::ReplyMessage:
        m_commands->replyMessage();
        break;
    case Deferred::ForwardMessage:
        m_commands->forwardMessage();
        break;
    case Deferred::PreparedEditor:
        m_commands->showPreparedEditor();
        break;
    case Deferred::AddressBook:
        m_commands->addressBook();
        break;
    case Deferred::FindContact:
        m_commands->findContact();
        break;
    }
}

void FrmMain::showLater(ShowLater window)
{
    m_frmShowName = window;
    m_timerFrmShow->start();
}

void FrmMain::timerFrmShowTick()
{
    m_timerFrmShow->stop();
    switch (std::exchange(m_frmShowName, ShowLater::None)) {
    case ShowLater::None:
        break;
    case ShowLater::AddressBook:
        m_commands->addressBook();
        break;
    case ShowLater::MessageEditor:
        m_commands->showPreparedEditor();
        break;
    case ShowLater::MemoWindow:
        m_commands->showMemoWindow();
        break;
    }
}

void FrmMain::dateTimeTick()
{
    m_dateTime->setText(ShellTexts::dateTimeText(Clock::now()));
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
    m_operator->setText(ShellTexts::operatorLabel(session.User_Name));
    session.Unit_Name = OperatorSession::readUnitName(m_context.folder.filePath(OperatorSession::UnitFile));
    // The counts now follow the operator's filter, so the inbox status is right from the start.
    refreshFolderCounts();
    m_tree->selectFolder(m_folderAfterLogin);
    Load_SMS(m_folderAfterLogin);
    m_list->setFocus();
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
    m_operator->setText(ShellTexts::operatorLabel(m_context.session->User_Name));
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
    if (const int chosen = m_tree->selectedFolder())
        m_folderAfterLogin = chosen;
    m_tree->clearFolder();
    COM_KZ();
    m_model->clear();
    m_list->setTag(QString());
    m_contacts->clear();
    m_preview->clear();
    m_panels[0]->clear();
    showStatus(kReady);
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
    m_timerMenu->stop();
    m_timerFrmShow->stop();
    m_timerDateTime->stop();
    if (m_devices)
        m_devices->unloadForExit();
    removeTrayIcon();
    // Every other window goes too, hidden ones included.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isWindow())
            window->close();
    }
    m_model->clear();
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
        m_fullScreen->setToolTip(QStringLiteral("标准模式"));
        m_fullScreen->setIcon(IconSet::icon(IconSet::StandardMode));
        m_sideBar->hide();
    } else {
        m_fullScreenTag = QStringLiteral("1");
        m_fullScreen->setToolTip(QStringLiteral("全屏模式"));
        m_fullScreen->setIcon(IconSet::icon(IconSet::FullScreen));
        m_sideBar->show();
    }
    m_list->autoSizeContent();
}

void FrmMain::showSidePage(SideBar::Page page)
{
    m_sideBar->setCurrentPage(page);
    if (page == SideBar::Messages) {
        m_pages->setCurrentWidget(m_messageArea);
        m_list->setFocus();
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
            showStatus(kReady);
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
