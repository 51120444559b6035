/*
 * Builds the device window (a tool bar, a tree with one row per device and a status bar) and keeps
 * it in step with the engine thread's DeviceMirror. Every read comes from the mirror: entries,
 * signal quality, trace paths, counts and list problems. Every change goes to EngineThread as a
 * command, and the window sees the result only when the mirror later emits entriesReset or
 * entryChanged. fillList rebuilds the rows on a reset and updateRow redraws one row; m_filling
 * keeps their own check-box writes from being taken as user clicks in itemChanged. The AAequipment
 * dialog is made on first use and reused for both adding and editing.
 */
#include "Frm_Connect_Set.h"

#include "AAequipment.h"
#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceMirror.h"
#include "core/devices/EngineThread.h"
#include "core/driver/SmsSDK.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/ContextMenuKeys.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/IconSet.h"
#include "gui/shell/MainMenus.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString ErrorTitle = QStringLiteral("操作错误");

// Maps a link state to the lamp icon used on each row's port cell and on the main window's device
// button. Disconnected, and any value the switch does not return for, gives DeviceOff.
int lampIcon(LinkState lamp)
{
    switch (lamp) {
    case LinkState::Working:
        return IconSet::DeviceWorking;
    case LinkState::Connected:
        return IconSet::DeviceIdle;
    case LinkState::Disconnected:
        break;
    }
    return IconSet::DeviceOff;
}

} // namespace

Frm_Connect_Set::Frm_Connect_Set(ShellContext &context, FrmMain &main, EngineThread &engine, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_main(main)
    , m_engine(engine)
    , m_devices(engine.devices())
{
    setObjectName(QStringLiteral("Frm_Connect_Set"));
    setWindowTitle(Caption);
    setWindowIcon(IconSet::icon(IconSet::ToolDevice));
    buildWindow();

    // These signals are the only way rows change: a reset rebuilds the whole list, and a single
    // entry's change redraws only its row.
    connect(&m_devices, &DeviceMirror::entriesReset, this, &Frm_Connect_Set::fillList);
    connect(&m_devices, &DeviceMirror::entryChanged, this, &Frm_Connect_Set::updateRow);
    connect(&m_devices, &DeviceMirror::countsChanged, this, &Frm_Connect_Set::updateCounts);
    connect(&m_devices, &DeviceMirror::listProblemsChanged, this, &Frm_Connect_Set::showListProblems);
    // Saving runs in the engine thread, so a failure arrives here as a signal. It is shown only
    // when the context has a prompt.
    connect(&m_engine, &EngineThread::deviceListNotSaved, this, [this](const QString &error) {
        if (m_context.prompt)
            m_context.prompt->message(
                this, QStringLiteral("无法保存设备列表：%1").arg(error), Prompt::Icon::Error, ErrorTitle);
    });
    // Device 1 speaks for all on the main window's device panel and button.
    connect(&m_devices, &DeviceMirror::mainDeviceState, this, [this](LinkState lamp, const QString &text) {
        // An empty text leaves the main window's device status as it is. The button's icon is set
        // only when the main window exposes Link_Set.
        if (!text.isEmpty())
            m_main.showDeviceStatus(text);
        if (m_main.Link_Set())
            m_main.Link_Set()->setIcon(IconSet::icon(lampIcon(lamp)));
    });
}

Frm_Connect_Set::~Frm_Connect_Set() = default;

// Lays out the tool bar, then the device list with stretch 1 so it takes the spare height, then
// the status bar. After that it sizes the columns and wires the commands. The button helper falls
// back to the caption as tooltip when no tip is given.
void Frm_Connect_Set::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    auto button = [&](const char *name, const QString &text, const QString &tip, int icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip.isEmpty() ? text : tip);
        b->setIcon(IconSet::icon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    QToolButton *add
        = button("VsN_Add_Set", QStringLiteral("添加设备"), QStringLiteral("添加连接设备"), IconSet::ToolNew);
    m_edit = button("VsN_Edit_Set", QStringLiteral("更改设备"), QStringLiteral("编辑连接设备"), IconSet::ToolDevice);
    m_delete = button("VsN_Del_Set", QStringLiteral("删除设备"), QStringLiteral("删除连接设备"), IconSet::ToolDelete);
    bar->addSeparator();
    m_connectAll = button("VsN_Connect_Set", QStringLiteral("连接所有设备"), QString(), IconSet::DeviceIdle);
    m_cutAll = button("VsN_Cut_Set", QStringLiteral("断开所有设备"), QString(), IconSet::DeviceOff);
    bar->addSeparator();
    QToolButton *other = button("VsN_Other", QStringLiteral("其 它"), QString(), IconSet::ToolIdentity);
    QToolButton *close = button("VsN_Close", QStringLiteral("关 闭"), QString(), IconSet::SideQuit);
    layout->addWidget(bar);

    auto *menu = new QMenu(other);
    // Both flags are checkable. Their toggles write settings (wired below), and loadHidden sets
    // their first state with signals blocked.
    m_autoJoint = menu->addAction(QStringLiteral("启动软件时自动连接所有设备(&J)"));
    m_autoJoint->setCheckable(true);
    m_jointTop = menu->addAction(QStringLiteral("保持本窗口不被其它窗口覆盖(&C)"));
    m_jointTop->setCheckable(true);
    menu->addSeparator();
    QAction *infrared = menu->addAction(QStringLiteral("安装“红外线-->串口”驱动程序(&I)..."));
    other->setMenu(menu);
    // InstantPopup opens the menu on any click of the button, so it has no action of its own.
    other->setPopupMode(QToolButton::InstantPopup);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("JointEquipment"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels({ QStringLiteral("连接端口"), QStringLiteral("当前会话状态"),
        QStringLiteral("成功发送（条）"), QStringLiteral("设备类型"), QStringLiteral("连接速率"),
        QStringLiteral("负责发送"), QStringLiteral("短信服务中心"), QStringLiteral("发送速度"),
        QStringLiteral("失败重试"), QStringLiteral("故障重连") });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_list);
    // The window filters the list's key presses so that Delete removes the current device; see
    // eventFilter.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    // Three panels hold the total, connected and unconnected counts written by updateCounts. Panel
    // 1 starts at zero connected, before the first count arrives.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setMinimumWidth(130);
        status->addWidget(m_panels[i]);
    }
    m_panels[1]->setText(QStringLiteral("已连接设备：0"));
    // Whether the database takes the results: while it refuses writes, sending is paused.
    m_storeState = new QLabel(this);
    m_storeState->setObjectName(QStringLiteral("StoreState"));
    m_storeState->setVisible(false);
    status->addWidget(m_storeState);
    // The label stays hidden until the first report arrives. It is drawn red while the store
    // refuses writes and in the default colour otherwise.
    connect(&m_engine, &EngineThread::storeStatusChanged, this, [this](bool writable, const QString &text) {
        m_storeState->setStyleSheet(writable ? QString() : QStringLiteral("color: #b00000"));
        m_storeState->setText(text);
        m_storeState->setVisible(true);
    });
    // What was wrong in the list file: skipped lines and devices not started, by line.
    m_listProblems = new QLabel(this);
    m_listProblems->setObjectName(QStringLiteral("ListProblems"));
    m_listProblems->setStyleSheet(QStringLiteral("color: #b00000"));
    // The Ignored horizontal policy lets a long problem summary be cut off instead of widening the
    // window; the full list is in the tooltip.
    m_listProblems->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_listProblems->setVisible(false);
    status->addWidget(m_listProblems, 1);
    layout->addWidget(status);
    fitColumns();

    connect(add, &QToolButton::clicked, this, &Frm_Connect_Set::addDevice);
    connect(m_edit, &QToolButton::clicked, this, &Frm_Connect_Set::editDevice);
    connect(m_delete, &QToolButton::clicked, this, &Frm_Connect_Set::deleteDevice);
    connect(m_connectAll, &QToolButton::clicked, this, [this] { m_engine.connectAll(); });
    connect(m_cutAll, &QToolButton::clicked, this, &Frm_Connect_Set::cutAll);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    // Each toggle stores its flag at once when settings exist. JointTop also takes effect
    // immediately through setTopmost.
    connect(m_autoJoint, &QAction::toggled, this, [this](bool on) {
        if (m_context.settings)
            m_context.settings->setGeneralFlag(QStringLiteral("AutoJoint"), on);
    });
    connect(m_jointTop, &QAction::toggled, this, [this](bool on) {
        if (m_context.settings)
            m_context.settings->setGeneralFlag(QStringLiteral("JointTop"), on);
        setTopmost(on);
    });
    connect(infrared, &QAction::triggered, this, &Frm_Connect_Set::runInfraredInstaller);
    connect(m_list, &QTreeWidget::itemChanged, this, &Frm_Connect_Set::itemChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &Frm_Connect_Set::editDevice);
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, &Frm_Connect_Set::contextMenu);
}

const DeviceMirror &Frm_Connect_Set::devices() const
{
    return m_devices;
}

void Frm_Connect_Set::fitColumns()
{
    // Every column as wide as its caption or the widest value it can hold. The state texts are
    // long and vary most: that column takes what the others leave, and its tip shows the whole.
    const QFontMetrics metrics = m_list->fontMetrics();
    // The padding covers both focus margins plus 10 px, e.g. a 2 px margin gives 14. The
    // decoration is the check-box indicator plus a small icon plus 8, e.g. 13 + 16 + 8 = 37. Only
    // the port cell carries a box and a lamp.
    const int padding = 2 * m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 10;
    const int decoration = m_list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_list)
        + m_list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list) + 8;
    // Each column lists the texts it can show or its widest case, in enum order. Lists coming from
    // DeviceEntry give every choice the dialog offers.
    const QStringList samples[ColumnCount] = {
        { QStringLiteral("COM66") },
        { SmsSDK::ConnectedText, DeviceManager::ConnectingText },
        { QStringLiteral("99999") },
        DeviceEntry::deviceTypes(),
        DeviceEntry::speeds(),
        DeviceEntry::networks(),
        { QStringLiteral("+8613800100500") },
        { DeviceEntry::FastestText, DeviceEntry::speedTextFor(999) },
        { QStringLiteral("99") },
        { QStringLiteral("99") },
    };
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    int total = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        int width = 0;
        for (const QString &text : samples[column])
            width = qMax(width, metrics.horizontalAdvance(text));
        // Each column gets its widest sample plus padding, plus the decoration in the port column,
        // but never less than the header's own hint. For example, a 40 px "COM66" + 14 + 37 gives
        // 91.
        width += padding + (column == PortColumn ? decoration : 0);
        width = qMax(width, header->sectionSizeHint(column));
        m_list->setColumnWidth(column, width);
        total += width;
    }
    // Only the state column stretches with the window. The other columns keep the widths just set,
    // because the last section no longer stretches.
    header->setSectionResizeMode(StateColumn, QHeaderView::Stretch);

    // The window width is the sum of the columns, plus the frame on both sides, plus room for a
    // vertical scroll bar. It is capped 40 px short of the primary screen's available width, and
    // the height starts at 300.
    const int chrome
        = 2 * m_list->frameWidth() + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    int width = total + chrome;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width() - 40);
    resize(width, 300);
}

QString Frm_Connect_Set::panelText(int panel) const
{
    // Panels are numbered from 1 to 3; any other number gives an empty string.
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

// Signals are blocked while the saved flags are restored, so restoring neither writes them back
// nor runs the toggle handler. That is why setTopmost is called directly. The operator is passed
// on before the engine starts.
void Frm_Connect_Set::loadHidden()
{
    operatorChanged();
    if (m_context.settings) {
        const QSignalBlocker b1(m_autoJoint);
        const QSignalBlocker b2(m_jointTop);
        m_autoJoint->setChecked(m_context.settings->generalFlag(QStringLiteral("AutoJoint")));
        m_jointTop->setChecked(m_context.settings->generalFlag(QStringLiteral("JointTop")));
        setTopmost(m_jointTop->isChecked());
    }
    m_engine.start();
}

void Frm_Connect_Set::operatorChanged()
{
    // Without a session the engine is given no operator.
    if (m_context.session)
        m_engine.setOperator(m_context.session->User_ID, m_context.session->User_Name, m_context.session->listFilter());
}

void Frm_Connect_Set::showWindow()
{
    // The window is placed only on its first show; later shows keep wherever the user left it.
    if (!m_placed) {
        place();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void Frm_Connect_Set::cutAll()
{
    m_engine.cutAll();
}

void Frm_Connect_Set::unloadForExit()
{
    // The mark must be set before close() so that closeEvent accepts the close instead of hiding
    // the window. The engine is stopped first.
    m_exitMark = true;
    m_engine.stop();
    close();
}

void Frm_Connect_Set::requestStop(qint64 messageId)
{
    m_engine.requestStop(messageId);
}

int Frm_Connect_Set::connectedCount() const
{
    return m_devices.connectedCount();
}

void Frm_Connect_Set::closeEvent(QCloseEvent *event)
{
    if (m_exitMark) {
        event->accept();
        return;
    }
    // Closing only hides: the devices keep working.
    event->ignore();
    hide();
}

bool Frm_Connect_Set::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete pressed on the list is taken; every other event goes on to the base class.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteDevice();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Frm_Connect_Set::fillList()
{
    // The first pass makes one row per entry, with the device number in column 0's UserRole and a
    // check box. The second pass fills the rows through updateRow, which sets m_filling itself.
    m_filling = true;
    m_list->clear();
    for (const DeviceEntry &e : m_devices.entries()) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setData(0, Qt::UserRole, e.number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    m_filling = false;
    for (const DeviceEntry &e : m_devices.entries())
        updateRow(e.number);
    const bool any = !m_devices.entries().isEmpty();
    // With no devices, only adding stays possible.
    for (QToolButton *b : { m_edit, m_delete, m_connectAll, m_cutAll })
        b->setEnabled(any);
    // A device just added is selected once a reset contains it. Otherwise m_selectAfterReset stays
    // set, so a later reset can still select it. If nothing is current, the first row is taken.
    if (QTreeWidgetItem *added = m_selectAfterReset ? itemFor(m_selectAfterReset) : nullptr) {
        m_list->setCurrentItem(added);
        m_selectAfterReset = 0;
    }
    if (any && !m_list->currentItem())
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

// Rows are found by the number stored in UserRole, not by position, with a linear search. The
// result is nullptr when no row has that number.
QTreeWidgetItem *Frm_Connect_Set::itemFor(int n) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == n)
            return m_list->topLevelItem(i);
    return nullptr;
}

void Frm_Connect_Set::updateRow(int n)
{
    const DeviceEntry *e = m_devices.entry(n);
    QTreeWidgetItem *item = itemFor(n);
    // Nothing happens when the mirror has no such entry or the list has no such row yet, e.g. a
    // change that arrives before the reset that adds the row.
    if (!e || !item)
        return;
    m_filling = true;
    item->setText(PortColumn, e->port);
    item->setIcon(PortColumn, IconSet::icon(lampIcon(e->lamp)));
    item->setCheckState(PortColumn, e->checked ? Qt::Checked : Qt::Unchecked);
    // The modem's own signal reports (0 to 31; 99 means unknown) go beside the state while it is
    // connected, so a weak aerial is seen before it costs messages.
    const int signal = m_devices.signalQuality(n);
    // A reading from 0 to 31 is appended, e.g. state S with signal 18 shows "S（信号 18/31）". The
    // value 99, a negative value or anything above 31 leaves the state alone.
    const QString state
        = signal >= 0 && signal <= 31 ? QStringLiteral("%1（信号 %2/31）").arg(e->state).arg(signal) : e->state;
    // The cells go to StateColumn + i, so this list must stay in the Column enum's order from
    // StateColumn to ReconnectColumn, nine cells. RateColumn shows speedText, while SpeedColumn
    // shows the connection speed.
    const QStringList cells = { state, QString::number(e->sentCount), e->typeText, e->speed, e->network, e->centre,
        e->speedText, e->resendText, e->reconnectText };
    for (int i = 0; i < cells.size(); ++i)
        item->setText(StateColumn + i, cells[i]);
    item->setToolTip(StateColumn, state);
    // The port's tooltip names the trace log while the device is traced and is empty otherwise.
    item->setToolTip(
        PortColumn, m_devices.trace(n).isEmpty() ? QString() : QStringLiteral("通信日志：%1").arg(m_devices.trace(n)));
    m_filling = false;
}

void Frm_Connect_Set::updateCounts(int total, int connected, int unconnected)
{
    m_panels[0]->setText(QStringLiteral("设备总数量：%1").arg(total));
    m_panels[1]->setText(QStringLiteral("已连接设备：%1").arg(connected));
    m_panels[2]->setText(QStringLiteral("未连接设备：%1").arg(unconnected));
}

void Frm_Connect_Set::showListProblems()
{
    // The tooltip lists each problem on its own line. The label shows DeviceList::describe's
    // summary and hides when that summary is empty.
    QStringList lines;
    for (const DeviceList::Problem &p : m_devices.listProblems())
        lines << p.text();
    const QString text = DeviceList::describe(m_devices.listProblems());
    m_listProblems->setText(text);
    m_listProblems->setToolTip(lines.join(QLatin1Char('\n')));
    m_listProblems->setVisible(!text.isEmpty());
}

void Frm_Connect_Set::itemChanged(QTreeWidgetItem *item, int column)
{
    // itemChanged also fires for the texts and icons updateRow sets. m_filling and the column 0
    // test drop those, and an unchanged box (e.g. after the engine's own report) is dropped too.
    if (m_filling || column != 0)
        return;
    const int n = item->data(0, Qt::UserRole).toInt();
    const DeviceEntry *e = m_devices.entry(n);
    const bool checked = item->checkState(0) == Qt::Checked;
    if (!e || e->checked == checked)
        return;
    // The box stays as clicked until the engine reports the row: checked and connecting, still
    // checked until the driver reports the drop, or unchecked again with why it cannot start.
    Joint_Sub(checked, n);
}

void Frm_Connect_Set::Joint_Sub(bool open, int n)
{
    m_engine.Joint_Sub(open, n);
}

void Frm_Connect_Set::SAVE_JointEquipment()
{
    // A failure comes back as deviceListNotSaved().
    m_engine.SAVE_JointEquipment();
}

int Frm_Connect_Set::selectedDevice() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // 0 stands for no current row.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void Frm_Connect_Set::addDevice()
{
    // The dialog is made once, with the path of the settings file in the program folder, and
    // connected once. Later calls only refill and show it, without making it modal.
    if (!m_dialog) {
        m_dialog = new AAequipment(*m_context.prompt, m_context.folder.filePath(SystemSettings::FileName), this);
        connect(m_dialog, &AAequipment::confirmed, this, &Frm_Connect_Set::dialogConfirmed);
    }
    DeviceEntry proposal;
    // A new device is offered the first port no listed device uses; every other field keeps
    // DeviceEntry's defaults.
    proposal.port = DeviceManager::firstFreePortOf(m_devices.entries());
    m_dialog->setEntry(proposal, false);
    m_dialog->show();
    m_dialog->raise();
}

void Frm_Connect_Set::editDevice()
{
    // The list may be empty when a double click or a stale button arrives here, so the buttons are
    // disabled again.
    if (m_devices.entries().isEmpty()) {
        for (QToolButton *b : { m_edit, m_delete, m_connectAll, m_cutAll })
            b->setEnabled(false);
        return;
    }
    const DeviceEntry *e = m_devices.entry(selectedDevice());
    if (!e)
        return;
    // A checked device is connected or connecting, so it must be unchecked before its settings
    // change.
    if (e->checked) {
        m_context.prompt->message(
            this, QStringLiteral("修改GSM/CDMS设备设置，必须先与设备断开连接。"), Prompt::Icon::Warning, ErrorTitle);
        return;
    }
    // addDevice makes and shows the dialog; the entry is then replaced with this device's, in
    // editing mode.
    addDevice();
    m_dialog->setEntry(*e, true);
}

void Frm_Connect_Set::dialogConfirmed()
{
    const DeviceEntry e = m_dialog->entry();
    if (m_dialog->isEditing()) {
        // The device updated is the one current in the list when 确定 is pressed.
        m_engine.updateDevice(selectedDevice(), e, m_dialog->connectNow());
    } else {
        // The engine numbers it by the same rule on the list the mirror shows.
        m_selectAfterReset = DeviceList::nextNumber(m_devices.entries());
        m_engine.addDevice(e, m_dialog->connectNow());
    }
}

void Frm_Connect_Set::deleteDevice()
{
    // The device is removed only through the engine; its row goes when the engine's list arrives.
    const DeviceEntry *e = m_devices.entry(selectedDevice());
    if (!e)
        return;
    if (e->checked) {
        m_context.prompt->message(
            this, QStringLiteral("删除GSM/CDMS设备，必须先与设备断开连接。"), Prompt::Icon::Warning, ErrorTitle);
        return;
    }
    m_engine.removeDevice(e->number);
}

void Frm_Connect_Set::setTopmost(bool on)
{
    // Changing a window flag hides a visible top-level widget in Qt, so the window is shown again
    // only if it was visible before.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void Frm_Connect_Set::place()
{
    // The window goes beside the main window only when that window is shown, not minimized and has
    // a central widget. Otherwise it goes to the primary screen's top right corner.
    const bool besideMain = m_main.isVisible() && !m_main.isMinimized() && m_main.centralWidget();
    const QScreen *screen = besideMain ? m_main.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Our own frame is not known before the window manager has framed us: the main window's is.
    const QRect mainFrame = m_main.frameGeometry();
    const QRect mainInner = m_main.geometry();
    // The frame is the difference between the main window's frame and inner geometry, e.g. 8, 31,
    // 8, 8. The room is the available area less that frame, and the window is shrunk if it does
    // not fit.
    const QMargins frame = besideMain ? QMargins(mainInner.left() - mainFrame.left(), mainInner.top() - mainFrame.top(),
                               mainFrame.right() - mainInner.right(), mainFrame.bottom() - mainInner.bottom())
                                      : QMargins();
    const QSize room = area.size().shrunkBy(frame);
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));

    // The top right corner of the main window's work area, under its menus and tool bar.
    QRect outer(QPoint(), size().grownBy(frame));
    if (besideMain) {
        // The top edge starts at the central widget's top and moves down to the tool bar's bottom
        // when that is lower.
        int top = m_main.centralWidget()->mapToGlobal(QPoint()).y();
        const QToolBar *bar = m_main.menus() ? m_main.menus()->toolBar() : nullptr;
        if (bar && bar->isVisible())
            top = qMax(top, bar->mapToGlobal(QPoint(0, bar->height())).y());
        outer.moveTopRight(QPoint(mainFrame.right(), top));
    } else
        outer.moveTopRight(area.topRight());
    // The right and bottom edges are clamped first, then the left and top edges. If the window
    // were ever larger than the area, its top left would stay visible.
    outer.moveRight(qMin(outer.right(), area.right()));
    outer.moveBottom(qMin(outer.bottom(), area.bottom()));
    outer.moveLeft(qMax(outer.left(), area.left()));
    outer.moveTop(qMax(outer.top(), area.top()));
    // move() takes the position of a top-level widget's frame, which is why outer includes the
    // frame.
    move(outer.topLeft());
}

void Frm_Connect_Set::runInfraredInstaller()
{
    // The installer is looked for in the program folder and run detached, with that folder as
    // working directory. Whether it is missing, not executable or fails to start, the user gets
    // the same message with the native path.
    const QString installer = m_context.folder.filePath(QStringLiteral("IrComm2k.exe"));
    const QFileInfo info(installer);
    if (info.exists() && info.isExecutable() && QProcess::startDetached(installer, {}, m_context.folder.path()))
        return;
    m_context.prompt->information(this,
        QStringLiteral("本计算机上没有可以运行的“红外线-->串口”驱动程序安装程序（%1）。")
            .arg(QDir::toNativeSeparators(installer)));
}

void Frm_Connect_Set::contextMenu(const QPoint &pos)
{
    // The menu acts on the current row, not necessarily the row under the pointer; nothing opens
    // when no device is current. The tick shows whether a trace path is set.
    const int n = selectedDevice();
    const DeviceEntry *e = m_devices.entry(n);
    if (!e)
        return;
    QMenu menu(this);
    QAction *trace = menu.addAction(QStringLiteral("记录通信日志(&T)"));
    trace->setCheckable(true);
    trace->setChecked(!m_devices.trace(n).isEmpty());
    QAction *chosen = menu.exec(m_list->viewport()->mapToGlobal(pos));
    if (chosen != trace)
        return;
    // Turning the trace on creates the trace folder and names the log after the port, e.g. COM3
    // gives trace/COM3.log. Turning it off sends an empty path.
    if (trace->isChecked()) {
        QDir(m_context.folder.path()).mkpath(QStringLiteral("trace"));
        m_engine.setTrace(n, m_context.folder.filePath(QStringLiteral("trace/%1.log").arg(e->port)));
    } else {
        m_engine.setTrace(n, QString());
    }
}
