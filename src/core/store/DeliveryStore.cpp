/*
 * Keeps the device references of pieces sent with a report requested, and turns incoming reports
 * into a recipient's delivery state. recordPiece inserts one SMS_Report_Ref row per piece and, on
 * part 1, resets the recipient's NUM_INFO report columns to awaiting. applyReport finds the newest
 * matching reference row for the port, reference and workstation and writes the report's state
 * onto it. deriveRecipient then recomputes the recipient from all of its piece rows. Each public
 * write runs in one transaction over the shared prepared statements, and a failure leaves its text
 * in m_lastError.
 */
#include "DeliveryStore.h"

#include "DbTime.h"
#include "DeliveryStatusText.h"
#include "MessageCodes.h"
#include "core/base/PhoneNumber.h"

#include <map>

// Every statement is prepared once here and reused for each piece and each report. The lookup
// compares COALESCE(Ref_Station, '') with the bound station, so rows stored with a NULL station
// match an empty one.
DeliveryStore::DeliveryStore(QSqlDatabase db)
    : m_db(db)
    , m_transaction(db)
    , m_insertRef(db,
          QStringLiteral("INSERT INTO SMS_Report_Ref (Ref_Port, Ref_No, Ref_Number, NUM_ID, Part_No, Part_Count,"
                         " Ref_State, Sent_Time, Ref_Station) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
    , m_markAwaiting(db,
          QStringLiteral("UPDATE NUM_INFO SET Report_State = ?, Report_Status = NULL, Report_Time = NULL"
                         " WHERE ID = ? AND Report_State <> ?"))
    , m_findRefs(db,
          QStringLiteral("SELECT ID, NUM_ID, Ref_Number FROM SMS_Report_Ref WHERE Ref_Port = ? AND Ref_No = ?"
                         " AND COALESCE(Ref_Station, '') = ? ORDER BY ID DESC"))
    , m_updateRef(
          db, QStringLiteral("UPDATE SMS_Report_Ref SET Ref_State = ?, Ref_Status = ?, Report_Time = ? WHERE ID = ?"))
    , m_piecesOf(db,
          QStringLiteral("SELECT Part_No, Part_Count, Ref_State, Ref_Status FROM SMS_Report_Ref WHERE NUM_ID = ?"
                         " ORDER BY ID"))
    , m_updateRecipient(
          db, QStringLiteral("UPDATE NUM_INFO SET Report_State = ?, Report_Status = ?, Report_Time = ? WHERE ID = ?"))
{
}

bool DeliveryStore::sameNumber(const QString &a, const QString &b)
{
    // Two spellings match exactly when PhoneNumber::listKey reduces them to the same text.
    return PhoneNumber::listKey(a) == PhoneNumber::listKey(b);
}

bool DeliveryStore::recordPiece(
    int port, qint64 numId, int reference, const QString &number, int part, int count, const QDateTime &sentAt)
{
    // Created first so that the insert and the awaiting mark are committed together; every early
    // return leaves it uncommitted.
    SqlTransaction transaction(m_db, &m_transaction);
    // An empty station is stored as NULL; the COALESCE in the lookup turns it back into '' so both
    // forms find each other.
    if (!m_insertRef.exec({ port, reference, number, numId, part, count, int(MessageCodes::Awaiting),
            DbTime::toText(sentAt), m_station.isEmpty() ? QVariant() : QVariant(m_station) })) {
        m_lastError = m_insertRef.lastError();
        return false;
    }
    // A recipient whose earlier pieces already have their reports keeps what they said.
    if (part == 1 && !m_markAwaiting.exec({ int(MessageCodes::Awaiting), numId, int(MessageCodes::Awaiting) })) {
        m_lastError = m_markAwaiting.lastError();
        return false;
    }
    if (!transaction.commit()) {
        m_lastError = QStringLiteral("commit failed");
        return false;
    }
    return true;
}

qint64 DeliveryStore::messageOf(qint64 numId) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT NO_Relation FROM NUM_INFO WHERE ID=?"));
    q.addBindValue(numId);
    // A failed query and a missing row both give 0.
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 DeliveryStore::applyReport(int port, int reference, const QString &number, int status, const QDateTime &when)
{
    SqlTransaction transaction(m_db, &m_transaction);
    // The empty string stands for no station here, matching the COALESCE in the lookup.
    if (!m_findRefs.exec({ port, reference, m_station.isEmpty() ? QStringLiteral("") : m_station })) {
        m_lastError = m_findRefs.lastError();
        return -1;
    }
    QSqlQuery *found = m_findRefs.query();
    qint64 refId = 0;
    qint64 numId = 0;
    // Rows come newest first, so the first row whose number matches wins, and a report without a
    // number takes the newest row. For example, with reference 5 on port 3 used for two
    // recipients, a report naming the older recipient's number skips the newer row.
    while (found->next()) {
        if (number.isEmpty() || sameNumber(number, found->value(2).toString())) {
            refId = found->value(0).toLongLong();
            numId = found->value(1).toLongLong();
            break;
        }
    }
    // Releases the result set before the same connection runs the updates.
    found->finish();
    // A report that matches nothing returns 0 with nothing written and nothing committed.
    if (refId == 0)
        return 0;
    if (!m_updateRef.exec({ int(DeliveryStatusText::stateOf(status)), status, DbTime::toText(when), refId })) {
        m_lastError = m_updateRef.lastError();
        return -1;
    }
    // The recipient row is recomputed inside the same transaction, so it is committed together
    // with the piece row.
    if (!deriveRecipient(numId, when))
        return -1;
    if (!transaction.commit()) {
        m_lastError = QStringLiteral("commit failed");
        return -1;
    }
    return numId;
}

bool DeliveryStore::deriveRecipient(qint64 numId, const QDateTime &when)
{
    if (!m_piecesOf.exec({ numId })) {
        m_lastError = m_piecesOf.lastError();
        return false;
    }
    // The newest reference of each part counts (a part sent again after a failure has a new one).
    struct Piece
    {
        int state = MessageCodes::Awaiting;
        QVariant status;
    };
    // Rows arrive in ID order and overwrite earlier entries with the same part number, so each
    // part ends up holding its newest reference row.
    std::map<int, Piece> pieces;
    // Starts at 1 and grows to the largest Part_Count seen.
    int count = 1;
    QSqlQuery *rows = m_piecesOf.query();
    while (rows->next()) {
        count = std::max(count, rows->value(1).toInt());
        pieces[rows->value(0).toInt()] = Piece { rows->value(2).toInt(), rows->value(3) };
    }
    rows->finish();

    // Any undelivered part decides at once and gives its status. Otherwise any part that is not
    // delivered makes the recipient awaiting, and the status kept is the last non-null one in part
    // order. For example, part 1 delivered and part 2 awaiting gives awaiting with part 1's
    // status.
    int state = MessageCodes::Delivered;
    QVariant status;
    for (const auto &[part, piece] : pieces) {
        if (piece.state == MessageCodes::Undelivered) {
            state = MessageCodes::Undelivered;
            status = piece.status;
            break;
        }
        if (piece.state != MessageCodes::Delivered)
            state = MessageCodes::Awaiting;
        if (!piece.status.isNull())
            status = piece.status;
    }
    // Parts with no row yet count as awaiting: with count 3 and only parts 1 and 2 delivered, the
    // recipient stays awaiting.
    if (state == MessageCodes::Delivered && int(pieces.size()) < count)
        state = MessageCodes::Awaiting;
    // The report time is kept only for a final state; an awaiting recipient gets a NULL time.
    const QVariant time = state == MessageCodes::Awaiting ? QVariant() : QVariant(DbTime::toText(when));
    if (!m_updateRecipient.exec({ state, status, time, numId })) {
        m_lastError = m_updateRecipient.lastError();
        return false;
    }
    return true;
}
