#pragma once

#include "DeviceEntry.h"
#include "DeviceList.h"

#include <QList>
#include <QObject>
#include <map>

// What the device window shows of the engine's devices, kept in the window's thread: the rows,
// the problems of the list file, the counts, each device's signal and trace file. The engine
// thread sends every change it makes as a queued call, in the order it made them, so the mirror
// always shows a moment the engine has passed through, and reading it never waits for the engine.
class DeviceMirror final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceMirror)
public:
    // One row as the engine has it, with what its driver knows.
    struct Row
    {
        DeviceEntry entry;
        int signal = -1; // 0-31 as reported, -1 while unknown or not connected
        QString trace;
    };

    explicit DeviceMirror(QObject *parent = nullptr);

    const QList<DeviceEntry> &entries() const { return m_entries; }
    const DeviceEntry *entry(int n) const;
    const QList<DeviceList::Problem> &listProblems() const { return m_problems; }
    int total() const { return m_total; }
    int connectedCount() const { return m_connected; }
    int unconnectedCount() const { return m_total - m_connected; }
    int signalQuality(int n) const;
    QString trace(int n) const;

    // Applied in the window's thread, as the engine reports.
    void reset(const QList<Row> &rows);
    void change(const Row &row);
    void setListProblems(const QList<DeviceList::Problem> &problems);
    void setCounts(int total, int connected, int unconnected);
    void setMainDeviceState(LinkState lamp, const QString &text);

signals:
    void entriesReset();
    void entryChanged(int n);
    void countsChanged(int total, int connected, int unconnected);
    void listProblemsChanged();
    // Device 1's state for the main window's device panel and button.
    void mainDeviceState(LinkState lamp, const QString &text);

private:
    void keep(const Row &row);

    QList<DeviceEntry> m_entries;
    QList<DeviceList::Problem> m_problems;
    std::map<int, int> m_signals;
    std::map<int, QString> m_traces;
    int m_total = 0;
    int m_connected = 0;
};
