#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>

// How often each named connection has been opened anew. A statement compiled on a connection is
// gone with it: whoever keeps one compiled (PreparedStatement) remembers the generation it was
// compiled in and compiles it again when the connection was reopened since (Reconnector).
class ConnectionGeneration final
{
public:
    using Counter = std::atomic<quint64>;

    // The counter of a connection name; it lives as long as the program, so it can be kept.
    static const Counter *of(const QString &connectionName);
    static void advance(const QString &connectionName);

private:
    ConnectionGeneration() = delete;
    static Counter *counter(const QString &connectionName);
};
