/*
 * Reads and writes one message of SJNote with its recipient rows in NUM_INFO, over the one
 * connection given at construction. save does all its writing inside a single SqlTransaction: a
 * new message goes through MessageStore::insertMessage, while an existing one is updated only if
 * it still sits in its expected folder, and then its recipient rows are updated, inserted and
 * deleted. After that the three counters are recomputed, the message is moved to the queue if
 * asked, and the row ids are read back. Every failure goes through fail or failWrite into a Saved
 * with id -1 and returns before commit. The read helpers serve the editor's loading, name lookup
 * and reply lookup.
 */
#include "DraftTable.h"

#include "core/base/Clock.h"
#include "core/store/ContactNames.h"
#include "core/store/DbTime.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace MessageCodes;

DraftTable::DraftTable(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// Gives nothing both when the query fails and when no row has this id; the columns are read by
// their position in the SELECT.
std::optional<DraftTable::Message> DraftTable::message(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Info_Sort, Info_Del_State, Info_Read_State, Send_Info, Send_Oder, YX_Days,"
                             " Free_Info, Timming_Send FROM SJNote WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Message m;
    m.id = id;
    m.sort = q.value(0).toInt();
    m.deleted = q.value(1).toInt() != 0;
    m.readState = q.value(2).toInt();
    m.sendInfo = q.value(3).toString();
    m.priority = q.value(4).toInt();
    m.validity = q.value(5).toInt();
    m.flash = q.value(6).toInt() != 0;
    m.timing = q.value(7).toString();
    return m;
}

QList<RecipientList::Row> DraftTable::recipients(qint64 messageId) const
{
    // Runs with no progress callback and no cancel flag, so a failed read comes back as an empty
    // list, which looks the same as a message without recipients.
    return recipients(messageId, {}).value_or(QList<RecipientList::Row>());
}

std::optional<QList<RecipientList::Row>> DraftTable::recipients(
    qint64 messageId, const std::function<void(qint64 read)> &read, const CancelFlag *cancel) const
{
    QList<RecipientList::Row> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, Client_Name, HandSet_NO, SMS_State, Send_DateTime, Kidney_SMS,"
                             " Report_State, Report_Status, Report_Time, Fail_Cause FROM NUM_INFO"
                             " WHERE NO_Relation=? ORDER BY ID"));
    q.addBindValue(messageId);
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        // The flag is asked with the number of the row about to be read (1 for the first);
        // stopping throws away the rows already read.
        if (CancelFlag::stopAt(cancel, rows.size() + 1))
            return std::nullopt;
        RecipientList::Row r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.number = q.value(2).toString();
        // The fail cause is read before the state because shownState needs it.
        r.failCause = q.value(9).toInt();
        r.state = RecipientList::shownState(q.value(3).toInt(), r.failCause);
        // A waiting number has no send time to show, whatever the column's default wrote.
        if (r.state != Waiting)
            r.sendTime = q.value(4).toString();
        r.personal = q.value(5).toString();
        r.reportState = q.value(6).toInt();
        r.reportStatus = q.value(7).toInt();
        r.reportTime = q.value(8).toString();
        rows.append(r);
        // `read` gets the running total after each row, so for three rows it is called with 1, 2
        // and 3.
        if (read)
            read(rows.size());
    }
    return rows;
}

qint64 DraftTable::recipientCount(qint64 messageId) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=?"));
    q.addBindValue(messageId);
    // A failed count gives 0, the same as a message with no recipients.
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

DraftTable::Saved DraftTable::notSaved(const QString &why)
{
    Saved saved;
    saved.id = -1;
    saved.error = QStringLiteral("保存失败：%1，短信息未保存。").arg(why);
    return saved;
}

bool DraftTable::failWrite(Saved &saved, const MessageStore &store) const
{
    // A repeated number is reported in place of the SQL error, as a full sentence passed through
    // `what`.
    if (!store.repeatedNumber().isEmpty())
        return fail(saved, {}, notSaved(QStringLiteral("收件人号码 %1 重复").arg(store.repeatedNumber())).error);
    return fail(saved, store.lastSqlError(), {});
}

bool DraftTable::fail(Saved &saved, const QSqlError &error, const QString &what) const
{
    // `saved` is rebuilt from scratch, so its id is -1 and its row ids are empty; a non-empty
    // `what` replaces the described SQL error.
    saved = notSaved(StoreFailure::describe(error));
    if (!what.isEmpty())
        saved.error = what;
    return false;
}

DraftTable::Saved DraftTable::save(
    const Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed)
{
    Saved saved;
    // Every early return below happens before commit, so nothing from a failed save is committed.
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        fail(saved, m_db.lastError(), {});
        return saved;
    }
    const Message &m = save.message;
    MessageStore store(m_db);
    qint64 id = m.id;
    QList<MessageStore::Recipient> added;
    if (id == 0) {
        // A new message: every recipient starts waiting, whatever an import said.
        MessageStore::NewMessage note;
        note.sort = m.sort;
        note.readState = m.readState;
        note.text = m.sendInfo;
        note.saved = Clock::now();
        note.timing = DbTime::fromText(m.timing);
        note.priority = m.priority;
        note.validity = m.validity;
        note.flash = m.flash;
        note.userId = save.userId;
        note.userName = save.userName;
        QList<MessageStore::Recipient> all;
        all.reserve(rows.size());
        for (const RecipientList::Row &r : rows)
            all.append({ r.name, r.number, r.personal, Waiting });
        // A negative id means the store refused or failed, and failWrite tells which.
        id = store.insertMessage(note, all);
        if (id < 0) {
            failWrite(saved, store);
            return saved;
        }
    } else {
        QSqlQuery q(m_db);
        q.prepare(
            QStringLiteral("UPDATE SJNote SET Info_Sort=?, Info_Read_State=?, Send_Info=?, YX_Days=?, Send_Oder=?,"
                           " Free_Info=?, Timming_Send=? WHERE ID=? AND Info_Sort=? AND Info_Del_State=0"));
        q.addBindValue(m.sort);
        q.addBindValue(m.readState);
        q.addBindValue(m.sendInfo);
        q.addBindValue(m.validity);
        q.addBindValue(m.priority);
        q.addBindValue(m.flash ? 1 : 0);
        // An empty timing is bound as a null string value rather than as "".
        q.addBindValue(m.timing.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m.timing));
        q.addBindValue(id);
        q.addBindValue(save.expectedSort);
        if (!q.exec()) {
            fail(saved, q.lastError(), {});
            return saved;
        }
        if (q.numRowsAffected() != 1) {
            fail(saved, {}, QStringLiteral("该短信息已不在原来的文件夹中（可能已发送、正在发送或已删除），未保存。"));
            return saved;
        }
        QSqlQuery up(m_db);
        // Prepared once and rebound by position for each changed row.
        up.prepare(QStringLiteral("UPDATE NUM_INFO SET NO_Type=?, Client_Name=?, HandSet_NO=?, Kidney_SMS=?,"
                                  " SMS_State=?, Send_DateTime=?, Fail_Cause=? WHERE ID=? AND NO_Relation=?"));
        for (const RecipientList::Row &r : rows) {
            // Rows without an id are new; they are collected and inserted only after the updates.
            if (r.id == 0) {
                added.append({ r.name, r.number, r.personal, RecipientList::storedState(r.state), r.failCause });
                continue;
            }
            if (!r.changed)
                continue;
            // The number is trimmed before it is classified and stored; the name and personal text
            // are trimmed as well.
            const QString number = r.number.trimmed();
            up.bindValue(0, ClassifyNumber(number));
            up.bindValue(1, r.name.trimmed());
            up.bindValue(2, number);
            up.bindValue(3, r.personal.trimmed());
            up.bindValue(4, RecipientList::storedState(r.state));
            up.bindValue(5, r.sendTime.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.sendTime));
            up.bindValue(6, r.failCause);
            up.bindValue(7, r.id);
            up.bindValue(8, id);
            if (!up.exec()) {
                fail(saved, up.lastError(), {});
                return saved;
            }
        }
        // New rows go through insertRecipients; when there are none, refuseRepeatedWaiting is
        // asked about the stored rows instead. Either failure goes to failWrite, which reports a
        // repeated number when the store has one.
        if (!added.isEmpty() ? !store.insertRecipients(id, added) : !store.refuseRepeatedWaiting(id)) {
            failWrite(saved, store);
            return saved;
        }
        QSqlQuery del(m_db);
        del.prepare(QStringLiteral("DELETE FROM NUM_INFO WHERE ID=? AND NO_Relation=?"));
        // NO_Relation in the WHERE means a removed id is deleted only if it belongs to this
        // message.
        for (qint64 rowId : removed) {
            del.bindValue(0, rowId);
            del.bindValue(1, id);
            if (!del.exec()) {
                fail(saved, del.lastError(), {});
                return saved;
            }
        }
    }
    // The counters follow the rows as stored, never the list's idea of them.
    QSqlQuery count(m_db);
    // State 2 goes to SEND_YF, 3 and 4 to SEND_Err, and every other state to SEND_WF, so the three
    // always add up to the row count. Rows in states 0, 2 and 3 give 1, 1 and 1.
    count.prepare(QStringLiteral(
        "UPDATE SJNote SET"
        " SEND_WF=(SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State NOT IN (2, 3, 4)),"
        " SEND_YF=(SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State=2),"
        " SEND_Err=(SELECT COUNT(*) FROM NUM_INFO WHERE NO_Relation=? AND SMS_State IN (3, 4)) WHERE ID=?"));
    // Four placeholders: one for each of the three subqueries and one for the outer WHERE.
    for (int i = 0; i < 4; ++i)
        count.addBindValue(id);
    if (!count.exec()) {
        fail(saved, count.lastError(), {});
        return saved;
    }
    // Into the queue only once every recipient is written.
    if (save.moveToQueue && !store.setFolder(id, Queue)) {
        fail(saved, store.lastSqlError(), {});
        return saved;
    }
    QSqlQuery ids(m_db);
    ids.setForwardOnly(true);
    // The ids are read in ID order; EditorDraft pairs the i-th id with the i-th row of a new
    // message.
    ids.prepare(QStringLiteral("SELECT ID FROM NUM_INFO WHERE NO_Relation=? ORDER BY ID"));
    ids.addBindValue(id);
    if (!ids.exec()) {
        fail(saved, ids.lastError(), {});
        return saved;
    }
    saved.rowIds.reserve(rows.size());
    while (ids.next())
        saved.rowIds.append(ids.value(0).toLongLong());
    if (!tx.commit()) {
        fail(saved, m_db.lastError(), {});
        return saved;
    }
    // The id is set only after commit, so callers can test id < 0 to detect a failure.
    saved.id = id;
    return saved;
}

QString DraftTable::contactName(const QString &number) const
{
    return ContactNames(m_db).nameOf(number.trimmed());
}

QHash<QString, QString> DraftTable::contactNames(const QStringList &numbers) const
{
    // If the address book cannot be read, the result is an empty hash, so no names are filled.
    return ContactNames(m_db).namesOf(numbers).value_or(QHash<QString, QString>());
}

std::optional<std::pair<QString, QString>> DraftTable::firstReplyAfter(
    const QString &number, const QString &after) const
{
    QSqlQuery q(m_db);
    // Only received messages (Info_Sort 1) on rows with this number, SMS_State 0 and a
    // Send_DateTime greater than `after` are kept; the earliest comes first and only that one is
    // read.
    q.prepare(QStringLiteral("SELECT b.Send_DateTime, a.Send_Info FROM SJNote a, NUM_INFO b"
                             " WHERE a.Info_Sort=1 AND b.HandSet_NO=? AND b.SMS_State=0 AND b.Send_DateTime>?"
                             " AND a.ID=b.NO_Relation ORDER BY b.Send_DateTime"));
    q.addBindValue(number.trimmed());
    q.addBindValue(after);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return std::make_pair(q.value(0).toString(), q.value(1).toString());
}
