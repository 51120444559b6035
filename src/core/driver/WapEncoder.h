#pragma once

#include "SmsMessage.h"

#include <QByteArray>
#include <QStringList>
#include <QStringView>

// WAP push service indications, browser bookmarks and browser settings: the payload for the message
// text, cut into parts of 128 octets that each carry a port-addressing and concatenation header.
class WapEncoder final
{
public:
    static constexpr int PartOctets = 128;
    static constexpr int MaxParts = 255; // the concatenation header counts parts in one octet

    // The payload for a whole message text (prefix included). Empty, with `error` set, when the text
    // lacks its fields.
    static QByteArray payload(QStringView messageText, BuildError *error = nullptr);

    // One complete SMS-SUBMIT PDU (hex) per part of the payload. Empty, with `error` set, for an
    // invalid number or a payload of more than 255 parts.
    static QStringList parts(
        const QByteArray &payload, MessageKind kind, QStringView number, int Life, BuildError *error = nullptr);

    // Each builds the part table when no part of the message is pending, then puts the next part
    // into PduText and PduLengthText and counts it in PartsSent.
    static BuildError BuildWapPushPdu(SmsMessage &message);
    static BuildError BuildBookmarkPdu(SmsMessage &message);
    static BuildError BuildSettingsPdu(SmsMessage &message);

private:
    WapEncoder() = delete;
    static BuildError nextPart(SmsMessage &message, MessageKind kind);
};
