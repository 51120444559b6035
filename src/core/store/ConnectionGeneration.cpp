#include "ConnectionGeneration.h"

#include <QMutex>
#include <map>
#include <memory>

ConnectionGeneration::Counter *ConnectionGeneration::counter(const QString &connectionName)
{
    // Connections are named per thread, but the names live in one list: the engine's thread and
    // the window's look theirs up at the same time.
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<Counter>> counters;
    QMutexLocker lock(&mutex);
    std::unique_ptr<Counter> &c = counters[connectionName];
    if (!c)
        c = std::make_unique<Counter>(0);
    return c.get();
}

const ConnectionGeneration::Counter *ConnectionGeneration::of(const QString &connectionName)
{
    return counter(connectionName);
}

void ConnectionGeneration::advance(const QString &connectionName)
{
    counter(connectionName)->fetch_add(1, std::memory_order_release);
}
