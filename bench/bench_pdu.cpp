// PDUs encoded and decoded per second for a 70-character Chinese text (target: 1,000,000 of each).

#include "core/driver/DeliverPdu.h"
#include "core/driver/PduDecoder.h"
#include "core/driver/SmsMessage.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr double Target = 1'000'000;

// Runs `work` in rounds until about a second has passed; returns operations per second.
template <typename Work> double perSecond(Work work)
{
    constexpr int Round = 20'000;
    QElapsedTimer timer;
    timer.start();
    qint64 done = 0;
    while (timer.nsecsElapsed() < 1'000'000'000) {
        for (int i = 0; i < Round; ++i)
            work();
        done += Round;
    }
    return done * 1e9 / timer.nsecsElapsed();
}

void report(const char *what, double rate, bool hasTarget)
{
    std::printf("%-48s %12.0f /s  %7.1f ns each%s\n", what, rate, 1e9 / rate,
        hasTarget ? (rate >= Target ? "  (target met)" : "  (BELOW TARGET)") : "");
}

} // namespace

int main()
{
    QString text;
    const QString sample = QStringLiteral("群发短信平台中文测试，");
    while (text.size() < 70)
        text += sample;
    text.truncate(70);

    SmsMessage message;
    message.InceptCode = QStringLiteral("13912345678");
    message.MessageText = text;
    message.Life = 8;

    qint64 sink = 0;
    report("encode SMS-SUBMIT (GSM, 70 Chinese chars)", perSecond([&] {
        message.buildPiece(DeviceKind::GsmPhone);
        sink += message.PduText.size();
    }),
        true);
    // The first of three parts of one long message: the header, and the part number counted from
    // what is left of the text.
    SmsMessage joined = message;
    joined.MessageText = text + text + text.left(10);
    joined.startConcatenation(1, DeviceKind::GsmPhone);
    report("encode concatenated part (GSM, 67 of 150 chars)", perSecond([&] {
        joined.buildPiece(DeviceKind::GsmPhone);
        sink += joined.PduText.size();
    }),
        false);
    report("encode CDMA bytes (70 Chinese chars)", perSecond([&] {
        message.buildPiece(DeviceKind::CdmaModem);
        sink += message.CdmaBytes.size();
    }),
        false);

    DeliverPdu::Fields fields;
    fields.smsc = QStringLiteral("8613800100500");
    fields.sender = QStringLiteral("8613912345678");
    fields.date = QDate(2024, 6, 1);
    fields.time = QTime(8, 30, 0);
    fields.text = text;
    const QString deliver = DeliverPdu::build(fields);
    if (PduDecoder::decodePdu(deliver).text != text) {
        std::fprintf(stderr, "decoded text differs from the encoded one\n");
        return 1;
    }
    report("decode SMS-DELIVER (70 Chinese chars)", perSecond([&] {
        const ReceivedSms sms = PduDecoder::decodePdu(deliver);
        sink += sms.text.size() + sms.sender.size() + sms.time.second();
    }),
        true);
    // The local-time conversion is done on demand; shown apart because it alone costs microseconds.
    report("decode + QDateTime in local time", perSecond([&] {
        const ReceivedSms sms = PduDecoder::decodePdu(deliver);
        sink += sms.timeStamp().time().second();
    }),
        false);

    SmsMessage wap = message;
    wap.MessageText = QStringLiteral("[WAP]wap.example.cn/news§") + text.left(20);
    report("encode WAP push (one part)", perSecond([&] {
        wap.clearParts();
        wap.buildPiece(DeviceKind::GsmPhone);
        sink += wap.PduText.size();
    }),
        false);

    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
