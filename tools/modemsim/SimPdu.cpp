/*
 * Builds the hex PDUs that the simulated network hands to the host, and decodes the PDUs the host
 * submits. Small helpers convert digits to and from swapped semi-octets, numbers to address
 * fields, times to timestamps, and text to and from big-endian UCS2. deliver() and statusReport()
 * assemble outgoing PDUs from these helpers. readSubmit() walks a SUBMIT PDU octet by octet,
 * checking the bounds before each read, and returns as JSON whatever fields it reached before the
 * data ran out.
 */
#include "SimPdu.h"

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// An odd digit count is padded with F, then each pair is swapped: "13912" becomes "13912F" and
// then "3119F2".
QString swapDigits(QString digits)
{
    if (digits.size() % 2)
        digits += QLatin1Char('F');
    for (int i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    return digits;
}

// Reverses swapDigits: "3119F2" gives "13912F", and the trailing F filler is then chopped.
QString unswapDigits(const QString &swapped)
{
    QString digits = swapped;
    for (int i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    if (digits.endsWith(QLatin1Char('F')))
        digits.chop(1);
    return digits;
}

// The first octet counts digits, not octets. For example, "13912345678" has 11 digits and starts
// with 13, so it becomes "8613912345678". That gives length "0D", type "91" and then the swapped
// digits; a number with a leading plus drops the plus instead.
QString address(const QString &number)
{
    QString digits = number;
    bool international = false;
    if (digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
        international = true;
    } else if (digits.startsWith(QLatin1String("13")) && digits.size() == 11) {
        digits.prepend(QLatin1String("86"));
        international = true;
    }
    return QStringLiteral("%1%2%3")
        .arg(digits.size(), 2, 16, QLatin1Char('0'))
        .arg(international ? QLatin1String("91") : QLatin1String("81"))
        .arg(swapDigits(digits))
        .toUpper();
}

// yyMMddHHmmss has 12 digits, so no F is added; each two-digit field is swapped, so minute 35 is
// written 53.
QString timestamp(const QDateTime &t)
{
    // The zone octet says +8 hours (32 quarters), semi-octets swapped.
    return swapDigits(t.toString(QStringLiteral("yyMMddHHmmss"))) + QLatin1String("23");
}

// Each UTF-16 code unit is written high byte first, so a character outside the basic plane becomes
// two surrogates, four bytes.
QByteArray ucs2(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

QString fromUcs2(const QByteArray &bytes)
{
    QString out;
    // Byte pairs are read big-endian; an odd trailing byte is ignored.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    return out;
}

// Septets of a 7-bit user data field, after `skipBits` bits of header and fill.
QString unpack7(const QByteArray &bytes, int septets, int skipBits)
{
    QString out;
    for (int i = 0; i < septets; ++i) {
        const int bit = skipBits + i * 7;
        const int byte = bit / 8;
        const int shift = bit % 8;
        if (byte >= bytes.size())
            break;
        int value = uchar(bytes[byte]) >> shift;
        // Septet i starts at bit skipBits + 7i, counting up from each octet's lowest bit. When it
        // starts above bit 1, it runs into the next octet, whose low bits fill the top. For
        // example, with no skip, septet 2 starts at bit 14: octet 1, shift 6, giving 2 bits from
        // octet 1 and 5 from octet 2.
        if (shift > 1 && byte + 1 < bytes.size())
            value |= uchar(bytes[byte + 1]) << (8 - shift);
        value &= 0x7F;
        // The common letters, digits and punctuation share their codes with ASCII; '@' is 0.
        out.append(value == 0 ? QChar(u'@') : QChar(char16_t(value)));
    }
    return out;
}

// The concatenation element of a header (8- or 16-bit reference), as "ref", "parts" and "part", so
// that the record shows which long message a part belongs to.
void readConcatenation(const QByteArray &udh, QJsonObject &o)
{
    // Starts at 1 to step over the header's length octet. Each element is an identifier, a length
    // and then that many octets; an element that runs past the end stops the scan. For example,
    // header 05 00 03 2A 04 01 gives ref 42, parts 4, part 1.
    for (int i = 1; i + 1 < udh.size();) {
        const int iei = uchar(udh[i]);
        const int length = uchar(udh[i + 1]);
        const int data = i + 2;
        if (data + length > udh.size())
            return;
        auto octet = [&](int k) { return int(uchar(udh[data + k])); };
        if ((iei == 0x00 && length == 3) || (iei == 0x08 && length == 4)) {
            const int wide = iei == 0x08 ? 1 : 0;
            o[QStringLiteral("ref")] = wide ? (octet(0) << 8 | octet(1)) : octet(0);
            o[QStringLiteral("parts")] = octet(1 + wide);
            o[QStringLiteral("part")] = octet(2 + wide);
        }
        i = data + length;
    }
}

} // namespace

namespace SimPdu {

QStringList deliver(const QString &sender, const QString &text, const QDateTime &sent, int reference)
{
    // Each DELIVER here starts with the same fixed service-centre field. The first octet "44"
    // differs from "04" by the 0x40 header bit that readSubmit tests, and "0008" gives the
    // protocol identifier 00 and UCS2 coding 08.
    const QString head = QStringLiteral("0891683108100005F0");
    QStringList pdus;
    // 70 UCS2 characters fill the 140-octet user data exactly. The length field counts octets, so
    // "hi" gives 04.
    if (text.size() <= 70) {
        const QByteArray ud = ucs2(text);
        pdus << (head + QLatin1String("04") + address(sender) + QLatin1String("0008") + timestamp(sent)
            + QStringLiteral("%1").arg(ud.size(), 2, 16, QLatin1Char('0')).toUpper() + hex(ud));
        return pdus;
    }
    // Each part gives 6 octets to its header, leaving 134 octets, which is 67 characters. The
    // count rounds up, so 71 characters make 2 parts, of 67 and 4 characters.
    const int parts = int((text.size() + 66) / 67);
    for (int i = 0; i < parts; ++i) {
        QByteArray ud;
        // Header length 5, then element 00 of length 3: the reference (only its low 8 bits), the
        // part count and the 1-based part number. readConcatenation reads this same layout.
        ud.append(char(5)).append(char(0)).append(char(3)).append(char(reference & 0xFF));
        ud.append(char(parts)).append(char(i + 1));
        ud.append(ucs2(text.mid(i * 67, 67)));
        pdus << (head + QLatin1String("44") + address(sender) + QLatin1String("0008") + timestamp(sent)
            + QStringLiteral("%1").arg(ud.size(), 2, 16, QLatin1Char('0')).toUpper() + hex(ud));
    }
    return pdus;
}

QJsonObject readSubmit(const QString &pduText)
{
    QJsonObject o;
    const QByteArray pdu = QByteArray::fromHex(pduText.toLatin1());
    int p = 0;
    auto need = [&](int n) { return p + n <= pdu.size(); };
    if (!need(1))
        return o;
    // The service-centre field's first octet is its own length in octets, so the whole field is
    // skipped.
    p += 1 + uchar(pdu[0]); // service centre
    if (!need(3))
        return o;
    const int first = uchar(pdu[p++]);
    ++p; // message reference
    // The destination length counts digits, so 11 digits take 6 octets, the last one carrying an F
    // filler.
    const int digits = uchar(pdu[p++]);
    if (!need(1 + (digits + 1) / 2))
        return o;
    const int type = uchar(pdu[p++]);
    QString number = unswapDigits(hex(pdu.mid(p, (digits + 1) / 2)));
    p += (digits + 1) / 2;
    // Drops 86 from international numbers, undoing what address() adds to 11-digit numbers, so the
    // record shows the number as the host's user typed it.
    if (type == 0x91 && number.startsWith(QLatin1String("86")))
        number.remove(0, 2);
    o[QStringLiteral("to")] = number;
    if (!need(2))
        return o;
    ++p; // protocol identifier
    const int dcs = uchar(pdu[p++]);
    o[QStringLiteral("dcs")] = QStringLiteral("%1").arg(dcs, 2, 16, QLatin1Char('0')).toUpper();
    // Bits 3 and 4 of the first octet give the validity-period format. Format 2 is one relative
    // octet, recorded as hex; formats 1 and 3 take seven octets, which are skipped.
    const int vpf = (first >> 3) & 3;
    // Class 0 ("flash"): general coding group with the class bit set and class 0, or group F with class 0.
    o[QStringLiteral("flash")] = ((dcs & 0xC0) == 0 && (dcs & 0x13) == 0x10) || (dcs & 0xF3) == 0xF0;
    if (vpf == 2) {
        if (need(1))
            o[QStringLiteral("vp")] = QStringLiteral("%1").arg(uchar(pdu[p]), 2, 16, QLatin1Char('0')).toUpper();
        p += 1;
    } else if (vpf != 0) {
        p += 7;
    }
    if (!need(1))
        return o;
    const int udl = uchar(pdu[p++]);
    const QByteArray ud = pdu.mid(p);
    int headerBytes = 0;
    if ((first & 0x40) && !ud.isEmpty()) {
        headerBytes = 1 + uchar(ud[0]);
        o[QStringLiteral("udh")] = hex(ud.left(headerBytes));
        readConcatenation(ud.left(headerBytes), o);
    } else {
        o[QStringLiteral("udh")] = QJsonValue::Null;
    }
    const bool sevenBit = (dcs & 0x0C) == 0 && (dcs & 0xC0) == 0;
    if ((dcs & 0x0C) == 0x08) {
        // For UCS2, udl counts octets including the header, so the text is whatever follows the
        // header up to udl.
        o[QStringLiteral("text")] = fromUcs2(ud.mid(headerBytes, udl - headerBytes));
    } else if (sevenBit) {
        // In 7-bit text the header fills whole septets, and udl counts septets including it. For
        // example, a 6-octet header is 48 bits, rounded up to 49 bits or 7 septets, so udl 10
        // leaves 3 text septets starting at bit 49.
        const int skipBits = headerBytes ? ((headerBytes * 8 + 6) / 7) * 7 : 0;
        o[QStringLiteral("text")] = unpack7(ud, udl - skipBits / 7, skipBits);
    } else {
        o[QStringLiteral("data")] = hex(ud.mid(headerBytes, udl - headerBytes));
    }
    return o;
}

QString statusReport(const QString &centre, int reference, const QString &recipient, int status, const QDateTime &sent,
    const QDateTime &done)
{
    // The two-digit count is cut from address(), leaving the type and the swapped digits. Their
    // octet count then leads the field: 13 digits give a type octet plus 7 octets, so "08".
    const QString centreField = address(centre).mid(2);
    auto octet = [](int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    // First octet 06: a status report (TP-MTI 10) with TP-SRQ set, as a report of a SUBMIT.
    return octet(int(centreField.size() / 2)) + centreField + QLatin1String("06") + octet(reference)
        + address(recipient) + timestamp(sent) + timestamp(done) + octet(status);
}

QByteArray cdmaBody(const QString &text)
{
    return ucs2(text);
}

QString cdmaText(const QByteArray &body)
{
    return fromUcs2(body);
}

} // namespace SimPdu
