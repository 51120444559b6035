/*
 * Connects to each driver's piece and report signals and feeds both into DeliveryStore. onPiece()
 * stores the reference of every piece sent. onReport() matches a report to a recipient, emits the
 * recipient and message signals, and writes any miss or store error into the driver's trace.
 */
#include "DeliveryTracker.h"

#include "core/base/Clock.h"
#include "core/driver/SmsSDK.h"

DeliveryTracker::DeliveryTracker(QSqlDatabase db, QObject *parent)
    : QObject(parent)
    , m_store(db)
{
}

void DeliveryTracker::watch(SmsSDK *sdk, int port)
{
    // The lambdas capture the driver and port, so each handler knows which device the signal came
    // from. The connections use `this` as context, so they end when the tracker is destroyed.
    connect(sdk, &SmsSDK::pieceReference, this,
        [this, sdk, port](qint64 id, const QString &number, int reference, int part, int count) {
            onPiece(sdk, port, id, number, reference, part, count);
        });
    connect(sdk, &SmsSDK::statusReport, this,
        [this, sdk, port](int reference, const QString &number, int status, const QDateTime &when) {
            onReport(sdk, port, reference, number, status, when);
        });
}

void DeliveryTracker::onPiece(
    SmsSDK *sdk, int port, qint64 id, const QString &number, int reference, int part, int count)
{
    // Only rows of the dispatcher have an ID; a report for anything else has nothing to update.
    if (id <= 0)
        return;
    // A store failure is only noted in the driver's trace; the sending goes on.
    if (!m_store.recordPiece(port, id, reference, number, part, count, Clock::now()))
        sdk->traceNote(
            QStringLiteral("reference %1 of row %2 not kept: %3").arg(reference).arg(id).arg(m_store.lastError()));
}

void DeliveryTracker::onReport(
    SmsSDK *sdk, int port, int reference, const QString &number, int status, const QDateTime &when)
{
    // applyReport() gives the recipient row when positive, 0 when nothing matched, and a negative
    // value when the store failed.
    const qint64 numId = m_store.applyReport(port, reference, number, status, when);
    if (numId > 0) {
        emit recipientReported(numId);
        // The message signal is emitted only when the recipient's message is found.
        if (const qint64 messageId = m_store.messageOf(numId); messageId > 0)
            emit messageReported(messageId);
        return;
    }
    sdk->traceNote(numId == 0
            ? QStringLiteral("status report for reference %1 (%2) matches no message sent").arg(reference).arg(number)
            : QStringLiteral("status report not stored: %1").arg(m_store.lastError()));
}
