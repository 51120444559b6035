#pragma once

#include <QtGlobal>

#include <array>

// Hex digits of protocol data: written in upper case, read in either case. Inline because the PDU
// encoder and decoder call them for every octet.
namespace HexDigits {

inline constexpr char16_t upper[] = u"0123456789ABCDEF";

inline constexpr std::array<qint8, 128> valueTable = [] {
    std::array<qint8, 128> t {};
    for (auto &v : t)
        v = -1;
    for (int i = 0; i < 10; ++i)
        t['0' + i] = static_cast<qint8>(i);
    for (int i = 0; i < 6; ++i) {
        t['A' + i] = static_cast<qint8>(10 + i);
        t['a' + i] = static_cast<qint8>(10 + i);
    }
    return t;
}();

// Hex digit values for the low byte of a character; 0xFF where that byte is not a hex digit.
inline constexpr std::array<quint8, 256> nibbleTable = [] {
    std::array<quint8, 256> t {};
    for (int i = 0; i < 256; ++i)
        t[i] = i < 128 && valueTable[i] >= 0 ? static_cast<quint8>(valueTable[i]) : 0xFF;
    return t;
}();

// Converts `count` octets from 2 * count hex digits without stopping; returns false when any digit
// was not one (the output is then meaningless). Branch-free in the loop: the hot path of decoding.
inline bool octets(const char16_t *hex, quint8 *out, qsizetype count)
{
    unsigned bad = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const unsigned a = hex[2 * i];
        const unsigned b = hex[2 * i + 1];
        const unsigned hi = nibbleTable[a & 0xFF];
        const unsigned lo = nibbleTable[b & 0xFF];
        bad |= ((a | b) >> 8) | ((hi | lo) & 0xF0);
        out[i] = static_cast<quint8>(hi << 4 | lo);
    }
    return bad == 0;
}

// Value of one hex digit, or -1 when the character is not one.
inline int value(char16_t c)
{
    return c < 128 ? valueTable[c] : -1;
}

// Value of the octet written as two hex digits at p, or -1.
inline int octet(const char16_t *p)
{
    const int hi = value(p[0]);
    const int lo = value(p[1]);
    return (hi | lo) < 0 ? -1 : (hi << 4) | lo;
}

inline void putOctet(char16_t *&out, unsigned v)
{
    *out++ = upper[(v >> 4) & 0xF];
    *out++ = upper[v & 0xF];
}

inline void putWord(char16_t *&out, unsigned v)
{
    putOctet(out, v >> 8);
    putOctet(out, v);
}

} // namespace HexDigits
