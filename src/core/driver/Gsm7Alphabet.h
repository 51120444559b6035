#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The GSM 7-bit default alphabet with its extension table (3GPP TS 23.038), and the packing of
// septets into octets.
class Gsm7Alphabet final
{
public:
    // Text of a sequence of septets; the escape septet 0x1B takes the next one from the extension
    // table. Extension codes without a character of their own show the main table's character.
    static QString decode(const quint8 *septets, qsizetype count);

    // Septets of a text, extension characters as escape pairs. Characters the alphabet lacks become
    // "?" and clear `ok`.
    static QByteArray encode(QStringView text, bool *ok = nullptr);

    // Septets first..first+count-1 of a packed bit stream of `octets` (septet i occupies bits 7i to
    // 7i+6, low bits first). Stops early when the octets run out.
    static QByteArray unpack(const quint8 *octets, qsizetype octetCount, qsizetype first, qsizetype count);

    // Packs septets after `fillBits` zero bits (used to align text after a user data header).
    static QByteArray pack(const QByteArray &septets, int fillBits = 0);

    static constexpr quint8 Escape = 0x1B;

private:
    Gsm7Alphabet() = delete;
};
