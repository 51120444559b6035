// morvica-send: field tests with a real modem, through the program's own driver.
//   morvica-send --port COM3|/dev/ttyUSB0 [--kind 0|1|2] [--speed 115200] [--smsc +8613800100500]
//                --to NUMBER --text TEXT [--validity CODE] [--flash] [--trace FILE]
//   morvica-send --port ... --listen SECONDS [--trace FILE]
// Exit status: 0 sent, 1 failed or invalid number, 2 no connection (or bad arguments).
#include "core/driver/PortMap.h"
#include "core/driver/QtSerialPort.h"
#include "core/driver/SmsSDK.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int fail(const QString &why)
{
    std::fprintf(stderr, "morvica-send: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send or receive one text message through a GSM/CDMA modem."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("port"),
            QStringLiteral("COMn (mapped as in SYSTEM_SET.ini [Ports] with --ini) or a device path."),
            QStringLiteral("port") },
        { QStringLiteral("ini"), QStringLiteral("SYSTEM_SET.ini holding the [Ports] mapping."),
            QStringLiteral("file") },
        { QStringLiteral("kind"), QStringLiteral("0 GSM phone or module, 1 CDMA modem, 2 Nokia phone."),
            QStringLiteral("kind"), QStringLiteral("0") },
        { QStringLiteral("speed"), QStringLiteral("Port speed in bit/s."), QStringLiteral("bps"),
            QStringLiteral("115200") },
        { QStringLiteral("smsc"), QStringLiteral("Service centre number."), QStringLiteral("number"),
            QStringLiteral("+8613800100500") },
        { QStringLiteral("to"), QStringLiteral("Recipient number."), QStringLiteral("number") },
        { QStringLiteral("text"),
            QStringLiteral("Message text (\"[WAP]\", \"[BOO]\", \"[HOM]\" texts are WAP messages)."),
            QStringLiteral("text") },
        { QStringLiteral("validity"), QStringLiteral("Validity code 0-15."), QStringLiteral("code"),
            QStringLiteral("15") },
        { QStringLiteral("flash"), QStringLiteral("Send as a flash message.") },
        { QStringLiteral("listen"), QStringLiteral("Connect and print received messages for this many seconds."),
            QStringLiteral("seconds") },
        { QStringLiteral("trace"), QStringLiteral("Write the AT trace to this file."), QStringLiteral("file") },
        { QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."), QStringLiteral("seconds"),
            QStringLiteral("120") },
    });
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return 0;
    }
    const QString port = parser.value(QStringLiteral("port"));
    const bool listen = parser.isSet(QStringLiteral("listen"));
    if (port.isEmpty())
        return fail(QStringLiteral("--port is required"));
    if (!listen && (!parser.isSet(QStringLiteral("to")) || !parser.isSet(QStringLiteral("text"))))
        return fail(QStringLiteral("--to and --text are required (or --listen SECONDS)"));
    const std::optional<DeviceKind> kind = deviceKindFromCode(parser.value(QStringLiteral("kind")).toInt());
    if (!kind)
        return fail(QStringLiteral("--kind must be 0, 1 or 2"));

    auto serial = std::make_unique<QtSerialPort>(parser.value(QStringLiteral("ini")));
    QtSerialPort *serialPort = serial.get();
    SmsSDK sdk(std::move(serial));

    int exitCode = 2;
    bool connected = false;
    QObject::connect(&sdk, &SmsSDK::ComFettle, &app, [&](LinkState lamp, const QString &text) {
        if (!text.isEmpty())
            out(text);
        if (lamp == LinkState::Disconnected)
            QCoreApplication::exit(exitCode);
    });
    QObject::connect(&sdk, &SmsSDK::linkReady, &app, [&] { connected = true; });
    QObject::connect(
        &sdk, &SmsSDK::InceptSMS, &app, [&](const QString &from, const QString &text, const QDateTime &time) {
            if (!listen)
                return;
            const QJsonObject o { { QStringLiteral("from"), from },
                { QStringLiteral("time"), time.toString(Qt::ISODate) }, { QStringLiteral("text"), text } };
            out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        });
    bool handedOver = false;
    QObject::connect(&sdk, &SmsSDK::SmsSendResult, &app, [&](qint64 id, SendResult result) {
        if (id == 0 && result == SendResult::IdlePoll) {
            if (!listen && !handedOver) {
                handedOver = sdk.AddSMSsend(1, parser.value(QStringLiteral("to")), parser.value(QStringLiteral("text")),
                    QString(), QString(), qint16(parser.value(QStringLiteral("validity")).toInt()),
                    parser.isSet(QStringLiteral("flash")) ? 1 : 0);
                if (!handedOver) {
                    std::fprintf(stderr, "morvica-send: the driver refused the message\n");
                    exitCode = 1;
                    sdk.CutJoint(SmsSDK::DisconnectedText);
                }
            }
            return;
        }
        exitCode = result == SendResult::Sent ? 0 : 1;
        // Done: hang up once the result text has been printed.
        QTimer::singleShot(0, &app, [&sdk] { sdk.CutJoint(SmsSDK::DisconnectedText); });
    });

    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(port);
    sdk.S_Equipment = *kind;
    if (match.hasMatch()) {
        sdk.setCommPort(qint16(match.captured(1).toInt()));
        out(QStringLiteral("%1 → %2").arg(port, serialPort->deviceName()));
    } else {
        serialPort->setDevicePath(port);
    }
    sdk.setPortSpeed(parser.value(QStringLiteral("speed")));
    sdk.S_SmsC = parser.value(QStringLiteral("smsc"));
    if (!sdk.isRunning() && !serialPort->portExists())
        return fail(QStringLiteral("%1: %2").arg(serialPort->deviceName(), SmsSDK::PortMissingText));
    if (!parser.value(QStringLiteral("trace")).isEmpty() && !sdk.setTraceFile(parser.value(QStringLiteral("trace"))))
        return fail(QStringLiteral("cannot write the trace file"));
    sdk.setEnabled(true);

    const int seconds
        = listen ? parser.value(QStringLiteral("listen")).toInt() : parser.value(QStringLiteral("timeout")).toInt();
    QTimer::singleShot(qMax(1, seconds) * 1000, &app, [&] {
        if (listen && connected)
            exitCode = 0;
        else if (!listen)
            out(QStringLiteral("morvica-send: no result within %1 s").arg(seconds));
        sdk.CutJoint(SmsSDK::DisconnectedText);
    });
    return QCoreApplication::exec();
}
