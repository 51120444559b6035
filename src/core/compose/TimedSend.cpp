/*
 * Checks a chosen send moment against the current time and turns the result into the operator's
 * message. An invalid moment, or one equal to now, counts as NotLater.
 */
#include "TimedSend.h"

TimedSend::Problem TimedSend::check(const QDateTime &due, const QDateTime &now)
{
    if (!due.isValid() || due <= now)
        return Problem::NotLater;
    if (due > now.addYears(1))
        return Problem::TooFar;
    return Problem::None;
}

QString TimedSend::text(Problem problem)
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::NotLater:
        return QStringLiteral("对不起，定时的时间必须大于现在的时间！");
    case Problem::TooFar:
        return QStringLiteral("对不起，定时的时间不能超过一年！");
    }
    return QString();
}
