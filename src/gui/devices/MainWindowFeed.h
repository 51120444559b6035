#pragma once

#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include <QObject>

class EngineThread;
class FrmMain;
struct Memo;
struct ShellContext;

// Keeps the main window in step with the sending engine in its thread: the rows and counts of the
// folders as messages are sent, received and queued, the status panel, the sound cues and the memo
// reminders' desktop notifications, and the stop of sending before the window closes. All of it
// arrives as queued signals.
class MainWindowFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowFeed)
public:
    // The engine, the window and the context must outlive the feed.
    MainWindowFeed(EngineThread &engine, FrmMain &main, ShellContext &context);

private:
    void messageFiled(qint64 id, MessageCodes::InfoSort folder);
    void messageLeftQueue(qint64 id, MessageCodes::InfoSort folder);
    void queuedMessageChanged(qint64 id, bool sending);
    void deliveryReported(qint64 id);
    void folderStatusText(MessageCodes::InfoSort folder, const QString &text);
    void playSound(const QString &name);
    void folderCountsChanged(const MessageStore::FolderCounts &counts);
    void reminderDue(const Memo &memo);

    FrmMain &m_main;
    ShellContext &m_context;
};
