#include "DispatchStore.h"

#include "DbTime.h"
#include "SqlDialect.h"
#include "core/base/Clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace MessageCodes;

namespace {

const QString QueueView
    = QStringLiteral("SELECT ID, Send_Info, YX_Days, Free_Info, SEND_WF, SEND_YF, SEND_Err, Info_Origin FROM SJNote"
                     " WHERE Info_Sort=? AND Info_Del_State=0 ORDER BY Send_Oder DESC, SA_DateTime, ID");

QString waitingOfType(const QString &typeCondition)
{
    return QStringLiteral("SELECT ID, Client_Name, HandSet_NO, Kidney_SMS FROM NUM_INFO"
                          " WHERE NO_Relation=? AND SMS_State=? AND %1 AND ID>?")
        .arg(typeCondition);
}

// Each arm reads one range of the dispatch index, which is in ID order within one type, up to the
// batch size, and the union merges them; "NO_Type>=4 ORDER BY ID" instead sorts every waiting number
// of the group for each batch of a few dozen. The limit inside each arm keeps an engine that would
// rather collect every arm's rows and sort them from reading the whole rest of a big message.
QString waitingOther()
{
    const QString arm = QStringLiteral("SELECT * FROM (") + waitingOfType(QStringLiteral("NO_Type%1?"))
        + QStringLiteral(" ORDER BY ID LIMIT ?) %2");
    return arm.arg(QStringLiteral("="), QStringLiteral("service")) + QStringLiteral(" UNION ALL ")
        + arm.arg(QStringLiteral("="), QStringLiteral("other")) + QStringLiteral(" UNION ALL ")
        + arm.arg(QStringLiteral(">"), QStringLiteral("rest")) + QStringLiteral(" ORDER BY ID LIMIT ?");
}

} // namespace

DispatchStore::DispatchStore(QSqlDatabase db)
    : m_db(db)
    , m_transaction(db)
    , m_queueCount(db, QStringLiteral("SELECT COUNT(ID) FROM SJNote WHERE Info_Sort=? AND Info_Del_State=0"))
    , m_queue(db, QueueView)
    , m_queueHead(db, QueueView + QStringLiteral(" LIMIT 1"))
    , m_numbersOfType(db, waitingOfType(QStringLiteral("NO_Type=?")) + QStringLiteral(" ORDER BY ID LIMIT ?"))
    , m_otherNumbers(db, waitingOther())
    , m_claim(db, QStringLiteral("UPDATE NUM_INFO SET SMS_State=?, Send_Station=? WHERE ID=? AND SMS_State=?"))
    , m_giveBack(db, QStringLiteral("UPDATE NUM_INFO SET SMS_State=? WHERE ID=? AND SMS_State=?"))
    , m_result(db,
          QStringLiteral(
              "UPDATE NUM_INFO SET SMS_State=?, Send_DateTime=?, Send_Station=? WHERE ID=? AND SMS_State IN (?, ?)"))
    , m_optedOut(db,
          QStringLiteral("UPDATE NUM_INFO SET SMS_State=?, Send_DateTime=?, Fail_Cause=?, Send_Station=? WHERE ID=?"
                         " AND SMS_State IN (?, ?)"))
    , m_counts(
          db, QStringLiteral("UPDATE SJNote SET SEND_WF=SEND_WF-?, SEND_YF=SEND_YF+?, SEND_Err=SEND_Err+? WHERE ID=?"))
    , m_move(db, QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE ID=? AND Info_Sort=? AND Info_Del_State=0"))
    , m_checkpoint(db, SqlDialect::passiveCheckpoint(SqlDialect::engineOf(db)))
    , m_probe(db, QStringLiteral("UPDATE SJNote SET Info_Sort=Info_Sort WHERE ID=?"))
{
}

bool DispatchStore::run(PreparedStatement &statement, std::initializer_list<QVariant> values)
{
    // After a failure nothing more runs until the caller has rolled back: a full disk can make
    // SQLite end the transaction itself, and what came after would be written outside of it.
    if (m_failed)
        return false;
    if (statement.exec(values))
        return true;
    fail(statement.lastSqlError());
    return false;
}

QVariant DispatchStore::station() const
{
    // No name on a database of one workstation; a result keeps the name of the workstation that
    // counts it.
    return m_station.isEmpty() ? QVariant() : QVariant(m_station);
}

void DispatchStore::fail(const QSqlError &error)
{
    m_lastError = error.text();
    m_failureKind = StoreFailure::kindOf(error, m_db);
    m_failed = true;
}

const QString &DispatchStore::timeText(qint64 second)
{
    // Local time text costs a time-zone lookup; it is made once a second, not once per result.
    if (second < 0)
        second = Clock::secsSinceEpoch();
    if (second != m_nowSecond) {
        m_nowSecond = second;
        m_nowText = DbTime::toText(QDateTime::fromSecsSinceEpoch(second));
    }
    return m_nowText;
}

qint64 DispatchStore::queueCount()
{
    qint64 count = -1;
    if (run(m_queueCount, { int(Queue) })) {
        QSqlQuery *q = m_queueCount.query();
        if (q->next())
            count = q->value(0).toLongLong();
        q->finish();
    }
    return count;
}

QList<DispatchStore::QueuedMessage> DispatchStore::queue(bool headOnly)
{
    QList<QueuedMessage> out;
    PreparedStatement &statement = headOnly ? m_queueHead : m_queue;
    if (!run(statement, { int(Queue) }))
        return out;
    QSqlQuery *q = statement.query();
    while (q->next()) {
        out.append({ q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toInt(), q->value(3).toInt(),
            q->value(4).toLongLong(), q->value(5).toLongLong(), q->value(6).toLongLong(), q->value(7).toInt() });
    }
    q->finish();
    return out;
}

QList<DispatchStore::Number> DispatchStore::waitingNumbers(
    qint64 messageId, NumberGroup group, qint64 afterId, int limit)
{
    QList<Number> out;
    bool ok = false;
    PreparedStatement &statement = group == NumberGroup::Other ? m_otherNumbers : m_numbersOfType;
    if (group == NumberGroup::Other) {
        ok = run(statement,
            { messageId, int(Waiting), int(ServiceNumber), afterId, limit, messageId, int(Waiting), int(OtherNumber),
                afterId, limit, messageId, int(Waiting), int(OtherNumber), afterId, limit, limit });
    } else {
        static const int types[] = { MobileGsm, UnicomGsm, UnicomCdma };
        ok = run(statement, { messageId, int(Waiting), types[int(group)], afterId, limit });
    }
    if (!ok)
        return out;
    QSqlQuery *q = statement.query();
    out.reserve(limit);
    while (q->next())
        out.append(
            { q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString() });
    q->finish();
    return out;
}

DispatchStore::Claim DispatchStore::claim(qint64 numberId)
{
    if (!write(m_claim, { int(WithDevice), station(), numberId, int(Waiting) }))
        return Claim::Failed;
    return m_claim.query()->numRowsAffected() == 1 ? Claim::Claimed : Claim::Taken;
}

bool DispatchStore::giveBack(qint64 numberId)
{
    return write(m_giveBack, { int(Waiting), numberId, int(WithDevice) }) && m_giveBack.query()->numRowsAffected() == 1;
}

int DispatchStore::recordResult(qint64 numberId, bool sent, qint64 second)
{
    if (!write(m_result,
            { int(sent ? SentOk : SendFailed), timeText(second), station(), numberId, int(WithDevice), int(Waiting) }))
        return -1;
    return m_result.query()->numRowsAffected() == 1 ? 1 : 0;
}

bool DispatchStore::recordAndCount(qint64 messageId, qint64 numberId, bool sent, qint64 second)
{
    const int recorded = recordResult(numberId, sent, second);
    if (recorded != 1)
        return recorded == 0;
    return addCounts(messageId, sent ? 1 : 0, sent ? 0 : 1) && markCounted({ numberId });
}

int DispatchStore::recordOptedOut(qint64 numberId)
{
    if (!write(m_optedOut,
            { int(SendFailed), timeText(-1), int(OptedOut), station(), numberId, int(WithDevice), int(Waiting) }))
        return -1;
    return m_optedOut.query()->numRowsAffected() == 1 ? 1 : 0;
}

bool DispatchStore::addCounts(qint64 messageId, qint64 sent, qint64 failed)
{
    return write(m_counts, { sent + failed, sent, failed, messageId });
}

bool DispatchStore::markCounted(const QList<qint64> &numberIds)
{
    if (m_station.isEmpty() || numberIds.isEmpty())
        return true;
    if (m_failed)
        return false;
    // Up to a second's results at a time, as one statement per few hundred: the IDs are the
    // table's own numbers, written into the statement as such.
    constexpr qsizetype Chunk = 500;
    for (qsizetype from = 0; from < numberIds.size(); from += Chunk) {
        QStringList ids;
        for (qsizetype i = from; i < qMin(from + Chunk, numberIds.size()); ++i)
            ids << QString::number(numberIds.at(i));
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("UPDATE NUM_INFO SET Send_Station=NULL WHERE ID IN (%1)")
                        .arg(ids.join(QLatin1Char(','))))) {
            fail(q.lastError());
            return false;
        }
        m_rowsWritten += qMax(0, q.numRowsAffected());
    }
    return true;
}

bool DispatchStore::moveFromQueue(qint64 messageId, InfoSort to)
{
    return write(m_move, { int(to), messageId, int(Queue) }) && m_move.query()->numRowsAffected() == 1;
}

bool DispatchStore::write(PreparedStatement &statement, std::initializer_list<QVariant> values)
{
    const bool ok = run(statement, values);
    if (ok) {
        m_written = true;
        m_rowsWritten += qMax(0, statement.query()->numRowsAffected());
    }
    return ok;
}

void DispatchStore::checkpoint()
{
    if (!m_written || SqlDialect::passiveCheckpoint(SqlDialect::engineOf(m_db)).isEmpty())
        return;
    m_written = false;
    if (run(m_checkpoint, {}))
        m_checkpoint.query()->finish();
}

bool DispatchStore::probeWrite()
{
    // The probe does not wait for a lock that another program holds: while the file stays locked,
    // every retry would otherwise block the program (and its window) for the whole busy wait.
    QSqlQuery setWait(m_db);
    setWait.exec(SqlDialect::busyWait(SqlDialect::engineOf(m_db), 0));
    // No message has ID 0; the statement still needs the write lock.
    const bool written = run(m_probe, { 0 });
    setWait.exec(SqlDialect::busyWait(SqlDialect::engineOf(m_db), SqlDialect::BusyWaitMs));
    return written;
}
