#include "MessageStore.h"

#include "ContactNames.h"
#include "DbTime.h"
#include "SqlDialect.h"
#include "SqlTransaction.h"
#include "Workstation.h"
#include "core/base/Clock.h"
#include "core/base/PhoneNumber.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace MessageCodes;

namespace {

QVariant textOrNull(const QDateTime &moment)
{
    return moment.isValid() ? QVariant(DbTime::toText(moment)) : QVariant(QMetaType(QMetaType::QString));
}

// A recipient as its number row is written.
MessageStore::Recipient storable(const MessageStore::Recipient &r)
{
    MessageStore::Recipient row = r;
    const PhoneNumber::Entry entry = PhoneNumber::entry(r.number);
    row.number = entry.valid() ? entry.number : r.number.trimmed();
    if (!entry.valid() && r.state == Waiting) {
        row.state = SendFailed;
        row.failCause = InvalidNumber;
    }
    return row;
}

} // namespace

MessageStore::MessageStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool MessageStore::exec(QSqlQuery &query) const
{
    // A statement that could not be compiled keeps that error: PostgreSQL compiles under the
    // table's lock, so a table another program locked fails here already, and running the
    // statement anyway would only report a meaningless one. Every caller stops at a failure, so
    // an error is never one left from an earlier run.
    if (query.lastError().isValid()) {
        m_lastError = query.lastError();
        return false;
    }
    if (query.exec())
        return true;
    m_lastError = query.lastError();
    return false;
}

int MessageStore::execCount(const QString &sql, const QList<QVariant> &values) const
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!exec(q))
        return -1;
    return q.numRowsAffected();
}

qint64 MessageStore::insertNote(const NewMessage &message, qint64 unsent, qint64 failed)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO SJNote (Info_Sort, Info_Read_State, Info_Del_State, Send_Info, SA_DateTime,"
                             " Timming_Send, Send_Oder, YX_Days, Free_Info, SEND_WF, SEND_YF, SEND_Err, User_ID,"
                             " User_Name, Info_Origin) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.addBindValue(message.sort);
    q.addBindValue(message.readState);
    q.addBindValue(message.text);
    q.addBindValue(DbTime::toText(message.saved.isValid() ? message.saved : Clock::now()));
    q.addBindValue(textOrNull(message.timing));
    q.addBindValue(message.priority);
    q.addBindValue(message.validity);
    q.addBindValue(message.flash ? 1 : 0);
    q.addBindValue(unsent);
    q.addBindValue(failed);
    q.addBindValue(message.userId);
    q.addBindValue(message.userName);
    q.addBindValue(message.origin);
    if (!exec(q))
        return -1;
    return SqlDialect::insertedId(q);
}

qint64 MessageStore::autoRepliesSince(const QString &number, const QDateTime &since)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(n.ID) FROM SJNote s JOIN NUM_INFO n ON n.NO_Relation=s.ID"
                             " WHERE s.Info_Origin IN (?, ?) AND s.SA_DateTime>=? AND n.HandSet_NO=?"));
    q.addBindValue(int(MessageCodes::AutoReplyMessage));
    q.addBindValue(int(MessageCodes::OptOutConfirmation));
    q.addBindValue(DbTime::toText(since));
    q.addBindValue(number.trimmed());
    if (!exec(q) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

qint64 MessageStore::insertMessage(const NewMessage &message, const QList<Recipient> &recipients)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    qint64 unsent = 0;
    qint64 failed = 0;
    for (const Recipient &r : recipients) {
        const int state = storable(r).state;
        if (state == SendFailed)
            ++failed;
        else if (state != SentOk)
            ++unsent;
    }
    const qint64 id = insertNote(message, unsent, failed);
    if (id < 0 || !insertRecipients(id, recipients))
        return -1;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    return id;
}

bool MessageStore::insertRecipients(qint64 messageId, const QList<Recipient> &given)
{
    // Whichever way recipients were made (the editor, the queue tool, a greeting), one without a
    // name gets the address book's, so that its "#N#" is filled wherever that is possible.
    QList<Recipient> recipients = given;
    const ContactNames names(m_db);
    if (names.fill(recipients) < 0) {
        m_lastError = names.lastError();
        return false;
    }
    // Many rows per statement: a list of 100,000 recipients is saved in well under a second.
    constexpr int RowsPerStatement = 200;
    m_repeated.clear();
    const QString head
        = QStringLiteral("INSERT INTO NUM_INFO (NO_Relation, NO_Type, Client_Name, HandSet_NO, Kidney_SMS,"
                         " SMS_State, Fail_Cause, Send_DateTime) VALUES ");
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, NULL)");
    auto statementFor = [&](int rows) {
        QStringList values(rows, row);
        return head + values.join(QLatin1Char(','));
    };
    QSqlQuery full(m_db);
    full.prepare(statementFor(RowsPerStatement));
    for (qsizetype start = 0; start < recipients.size(); start += RowsPerStatement) {
        const int rows = int(std::min<qsizetype>(RowsPerStatement, recipients.size() - start));
        QSqlQuery tail(m_db);
        QSqlQuery &q = rows == RowsPerStatement ? full : tail;
        if (rows != RowsPerStatement)
            q.prepare(statementFor(rows));
        int column = 0;
        for (int i = 0; i < rows; ++i) {
            const Recipient r = storable(recipients[start + i]);
            q.bindValue(column++, messageId);
            q.bindValue(column++, ClassifyNumber(r.number));
            q.bindValue(column++, r.name.trimmed());
            q.bindValue(column++, r.number);
            q.bindValue(column++, r.personal.trimmed());
            q.bindValue(column++, r.state);
            q.bindValue(column++, r.failCause);
        }
        if (!exec(q))
            return false;
    }
    return refuseRepeatedWaiting(messageId);
}

bool MessageStore::refuseRepeatedWaiting(qint64 messageId)
{
    m_repeated.clear();
    // Every way in keeps numbers in their stored form, so one number is one text here.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT HandSet_NO FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=?"
                             " GROUP BY HandSet_NO HAVING COUNT(*)>1"));
    q.addBindValue(messageId);
    q.addBindValue(int(Waiting));
    if (!exec(q))
        return false;
    if (!q.next())
        return true;
    m_repeated = q.value(0).toString();
    m_lastError
        = QSqlError(QString(), QStringLiteral("repeated waiting number %1").arg(m_repeated), QSqlError::StatementError);
    return false;
}

qint64 MessageStore::insertReceived(const QString &number, const QString &senderName, const QString &text,
    const QDateTime &receivedAt, qint64 userId, const QString &userName)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    NewMessage message;
    message.sort = Inbox;
    message.readState = Unread;
    message.text = text;
    message.saved = receivedAt;
    message.userId = userId;
    message.userName = userName;
    const qint64 id = insertNote(message, 0);
    if (id < 0)
        return -1;
    const QString trimmed = number.trimmed();
    QSqlQuery n(m_db);
    n.prepare(QStringLiteral("INSERT INTO NUM_INFO (NO_Relation, NO_Type, Client_Name, HandSet_NO, Kidney_SMS,"
                             " SMS_State, Send_DateTime) VALUES (?, ?, ?, ?, '', ?, ?)"));
    n.addBindValue(id);
    n.addBindValue(ClassifyNumber(trimmed));
    n.addBindValue(senderName);
    n.addBindValue(trimmed);
    n.addBindValue(int(SenderRow));
    n.addBindValue(DbTime::toText(Clock::now()));
    if (!exec(n))
        return -1;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    return id;
}

qint64 MessageStore::findReceived(const QString &number, const QString &text, const QDateTime &receivedAt)
{
    // Both deletion states are named, so the folder index (sort, deletion, time) finds the rows of
    // that second directly.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT s.ID FROM SJNote s JOIN NUM_INFO n ON n.NO_Relation = s.ID"
                             " WHERE s.Info_Sort = ? AND s.Info_Del_State IN (0, 1) AND s.SA_DateTime = ?"
                             " AND s.Send_Info = ? AND n.SMS_State = ? AND n.HandSet_NO = ? LIMIT 1"));
    q.addBindValue(int(Inbox));
    q.addBindValue(DbTime::toText(receivedAt));
    q.addBindValue(text);
    q.addBindValue(int(SenderRow));
    q.addBindValue(number.trimmed());
    if (!exec(q))
        return -1;
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool MessageStore::setFolder(qint64 messageId, int infoSort)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE ID=?"), { infoSort, messageId }) >= 0;
}

bool MessageStore::setReadState(qint64 messageId, int readState)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Read_State=? WHERE ID=?"), { readState, messageId }) >= 0;
}

bool MessageStore::markDeleted(qint64 messageId, const QString &operatorName)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Del_State=1, User_Name=? WHERE ID=?"),
               { operatorName, messageId })
        >= 0;
}

bool MessageStore::restore(qint64 messageId)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Del_State=0 WHERE ID=?"), { messageId }) >= 0;
}

bool MessageStore::deleteForGood(qint64 messageId)
{
    return execCount(QStringLiteral("DELETE FROM SJNote WHERE ID=?"), { messageId }) >= 0;
}

MessageStore::FolderCounts MessageStore::folderCounts(const ListFilter &filter) const
{
    // One pass over the folder index instead of three counts.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT"
                             " SUM(CASE WHEN Info_Sort=1 AND Info_Read_State=1 THEN 1 ELSE 0 END),"
                             " SUM(CASE WHEN Info_Sort=2 THEN 1 ELSE 0 END),"
                             " SUM(CASE WHEN Info_Sort=3 THEN 1 ELSE 0 END)"
                             " FROM SJNote WHERE Info_Del_State=0 AND Info_Sort IN (1, 2, 3)")
        + filter.sql());
    filter.bind(q);
    FolderCounts counts;
    if (exec(q) && q.next()) {
        counts.unreadInbox = q.value(0).toLongLong();
        counts.pending = q.value(1).toLongLong();
        counts.queue = q.value(2).toLongLong();
    }
    return counts;
}

int MessageStore::resetInFlight(const QString &station)
{
    if (station.isEmpty()) {
        return execCount(
            QStringLiteral("UPDATE NUM_INFO SET SMS_State=? WHERE SMS_State=?"), { int(Waiting), int(WithDevice) });
    }
    // Rows of this workstation (from its run before this one) or of one not seen alive within its
    // lease (or never registered).
    const QString orphaned = QStringLiteral("(n.Send_Station=? OR NOT EXISTS (SELECT 1 FROM SMS_Station w"
                                            " WHERE w.Station=n.Send_Station AND %1))")
                                 .arg(Workstation::aliveCondition(SqlDialect::engineOf(m_db), QStringLiteral("w")));
    // Numbers with a device: also those taken before workstations were told apart.
    const QString held = QStringLiteral("n.SMS_State=? AND (n.Send_Station IS NULL OR %1)").arg(orphaned);
    // Results such a workstation recorded but had not added to the counters yet.
    const QString uncounted
        = QStringLiteral("n.SMS_State IN (?, ?) AND n.Send_Station IS NOT NULL AND %1").arg(orphaned);
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return -1;
    }
    QSqlQuery counts(m_db);
    counts.prepare(QStringLiteral("SELECT n.NO_Relation, n.SMS_State, COUNT(n.ID) FROM NUM_INFO n WHERE %1"
                                  " GROUP BY n.NO_Relation, n.SMS_State")
                       .arg(uncounted));
    for (const QVariant &v : { QVariant(int(SentOk)), QVariant(int(SendFailed)), QVariant(station) })
        counts.addBindValue(v);
    if (!exec(counts))
        return -1;
    QList<std::array<qint64, 3>> additions; // message, sent, failed
    while (counts.next()) {
        const bool sent = counts.value(1).toInt() == SentOk;
        additions.append({ counts.value(0).toLongLong(), sent ? counts.value(2).toLongLong() : 0,
            sent ? 0 : counts.value(2).toLongLong() });
    }
    for (const auto &[message, sent, failed] : std::as_const(additions)) {
        if (execCount(QStringLiteral("UPDATE SJNote SET SEND_WF=SEND_WF-?, SEND_YF=SEND_YF+?, SEND_Err=SEND_Err+?"
                                     " WHERE ID=?"),
                { sent + failed, sent, failed, message })
            < 0)
            return -1;
    }
    if (!additions.isEmpty()
        && execCount(QStringLiteral("UPDATE NUM_INFO SET Send_Station=NULL WHERE ID IN (SELECT n.ID FROM NUM_INFO n"
                                    " WHERE %1)")
                         .arg(uncounted),
               { int(SentOk), int(SendFailed), station })
            < 0)
        return -1;
    // The others finished the rest of such a message and filed it as sent; it is not sent yet.
    if (execCount(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE Info_Sort=? AND Info_Del_State=0 AND ID IN"
                                 " (SELECT n.NO_Relation FROM NUM_INFO n WHERE %1)")
                      .arg(held),
            { int(Queue), int(Sent), int(WithDevice), station })
        < 0)
        return -1;
    const int returned = execCount(
        QStringLiteral("UPDATE NUM_INFO SET SMS_State=? WHERE ID IN (SELECT n.ID FROM NUM_INFO n WHERE %1)").arg(held),
        { int(Waiting), int(WithDevice), station });
    if (returned < 0 || !tx.commit())
        return -1;
    return returned;
}

bool MessageStore::othersAlive(const QString &station) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM SMS_Station w WHERE w.Station<>? AND %1")
                  .arg(Workstation::aliveCondition(SqlDialect::engineOf(m_db), QStringLiteral("w"))));
    q.addBindValue(station);
    // When it cannot be told, as if they were: the recount is then left out, which loses nothing.
    return !exec(q) || !q.next() || q.value(0).toLongLong() > 0;
}

int MessageStore::expireOverdueOnce(const QDateTime &now)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Sort=?, Info_Read_State=? WHERE Info_Read_State=?"
                                    " AND Info_Sort=? AND Info_Del_State=0 AND Timming_Send < ?"),
        { int(Pending), int(Ordinary), int(TimedOnce), int(Pending), DbTime::toText(now) });
}

bool MessageStore::RecountQueue()
{
    // Every queued message, deleted ones included, gets the counts of its number rows; a message
    // without number rows gets zeros.
    QHash<qint64, std::array<qint64, 3>> counts;
    // Other workstations may be sending these messages meanwhile. Each of them adds its results to
    // the counters in the transaction that records them, under the message row's lock; holding
    // those locks while counting, the rows counted and the counters set agree.
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return false;
    }
    QSqlQuery ids(m_db);
    ids.prepare(
        QStringLiteral("SELECT ID FROM SJNote WHERE Info_Sort=?") + SqlDialect::lockRows(SqlDialect::engineOf(m_db)));
    ids.addBindValue(int(Queue));
    if (!exec(ids))
        return false;
    while (ids.next())
        counts.insert(ids.value(0).toLongLong(), { 0, 0, 0 });
    if (counts.isEmpty())
        return tx.commit();

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT n.NO_Relation, n.SMS_State, COUNT(n.ID) FROM NUM_INFO n"
                             " JOIN SJNote s ON s.ID = n.NO_Relation"
                             " WHERE s.Info_Sort=? AND n.SMS_State IN (?, ?, ?)"
                             " GROUP BY n.NO_Relation, n.SMS_State"));
    q.addBindValue(int(Queue));
    q.addBindValue(int(Waiting));
    q.addBindValue(int(SentOk));
    q.addBindValue(int(SendFailed));
    if (!exec(q))
        return false;
    while (q.next()) {
        auto it = counts.find(q.value(0).toLongLong());
        if (it == counts.end())
            continue;
        const int state = q.value(1).toInt();
        const int slot = state == Waiting ? 0 : state == SentOk ? 1 : 2;
        (*it)[slot] = q.value(2).toLongLong();
    }

    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE SJNote SET SEND_WF=?, SEND_YF=?, SEND_Err=? WHERE ID=?"));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        u.bindValue(0, it.value()[0]);
        u.bindValue(1, it.value()[1]);
        u.bindValue(2, it.value()[2]);
        u.bindValue(3, it.key());
        if (!exec(u))
            return false;
    }
    return tx.commit();
}

void MessageStore::startupRepair(const QDateTime &now, const QString &station)
{
    // Each step goes on even when an earlier one failed.
    resetInFlight(station);
    expireOverdueOnce(now);
    // While other workstations send, some of their results are not in the counters yet (they add
    // them within the second); a recount would count those twice. Their counters are kept exact
    // by each workstation instead, and by the return of a stopped one's uncounted results above.
    if (station.isEmpty() || !othersAlive(station))
        RecountQueue();
}

int MessageStore::holdRestoredQueue(const QDateTime &now)
{
    // The counters first, so that the messages reach the pending folder with counts that agree
    // with their number rows.
    startupRepair(now);
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE Info_Sort=?"), { int(Pending), int(Queue) });
}

int MessageStore::queueDueOnce(const QDateTime &now)
{
    return execCount(QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE Info_Read_State=? AND Info_Sort=?"
                                    " AND Info_Del_State=0 AND Timming_Send <= ?"),
        { int(Queue), int(TimedOnce), int(Pending), DbTime::toText(now) });
}

// --- Folder commands ---------------------------------------------------------------------------

MessageStore::Changed MessageStore::updateEach(
    const QList<qint64> &ids, const QString &sql, const QList<QVariant> &values)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) {
        m_lastError = q.lastError();
        return std::nullopt;
    }
    QList<qint64> changed;
    for (qint64 id : ids) {
        int column = 0;
        for (const QVariant &v : values)
            q.bindValue(column++, v);
        q.bindValue(column, id);
        if (!exec(q))
            return std::nullopt;
        if (q.numRowsAffected() > 0)
            changed.append(id);
    }
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    return changed;
}

MessageStore::Changed MessageStore::moveFolder(const QList<qint64> &ids, int from, int to)
{
    return updateEach(ids,
        QStringLiteral("UPDATE SJNote SET Info_Sort=? WHERE Info_Sort=? AND Info_Del_State=0 AND ID=?"), { to, from });
}

MessageStore::Changed MessageStore::moveAllInFolder(int from, int to, const ListFilter &filter)
{
    // The IDs are read inside the transaction of the moves, so the list returned is exactly what moved.
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID FROM SJNote WHERE Info_Sort=:from AND Info_Del_State=0") + filter.sql()
        + QStringLiteral(" ORDER BY ID"));
    q.bindValue(QStringLiteral(":from"), from);
    filter.bind(q);
    if (!exec(q))
        return std::nullopt;
    QList<qint64> ids;
    while (q.next())
        ids.append(q.value(0).toLongLong());
    Changed moved = moveFolder(ids, from, to);
    if (!moved)
        return std::nullopt;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    return moved;
}

MessageStore::Changed MessageStore::markDeleted(const QList<qint64> &ids, int folder, const QString &operatorName)
{
    return updateEach(ids,
        QStringLiteral(
            "UPDATE SJNote SET Info_Del_State=1, User_Name=? WHERE Info_Sort=? AND Info_Del_State=0 AND ID=?"),
        { operatorName, folder });
}

MessageStore::Changed MessageStore::restore(const QList<qint64> &ids)
{
    return updateEach(ids, QStringLiteral("UPDATE SJNote SET Info_Del_State=0 WHERE Info_Del_State=1 AND ID=?"), {});
}

MessageStore::Changed MessageStore::deleteForGood(const QList<qint64> &ids)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    Changed removed = updateEach(ids, QStringLiteral("DELETE FROM SJNote WHERE Info_Del_State=1 AND ID=?"), {});
    if (!removed)
        return std::nullopt;
    // Their number rows would only fill the file: no screen can reach them any more.
    if (!updateEach(*removed, QStringLiteral("DELETE FROM NUM_INFO WHERE NO_Relation=?"), {}))
        return std::nullopt;
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    return removed;
}

MessageStore::Changed MessageStore::setReadState(const QList<qint64> &ids, int readState)
{
    return updateEach(ids, QStringLiteral("UPDATE SJNote SET Info_Read_State=? WHERE Info_Sort=? AND ID=?"),
        { readState, int(Inbox) });
}

MessageStore::Changed MessageStore::identifySenders(const QList<qint64> &ids)
{
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    QSqlQuery sender(m_db);
    sender.prepare(QStringLiteral("SELECT n.ID, n.HandSet_NO, n.Client_Name FROM NUM_INFO n JOIN SJNote s"
                                  " ON s.ID = n.NO_Relation WHERE s.ID=? AND s.Info_Sort=? AND n.SMS_State=?"
                                  " ORDER BY n.ID"));
    QSqlQuery contact(m_db);
    contact.prepare(QStringLiteral("SELECT Link_men FROM Linker_Info WHERE UNIT_list=0 AND Link_Tel=? ORDER BY ID"));
    QSqlQuery note(m_db);
    note.prepare(QStringLiteral("UPDATE SJNote SET Accept_Men=? WHERE ID=?"));
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("UPDATE NUM_INFO SET Client_Name=? WHERE ID=?"));

    QList<qint64> found;
    for (qint64 id : ids) {
        sender.bindValue(0, id);
        sender.bindValue(1, int(Inbox));
        sender.bindValue(2, int(SenderRow));
        if (!exec(sender))
            return std::nullopt;
        if (!sender.next())
            continue;
        const qint64 rowId = sender.value(0).toLongLong();
        const QString number = sender.value(1).toString();
        const bool named = !sender.value(2).toString().isEmpty();
        sender.finish();
        // A row that already shows a name is not found again.
        if (named || number.isEmpty())
            continue;
        contact.bindValue(0, number);
        if (!exec(contact))
            return std::nullopt;
        const QString name = contact.next() ? contact.value(0).toString().trimmed() : QString();
        contact.finish();
        if (name.isEmpty())
            continue;
        note.bindValue(0, name + QLatin1Char('|') + number);
        note.bindValue(1, id);
        row.bindValue(0, name);
        row.bindValue(1, rowId);
        if (!exec(note) || !exec(row))
            return std::nullopt;
        found.append(id);
    }
    if (!tx.commit()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    return found;
}

QList<MessageStore::InboxRecord> MessageStore::inboxRecords() const
{
    // Accept_Men holds "name|number" once the identity check found the sender; before that the
    // sender row still knows the number (and the name the incoming handler found, if any).
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT s.Info_Read_State, s.Accept_Men, s.SA_DateTime, s.Send_Info, n.Client_Name,"
                             " n.HandSet_NO FROM SJNote s LEFT JOIN NUM_INFO n ON n.ID ="
                             " (SELECT MIN(m.ID) FROM NUM_INFO m WHERE m.NO_Relation = s.ID)"
                             " WHERE s.Info_Sort=? AND s.Info_Del_State=0 ORDER BY s.ID"));
    q.addBindValue(int(Inbox));
    QList<InboxRecord> records;
    if (!exec(q))
        return records;
    while (q.next()) {
        InboxRecord r;
        r.readState = q.value(0).toInt();
        const QString accept = q.value(1).toString();
        const qsizetype bar = accept.indexOf(QLatin1Char('|'));
        r.name = bar >= 0 ? accept.left(bar) : q.value(4).toString();
        r.number = bar >= 0 ? accept.mid(bar + 1) : q.value(5).toString();
        r.receivedAt = q.value(2).toString();
        r.text = q.value(3).toString();
        records.append(r);
    }
    return records;
}
