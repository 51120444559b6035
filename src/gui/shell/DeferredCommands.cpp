/*
 * Keeps one pending command per single-shot timer: runDeferred and showLater record a tag and
 * start their timer, and the tick runs the command the tag names. std::exchange clears the tag
 * before the command runs, so a command may queue another, and a tick with nothing recorded does
 * nothing.
 */
#include "DeferredCommands.h"

#include "MainCommands.h"

#include <QTimer>
#include <utility>

DeferredCommands::DeferredCommands(MainCommands &commands, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
{
    m_timerMenu = new QTimer(this);
    m_timerMenu->setObjectName(QStringLiteral("TimerMENU"));
    m_timerMenu->setInterval(100);
    m_timerMenu->setSingleShot(true);
    connect(m_timerMenu, &QTimer::timeout, this, &DeferredCommands::timerMenuTick);
    m_timerFrmShow = new QTimer(this);
    m_timerFrmShow->setObjectName(QStringLiteral("TimerFRMshow"));
    m_timerFrmShow->setInterval(200);
    m_timerFrmShow->setSingleShot(true);
    connect(m_timerFrmShow, &QTimer::timeout, this, &DeferredCommands::timerFrmShowTick);
}

void DeferredCommands::runDeferred(Deferred what)
{
    // A second request within 100 ms replaces the first, and start() restarts the countdown, so
    // only the last one runs.
    m_menuTag = what;
    m_timerMenu->start();
}

void DeferredCommands::timerMenuTick()
{
    // When a test calls the tick directly, this keeps the still-pending timer from firing again
    // later.
    m_timerMenu->stop();
    switch (std::exchange(m_menuTag, Deferred::None)) {
    case Deferred::None:
        break;
    case Deferred::OpenMessage:
        m_commands.openMessage();
        break;
    case Deferred::NewMessage:
        m_commands.newMessage();
        break;
    case Deferred::ReplyMessage:
        m_commands.replyMessage();
        break;
    case Deferred::ForwardMessage:
        m_commands.forwardMessage();
        break;
    case Deferred::PreparedEditor:
        m_commands.showPreparedEditor();
        break;
    case Deferred::AddressBook:
        m_commands.addressBook();
        break;
    case Deferred::FindContact:
        m_commands.findContact();
        break;
    }
}

void DeferredCommands::showLater(ShowLater window)
{
    m_showName = window;
    m_timerFrmShow->start();
}

void DeferredCommands::timerFrmShowTick()
{
    m_timerFrmShow->stop();
    switch (std::exchange(m_showName, ShowLater::None)) {
    case ShowLater::None:
        break;
    case ShowLater::AddressBook:
        m_commands.addressBook();
        break;
    case ShowLater::MessageEditor:
        m_commands.showPreparedEditor();
        break;
    case ShowLater::MemoWindow:
        m_commands.showMemoWindow();
        break;
    }
}

void DeferredCommands::stop()
{
    // The recorded tags stay; a later request overwrites them.
    m_timerMenu->stop();
    m_timerFrmShow->stop();
}
