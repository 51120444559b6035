#pragma once

#include <QString>
#include <QStringView>

// The conversion functions the driver makes public to its host. Bad input gives an empty or zero
// result, never an error.
class HexConvert final
{
public:
    // Value of the hex text, most significant digit first; 0 for an empty text or one holding any
    // non-hex character. Upper-cases the caller's text in place.
    static double Hex2Dec(QString &InputData);

    // Four binary digits per hex digit; empty when any character is not a hex digit. Upper-cases
    // the caller's text in place.
    static QString Hex2Bin(QString &InputData);

    // Binary digits, padded on the left to a multiple of four, as upper-case hex; empty for an empty
    // text or one holding anything but "0" and "1".
    static QString Bin2Hex(const QString &InputData);

    // Swaps the characters of every pair (semi-octet order), then by Lx: 1 a number (drops one
    // trailing "F", then a leading "86"), 2 a date "YY-MM-DD", 3 a time "hh:mm:ss", else as swapped.
    static QString B8w(const QString &InputData, qint16 Lx);

    // The semi-octet swap alone.
    static QString swapPairs(QStringView text);

private:
    HexConvert() = delete;
};
