#pragma once

#include <QObject>

// How far work on another thread has come, told to the progress window by a signal (queued
// across the threads). The work calls report() after each item; the signal goes out only when
// the bar moves a step, so a million items cost a thousand signals.
class WorkProgress final : public QObject
{
    Q_OBJECT
public:
    explicit WorkProgress(qint64 maximum, QObject *parent = nullptr);

    qint64 maximum() const { return m_maximum; }
    // Called on the work's thread.
    void report(qint64 done);

signals:
    void advanced(qint64 done);

private:
    static constexpr qint64 Steps = 1000;
    const qint64 m_maximum;
    qint64 m_lastStep = -1;
};
