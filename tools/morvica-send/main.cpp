// morvica-send: field tests with a real modem, through the program's own driver.
//   morvica-send --port COM3|/dev/ttyUSB0 [--kind 0|1|2|gsm|cdma|nokia] [--speed 115200]
//                [--smsc +8613800100500] --to NUMBER --text TEXT [--validity CODE] [--flash] [--many]
//                [--trace FILE]
//   morvica-send --port ... --listen SECONDS [--trace FILE]
// Exit status: 0 sent, 1 failed or invalid number, 2 no connection (or bad arguments).
#include "core/base/BuildConfig.h"
#include "core/base/PhoneNumber.h"
#include "core/base/ToolInput.h"
#include "core/driver/AtArgument.h"
#include "core/driver/PieceLimit.h"
#include "core/driver/PortMap.h"
#include "core/driver/QtSerialPort.h"
#include "core/driver/SmsMessage.h"
#include "core/driver/SmsSDK.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <limits>
#include <variant>

namespace {

// Writes one line to standard output and flushes at once, so each progress or JSON line shows up
// immediately even when stdout is a pipe.
void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Prints the reason on standard error and returns 2, the status for bad arguments or no
// connection; callers in main return its result directly as the exit status.
int fail(const QString &why)
{
    std::fprintf(stderr, "morvica-send: %s\n", qPrintable(why));
    return 2;
}

// Upper bound for both --listen and --timeout: one day in seconds.
constexpr int MaxSeconds = 86400;

// A name is matched case-insensitively, and its index in the list is cast straight to DeviceKind,
// so the list order must match the numeric codes ("gsm" 0, "cdma" 1, "nokia" 2). Any other text
// must be an integer from 0 to 2 and goes through deviceKindFromCode; an empty result means the
// kind is invalid.
std::optional<DeviceKind> kindNamed(const QString &name)
{
    static const QStringList names = { QStringLiteral("gsm"), QStringLiteral("cdma"), QStringLiteral("nokia") };
    if (const qsizetype i = names.indexOf(name.toLower()); i >= 0)
        return DeviceKind(i);
    const std::optional<int> code = ToolInput::integer(name, 0, 2);
    return code ? deviceKindFromCode(*code) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    // Arguments are checked for valid UTF-8 before any option is read, and a bad one is named in
    // the error with exit status 2.
    if (const QString bad = ToolInput::invalidUtf8Argument(argc, argv); !bad.isEmpty())
        return fail(QStringLiteral("%1 is not valid UTF-8 text").arg(bad));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send or receive one text message through a GSM/CDMA modem."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("port"),
            QStringLiteral("COMn (mapped as in SYSTEM_SET.ini [Ports] with --ini) or a device path."),
            QStringLiteral("port") },
        { QStringLiteral("ini"), QStringLiteral("SYSTEM_SET.ini holding the [Ports] mapping."),
            QStringLiteral("file") },
        { QStringLiteral("kind"),
            QStringLiteral("0 or gsm: GSM phone or module, 1 or cdma: CDMA modem, 2 or nokia: Nokia phone."),
            QStringLiteral("kind"), QStringLiteral("0") },
        { QStringLiteral("speed"), QStringLiteral("Port speed in bit/s."), QStringLiteral("bps"),
            QStringLiteral("115200") },
        { QStringLiteral("smsc"), QStringLiteral("Service centre number."), QStringLiteral("number"),
            QStringLiteral("+8613800100500") },
        { QStringLiteral("to"), QStringLiteral("Recipient number."), QStringLiteral("number") },
        { QStringLiteral("text"),
            QStringLiteral("Message text (\"[WAP]\", \"[BOO]\", \"[HOM]\" texts are WAP messages)."),
            QStringLiteral("text") },
        { QStringLiteral("validity"),
            QStringLiteral("Validity code 0-255 (0-14 as the driver counts, others: maximum)."), QStringLiteral("code"),
            QStringLiteral("15") },
        { QStringLiteral("flash"), QStringLiteral("Send as a flash message.") },
        { QStringLiteral("many"), QStringLiteral("Send a text that becomes more than 10 messages.") },
        { QStringLiteral("listen"), QStringLiteral("Connect and print received messages for this many seconds."),
            QStringLiteral("seconds") },
        { QStringLiteral("trace"), QStringLiteral("Write the AT trace to this file."), QStringLiteral("file") },
        { QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."), QStringLiteral("seconds"),
            QStringLiteral("120") },
    });
    // parse is used rather than process, so a parse error comes back here and leaves through fail
    // with status 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    // showVersion prints the version and ends the process itself; help goes through out instead
    // and returns 0.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return 0;
    }
    const QString port = parser.value(QStringLiteral("port"));
    const bool listen = parser.isSet(QStringLiteral("listen"));
    if (port.isEmpty())
        return fail(QStringLiteral("--port is required"));
    // --to and --text are needed only for sending; in listen mode both may be absent.
    if (!listen && (!parser.isSet(QStringLiteral("to")) || !parser.isSet(QStringLiteral("text"))))
        return fail(QStringLiteral("--to and --text are required (or --listen SECONDS)"));
    const std::optional<DeviceKind> kind = kindNamed(parser.value(QStringLiteral("kind")));
    if (!kind)
        return fail(QStringLiteral("--kind must be 0, 1, 2, gsm, cdma or nokia, not \"%1\"")
                        .arg(parser.value(QStringLiteral("kind"))));
    const QString speed = parser.value(QStringLiteral("speed"));
    // The speed must first parse as a positive int and then be one of Qt's standard baud rates, so
    // "115201" is refused even though it parses.
    const std::optional<int> baud = ToolInput::integer(speed, 1, std::numeric_limits<int>::max());
    if (!baud || !QSerialPortInfo::standardBaudRates().contains(qint32(*baud)))
        return fail(
            QStringLiteral("--speed must be a standard baud rate such as 9600 or 115200, not \"%1\"").arg(speed));
    const QString smsc = parser.value(QStringLiteral("smsc"));
    if (!AtArgument::isServiceCentre(smsc))
        return fail(QStringLiteral("--smsc must be \"+\" and up to %1 digits, not \"%2\"")
                        .arg(AtArgument::MaxCentreDigits)
                        .arg(smsc));
    // The code is only range-checked here (0 to 255); the default of 15 lies outside 0-14, which
    // the help text describes as maximum validity.
    const std::optional<int> validity = ToolInput::integer(parser.value(QStringLiteral("validity")), 0, 255);
    if (!validity)
        return fail(QStringLiteral("--validity must be a code from 0 to 255"));
    // Only one timer value is read: the --listen seconds when listening and --timeout otherwise,
    // so --timeout is ignored in listen mode.
    const QString secondsOption = listen ? QStringLiteral("listen") : QStringLiteral("timeout");
    const std::optional<int> seconds = ToolInput::integer(parser.value(secondsOption), 1, MaxSeconds);
    if (!seconds)
        return fail(QStringLiteral("--%1 must be from 1 to %2 seconds").arg(secondsOption).arg(MaxSeconds));
    QString to;
    const QString text = parser.value(QStringLiteral("text"));
    if (!listen) {
        // An empty normalised number means PhoneNumber::stored rejected the input.
        to = PhoneNumber::stored(parser.value(QStringLiteral("to")));
        if (to.isEmpty())
            return fail(
                QStringLiteral("--to \"%1\" is no valid number (号码无效)").arg(parser.value(QStringLiteral("to"))));
        if (text.isEmpty())
            return fail(QStringLiteral("--text is empty"));
        // The message count is worked out before any port is opened, so a bad number or
        // unbuildable text fails without touching the modem. InvalidNumber exits with 1 and every
        // other build error with 2.
        const std::variant<int, BuildError> count = PieceLimit::count(to, text, *kind);
        if (const BuildError *error = std::get_if<BuildError>(&count)) {
            std::fprintf(stderr, "morvica-send: %s\n", qPrintable(SmsMessage::errorText(*error)));
            return *error == BuildError::InvalidNumber ? 1 : 2;
        }
        const int messages = std::get<int>(count);
        // A non-empty refusal stops the send; --many is passed in so that texts which would
        // otherwise be refused (more than 10 messages, per the help) can go through.
        if (const QString refusal = PieceLimit::refusal(messages, parser.isSet(QStringLiteral("many")));
            !refusal.isEmpty())
            return fail(refusal);
        out(QStringLiteral("%1 → %2 message(s)").arg(to).arg(messages));
    }

    // A raw pointer is kept before ownership moves into SmsSDK so the port's device name and path
    // can still be set and read. It is only valid while sdk owns the port.
    auto serial = std::make_unique<QtSerialPort>(parser.value(QStringLiteral("ini")));
    QtSerialPort *serialPort = serial.get();
    SmsSDK sdk(std::move(serial));

    // Starts at 2 (no connection) and changes only when a result arrives, the driver refuses the
    // message or a listen succeeds. The Disconnected handler exits the event loop with whatever
    // value it holds at that moment.
    int exitCode = 2;
    bool connected = false;
    // Every status text is echoed; a Disconnected state ends the event loop, and that is the only
    // exit path of exec here.
    QObject::connect(&sdk, &SmsSDK::ComFettle, &app, [&](LinkState lamp, const QString &text) {
        if (!text.isEmpty())
            out(text);
        if (lamp == LinkState::Disconnected)
            QCoreApplication::exit(exitCode);
    });
    // Read only by the timeout handler, to tell a listen that reached the modem from one that
    // never connected.
    QObject::connect(&sdk, &SmsSDK::linkReady, &app, [&] { connected = true; });
    QObject::connect(
        &sdk, &SmsSDK::InceptSMS, &app, [&](const QString &from, const QString &text, const QDateTime &time) {
            // Received messages are ignored when sending. When listening, each is printed as one
            // compact JSON line with an ISO 8601 time.
            if (!listen)
                return;
            const QJsonObject o { { QStringLiteral("from"), from },
                { QStringLiteral("time"), time.toString(Qt::ISODate) }, { QStringLiteral("text"), text } };
            out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        });
    bool handedOver = false;
    QObject::connect(&sdk, &SmsSDK::SmsSendResult, &app, [&](qint64 id, SendResult result) {
        // An IdlePoll with id 0 is the driver's idle signal. On the first one in send mode the
        // message is handed over with id 1, and flash is passed as 1 or 0. handedOver keeps later
        // idle polls from queuing it again, and a refusal sets exit 1 and hangs up.
        if (id == 0 && result == SendResult::IdlePoll) {
            if (!listen && !handedOver) {
                handedOver = sdk.AddSMSsend(1, to, text, QString(), QString(), qint16(*validity),
                    parser.isSet(QStringLiteral("flash")) ? 1 : 0);
                if (!handedOver) {
                    std::fprintf(stderr, "morvica-send: the driver refused the message\n");
                    exitCode = 1;
                    sdk.CutJoint(SmsSDK::DisconnectedText);
                }
            }
            return;
        }
        // Any other result ends the run: Sent gives 0 and every other outcome gives 1.
        exitCode = result == SendResult::Sent ? 0 : 1;
        // Done: hang up once the result text has been printed.
        QTimer::singleShot(0, &app, [&sdk] { sdk.CutJoint(SmsSDK::DisconnectedText); });
    });

    // A COMn name goes through setCommPort, so the port mapping (read from the --ini file) chooses
    // the device and the mapping is printed. Any other text is used directly as a device path.
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(port);
    sdk.S_Equipment = *kind;
    if (match.hasMatch()) {
        sdk.setCommPort(qint16(match.captured(1).toInt()));
        out(QStringLiteral("%1 → %2").arg(port, serialPort->deviceName()));
    } else {
        serialPort->setDevicePath(port);
    }
    sdk.setPortSpeed(speed);
    sdk.S_SmsC = smsc;
    // The device's presence is checked only when the driver is not already running; a missing port
    // exits with 2.
    if (!sdk.isRunning() && !serialPort->portExists())
        return fail(QStringLiteral("%1: %2").arg(serialPort->deviceName(), SmsSDK::PortMissingText));
    if (!parser.value(QStringLiteral("trace")).isEmpty() && !sdk.setTraceFile(parser.value(QStringLiteral("trace"))))
        return fail(QStringLiteral("cannot write the trace file"));
    // Enabling starts the connection. From here on all work happens in the signal handlers above
    // while exec runs.
    sdk.setEnabled(true);

    // When time runs out, a listen that connected counts as success (0). A send with no result
    // prints a notice and keeps its current exit code. Either way the handler then hangs up.
    QTimer::singleShot(std::chrono::seconds(*seconds), &app, [&] {
        if (listen && connected)
            exitCode = 0;
        else if (!listen)
            out(QStringLiteral("morvica-send: no result within %1 s").arg(*seconds));
        sdk.CutJoint(SmsSDK::DisconnectedText);
    });
    return QCoreApplication::exec();
}
