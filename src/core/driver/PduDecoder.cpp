#include "PduDecoder.h"

#include "Gsm7Alphabet.h"
#include "HexDigits.h"
#include "PduCodec.h"

namespace {

// Longer than any SMS-DELIVER can be (12-octet SMSC and sender addresses, 255 octets of user data).
constexpr qsizetype MaxOctets = 512;
constexpr int MaxSenderDigits = 20;

// The octets of a PDU line, converted in one pass, and a cursor that never reads past them.
class OctetReader
{
public:
    // Converts hex digits up to the first character that is not one (or MaxOctets octets); notes in
    // `error` a bad character anywhere in the line, or an odd digit count.
    OctetReader(QStringView hex, QString &error)
    {
        const char16_t *p = hex.utf16();
        const qsizetype pairs = std::min(hex.size() / 2, MaxOctets);
        if (HexDigits::octets(p, m_octets, pairs))
            m_size = pairs;
        else
            m_size = 0; // find where the digits end
        while (m_size < pairs) {
            const int v = HexDigits::octet(p + 2 * m_size);
            if (v < 0)
                break;
            m_octets[m_size++] = static_cast<quint8>(v);
        }
        const qsizetype checked = 2 * m_size;
        qsizetype bad = checked;
        while (bad < hex.size() && HexDigits::value(p[bad]) >= 0)
            ++bad;
        if (hex.isEmpty())
            error = QStringLiteral("empty PDU");
        else if (bad < hex.size())
            error = QStringLiteral("not a hex digit at position %1").arg(bad + 1);
        else if (hex.size() % 2 != 0)
            error = QStringLiteral("odd number of hex digits");
        else if (hex.size() / 2 > MaxOctets)
            error = QStringLiteral("longer than %1 octets").arg(MaxOctets);
    }

    qsizetype remaining() const { return m_size - m_pos; }

    // The next octet, or -1 at the end.
    int next() { return m_pos < m_size ? m_octets[m_pos++] : -1; }

    bool skip(qsizetype count)
    {
        if (count > remaining())
            return false;
        m_pos += count;
        return true;
    }

    // Up to `count` octets from the cursor on; `count` is lowered to what is there.
    const quint8 *take(qsizetype &count)
    {
        count = std::min(count, remaining());
        const quint8 *at = m_octets + m_pos;
        m_pos += count;
        return at;
    }

private:
    quint8 m_octets[MaxOctets];
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
};

// A time-stamp octet holds two decimal digits in swapped order; -1 when they are not digits.
int swappedDecimal(int octet)
{
    const int tens = octet & 0xF;
    const int ones = octet >> 4;
    return tens > 9 || ones > 9 ? -1 : tens * 10 + ones;
}

void noteError(ReceivedSms &sms, const QString &what)
{
    if (sms.error.isEmpty())
        sms.error = what;
}

ReceivedSms truncated(ReceivedSms &sms, const char *field)
{
    noteError(sms, QStringLiteral("PDU ends inside %1").arg(QLatin1String(field)));
    return sms;
}

// Semi-octet digits, low nibble first: drops the "F" filler and a leading country code "86".
QString digitSender(const quint8 *octets, qsizetype count, int digits)
{
    QString number(2 * count, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(number.data());
    for (qsizetype i = 0; i < count; ++i) {
        *out++ = HexDigits::upper[octets[i] & 0xF];
        *out++ = HexDigits::upper[octets[i] >> 4];
    }
    if (digits & 1 && number.endsWith(u'F'))
        number.chop(1);
    if (number.startsWith(u"86"))
        number.remove(0, 2);
    return number;
}

QString septetText(const quint8 *octets, qsizetype count, qsizetype first, qsizetype septets)
{
    const QByteArray unpacked = Gsm7Alphabet::unpack(octets, count, first, septets);
    return Gsm7Alphabet::decode(reinterpret_cast<const quint8 *>(unpacked.constData()), unpacked.size());
}

QString ucs2Text(const quint8 *octets, qsizetype count)
{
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
    return decode(pdu, false);
}

ReceivedSms PduDecoder::decodeSubmit(QStringView pdu)
{
    return decode(pdu, true);
}

ReceivedSms PduDecoder::decode(QStringView pdu, bool submit)
{
    ReceivedSms sms;
    OctetReader in(pdu.trimmed(), sms.error);

    const int smscLength = in.next();
    if (smscLength < 0 || !in.skip(smscLength))
        return truncated(sms, "the SMSC address");
    const int firstOctet = in.next();
    if (firstOctet < 0)
        return truncated(sms, "the first octet");
    if (submit && !in.skip(1))
        return truncated(sms, "the message reference");

    const int senderLength = in.next(); // in semi-octets
    const int senderType = in.next();
    if (senderType < 0)
        return truncated(sms, "the sender address");
    // An address holds at most 20 semi-octets: 20 digits, or a name of 11 packed characters.
    const bool alphanumeric = (senderType & 0x70) == 0x50;
    if (senderLength > MaxSenderDigits)
        noteError(sms, QStringLiteral("sender address longer than %1 digits").arg(MaxSenderDigits));
    qsizetype senderOctets = (senderLength + 1) / 2;
    const quint8 *sender = in.take(senderOctets);
    if (senderOctets < (senderLength + 1) / 2)
        return truncated(sms, "the sender address");
    // An alphanumeric sender is packed 7-bit text; its length still counts semi-octets.
    sms.sender = alphanumeric ? septetText(sender, senderOctets, 0, senderLength * 4 / 7)
                              : digitSender(sender, senderOctets, senderLength);

    const int pid = in.next();
    sms.dcs = in.next();
    if (pid < 0 || sms.dcs < 0) {
        sms.dcs = -1;
        return truncated(sms, "the protocol and coding octets");
    }

    if (submit) {
        // A SUBMIT carries a validity period where a DELIVER has its time stamp: none, one octet
        // (relative) or seven.
        const int vpf = (firstOctet >> 3) & 3;
        if (!in.skip(vpf == 0 ? 0 : vpf == 2 ? 1 : 7))
            return truncated(sms, "the validity period");
    } else {
        qsizetype stampOctets = 7;
        const quint8 *stamp = in.take(stampOctets);
        if (stampOctets < 7)
            return truncated(sms, "the time stamp");
        const int yy = swappedDecimal(stamp[0]);
        if (yy >= 0)
            sms.date = QDate(2000 + yy, swappedDecimal(stamp[1]), swappedDecimal(stamp[2]));
        sms.time = QTime(swappedDecimal(stamp[3]), swappedDecimal(stamp[4]), swappedDecimal(stamp[5]));
    }

    const int udl = in.next();
    if (udl < 0)
        return truncated(sms, "the user data length");

    const bool ucs2 = ((sms.dcs >> 2) & 3) == 2;
    // Anything that is not UCS2 is unpacked as septets, 8-bit data included.
    const qsizetype declared = ucs2 ? udl : (udl * 7 + 7) / 8;
    qsizetype available = declared;
    const quint8 *ud = in.take(available);
    if (available < declared)
        noteError(sms, QStringLiteral("user data shorter than its length"));

    qsizetype headerOctets = 0;
    if (firstOctet & 0x40) {
        if (available < 1)
            return truncated(sms, "the user data header");
        headerOctets = ud[0] + 1;
        if (headerOctets > available) {
            noteError(sms, QStringLiteral("user data header longer than the user data"));
            sms.udh = QByteArray(reinterpret_cast<const char *>(ud), available);
            return sms;
        }
        sms.udh = QByteArray(reinterpret_cast<const char *>(ud), headerOctets);
    }

    sms.unreadOctets = in.remaining();
    if (ucs2) {
        sms.text = ucs2Text(ud + headerOctets, available - headerOctets);
        return sms;
    }
    // The header is followed by fill bits up to the next septet boundary.
    const qsizetype headerSeptets = (headerOctets * 8 + 6) / 7;
    sms.text = septetText(ud, available, headerSeptets, std::max<qsizetype>(0, udl - headerSeptets));
    return sms;
}

namespace {

// Length of the leading run of hex digits.
qsizetype hexRun(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && HexDigits::value(text[n].unicode()) >= 0)
        ++n;
    return n;
}

QDate parseDate(QStringView text)
{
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
    sms.sender = fields.value(0).trimmed().toString();
    if (sms.sender.size() > MaxSenderDigits)
        noteError(sms, QStringLiteral("sender longer than %1 digits").arg(MaxSenderDigits));
    if (fields.size() < 4) {
        noteError(sms, QStringLiteral("header needs sender, date, time and width"));
        return sms;
    }
    sms.date = parseDate(fields[1].trimmed());
    sms.time = parseTime(fields[2].trimmed());

    bool ok = false;
    const int width = fields[3].trimmed().toInt(&ok);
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
    for (qsizetype i = 0; i + width <= valid; i += width) {
        quint32 code = 0;
        for (int k = 0; k < width; ++k)
            code = code << 4 | static_cast<quint32>(HexDigits::value(body[i + k].unicode()));
        appendCode(sms.text, code);
    }
    return sms;
}
