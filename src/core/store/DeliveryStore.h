#pragma once

#include "PreparedStatement.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Delivery reports in the database: the reference a device gave each piece it sent with a report
// requested (SMS_Report_Ref), and the recipient's delivery state derived from the reports that come
// back (NUM_INFO.Report_State, Report_Status, Report_Time). The references live in the database so
// that a report for a message sent before a restart still finds its recipient.
class DeliveryStore final
{
    Q_DISABLE_COPY_MOVE(DeliveryStore)
public:
    explicit DeliveryStore(QSqlDatabase db);

    // The workstation whose devices' references these are: every workstation numbers its ports
    // from its own first one, so a reference is looked up among its own only.
    void setStation(const QString &station) { m_station = station; }

    // Piece `part` of `count` sent to recipient row numId through the device on COM `port`, which
    // gave it `reference`. The recipient is awaiting its report from now on.
    bool recordPiece(
        int port, qint64 numId, int reference, const QString &number, int part, int count, const QDateTime &sentAt);

    // A report from the device on COM `port`: the newest piece with that reference (and that
    // number, when the report names one) takes its status, and its recipient's state follows from
    // all its pieces. Returns the recipient row, 0 when the report matches nothing (nothing is
    // changed then), -1 when the database failed.
    qint64 applyReport(int port, int reference, const QString &number, int status, const QDateTime &when);
    // The message a recipient row belongs to; 0 when there is no such row.
    qint64 messageOf(qint64 numId) const;

    QString lastError() const { return m_lastError; }

    // Numbers as a report and as the recipient row give them compare equal ("+86…", "86…", "…").
    static bool sameNumber(const QString &a, const QString &b);

private:
    bool deriveRecipient(qint64 numId, const QDateTime &when);

    QSqlDatabase m_db;
    SqlTransaction::Statements m_transaction;
    PreparedStatement m_insertRef;
    PreparedStatement m_markAwaiting;
    PreparedStatement m_findRefs;
    PreparedStatement m_updateRef;
    PreparedStatement m_piecesOf;
    PreparedStatement m_updateRecipient;
    QString m_station;
    QString m_lastError;
};
