/*
 * Opens the program's database for another program or a command-line tool without creating or
 * upgrading it, and reads back where one outgoing message stands. toolOptions() declares --home
 * and --busy-timeout, and toolFolder() checks them. openFolder() picks the SQLite file or
 * PostgreSQL from the folder's settings, and open() checks and opens the SQLite file. Each result
 * carries a Problem and an error line. operatorId() and messageState() work on a connection that
 * is already open.
 */
#include "QueueClient.h"

#include "Database.h"
#include "DatabaseSettings.h"
#include "MessageCodes.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "StorableText.h"
#include "core/base/ToolInput.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QueueClient::Opened QueueClient::open(const QString &file, int busyWaitMs, const QString &connectionName)
{
    Opened result;
    QString reason;
    // Database::open would make a new, empty database where there is none: a mistyped folder
    // must not quietly become a data folder.
    if (!QFile::exists(file)) {
        result.problem = Problem::NotOurs;
        result.error = QStringLiteral("%1 does not exist").arg(file);
        return result;
    }
    if (!Database::looksLikeSqlite(file, &reason)) {
        result.problem = Problem::NotOurs;
        result.error = reason;
        return result;
    }
    {
        // Look before the connection settings and the upgrade change anything: another
        // program's file, or one from a newer version, is left as it is.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        probe.setDatabaseName(file);
        probe.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyWaitMs));
        // The probe opens read-only, so looking at an unknown file cannot change it. It uses
        // connectionName, so it must be removed before the real open below.
        bool ours = probe.open();
        // A file that passes Schema::check but carries any other version number is still refused,
        // with the message that the program has not opened it yet.
        const bool current = ours && Schema::version(probe) == Schema::Version;
        if (ours)
            ours = Schema::check(probe, &reason);
        else
            reason = probe.lastError().text();
        probe.close();
        // The handle is emptied before removeDatabase(), so no copy of the connection is alive
        // when it is removed.
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (!ours || !current) {
            result.problem = Problem::NotOurs;
            result.error = !ours ? reason : QStringLiteral("the database has not been opened by the program yet");
            return result;
        }
    }
    result.db = Database::open(file, &reason, connectionName);
    if (!result.db.isOpen()) {
        result.problem = Problem::Unavailable;
        result.error = reason;
        return result;
    }
    QSqlQuery q(result.db);
    // The result of the busy-wait statement is not checked, so its failure does not make the open
    // fail.
    q.exec(SqlDialect::busyWait(SqlDialect::engineOf(result.db), busyWaitMs));
    return result;
}

namespace {

constexpr int MaxToolBusyWaitMs = 600000;

} // namespace

QList<QCommandLineOption> QueueClient::toolOptions()
{
    return {
        { QStringLiteral("home"), QStringLiteral("The data folder (holding SMSdb.mdb)."), QStringLiteral("dir") },
        { QStringLiteral("busy-timeout"), QStringLiteral("How long to wait for the database, in milliseconds."),
            QStringLiteral("ms"), QString::number(SqlDialect::BusyWaitMs) },
    };
}

QueueClient::ToolFolder QueueClient::toolFolder(const QCommandLineParser &parser)
{
    ToolFolder folder;
    folder.home = parser.value(QStringLiteral("home"));
    const std::optional<int> busyMs
        = ToolInput::integer(parser.value(QStringLiteral("busy-timeout")), 0, MaxToolBusyWaitMs);
    // A missing --home is reported before a bad --busy-timeout. On any error busyWaitMs stays 0.
    if (folder.home.isEmpty())
        folder.error = QStringLiteral("--home needs the data folder");
    else if (!busyMs)
        folder.error = QStringLiteral("--busy-timeout must be from 0 to %1 milliseconds").arg(MaxToolBusyWaitMs);
    else
        folder.busyWaitMs = *busyMs;
    return folder;
}

QueueClient::Opened QueueClient::openForTool(const ToolFolder &folder, const QString &connectionName)
{
    Opened opened = openFolder(AppFolder(folder.home), folder.busyWaitMs, connectionName);
    // Only NotOurs gets the folder prefix; BadSettings and Unavailable messages pass on unchanged.
    if (opened.problem == Problem::NotOurs)
        opened.error = QStringLiteral("%1 is not a data folder of the program: %2").arg(folder.home, opened.error);
    return opened;
}

QueueClient::Opened QueueClient::openFolder(const AppFolder &folder, int busyWaitMs, const QString &connectionName)
{
    const DatabaseSettings settings = DatabaseSettings::load(folder);
    Opened result;
    if (!settings.problem.isEmpty()) {
        result.problem = Problem::BadSettings;
        result.error = settings.problem;
        return result;
    }
    // A folder whose settings are not shared uses its own SQLite file through open(). Otherwise
    // the PostgreSQL connection gets the same busy wait, and its result is not checked either.
    if (!settings.isShared())
        return open(folder.filePath(Database::FileName), busyWaitMs, connectionName);
    result.db = Database::openPostgres(settings, &result.error, connectionName);
    if (!result.db.isOpen()) {
        result.problem = Problem::Unavailable;
        return result;
    }
    QSqlQuery q(result.db);
    q.exec(SqlDialect::busyWait(SqlEngine::Postgres, busyWaitMs));
    return result;
}

// The length is counted in code points through toUcs4(). A name made of one emoji is two UTF-16
// units but counts as 1 against RecipientNameChars.
std::optional<QString> QueueClient::recipientName(const QString &text)
{
    // The column counts characters, not UTF-16 units.
    if (text.toUcs4().size() > Schema::RecipientNameChars)
        return std::nullopt;
    return StorableText::clean(text);
}

std::optional<qint64> QueueClient::operatorId(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID FROM USER_Info WHERE TRIM(User_Name)=? ORDER BY ID"));
    q.addBindValue(name.trimmed());
    // A failed query and an unknown name both give nullopt. When several operators share a trimmed
    // name, ORDER BY ID picks the lowest ID.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<QueueClient::MessageState> QueueClient::messageState(QSqlDatabase db, qint64 id, QString *error)
{
    // Sets *error only when a statement fails, never when no row matches, so a caller can tell a
    // message that does not exist from a database that could not be read.
    auto failed = [&](const QSqlQuery &q) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    };
    QSqlQuery m(db);
    m.setForwardOnly(true);
    m.prepare(QStringLiteral("SELECT Info_Sort, Info_Del_State, Info_Read_State, Timming_Send, SEND_WF, SEND_YF,"
                             " SEND_Err FROM SJNote WHERE ID=? AND Info_Sort<>?"));
    m.addBindValue(id);
    // Info_Sort<>Inbox leaves out received messages, so an inbox ID reads as no such message.
    m.addBindValue(int(MessageCodes::Inbox));
    if (!m.exec())
        return failed(m);
    if (!m.next())
        return std::nullopt;
    MessageState s;
    s.id = id;
    s.folder = m.value(0).toInt();
    s.deleted = m.value(1).toInt() != 0;
    s.readState = m.value(2).toInt();
    s.timing = m.value(3).toString();
    s.waiting = m.value(4).toLongLong();
    s.sent = m.value(5).toLongLong();
    s.failed = m.value(6).toLongLong();

    QSqlQuery n(db);
    n.setForwardOnly(true);
    n.prepare(QStringLiteral("SELECT HandSet_NO, Client_Name, SMS_State, Send_DateTime, Report_State,"
                             " Report_Status, Report_Time, Fail_Cause FROM NUM_INFO WHERE NO_Relation=? ORDER BY ID"));
    n.addBindValue(id);
    if (!n.exec())
        return failed(n);
    // Recipient rows come in ID order. reportStatus stays a QVariant so that a null, meaning no
    // report yet, is kept.
    while (n.next()) {
        RecipientState r;
        r.number = n.value(0).toString();
        r.name = n.value(1).toString();
        r.state = n.value(2).toInt();
        r.sendTime = n.value(3).toString();
        r.reportState = n.value(4).toInt();
        r.reportStatus = n.value(5);
        r.reportTime = n.value(6).toString();
        r.failCause = n.value(7).toInt();
        s.recipients.append(r);
    }
    return s;
}
