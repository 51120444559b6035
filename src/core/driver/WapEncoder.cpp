/*
 * Turns the text of a WAP message into a binary WBXML payload and then into hex SMS-SUBMIT PDUs.
 * payload splits the text after its five-character prefix into §-separated fields and writes the
 * push, bookmark or settings document through PayloadWriter. parts cuts that payload into
 * 128-octet slices, each behind a user data header holding application ports and a concatenation
 * element. nextPart ties both to an SmsMessage: it keeps the hex parts in PartTable and hands out
 * one per call, with PartsSent and PartCount as the shared position.
 */
#include "WapEncoder.h"

#include "HexDigits.h"
#include "PduCodec.h"
#include "cUTF8.h"

namespace {

constexpr QChar FieldSeparator = u'§';

// Splits into at most `count` fields; the last keeps any further separators.
QList<QStringView> fields(QStringView text, int count)
{
    QList<QStringView> result;
    // The loop stops one field short of count, so the rest, separators and all, becomes the last
    // field: "a§b§c" with count 2 gives "a" and "b§c". With fewer separators the list comes out
    // shorter than count, which payload checks.
    while (result.size() + 1 < count) {
        const qsizetype at = text.indexOf(FieldSeparator);
        if (at < 0)
            break;
        result.append(text.first(at));
        text = text.sliced(at + 1);
    }
    result.append(text);
    return result;
}

class PayloadWriter
{
public:
    PayloadWriter &bytes(std::initializer_list<quint8> list)
    {
        for (const quint8 b : list)
            m_data.append(static_cast<char>(b));
        return *this;
    }
    PayloadWriter &latin1(const char *text)
    {
        m_data.append(text);
        return *this;
    }
    // An inline string: its UTF-8 bytes and a terminating zero.
    PayloadWriter &utf8(QStringView text)
    {
        m_data.append(m_utf8.WToA(text.toString(), cUTF8::CodePageUtf8, 0));
        m_data.append('\0');
        return *this;
    }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
    // Converter used only by utf8().
    cUTF8 m_utf8;
};

QByteArray pushPayload(QStringView address, QStringView title)
{
    PayloadWriter w;
    // WSP push: content type application/vnd.wap.sic with charset utf-8, Content-Length as sent.
    w.bytes({ 0x29, 0x06, 0x06, 0x03, 0xAE, 0x81, 0xEA, 0x8D, 0xCA });
    w.bytes({ 0x02, 0x05, 0x6A, 0x00 }); // WBXML 1.2, SI 1.0, UTF-8, no string table
    w.bytes({ 0x45, 0xC6, 0x08, 0x0C, 0x03 }).utf8(address); // si, indication signal-high href=http://
    w.bytes({ 0x01, 0x03 }).utf8(title);
    // Two WBXML END tokens close the indication and the si element.
    w.bytes({ 0x01, 0x01 });
    return w.data();
}

QByteArray bookmarkPayload(QStringView address, QStringView name)
{
    PayloadWriter w;
    w.bytes({ 0x01, 0x06, 0x2D, 0x1F, 0x2B }).latin1("application/x-wap-prov.browser-bookmarks");
    w.bytes({ 0x00, 0x81, 0xEA });
    w.bytes({ 0x01, 0x01, 0x6A, 0x00 }); // WBXML 1.1, unknown public id, UTF-8
    w.bytes({ 0x45, 0xC6, 0x7F, 0x01 }); // CHARACTERISTIC-LIST, CHARACTERISTIC TYPE=BOOKMARK
    // Each parameter carries an inline string value closed by END; the name is written before the
    // address.
    w.bytes({ 0x87, 0x15, 0x11, 0x03 }).utf8(name).bytes({ 0x01 });
    w.bytes({ 0x87, 0x17, 0x11, 0x03 }).utf8(address).bytes({ 0x01 });
    w.bytes({ 0x01, 0x01 });
    return w.data();
}

// Fields: 1 home page, 2 name, 3 bearer ("0" GPRS, "1" data call), 4 access point or dial string,
// 5 proxy, 6 PPP user name, 7 PPP password.
QByteArray settingsPayload(const QList<QStringView> &f)
{
    // Only "0" means GPRS; payload has already refused anything but "0" or "1", so false here
    // means a data call.
    const bool gprs = f[2] == u"0";
    PayloadWriter w;
    w.bytes({ 0x01, 0x06, 0x2C, 0x1F, 0x2A }).latin1("application/x-wap-prov.browser-settings");
    w.bytes({ 0x00, 0x81, 0xEA });
    w.bytes({ 0x01, 0x01, 0x6A, 0x00 });
    w.bytes({ 0x45, 0xC6, 0x06, 0x01 }); // CHARACTERISTIC TYPE=ADDRESS
    w.bytes({ 0x87, 0x12, static_cast<quint8>(gprs ? 0x49 : 0x45), 0x01 }); // BEARER
    w.bytes({ 0x87, 0x13, 0x11, 0x03 }).utf8(f[4]).bytes({ 0x01 }); // PROXY
    // Field 4 (access point for GPRS, dial string for a data call) goes under a different
    // parameter tag for each bearer.
    w.bytes({ 0x87, static_cast<quint8>(gprs ? 0x1C : 0x21), 0x11, 0x03 }).utf8(f[3]).bytes({ 0x01 });
    w.bytes({ 0x87, 0x22, 0x70, 0x01 }); // PPP_AUTHTYPE=PAP
    // The user name and password elements are written only when given; an empty field leaves the
    // element out entirely.
    if (!f[5].isEmpty())
        w.bytes({ 0x87, 0x23, 0x11, 0x03 }).utf8(f[5]).bytes({ 0x01 });
    if (!f[6].isEmpty())
        w.bytes({ 0x87, 0x24, 0x11, 0x03 }).utf8(f[6]).bytes({ 0x01 });
    // Ends the ADDRESS characteristic; the home page URL and the NAME characteristic follow at the
    // outer level.
    w.bytes({ 0x01 });
    w.bytes({ 0x86, 0x07, 0x11, 0x03 }).utf8(f[0]).bytes({ 0x01 }); // URL
    w.bytes({ 0xC6, 0x08, 0x01, 0x87, 0x15, 0x11, 0x03 }).utf8(f[1]).bytes({ 0x01 }); // NAME
    w.bytes({ 0x01, 0x01 });
    return w.data();
}

// Lets callers pass nullptr when they do not want the reason.
void setError(BuildError *error, BuildError value)
{
    if (error)
        *error = value;
}

} // namespace

QByteArray WapEncoder::payload(QStringView messageText, BuildError *error)
{
    // Reset first, so a success leaves None rather than an earlier caller's value.
    setError(error, BuildError::None);
    const MessageKind kind = SmsMessage::kindOf(messageText);
    if (kind == MessageKind::Text) {
        setError(error, BuildError::BadWapText);
        return {};
    }
    // kindOf has already told this text from plain text; the fields start after its first five
    // characters.
    const QStringView body = messageText.sliced(5);
    const int wanted = kind == MessageKind::Settings ? 7 : 2;
    const QList<QStringView> f = fields(body, wanted);
    // Settings need all seven fields, the other kinds two, so a § inside a title stays in the
    // title. A bearer other than "0" or "1" is refused here, which lets settingsPayload treat
    // anything but "0" as a data call.
    if (f.size() < wanted || (kind == MessageKind::Settings && f[2] != u"0" && f[2] != u"1")) {
        setError(error, BuildError::BadWapText);
        return {};
    }
    switch (kind) {
    case MessageKind::WapPush:
        return pushPayload(f[0], f[1]);
    case MessageKind::Bookmark:
        return bookmarkPayload(f[0], f[1]);
    case MessageKind::Settings:
        return settingsPayload(f);
    // Text was answered above; the case is listed so the switch names every kind.
    case MessageKind::Text:
        break;
    }
    return {};
}

QStringList WapEncoder::parts(
    const QByteArray &payload, MessageKind kind, QStringView number, int Life, BuildError *error)
{
    setError(error, BuildError::None);
    const QString address = PduCodec::addressField(number);
    // An empty address field means the number could not be encoded.
    if (address.isEmpty()) {
        setError(error, BuildError::InvalidNumber);
        return {};
    }
    // Ceiling of size / 128, at least one: 300 octets give (300 + 127) / 128 = 3 parts of 128, 128
    // and 44 octets, and an empty payload still gives one part with no data.
    const qsizetype count = std::max<qsizetype>(1, (payload.size() + PartOctets - 1) / PartOctets);
    // The part count and the part number each go into one octet of the concatenation element.
    if (count > MaxParts) {
        setError(error, BuildError::TooLong);
        return {};
    }
    // WAP push goes to the push port with reference 03; bookmarks and settings to the OTA settings
    // port with reference 04.
    const bool push = kind == MessageKind::WapPush;
    const unsigned destinationPort = push ? 0x0B84 : 0xC34F;
    const unsigned sourcePort = push ? 0x23F0 : 0xC002;
    const unsigned reference = push ? 0x03 : 0x04;
    // 0B (length of what follows), 05 04 with two 16-bit ports, then 00 03 with reference, part
    // count and part number: 1 + 6 + 5 = 12. A full slice gives 12 + 128 = 140 octets of user
    // data.
    constexpr int headerOctets = 12; // length octet and eleven octets of elements

    QStringList result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray slice = payload.mid(i * PartOctets, PartOctets);
        // Sized for exactly what the loop writes: three octets, the address hex as given, four
        // octets, then header and slice at two hex digits per octet. Qt::Uninitialized leaves no
        // slack, so any octet added below must also be added to this count.
        QString pdu((6 + address.size() + 8 + (headerOctets + slice.size()) * 2), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(pdu.data());
        // 00 SMSC, 51 SUBMIT with relative validity and a user data header, 00 TP-MR.
        for (const unsigned o : { 0x00u, 0x51u, 0x00u })
            HexDigits::putOctet(out, o);
        for (const QChar c : address)
            *out++ = c.unicode();
        // 00 TP-PID, F5 8-bit data of class 1, validity, user data length.
        for (const unsigned o :
            { 0x00u, 0xF5u, unsigned(PduCodec::validityOctet(Life)), unsigned(headerOctets + slice.size()) })
            HexDigits::putOctet(out, o);
        // Header length, then the application port element with 16-bit ports.
        for (const unsigned o : { 0x0Bu, 0x05u, 0x04u })
            HexDigits::putOctet(out, o);
        HexDigits::putWord(out, destinationPort);
        HexDigits::putWord(out, sourcePort);
        // Part numbers run from 1 to count; every part and every message of the same kind carries
        // the same reference.
        for (const unsigned o : { 0x00u, 0x03u, reference, unsigned(count), unsigned(i + 1) })
            HexDigits::putOctet(out, o);
        for (const char b : slice)
            HexDigits::putOctet(out, static_cast<quint8>(b));
        result.append(pdu);
    }
    return result;
}

BuildError WapEncoder::nextPart(SmsMessage &message, MessageKind kind)
{
    message.clearPiece();
    // A message whose own kind differs from the builder called is refused before any part is
    // built.
    if (message.kind() != kind)
        return BuildError::BadWapText;
    // A table is built only when PartsSent has caught up with PartCount. For three parts, the
    // first call builds the table and gives part 1, the next two give parts 2 and 3, and a fourth
    // call rebuilds from MessageText and starts again at part 1.
    if (message.PartsSent >= message.PartCount) {
        BuildError error = BuildError::None;
        const QByteArray data = payload(message.MessageText, &error);
        if (error != BuildError::None)
            return error;
        // InceptCode is passed as the recipient number.
        QStringList table = parts(data, kind, message.InceptCode, message.Life, &error);
        if (error != BuildError::None)
            return error;
        message.PartCount = static_cast<qint16>(table.size());
        message.PartTable = std::move(table);
        message.PartsSent = 0;
    }
    ++message.PartsSent;
    // After the increment PartsSent counts from 1, so part n sits at index n - 1.
    message.PduText = message.PartTable.at(message.PartsSent - 1);
    message.PduLengthText = PduCodec::lengthText(message.PduText);
    return BuildError::None;
}

BuildError WapEncoder::BuildWapPushPdu(SmsMessage &message)
{
    return nextPart(message, MessageKind::WapPush);
}

BuildError WapEncoder::BuildBookmarkPdu(SmsMessage &message)
{
    return nextPart(message, MessageKind::Bookmark);
}

BuildError WapEncoder::BuildSettingsPdu(SmsMessage &message)
{
    return nextPart(message, MessageKind::Settings);
}
