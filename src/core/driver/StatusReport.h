#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// An SMS-STATUS-REPORT as a modem gives it in PDU mode (service centre address first): which of
// the device's messages it is about (the reference "+CMGS" gave), to whom it went, and what became
// of it. Decoding accepts any input; `error` says what could not be read.
struct StatusReport
{
    int reference = -1; // TP-MR of the message the report is about
    QString recipient; // digits, without filler and without a leading "86"
    QDateTime serviceTime; // when the centre took the message (TP-SCTS), local wall-clock time
    QDateTime dischargeTime; // when it was delivered or given up (TP-DT)
    int status = -1; // TP-ST
    QString error; // empty when every field was read

    bool complete() const { return error.isEmpty(); }

    // True when the line is a hex PDU whose message type is a status report (and not a received
    // message): what a listing or a read of a "+CDSI" index holds.
    static bool isStatusReport(QStringView pdu);
    static StatusReport decode(QStringView pdu);
};
