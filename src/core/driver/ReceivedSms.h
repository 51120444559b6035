#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// One received message as decoded from a PDU line or a CDMA record. A record that was cut short
// still gives every field that could be read; `error` then says what was missing.
struct ReceivedSms
{
    QString sender; // digits without filler and without a leading "86"; alphanumeric senders as text
    QDate date; // the time stamp as sent, a local wall-clock time; invalid when unreadable
    QTime time;
    QString text;
    int dcs = -1; // TP-DCS, or -1 when the record has none (CDMA) or it could not be read
    QByteArray udh; // the user data header with its length octet; null when there is none
    QString error; // empty when the whole record was read
    qsizetype unreadOctets = 0; // octets after the user data, which no field takes

    bool complete() const { return error.isEmpty(); }

    // The time stamp as a local date and time (converting is costly, so it is done on demand).
    QDateTime timeStamp() const;
};
