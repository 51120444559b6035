/*
 * Holds copies of the device rows and, by device number, each one's signal level and trace file;
 * reset replaces them all, change updates one row, and both re-emit the matching signals. The list
 * problems and counts are stored and passed on the same way, and device 1's state is only
 * forwarded.
 */
#include "DeviceMirror.h"

DeviceMirror::DeviceMirror(QObject *parent)
    : QObject(parent)
{
}

const DeviceEntry *DeviceMirror::entry(int n) const
{
    for (const DeviceEntry &e : m_entries)
        if (e.number == n)
            return &e;
    return nullptr;
}

int DeviceMirror::signalQuality(int n) const
{
    const auto it = m_signals.find(n);
    return it == m_signals.end() ? -1 : it->second;
}

QString DeviceMirror::trace(int n) const
{
    const auto it = m_traces.find(n);
    return it == m_traces.end() ? QString() : it->second;
}

void DeviceMirror::keep(const Row &row)
{
    const int n = row.entry.number;
    // The signal is always stored; an empty trace is removed so trace() gives an empty string for
    // it.
    m_signals[n] = row.signal;
    if (row.trace.isEmpty())
        m_traces.erase(n);
    else
        m_traces[n] = row.trace;
}

void DeviceMirror::reset(const QList<Row> &rows)
{
    // Everything is cleared first, so a device missing from rows loses its signal and trace too.
    m_entries.clear();
    m_signals.clear();
    m_traces.clear();
    for (const Row &row : rows) {
        m_entries << row.entry;
        keep(row);
    }
    emit entriesReset();
}

void DeviceMirror::change(const Row &row)
{
    // A row whose number is not held is dropped without any signal.
    for (DeviceEntry &e : m_entries) {
        if (e.number == row.entry.number) {
            e = row.entry;
            keep(row);
            emit entryChanged(e.number);
            return;
        }
    }
}

void DeviceMirror::setListProblems(const QList<DeviceList::Problem> &problems)
{
    m_problems = problems;
    emit listProblemsChanged();
}

void DeviceMirror::setCounts(int total, int connected, int unconnected)
{
    // The unconnected count is passed on but not stored; unconnectedCount derives it from the
    // other two.
    m_total = total;
    m_connected = connected;
    emit countsChanged(total, connected, unconnected);
}

void DeviceMirror::setMainDeviceState(LinkState lamp, const QString &text)
{
    emit mainDeviceState(lamp, text);
}
