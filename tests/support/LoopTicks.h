#pragma once

#include <QTimer>

// Counts how often a zero-interval timer of the calling thread fired between start() and stop():
// more than none while a call ran means that the thread's event loop kept turning during it.
class LoopTicks final
{
public:
    LoopTicks()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
    }
    void start()
    {
        m_ticks = 0;
        m_timer.start(0);
    }
    int stop()
    {
        m_timer.stop();
        return m_ticks;
    }

private:
    QTimer m_timer;
    int m_ticks = 0;
};
