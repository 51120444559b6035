#pragma once

#include "SmsMessage.h"

#include <QString>
#include <QStringView>

// SMS-SUBMIT encoding of ordinary text: UCS2 pieces of at most 70 characters, each an independent
// message, or (for a message that asks for it) parts of at most 67 characters that carry a
// concatenation header; and the CDMA text-mode byte form.
class PduCodec final
{
public:
    // The destination address field: length, type and swapped digits. A number beginning "13" is a
    // Chinese mobile number written internationally ("86" added, type 91); others go as they are
    // (type 81). Empty when the number is empty, holds anything but digits or is longer than an
    // address field can hold (20 digits).
    static QString addressField(QStringView number);

    // TP-VP octet (relative format) for a validity code.
    static quint8 validityOctet(int Life);

    // Characters of the text the next piece carries: at most 70, one less when the 70th would
    // split a surrogate pair.
    static int pieceLength(QStringView text);

    // The same for a part of a concatenated text: at most 67 characters.
    static int partLength(QStringView text);
    // How many such parts the text makes.
    static int partCount(QStringView text);

    // The "AT+CMGS=" argument of a hex PDU: octets after the SMSC length octet, in decimal.
    static QString lengthText(QStringView pdu);

    // Fills PduText, PduLengthText and PieceLength (and CdmaBytes for a CDMA modem) for the first
    // piece of MessageText; for a concatenated message (ConcatReference set, not CDMA) the piece is
    // the next part, numbered by how much of the text is left.
    static BuildError BuildTextPdu(SmsMessage &message, DeviceKind S_Equipment);

    // Sets TP-SRR in the first octet of a built SUBMIT PDU (one that starts with an empty service
    // centre field), so that the network sends a status report for it.
    static void requestStatusReport(QString &pdu);

    static constexpr char16_t ZheSubstitute = 0x0436; // "ж" stands for the code 0x0001

private:
    PduCodec() = delete;
};
