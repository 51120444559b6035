/*
 * Decodes a received SMS from a GSM SMS-DELIVER PDU in hex, or from a CDMA text record
 * "sender,date,time,width|hex body", into a ReceivedSms. Both decoders go as far as the input
 * allows: noteError() keeps the first problem in sms.error, and a PDU that ends early returns the
 * fields read before. OctetReader walks the hex text two digits per octet without passing its end,
 * so a short input shows up as -1, false, an empty view or a short count.
 */
#include "PduDecoder.h"

#include "Gsm7Alphabet.h"
#include "HexConvert.h"
#include "HexDigits.h"
#include "PduCodec.h"

namespace {

// Reads octets from hex text; never past its end.
class OctetReader
{
public:
    explicit OctetReader(QStringView hex)
        : m_hex(hex)
    {
    }

    // Counts whole octets only; a single trailing digit is not one.
    qsizetype remaining() const { return (m_hex.size() - m_pos) / 2; }

    // The next octet, or -1 at the end.
    int next()
    {
        if (remaining() < 1)
            return -1;
        const int v = HexDigits::octet(m_hex.utf16() + m_pos);
        m_pos += 2;
        return v;
    }

    bool skip(qsizetype octets)
    {
        if (octets > remaining())
            return false;
        m_pos += octets * 2;
        return true;
    }

    // The next `count` hex digits as they stand; empty when fewer remain.
    QStringView digits(qsizetype count)
    {
        // count is in hex digits, not octets.
        if (count > m_hex.size() - m_pos)
            return {};
        const QStringView d = m_hex.sliced(m_pos, count);
        m_pos += count;
        return d;
    }

    // Copies up to `count` octets into `out`; returns how many were there.
    qsizetype read(quint8 *out, qsizetype count)
    {
        // Short input copies only what is there, so callers compare the result with count.
        const qsizetype n = std::min(count, remaining());
        for (qsizetype i = 0; i < n; ++i)
            out[i] = static_cast<quint8>(next());
        return n;
    }

private:
    QStringView m_hex;
    qsizetype m_pos = 0;
};

// Length of the leading run of hex digits.
qsizetype hexRun(QStringView text)
{
    qsizetype n = 0;
    // A negative value() marks a character that is not a hex digit.
    while (n < text.size() && HexDigits::value(text[n].unicode()) >= 0)
        ++n;
    return n;
}

// A time-stamp octet holds two decimal digits in swapped order; -1 when they are not digits.
int swappedDecimal(int octet)
{
    // For example octet 0x52 gives tens 2 and ones 5, so 25.
    const int tens = octet & 0xF;
    const int ones = octet >> 4;
    return tens > 9 || ones > 9 ? -1 : tens * 10 + ones;
}

void noteError(ReceivedSms &sms, const QString &what)
{
    // Only the first problem is kept, so later consequences do not replace the cause.
    if (sms.error.isEmpty())
        sms.error = what;
}

ReceivedSms truncated(ReceivedSms &sms, const char *field)
{
    noteError(sms, QStringLiteral("PDU ends inside %1").arg(QLatin1String(field)));
    return sms;
}

QString alphanumericSender(OctetReader &in, int semiOctets)
{
    // The length is one octet, at most 255 semi-octets, so (255+1)/2 = 128 octets fit; times 4/7
    // gives the septets, e.g. 20 semi-octets are 80 bits, 11 septets.
    quint8 octets[128];
    const qsizetype count = in.read(octets, (semiOctets + 1) / 2);
    return Gsm7Alphabet::decode(
        reinterpret_cast<const quint8 *>(Gsm7Alphabet::unpack(octets, count, 0, semiOctets * 4 / 7).constData()),
        semiOctets * 4 / 7);
}

QString ucs2Text(const quint8 *octets, qsizetype count)
{
    // Two octets per big-endian UTF-16 code unit; an odd last octet is dropped.
    QString text(count / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i + 1 < count; i += 2) {
        const char16_t code = static_cast<char16_t>(octets[i] << 8 | octets[i + 1]);
        *out++ = code == 0x0001 ? PduCodec::ZheSubstitute : code;
    }
    return text;
}

} // namespace

ReceivedSms PduDecoder::decodePdu(QStringView pdu)
{
    ReceivedSms sms;
    const QStringView hex = pdu.trimmed();
    const qsizetype valid = hexRun(hex);
    if (hex.isEmpty())
        noteError(sms, QStringLiteral("empty PDU"));
    else if (valid < hex.size())
        noteError(sms, QStringLiteral("not a hex digit at position %1").arg(valid + 1));
    else if (hex.size() % 2 != 0)
        noteError(sms, QStringLiteral("odd number of hex digits"));
    // Decoding goes on over the valid leading hex run even after an error was noted; the run is
    // cut to an even length so the reader sees whole octets.
    OctetReader in(hex.first(valid & ~qsizetype(1)));

    const int smscLength = in.next();
    // The SMSC length counts octets, which are skipped unread.
    if (smscLength < 0 || !in.skip(smscLength))
        return truncated(sms, "the SMSC address");
    const int firstOctet = in.next();
    if (firstOctet < 0)
        return truncated(sms, "the first octet");

    // Can be -1 at the end of input; the type check below catches that, as next() keeps returning
    // -1.
    const int senderLength = in.next(); // in semi-octets
    const int senderType = in.next();
    if (senderType < 0)
        return truncated(sms, "the sender address");
    // Bits 4 to 6 of the address type give the type of number; 101 is alphanumeric.
    if ((senderType & 0x70) == 0x50) {
        // Alphanumeric sender: packed 7-bit text; the length still counts semi-octets.
        if (in.remaining() < (senderLength + 1) / 2)
            return truncated(sms, "the sender address");
        sms.sender = alphanumericSender(in, senderLength);
    } else {
        // The length counts digits; an odd count is padded to whole octets, e.g. 11 digits take 12
        // hex characters.
        const QStringView digits = in.digits(senderLength + (senderLength & 1));
        if (digits.isEmpty() && senderLength > 0)
            return truncated(sms, "the sender address");
        sms.sender = HexConvert::numberFromSemiOctets(digits.toString().toUpper());
    }

    const int pid = in.next();
    sms.dcs = in.next();
    if (pid < 0 || sms.dcs < 0) {
        sms.dcs = -1;
        return truncated(sms, "the protocol and coding octets");
    }

    quint8 stamp[7];
    // Seven octets: year, month, day, hour, minute, second and time zone; the zone is read but not
    // used.
    if (in.read(stamp, 7) < 7)
        return truncated(sms, "the time stamp");
    const int yy = swappedDecimal(stamp[0]);
    // Two-digit years are taken as 2000 to 2099; a non-decimal year leaves date unset.
    if (yy >= 0)
        sms.date = QDate(2000 + yy, swappedDecimal(stamp[1]), swappedDecimal(stamp[2]));
    sms.time = QTime(swappedDecimal(stamp[3]), swappedDecimal(stamp[4]), swappedDecimal(stamp[5]));

    const int udl = in.next();
    if (udl < 0)
        return truncated(sms, "the user data length");

    // Bits 2 and 3 of the coding octet give the alphabet, 2 meaning UCS2.
    const bool ucs2 = ((sms.dcs >> 2) & 3) == 2;
    // Anything that is not UCS2 is unpacked as septets, 8-bit data included.
    const qsizetype declared = ucs2 ? udl : (udl * 7 + 7) / 8;
    // For septets udl counts characters, so 160 need (160*7+7)/8 = 140 octets; for UCS2 it counts
    // octets. udl is at most 255, which fits 256 octets either way.
    quint8 ud[256];
    const qsizetype available = in.read(ud, declared);
    if (available < declared)
        noteError(sms, QStringLiteral("user data shorter than its length"));

    qsizetype headerOctets = 0;
    // Bit 6 of the first octet says the user data opens with a header whose first octet is its
    // length, e.g. ud[0] = 5 makes a 6-octet header.
    if (firstOctet & 0x40) {
        if (available < 1)
            return truncated(sms, "the user data header");
        headerOctets = ud[0] + 1;
        // A header longer than the data is kept as far as it goes, and no text is decoded.
        if (headerOctets > available) {
            noteError(sms, QStringLiteral("user data header longer than the user data"));
            sms.udh = QByteArray(reinterpret_cast<const char *>(ud), available);
            return sms;
        }
        sms.udh = QByteArray(reinterpret_cast<const char *>(ud), headerOctets);
    }

    if (ucs2) {
        sms.text = ucs2Text(ud + headerOctets, available - headerOctets);
        return sms;
    }
    // The header is followed by fill bits up to the next septet boundary.
    const qsizetype headerSeptets = (headerOctets * 8 + 6) / 7;
    const qsizetype textSeptets = std::max<qsizetype>(0, udl - headerSeptets);
    const QByteArray septets = Gsm7Alphabet::unpack(ud, available, headerSeptets, textSeptets);
    sms.text = Gsm7Alphabet::decode(reinterpret_cast<const quint8 *>(septets.constData()), septets.size());
    return sms;
}

namespace {

QDate parseDate(QStringView text)
{
    // Dash or slash separators, with or without leading zeros; anything else gives an invalid
    // QDate.
    for (const char *format : { "yyyy-M-d", "yyyy/M/d" }) {
        const QDate d = QDate::fromString(text.toString(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime parseTime(QStringView text)
{
    for (const char *format : { "H:m:s", "H:m" }) {
        const QTime t = QTime::fromString(text.toString(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

void appendCode(QString &text, quint32 code)
{
    // Up to U+FFFF as one unit, up to U+10FFFF as a surrogate pair, anything larger as U+FFFD.
    if (code <= 0xFFFF)
        text.append(QChar(static_cast<char16_t>(code)));
    else if (code <= 0x10FFFF)
        text.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
    else
        text.append(QChar(QChar::ReplacementCharacter));
}

} // namespace

ReceivedSms PduDecoder::decodeCdmaRecord(QStringView record)
{
    ReceivedSms sms;
    const QStringView trimmed = record.trimmed();
    const qsizetype bar = trimmed.indexOf(u'|');
    const QStringView header = bar < 0 ? trimmed : trimmed.first(bar);
    const QStringView body = bar < 0 ? QStringView() : trimmed.sliced(bar + 1).trimmed();
    if (bar < 0)
        noteError(sms, QStringLiteral("no \"|\" between the header and the body"));

    const QList<QStringView> fields = header.split(u',');
    // Taken before the field count is checked, so a short header still yields the sender.
    sms.sender = fields.value(0).trimmed().toString();
    if (fields.size() < 4) {
        noteError(sms, QStringLiteral("header needs sender, date, time and width"));
        return sms;
    }
    sms.date = parseDate(fields[1].trimmed());
    sms.time = parseTime(fields[2].trimmed());

    bool ok = false;
    const int width = fields[3].trimmed().toInt(&ok);
    // Hex digits per character, 1 to 8, so a code always fits 32 bits.
    if (!ok || width < 1 || width > 8) {
        noteError(sms, QStringLiteral("character width must be 1 to 8 hex digits"));
        return sms;
    }

    const qsizetype valid = hexRun(body);
    if (valid < body.size())
        noteError(sms, QStringLiteral("not a hex digit at position %1 of the body").arg(valid + 1));
    else if (body.size() % width != 0)
        noteError(sms, QStringLiteral("body ends inside a character"));
    sms.text.reserve(valid / width);
    // Only whole characters inside the valid hex run are decoded, e.g. width 4 over 10 valid
    // digits gives two characters and drops the last two digits.
    for (qsizetype i = 0; i + width <= valid; i += width) {
        quint32 code = 0;
        for (int k = 0; k < width; ++k)
            code = code << 4 | static_cast<quint32>(HexDigits::value(body[i + k].unicode()));
        appendCode(sms.text, code);
    }
    return sms;
}
