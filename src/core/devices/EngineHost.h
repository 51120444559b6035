#pragma once

#include "EngineThread.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <memory>

class MemoReminders;
class SendingEngine;
class SystemSettings;

// The engine thread's side of EngineThread: lives in that thread, opens the engine's connection,
// builds the engine and the memo reminders there, hands their signals over to the owner's thread
// and takes them down again in that thread.
class EngineHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineHost)
public:
    EngineHost(EngineThread &owner, EngineThread::Setup setup);
    ~EngineHost() override;

    // In the engine thread.
    void open();
    void close();
    SendingEngine *engine() const { return m_engine.get(); }
    // Sends device n's row to the mirror (after a change the registry does not announce).
    void sendRow(int n);

private:
    void relay();
    void sendAll();
    // Once a second: the settings file read again when it changed, the memo reminders.
    void tick();
    void reloadSettingsIfChanged();

    EngineThread &m_owner;
    EngineThread::Setup m_setup;
    std::unique_ptr<SystemSettings> m_settings;
    std::unique_ptr<SendingEngine> m_engine;
    std::unique_ptr<MemoReminders> m_reminders;
    std::unique_ptr<QTimer> m_timer;
    QDateTime m_settingsTime;
    qint64 m_settingsSize = -1;
    bool m_open = false;
};
