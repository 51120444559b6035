#pragma once

#include <QDateTime>

// The one source of "now" for the whole program. Tests fix it; nothing else reads the system clock.
class Clock final
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // The current second since the epoch: cheap (no time-zone work), so a hot path can ask it
    // every time and make its local time text anew only when the second changes.
    static qint64 secsSinceEpoch();

    // Freezes the clock at the given moment (tests); an invalid moment returns to the system clock.
    static void setFixed(const QDateTime &moment);
    static void advance(qint64 msecs);
    static void reset() { setFixed(QDateTime()); }

private:
    Clock() = delete;
};
