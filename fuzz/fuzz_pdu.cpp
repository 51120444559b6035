// libFuzzer entry for the PDU codec. The first input byte picks what the rest feeds:
//   0 a PDU line as text, 1 a PDU given as raw octets (hex-encoded before decoding, so the fuzzer
//   reaches the inner fields quickly), 2 a CDMA record, 3 the public conversion functions,
//   4 the text and WAP encoders.

#include "core/driver/HexConvert.h"
#include "core/driver/PduDecoder.h"
#include "core/driver/SmsMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void decode(const ReceivedSms &sms, qsizetype maxText)
{
    // Touch every field so that a bad one is read.
    volatile qsizetype sink = sms.sender.size() + sms.text.size() + sms.udh.size() + sms.error.size();
    (void)sink;
    check(sms.text.size() <= maxText);
}

void encode(QByteArrayView data)
{
    if (data.size() < 2)
        return;
    const DeviceKind kind = DeviceKind(data[0] % 3);
    const int numberLength = static_cast<quint8>(data[1]) % 16;
    const QByteArrayView rest = data.sliced(2);
    SmsMessage message;
    message.InceptCode = QString::fromLatin1(rest.first(std::min<qsizetype>(numberLength, rest.size())));
    message.MessageText = QString::fromUtf8(rest.sliced(std::min<qsizetype>(numberLength, rest.size())));
    message.Life = static_cast<qint16>(numberLength * 7 - 20);
    message.FlashFlag = numberLength & 1;
    int pieces = 0;
    do {
        if (message.buildPiece(kind) != BuildError::None)
            return;
        check(!message.PduLengthText.isEmpty());
        if (message.PduText != u"CDMA")
            check(message.PduLengthText.toInt() == message.PduText.size() / 2 - 1);
        check(++pieces <= 4096);
    } while (message.pieceAccepted());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView data(reinterpret_cast<const char *>(bytes) + 1, static_cast<qsizetype>(size) - 1);
    switch (bytes[0] % 5) {
    case 0:
        decode(PduDecoder::decodePdu(QString::fromLatin1(data)), 255); // at most 255 septets
        break;
    case 1:
        decode(PduDecoder::decodePdu(QString::fromLatin1(data.toByteArray().toHex())), 255);
        break;
    case 2:
        decode(PduDecoder::decodeCdmaRecord(QString::fromUtf8(data)), data.size()); // one character per digit at most
        break;
    case 3: {
        QString text = QString::fromLatin1(data);
        QString copy = text;
        HexConvert::Hex2Dec(text);
        HexConvert::Hex2Bin(copy);
        HexConvert::Bin2Hex(text);
        HexConvert::B8w(text, static_cast<qint16>(size % 5));
        break;
    }
    case 4:
        encode(data);
        break;
    }
    return 0;
}
