#pragma once

#include "core/base/AppFolder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The store as another program sees it while the desktop program runs on the same data folder: it
// opens the database without creating or upgrading anything and waits a chosen time for a lock,
// and it reads back where one queued message stands.
class QueueClient final
{
public:
    enum class Problem { None, NotOurs, Unavailable, BadSettings };

    struct Opened
    {
        QSqlDatabase db;
        Problem problem = Problem::None;
        QString error;
    };

    // Opens `file` on its own connection. NotOurs: missing, not SQLite, not this program's schema
    // or one this program cannot use without changing it. Unavailable: it exists and is ours, but
    // cannot be opened for writing (read-only, locked past the wait).
    static Opened open(const QString &file, int busyWaitMs, const QString &connectionName);
    // The database a data folder's settings name: its SMSdb.mdb as open() opens it, or the
    // PostgreSQL database it shares with other workstations (Unavailable when that cannot be
    // reached). BadSettings: the folder's [Database] section is refused (`error` names the key
    // and the value).
    static Opened openFolder(const AppFolder &folder, int busyWaitMs, const QString &connectionName);

    // What a command-line tool working on a data folder's database is given: --home DIR and
    // --busy-timeout MS (how long to wait for another program's lock). Read back by toolFolder(),
    // whose `error` is the one line the tool prints for a bad value (bad input).
    struct ToolFolder
    {
        QString home;
        int busyWaitMs = 0;
        QString error;
    };
    static QList<QCommandLineOption> toolOptions();
    static ToolFolder toolFolder(const QCommandLineParser &parser);
    // openFolder() for such a tool: on a problem, `error` is the line to print, and the problem is
    // Unavailable only when the database could not be reached or written (the tools' exit status
    // 3); every other problem is bad input.
    static Opened openForTool(const ToolFolder &folder, const QString &connectionName);

    // A recipient's name from a file as the store keeps it (StorableText), or nothing when it is
    // longer than its column holds: that one recipient is left out, never the whole message.
    static std::optional<QString> recipientName(const QString &text);

    // The operator of that name (trimmed), or nothing.
    static std::optional<qint64> operatorId(QSqlDatabase db, const QString &name);

    struct RecipientState
    {
        QString number;
        QString name;
        int state = 0; // MessageCodes::SmsState
        QString sendTime;
        int reportState = 0; // MessageCodes::DeliveryState
        QVariant reportStatus; // null until a report came
        QString reportTime;
        int failCause = 0; // MessageCodes::FailCause
    };

    struct MessageState
    {
        qint64 id = 0;
        int folder = 0; // MessageCodes::InfoSort
        bool deleted = false;
        int readState = 0;
        QString timing;
        qint64 waiting = 0;
        qint64 sent = 0;
        qint64 failed = 0;
        QList<RecipientState> recipients;
    };

    // The message's counters and every recipient row; nothing when there is no such outgoing
    // message. `error` is set when the database could not be read.
    static std::optional<MessageState> messageState(QSqlDatabase db, qint64 id, QString *error = nullptr);

private:
    QueueClient() = delete;
};
