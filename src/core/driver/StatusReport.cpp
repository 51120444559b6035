/*
 * Reads SMS-STATUS-REPORT PDUs given as hex text. octetsOf turns the line into bytes,
 * isStatusReport only checks the message-type bits after the service centre address, and decode
 * walks the octets in order, filling each StatusReport field as it goes. decode stops at the first
 * field that does not fit in the PDU and puts its reason in error, so the fields before it stay
 * filled and the later ones keep their defaults.
 */
#include "StatusReport.h"

#include <QByteArray>

#include <cctype>

namespace {

constexpr int MessageTypeMask = 0x03;
constexpr int StatusReportType = 0x02;

// The octets of a hex line; empty when anything in it is not a hex digit or the count is odd.
QByteArray octetsOf(QStringView hex)
{
    const QStringView text = hex.trimmed();
    // An odd digit count cannot form whole octets, so it is refused here, and the loop refuses any
    // non-hex character; QByteArray::fromHex would otherwise skip such characters silently.
    if (text.isEmpty() || text.size() % 2 != 0)
        return {};
    QByteArray latin = text.toLatin1();
    for (const char c : std::as_const(latin))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(latin);
}

// Semi-octets come low nibble first, so the low nibble is the tens digit: octet 0x52 gives 25. A
// nibble above 9 gives -1, which makes the QDate or QTime built from it invalid.
int swappedDecimal(quint8 octet)
{
    const int tens = octet & 0xF;
    const int ones = octet >> 4;
    return tens > 9 || ones > 9 ? -1 : tens * 10 + ones;
}

// Seven octets of a time stamp; the zone octet is left aside, as for received messages.
QDateTime timeStamp(const quint8 *t)
{
    const int year = swappedDecimal(t[0]);
    const QDate date(2000 + year, swappedDecimal(t[1]), swappedDecimal(t[2]));
    const QTime time(swappedDecimal(t[3]), swappedDecimal(t[4]), swappedDecimal(t[5]));
    // The year needs its own check: a -1 year still makes 2000 + (-1) = 1999, which QDate accepts.
    if (year < 0 || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

bool StatusReport::isStatusReport(QStringView pdu)
{
    const QByteArray octets = octetsOf(pdu);
    if (octets.isEmpty())
        return false;
    // Index of the TPDU's first octet: octet 0 holds the length of the service centre address that
    // follows it, so 07 moves to octet 8.
    const int first = 1 + static_cast<quint8>(octets[0]);
    return first < octets.size() && (static_cast<quint8>(octets[first]) & MessageTypeMask) == StatusReportType;
}

StatusReport StatusReport::decode(QStringView pdu)
{
    StatusReport report;
    const QByteArray bytes = octetsOf(pdu);
    if (bytes.isEmpty()) {
        report.error = QStringLiteral("not a hex PDU");
        return report;
    }
    const auto *o = reinterpret_cast<const quint8 *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype pos = 1 + o[0]; // past the service centre address
    // need records which field ran past the end and tells the caller to return; every read below
    // is preceded by a need check, so o is never read past size.
    auto need = [&](qsizetype count, const char *what) {
        if (pos + count <= size)
            return true;
        report.error = QStringLiteral("PDU ends inside %1").arg(QLatin1String(what));
        return false;
    };
    if (!need(2, "the message reference"))
        return report;
    if ((o[pos] & MessageTypeMask) != StatusReportType) {
        report.error = QStringLiteral("not a status report");
        return report;
    }
    report.reference = o[pos + 1];
    pos += 2;
    if (!need(2, "the recipient address"))
        return report;
    // The address length counts digits, not octets, and pos then skips both it and the
    // type-of-address octet. 11 digits take (11 + 1) / 2 = 6 octets, the last padded with a filler
    // nibble.
    const int digits = o[pos];
    pos += 2;
    const qsizetype addressOctets = (digits + 1) / 2;
    // More than 20 digits is refused before reading; when need failed instead, its own message is
    // kept.
    if (digits > 20 || !need(addressOctets, "the recipient address")) {
        if (report.error.isEmpty())
            report.error = QStringLiteral("recipient address too long");
        return report;
    }
    QString number;
    for (qsizetype i = 0; i < addressOctets; ++i) {
        // Low nibble first for each octet; nibbles above 9, such as the filler, add no digit.
        for (const int nibble : { o[pos + i] & 0xF, o[pos + i] >> 4 })
            if (nibble <= 9)
                number += QChar(u'0' + nibble);
    }
    // Only numbers longer than 11 digits lose a leading 86: 8613800000000 becomes 13800000000,
    // while an 11-digit number starting with 86 is kept whole.
    if (number.startsWith(u"86") && number.size() > 11)
        number.remove(0, 2);
    report.recipient = number;
    pos += addressOctets;
    if (!need(7, "the centre time stamp"))
        return report;
    report.serviceTime = timeStamp(o + pos);
    pos += 7;
    // Each time stamp spans seven octets; timeStamp reads six, and pos skips all seven.
    if (!need(7, "the discharge time"))
        return report;
    report.dischargeTime = timeStamp(o + pos);
    pos += 7;
    if (!need(1, "the status"))
        return report;
    // Only a PDU that reaches the status leaves error empty, so complete() is true only here.
    report.status = o[pos];
    return report;
}
