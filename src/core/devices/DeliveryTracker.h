#pragma once

#include "core/store/DeliveryStore.h"

#include <QObject>
#include <QSqlDatabase>

class SmsSDK;

// Keeps the delivery reports of every device: the references the drivers give each piece they
// send with a report requested, and the reports that come back, into the delivery store.
class DeliveryTracker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveryTracker)
public:
    explicit DeliveryTracker(QSqlDatabase db, QObject *parent = nullptr);

    // Follows one driver, the device on COM `port`.
    void watch(SmsSDK *sdk, int port);

    DeliveryStore &store() { return m_store; }

signals:
    // A report set recipient row numId's delivery state.
    void recipientReported(qint64 numId);
    // ... which belongs to this message: its delivery counts changed.
    void messageReported(qint64 messageId);

private:
    void onPiece(SmsSDK *sdk, int port, qint64 id, const QString &number, int reference, int part, int count);
    void onReport(SmsSDK *sdk, int port, int reference, const QString &number, int status, const QDateTime &when);

    DeliveryStore m_store;
};
