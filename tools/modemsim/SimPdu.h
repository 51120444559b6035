#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The network side of the PDU format, as the simulator needs it: SMS-DELIVER PDUs for messages it
// hands to the host, and a reading of the SMS-SUBMIT PDUs the host sends, for the record file.
namespace SimPdu {

// One or more SMS-DELIVER PDUs (hex) for a UCS2 text from `sender`; texts over 70 characters are
// split into parts of 67 with a concatenation header, as a modern phone sends them.
QStringList deliver(const QString &sender, const QString &text, const QDateTime &sent, int reference = 1);

// What a SUBMIT PDU says: destination, data coding, user data header and text (UCS2 and 7-bit
// decoded; 8-bit data left as hex in "data"); a part of a long message also gives its reference,
// part count and number ("ref", "parts", "part").
QJsonObject readSubmit(const QString &pdu);

// An SMS-STATUS-REPORT PDU (hex, with the service centre address) for the message with
// `reference` sent to `recipient`: taken by the centre at `sent`, finished at `done` with TP-ST
// `status`.
QString statusReport(const QString &centre, int reference, const QString &recipient, int status,
    const QDateTime &sent, const QDateTime &done);

// A CDMA text-mode body: the text as UTF-16 big-endian bytes.
QByteArray cdmaBody(const QString &text);
QString cdmaText(const QByteArray &body);

} // namespace SimPdu
