/*
 * Turns raw progress counts into advanced signals, emitting only when the count moves into a new
 * step or reaches the maximum.
 */
#include "WorkProgress.h"

WorkProgress::WorkProgress(qint64 maximum, QObject *parent)
    : QObject(parent)
    , m_maximum(maximum)
{
}

void WorkProgress::report(qint64 done)
{
    // With a maximum of zero or less, each distinct done value counts as its own step.
    const qint64 step = m_maximum > 0 ? done * Steps / m_maximum : done;
    // The report at the maximum always emits, even when its step equals the last one.
    if (step == m_lastStep && done != m_maximum)
        return;
    m_lastStep = step;
    emit advanced(done);
}
