/*
 * Converts between hex, binary and decimal text and swaps semi-octet pairs, reading every digit
 * through HexDigits so that either case is accepted. Any bad character ends a conversion at once
 * with 0 or an empty string rather than a partial result. Hex2Dec and Hex2Bin upper-case the
 * caller's own string before converting it. B8w is built on swapPairs and only reshapes the
 * swapped text.
 */
#include "HexConvert.h"

#include "HexDigits.h"

double HexConvert::Hex2Dec(QString &InputData)
{
    InputData = InputData.toUpper();
    double result = 0;
    for (const QChar c : std::as_const(InputData)) {
        const int v = HexDigits::value(c.unicode());
        if (v < 0)
            return 0;
        // Each digit shifts the total one hex place: "1F" gives 1 * 16 + 15 = 31. A double keeps
        // integers exact only up to 2^53, so texts longer than 13 digits may round.
        result = result * 16 + v;
    }
    return result;
}

QString HexConvert::Hex2Bin(QString &InputData)
{
    InputData = InputData.toUpper();
    // Sized at four binary digits per hex digit up front, so the loop writes through a raw pointer
    // without growing the string.
    QString result(InputData.size() * 4, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (const QChar c : std::as_const(InputData)) {
        const int v = HexDigits::value(c.unicode());
        if (v < 0)
            return {};
        for (int bit = 3; bit >= 0; --bit)
            *out++ = (v >> bit) & 1 ? u'1' : u'0';
    }
    return result;
}

QString HexConvert::Bin2Hex(const QString &InputData)
{
    if (InputData.isEmpty())
        return {};
    for (const QChar c : InputData)
        if (c != u'0' && c != u'1')
            return {};
    // Example: "101101" has 6 bits, so pad = 2 and digits = 2.
    const qsizetype pad = (4 - InputData.size() % 4) % 4;
    const qsizetype digits = (InputData.size() + pad) / 4;
    QString result(digits, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    int nibble = 0;
    // Starting the bit count at pad acts as leading zeros: "101101" reads as 0010 1101 and gives
    // "2D".
    int bits = static_cast<int>(pad);
    for (const QChar c : InputData) {
        nibble = (nibble << 1) | (c == u'1' ? 1 : 0);
        if (++bits == 4) {
            *out++ = HexDigits::upper[nibble];
            nibble = 0;
            bits = 0;
        }
    }
    return result;
}

QString HexConvert::swapPairs(QStringView text)
{
    QString result = text.toString();
    // A text of odd length keeps its last character in place: "12345" gives "21435".
    for (qsizetype i = 0; i + 1 < result.size(); i += 2)
        std::swap(result[i], result[i + 1]);
    return result;
}

QString HexConvert::B8w(const QString &InputData, qint16 Lx)
{
    switch (Lx) {
    case 1: {
        QString number = swapPairs(InputData);
        // Example: "683108F0" swaps to "8613800F", loses the "F", then the "86", giving "13800".
        if (number.endsWith(u'F'))
            number.chop(1);
        if (number.startsWith(u"86"))
            number.remove(0, 2);
        return number;
    }
    case 2:
    case 3: {
        const QString swapped = swapPairs(InputData);
        const QChar sep = Lx == 2 ? u'-' : u':';
        // Example for Lx 2: "201030" swaps to "021003" and becomes "02-10-03"; anything past six
        // characters stays in the last group.
        return swapped.left(2) + sep + swapped.mid(2, 2) + sep + swapped.mid(4);
    }
    default:
        return swapPairs(InputData);
    }
}
