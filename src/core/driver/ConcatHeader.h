#pragma once

#include <QByteArray>
#include <optional>

// The concatenation element of a user data header: which long message a part belongs to (its
// reference, 8-bit or 16-bit), how many parts that message has and which one this is.
struct ConcatHeader
{
    int reference = 0;
    int count = 0;
    int sequence = 0;

    // Reads the header as the decoder keeps it (with its length octet). Nothing when it holds no
    // concatenation element, or one that cannot be right (no parts, a part number out of range);
    // a one-part "long" message is not concatenated either.
    static std::optional<ConcatHeader> fromUdh(const QByteArray &udh);
};
