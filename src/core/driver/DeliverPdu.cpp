/*
 * Writes an SMS-DELIVER PDU as uppercase hex in field order: centre address, first octet, sender
 * address, protocol and coding octets, a seven-field time stamp and the user data. Addresses use
 * swapped digit pairs and time fields put the ones digit first. UCS-2 text goes as big-endian
 * 16-bit units after the header; 7-bit text is packed after it with fill bits.
 */
#include "DeliverPdu.h"

#include "Gsm7Alphabet.h"
#include "HexDigits.h"
#include "PduCodec.h"

namespace {

bool isDigits(const QString &text)
{
    // An empty text is not digits, so an empty sender takes the alphanumeric branch with length 0.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

void putOctets(QString &hex, const QByteArray &bytes)
{
    for (const char b : bytes) {
        const quint8 v = static_cast<quint8>(b);
        hex.append(QChar(HexDigits::upper[v >> 4])).append(QChar(HexDigits::upper[v & 0xF]));
    }
}

void putOctet(QString &hex, int v)
{
    putOctets(hex, QByteArray(1, static_cast<char>(v)));
}

QString semiOctets(const QString &digits)
{
    QString padded = digits;
    // An odd count gets an F before the pairs are swapped, so 12345 becomes 2143F5.
    if (padded.size() % 2)
        padded.append(u'F');
    for (qsizetype i = 0; i + 1 < padded.size(); i += 2)
        std::swap(padded[i], padded[i + 1]);
    return padded;
}

// For example, 24 writes 42.
void putDecimal(QString &hex, int value)
{
    // Two decimal digits, ones first.
    hex.append(QChar(u'0' + value % 10)).append(QChar(u'0' + value / 10 % 10));
}

} // namespace

QString DeliverPdu::build(const Fields &f)
{
    QString hex;
    if (f.smsc.isEmpty()) {
        putOctet(hex, 0);
    } else {
        const QString digits = semiOctets(f.smsc);
        // The length counts octets including the type octet, so 11 digits, padded to 6 octets,
        // give 7.
        putOctet(hex, static_cast<int>(digits.size() / 2 + 1));
        putOctet(hex, 0x91);
        hex.append(digits);
    }
    putOctet(hex, f.udh.isEmpty() ? 0x04 : 0x44); // SMS-DELIVER, more messages to send off

    if (isDigits(f.sender)) {
        // The sender's length is its count of digits, not of octets.
        putOctet(hex, static_cast<int>(f.sender.size()));
        putOctet(hex, f.sender.startsWith(u"86") ? 0x91 : 0x81);
        hex.append(semiOctets(f.sender));
    } else {
        const QByteArray packed = Gsm7Alphabet::pack(Gsm7Alphabet::encode(f.sender));
        const qsizetype septets = Gsm7Alphabet::encode(f.sender).size();
        putOctet(hex, static_cast<int>((septets * 7 + 3) / 4)); // semi-octets in use
        putOctet(hex, 0xD0);
        putOctets(hex, packed);
    }

    putOctet(hex, 0x00); // TP-PID
    putOctet(hex, f.coding == Coding::Ucs2 ? 0x08 : 0x00);
    putDecimal(hex, f.date.year() % 100);
    putDecimal(hex, f.date.month());
    putDecimal(hex, f.date.day());
    putDecimal(hex, f.time.hour());
    putDecimal(hex, f.time.minute());
    putDecimal(hex, f.time.second());
    putDecimal(hex, f.zoneQuarters);

    if (f.coding == Coding::Ucs2) {
        QByteArray ud = f.udh;
        for (const QChar c : f.text) {
            const char16_t code = c == PduCodec::ZheSubstitute ? 0x0001 : c.unicode();
            ud.append(static_cast<char>(code >> 8)).append(static_cast<char>(code & 0xFF));
        }
        putOctet(hex, static_cast<int>(ud.size()));
        putOctets(hex, ud);
    } else {
        // After a header the text starts at the next septet boundary.
        const qsizetype headerSeptets = (f.udh.size() * 8 + 6) / 7;
        // A 6-octet header is 48 bits and needs 7 septets (49 bits), so 1 fill bit precedes the
        // text and the length counts 7 plus the text's septets.
        const int fill = static_cast<int>(headerSeptets * 7 - f.udh.size() * 8);
        const QByteArray septets = Gsm7Alphabet::encode(f.text);
        putOctet(hex, static_cast<int>(headerSeptets + septets.size()));
        putOctets(hex, f.udh);
        putOctets(hex, Gsm7Alphabet::pack(septets, fill));
    }
    return hex;
}
