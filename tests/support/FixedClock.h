#pragma once

#include "core/base/Clock.h"

// Freezes the program's clock for the lifetime of the object.
class FixedClock final
{
    Q_DISABLE_COPY_MOVE(FixedClock)
public:
    explicit FixedClock(const QDateTime &moment) { Clock::setFixed(moment); }
    explicit FixedClock(const QString &text) { Clock::setFixed(QDateTime::fromString(text, Qt::ISODate)); }
    ~FixedClock() { Clock::reset(); }
    void advance(qint64 msecs) { Clock::advance(msecs); }
};
