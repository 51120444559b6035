#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>

class QThread;

// Opens a lost connection anew (a restarted or stopped server, a dropped network). Attempts come
// after 1, 2, 4 … up to 30 seconds. Each attempt first asks whether the server answers, on a
// throw-away connection in a worker thread, so the owner's thread never waits on a server that
// does not (a connection attempt may wait the whole connect time-out); only a server that answered
// gets the connection itself reopened, under the same name, so every copy of it stays valid.
// Statements compiled on it are compiled again (ConnectionGeneration), and the connection's
// settings are run again.
class Reconnector final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Reconnector)
public:
    static constexpr int MaxWaitSeconds = 30;

    explicit Reconnector(QSqlDatabase db, QObject *parent = nullptr);
    // Waits for an attempt under way (at most the connect time-out).
    ~Reconnector() override;

    // The connection was found lost: the first attempt comes a second later.
    void noteLost();
    bool isLost() const { return m_lost; }
    // Looks at the connection without a round trip; a lost one is noted. True when lost.
    bool check();
    // Starts the next attempt when it is due (by the program's clock). The owner calls it now and
    // then; a timer of the owner's or its one-second work.
    void tick();
    // For an owner with no one-second work of its own (the window's connection): check() and
    // tick() every second, so the loss is noticed by what the server sent, and mended.
    void watch();

    // Closes the connection and opens it again with the same settings, then runs the engine's
    // connection settings. False (with `error`) when the server does not take it.
    static bool reopen(QSqlDatabase db, QString *error = nullptr);

signals:
    // The connection is open again (reopened here, or by another owner of the same connection).
    void reconnected();

private:
    void probeFinished();
    void scheduleNext();
    void recovered();

    QSqlDatabase m_db;
    bool m_lost = false;
    int m_step = 0;
    qint64 m_nextAttemptMs = 0;
    quint64 m_lostInGeneration = 0;
    std::unique_ptr<QThread> m_probe;
    QTimer m_watch;
    std::atomic<bool> m_answered { false };
};
