#pragma once

#include <QDateTime>
#include <QString>

// When a message set to go once at a chosen moment may go: later than now, and within a year, so
// that a mistyped year never parks a message for ever. The editor's timing dialog and
// morvica-queue --at ask the same.
class TimedSend final
{
public:
    enum class Problem { None, NotLater, TooFar };

    static Problem check(const QDateTime &due, const QDateTime &now);
    // The text the operator is shown; "" for None.
    static QString text(Problem problem);

private:
    TimedSend() = delete;
};
