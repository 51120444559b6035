/*
 * Turns the engine thread's signals into changes on the main window. Status texts go straight to
 * the window. Filed, dequeued and queued messages, delivery reports and folder texts are passed on
 * only as far as they concern the folder being shown, and each row change also refreshes the
 * folder counts. Sounds and memo reminders go to the sound cues and the tray, and the window's
 * exit is tied to the engine's shutdown.
 */
#include "MainWindowFeed.h"

#include "core/base/SystemSettings.h"
#include "core/devices/EngineThread.h"
#include "core/memo/MemoReminders.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"
#include "gui/shell/TrayIcon.h"

MainWindowFeed::MainWindowFeed(EngineThread &engine, FrmMain &main, ShellContext &context)
    : m_main(main)
    , m_context(context)
{
    connect(&engine, &EngineThread::statusText, &main, &FrmMain::showStatus);
    connect(&engine, &EngineThread::folderStatusText, this, &MainWindowFeed::folderStatusText);
    connect(&engine, &EngineThread::messageFiled, this, &MainWindowFeed::messageFiled);
    connect(&engine, &EngineThread::messageLeftQueue, this, &MainWindowFeed::messageLeftQueue);
    connect(&engine, &EngineThread::queuedMessageChanged, this, &MainWindowFeed::queuedMessageChanged);
    connect(&engine, &EngineThread::playSound, this, &MainWindowFeed::playSound);
    connect(&engine, &EngineThread::deliveryReported, this, &MainWindowFeed::deliveryReported);
    connect(&engine, &EngineThread::folderCountsChanged, this, &MainWindowFeed::folderCountsChanged);
    connect(&engine, &EngineThread::reminderDue, this, &MainWindowFeed::reminderDue);
    // The window's exit first stops sending: the messages devices are sending are answered and
    // recorded (for at most half a minute), then the window closes.
    main.setWaitForSending(true);
    // The window's request to stop starts the engine's shutdown, and the engine's completion tells
    // the window that sending has stopped.
    connect(&main, &FrmMain::stopSendingRequested, &engine, &EngineThread::beginShutdown);
    connect(&engine, &EngineThread::shutdownComplete, &main, &FrmMain::sendingStopped);
}

void MainWindowFeed::reminderDue(const Memo &memo)
{
    // A reminder shows only when the window has a tray icon.
    if (m_main.tray())
        m_main.tray()->remind(MemoReminders::title(), MemoReminders::message(memo));
}

void MainWindowFeed::folderCountsChanged(const MessageStore::FolderCounts &counts)
{
    // The window is first marked as getting its counts from the engine, then shown them.
    m_main.setFolderCountsFed(true);
    m_main.showFolderCounts(counts);
}

void MainWindowFeed::messageFiled(qint64 id, MessageCodes::InfoSort folder)
{
    // A filed message becomes a row only when its folder is shown. An inbox message is also
    // announced on the tray.
    if (m_main.shownFolder() == folder)
        m_main.addMessageRow(id);
    m_main.refreshFolderCounts();
    if (folder == MessageCodes::Inbox && m_main.tray())
        m_main.tray()->messageArrived(id);
}

void MainWindowFeed::messageLeftQueue(qint64 id, MessageCodes::InfoSort folder)
{
    // The sending mark is cleared first. A shown queue loses the row, and the message's new folder
    // gains it when that folder is shown.
    m_main.listModel()->setSending(id, false);
    if (m_main.shownFolder() == MessageCodes::Queue)
        m_main.removeMessageRow(id);
    else if (m_main.shownFolder() == folder)
        m_main.addMessageRow(id);
    m_main.refreshFolderCounts();
}

void MainWindowFeed::queuedMessageChanged(qint64 id, bool sending)
{
    m_main.listModel()->setSending(id, sending);
    if (m_main.shownFolder() == MessageCodes::Queue)
        m_main.refreshMessageRow(id);
}

void MainWindowFeed::deliveryReported(qint64 id)
{
    if (m_main.shownFolder() != MessageCodes::Sent)
        return;
    // The first report of the database brings the folder its delivery column.
    if (m_main.listModel()->sectionOf(FolderModel::DeliveryColumn) < 0)
        m_main.Load_SMS(MessageCodes::Sent);
    else
        m_main.refreshMessageRow(id);
}

void MainWindowFeed::folderStatusText(MessageCodes::InfoSort folder, const QString &text)
{
    // Another folder's status text describes that folder's rows: it stays.
    if (m_main.shownFolder() == folder)
        m_main.showStatus(text);
}

void MainWindowFeed::playSound(const QString &name)
{
    if (m_context.sounds)
        m_context.sounds->play(name, m_context.settings && m_context.settings->AUTO_PLAY_WAVE);
}
