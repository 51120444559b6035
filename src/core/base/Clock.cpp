/*
 * Answers "now" from a process-wide fixed moment while one is valid, else from the system clock;
 * advance moves only a fixed moment.
 */
#include "Clock.h"

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

qint64 Clock::secsSinceEpoch()
{
    return g_fixed.isValid() ? g_fixed.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime &moment)
{
    g_fixed = moment;
}

void Clock::advance(qint64 msecs)
{
    if (g_fixed.isValid())
        g_fixed = g_fixed.addMSecs(msecs);
}
