/*
 * Finds the concatenation element in a user data header by walking its information elements, each
 * an identifier octet, a length octet and that many data octets.
 */
#include "ConcatHeader.h"

namespace {

constexpr quint8 Concat8 = 0x00; // reference in one octet
constexpr quint8 Concat16 = 0x08; // reference in two octets

} // namespace

std::optional<ConcatHeader> ConcatHeader::fromUdh(const QByteArray &udh)
{
    if (udh.isEmpty())
        return std::nullopt;
    // The first octet is the header length, so the walk stops there even when the array is longer;
    // 05 00 03 2A 02 01 gives reference 0x2A, count 2, sequence 1.
    const int end = std::min<int>(udh.size(), 1 + quint8(udh.at(0)));
    // Walk the information elements; the last concatenation element wins, as phones do.
    std::optional<ConcatHeader> found;
    for (int i = 1; i + 1 < end;) {
        const quint8 iei = quint8(udh.at(i));
        const int length = quint8(udh.at(i + 1));
        const int data = i + 2;
        // An element running past the header ends the walk, keeping anything found before it.
        if (data + length > end)
            break;
        auto octet = [&](int k) { return int(quint8(udh.at(data + k))); };
        if (iei == Concat8 && length == 3)
            found = ConcatHeader { octet(0), octet(1), octet(2) };
        else if (iei == Concat16 && length == 4)
            found = ConcatHeader { (octet(0) << 8) | octet(1), octet(2), octet(3) };
        i = data + length;
    }
    if (!found || found->count < 2 || found->sequence < 1 || found->sequence > found->count)
        return std::nullopt;
    return found;
}
