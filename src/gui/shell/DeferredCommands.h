#pragma once

#include <QObject>

class MainCommands;
class QTimer;

// The main window's deferred commands: what the one-shot menu timer (TimerMENU, 100 ms) opens a
// moment after the list menu or the contact tree's menu has closed, so that the menu never stays
// painted under a modal window, and the window the deferred-show timer (TimerFRMshow, 200 ms)
// brings back after a print preview or the editor.
class DeferredCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredCommands)
public:
    enum class Deferred {
        None,
        OpenMessage,
        NewMessage,
        ReplyMessage,
        ForwardMessage,
        PreparedEditor,
        AddressBook,
        FindContact
    };
    enum class ShowLater { None, AddressBook, MessageEditor, MemoWindow };

    DeferredCommands(MainCommands &commands, QObject *parent);

    void runDeferred(Deferred what);
    void showLater(ShowLater window);
    // The timers' work, called by the timers and directly by tests.
    void timerMenuTick();
    void timerFrmShowTick();
    void stop();

    QTimer *menuTimer() const { return m_timerMenu; }
    QTimer *showTimer() const { return m_timerFrmShow; }
    Deferred menuTag() const { return m_menuTag; }

private:
    MainCommands &m_commands;
    QTimer *m_timerMenu = nullptr;
    QTimer *m_timerFrmShow = nullptr;
    Deferred m_menuTag = Deferred::None;
    ShowLater m_showName = ShowLater::None;
};
