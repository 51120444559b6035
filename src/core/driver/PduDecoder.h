#pragma once

#include "ReceivedSms.h"

#include <QStringView>

// Decoding of received messages. Accepts any input at all: it reads only what is there and says
// in ReceivedSms::error what was missing or malformed.
class PduDecoder final
{
public:
    // An SMS-DELIVER PDU line as the device lists it (SMSC address first).
    static ReceivedSms decodePdu(QStringView pdu);

    // An SMS-SUBMIT PDU as the codec builds it (SMSC length first); `sender` then holds the
    // destination and the time stamp stays empty. Lets what goes out be read back.
    static ReceivedSms decodeSubmit(QStringView pdu);

    // A CDMA record: sender, date, time and character width separated by commas, "|", then the
    // body as hex text, `width` digits per character.
    static ReceivedSms decodeCdmaRecord(QStringView record);

private:
    PduDecoder() = delete;
    static ReceivedSms decode(QStringView pdu, bool submit);
};
