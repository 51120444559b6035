#include "PduCodec.h"

#include "HexDigits.h"

namespace {

constexpr quint8 DcsUcs2 = 0x08;
constexpr quint8 DcsUcs2Flash = 0x18; // UCS2, message class 0 (immediate display)

bool isChineseMobile(QStringView number)
{
    return number.startsWith(u"13");
}

// Digits only, and no more than an address field holds (20 semi-octets, the "86" included): anything
// else would give a PDU with a wrong length or, for a CDMA modem, text inside the AT command.
bool isValidNumber(QStringView number)
{
    constexpr qsizetype MaxDigits = 20;
    if (number.isEmpty() || number.size() + (isChineseMobile(number) ? 2 : 0) > MaxDigits)
        return false;
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Hex digits the address field takes: length, type, and the semi-octets with filler.
qsizetype addressFieldSize(QStringView number)
{
    const qsizetype digits = number.size() + (isChineseMobile(number) ? 2 : 0);
    return 4 + digits + (digits & 1);
}

void writeAddressField(char16_t *&out, QStringView number)
{
    const bool international = isChineseMobile(number);
    const qsizetype digits = number.size() + (international ? 2 : 0);
    HexDigits::putOctet(out, static_cast<unsigned>(digits));
    HexDigits::putOctet(out, international ? 0x91 : 0x81);
    // The digit sequence with its filler, written pairwise swapped.
    auto digitAt = [&](qsizetype i) -> char16_t {
        if (international) {
            if (i < 2)
                return i == 0 ? u'8' : u'6';
            i -= 2;
        }
        return i < number.size() ? number[i].unicode() : u'F';
    };
    const qsizetype padded = digits + (digits & 1);
    for (qsizetype i = 0; i < padded; i += 2) {
        *out++ = digitAt(i + 1);
        *out++ = digitAt(i);
    }
}

// Characters of the text the next piece carries: at most `limit`, one less when the last would
// split a surrogate pair.
int splitLength(QStringView text, int limit)
{
    if (text.size() <= limit)
        return static_cast<int>(text.size());
    // A character outside the basic plane is two code units; splitting them would send half a
    // character in each piece.
    const bool splitsPair = text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate();
    return limit - (splitsPair ? 1 : 0);
}

// The concatenation element: 05 header length, 00 element with an 8-bit reference, 03 its length,
// then reference, part count and the number of this part.
constexpr int ConcatHeaderOctets = 6;

void writeConcatHeader(char16_t *&out, const SmsMessage &message)
{
    const int sequence = message.ConcatCount - PduCodec::partCount(message.MessageText) + 1;
    for (const int o : { 0x05, 0x00, 0x03, message.ConcatReference, message.ConcatCount, sequence })
        HexDigits::putOctet(out, static_cast<unsigned>(o));
}

char16_t ucs2Code(char16_t c)
{
    if (c == u'\r' || c == u'\n')
        return u' ';
    if (c == PduCodec::ZheSubstitute)
        return 0x0001;
    return c;
}

} // namespace

QString PduCodec::addressField(QStringView number)
{
    if (!isValidNumber(number))
        return {};
    QString field(addressFieldSize(number), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(field.data());
    writeAddressField(out, number);
    return field;
}

quint8 PduCodec::validityOctet(int Life)
{
    static constexpr quint8 table[]
        = { 0x02, 0x05, 0x08, 0x0B, 0x23, 0x47, 0x6B, 0x8F, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD };
    if (Life >= 0 && Life < static_cast<int>(std::size(table)))
        return table[Life];
    return 0xFF;
}

int PduCodec::pieceLength(QStringView text)
{
    return splitLength(text, SmsMessage::PieceChars);
}

int PduCodec::partLength(QStringView text)
{
    return splitLength(text, SmsMessage::PartChars);
}

int PduCodec::partCount(QStringView text)
{
    int count = 0;
    for (qsizetype at = 0; at < text.size(); ++count)
        at += partLength(text.sliced(at));
    return count;
}

QString PduCodec::lengthText(QStringView pdu)
{
    return QString::number(pdu.size() / 2 - 1);
}

BuildError PduCodec::BuildTextPdu(SmsMessage &message, DeviceKind S_Equipment)
{
    message.clearPiece();
    message.PieceLength = 0;
    const QStringView number = message.InceptCode;
    if (!isValidNumber(number))
        return BuildError::InvalidNumber;

    const bool joined = message.ConcatReference >= 0 && S_Equipment != DeviceKind::CdmaModem;
    const int chars = joined ? partLength(message.MessageText) : pieceLength(message.MessageText);
    const QStringView piece = QStringView(message.MessageText).first(chars);
    message.PieceLength = chars;

    if (S_Equipment == DeviceKind::CdmaModem) {
        // CDMA modems take the text in text mode: the raw 16-bit codes, high byte first.
        QByteArray bytes(chars * 2 + 1, Qt::Uninitialized);
        char *b = bytes.data();
        for (const QChar c : piece) {
            const char16_t code = ucs2Code(c.unicode());
            *b++ = static_cast<char>(code >> 8);
            *b++ = static_cast<char>(code & 0xFF);
        }
        *b = 26; // Ctrl-Z ends the text
        message.CdmaBytes = std::move(bytes);
        message.PduLengthText = QStringLiteral("\"%1\",%2").arg(number).arg(chars * 2);
        message.PduText = QStringLiteral("CDMA");
        return BuildError::None;
    }

    // 00 SMSC, 11 first octet, 00 TP-MR, address, 00 TP-PID, TP-DCS, TP-VP, TP-UDL, then the text.
    const int headerOctets = joined ? ConcatHeaderOctets : 0;
    const qsizetype size = 6 + addressFieldSize(number) + 8 + headerOctets * 2 + chars * 4;
    QString pdu(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(pdu.data());
    HexDigits::putOctet(out, 0x00);
    HexDigits::putOctet(out, joined ? 0x51 : 0x11); // 0x40: the user data begins with a header
    HexDigits::putOctet(out, 0x00);
    writeAddressField(out, number);
    HexDigits::putOctet(out, 0x00);
    HexDigits::putOctet(out, message.FlashFlag ? DcsUcs2Flash : DcsUcs2);
    HexDigits::putOctet(out, validityOctet(message.Life));
    HexDigits::putOctet(out, static_cast<unsigned>(headerOctets + chars * 2));
    if (joined)
        writeConcatHeader(out, message);
    for (const QChar c : piece)
        HexDigits::putWord(out, ucs2Code(c.unicode()));
    message.PduText = std::move(pdu);
    message.PduLengthText = lengthText(message.PduText);
    return BuildError::None;
}

void PduCodec::requestStatusReport(QString &pdu)
{
    constexpr int StatusReportRequest = 0x20;
    if (pdu.size() < 4 || !pdu.startsWith(QLatin1String("00")))
        return;
    const int high = HexDigits::value(pdu[2].unicode());
    const int low = HexDigits::value(pdu[3].unicode());
    if (high < 0 || low < 0)
        return;
    const int first = high << 4 | low;
    char16_t *out = reinterpret_cast<char16_t *>(pdu.data()) + 2;
    HexDigits::putOctet(out, static_cast<unsigned>(first | StatusReportRequest));
}
