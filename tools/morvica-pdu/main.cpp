// morvica-pdu encode --to NUMBER --text TEXT [--validity CODE] [--flash] [--kind gsm|cdma|nokia]
// morvica-pdu decode [--cdma] RECORD
//
// encode prints one line per piece or part: the "AT+CMGS=" argument, a blank, the PDU (for a CDMA
// modem the bytes written after the prompt, as hex). decode prints one JSON object. Bad input ends
// with status 2 and one line on stderr.

#include "core/base/BuildConfig.h"
#include "core/base/PhoneNumber.h"
#include "core/base/ToolInput.h"
#include "core/driver/PduDecoder.h"
#include "core/driver/SmsMessage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Every refusal returns this status: an argument that is not UTF-8, a parse error, or any Failure
// thrown by encode or decode. Success returns 0.
constexpr int ExitBadInput = 2;

// Thrown by the helpers below and caught only in main, which prints the message after
// "morvica-pdu: " on stderr. This lets a check at any depth end the run without passing error
// codes back up.
struct Failure
{
    QString message;
};

// Writes the text as UTF-8 followed by one newline. Nothing is flushed here.
void print(FILE *stream, const QString &line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// A null array gives JSON null, while an empty but non-null array gives "". Otherwise the bytes
// become upper-case hex, so bytes 05 00 03 give "050003".
QString jsonHexOrNull(const QByteArray &bytes)
{
    return bytes.isNull() ? QStringLiteral("null") : jsonString(QString::fromLatin1(bytes.toHex().toUpper()));
}

// Matches only the exact lower-case names. Because --kind defaults to "gsm", an unset option
// arrives here as "gsm".
DeviceKind deviceKind(const QString &name)
{
    if (name == u"gsm")
        return DeviceKind::GsmPhone;
    if (name == u"cdma")
        return DeviceKind::CdmaModem;
    if (name == u"nokia")
        return DeviceKind::NokiaPhone;
    throw Failure { QStringLiteral("--kind must be gsm, cdma or nokia, not \"%1\"").arg(name) };
}

// Throws at the first listed option that is set, so an option that belongs to the other command is
// an error rather than being ignored.
void refuseOptions(const QCommandLineParser &parser, const QStringList &names, const QString &command)
{
    for (const QString &name : names)
        if (parser.isSet(name))
            throw Failure { QStringLiteral("option --%1 does not apply to %2").arg(name, command) };
}

void encode(const QCommandLineParser &parser)
{
    refuseOptions(parser, { QStringLiteral("cdma") }, QStringLiteral("encode"));
    // The positional arguments are the command plus an optional record, so more than one means a
    // record was given to encode.
    if (parser.positionalArguments().size() > 1)
        throw Failure { QStringLiteral("encode takes no record argument") };
    if (!parser.isSet(QStringLiteral("to")) || !parser.isSet(QStringLiteral("text")))
        throw Failure { QStringLiteral("encode needs --to NUMBER and --text TEXT") };

    SmsMessage message;
    // An empty result from normalised means the text is not a telephone number.
    message.InceptCode = PhoneNumber::normalised(parser.value(QStringLiteral("to")));
    if (message.InceptCode.isEmpty())
        throw Failure {
            QStringLiteral("--to must be a telephone number, not \"%1\"").arg(parser.value(QStringLiteral("to")))
        };
    message.MessageText = parser.value(QStringLiteral("text"));
    message.FlashFlag = parser.isSet(QStringLiteral("flash"));
    message.Life = -1; // maximum validity unless asked otherwise
    if (parser.isSet(QStringLiteral("validity"))) {
        // The range 0 to 255 fits qint16, so the cast below cannot overflow.
        const std::optional<int> life = ToolInput::integer(parser.value(QStringLiteral("validity")), 0, 255);
        if (!life)
            throw Failure { QStringLiteral("--validity must be a code from 0 to 255") };
        message.Life = static_cast<qint16>(*life);
    }
    // The kind is parsed before the empty-text check, so a bad --kind is reported ahead of an
    // empty --text.
    const DeviceKind kind = deviceKind(parser.value(QStringLiteral("kind")));
    if (message.MessageText.isEmpty())
        throw Failure { QStringLiteral("--text is empty") };

    // The same sequence as the driver: build a piece, send it, take the next until none is left.
    QStringList lines;
    // The first piece is always built before pieceAccepted is asked whether another follows. All
    // lines are collected first, so a build error on a later piece leaves stdout empty.
    do {
        const BuildError error = message.buildPiece(kind);
        if (error != BuildError::None)
            throw Failure { SmsMessage::errorText(error) };
        // A PduText of "CDMA" marks a message whose bytes are in CdmaBytes; those bytes are
        // printed as upper-case hex.
        const QString body
            = message.PduText == u"CDMA" ? QString::fromLatin1(message.CdmaBytes.toHex().toUpper()) : message.PduText;
        lines.append(message.PduLengthText + u' ' + body);
    } while (message.pieceAccepted());
    for (const QString &line : std::as_const(lines))
        print(stdout, line);
}

void decode(const QCommandLineParser &parser)
{
    refuseOptions(parser,
        { QStringLiteral("to"), QStringLiteral("text"), QStringLiteral("validity"), QStringLiteral("flash"),
            QStringLiteral("kind") },
        QStringLiteral("decode"));
    const QStringList args = parser.positionalArguments();
    // args[0] is the word "decode" itself, so exactly one record means two positional arguments.
    if (args.size() != 2)
        throw Failure { QStringLiteral("decode needs exactly one RECORD") };
    const bool cdma = parser.isSet(QStringLiteral("cdma"));
    // The two decoders read different record shapes; --cdma alone picks which one is used.
    const ReceivedSms sms = cdma ? PduDecoder::decodeCdmaRecord(args[1]) : PduDecoder::decodePdu(args[1]);
    if (!sms.complete())
        throw Failure { sms.error };
    // What follows the user data belongs to no field: a record that length cannot describe.
    if (sms.unreadOctets > 0)
        throw Failure {
            QStringLiteral("%1 octets after the user data that its length does not cover").arg(sms.unreadOctets)
        };

    // The time is given only when both date and time are valid. It is ISO 8601 text without a
    // zone; otherwise it is null.
    const QString time = sms.date.isValid() && sms.time.isValid()
        ? jsonString(QDateTime(sms.date, sms.time).toString(Qt::ISODate))
        : QStringLiteral("null");
    // A negative dcs means there is none. Otherwise it is two upper-case hex digits, so 8 gives
    // "08" and 25 gives "19".
    const QString dcs = sms.dcs < 0 ? QStringLiteral("null")
                                    : jsonString(QStringLiteral("%1").arg(sms.dcs, 2, 16, QChar(u'0')).toUpper());
    // The object has five keys in a fixed order: sender and text are always strings, while time,
    // dcs and udh may be null.
    print(stdout,
        QStringLiteral("{\"sender\":%1,\"time\":%2,\"text\":%3,\"dcs\":%4,\"udh\":%5}")
            .arg(jsonString(sms.sender), time, jsonString(sms.text), dcs, jsonHexOrNull(sms.udh)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    QCoreApplication::setApplicationName(QStringLiteral("morvica-pdu"));
    if (const QString bad = ToolInput::invalidUtf8Argument(argc, argv); !bad.isEmpty()) {
        print(stderr, QStringLiteral("morvica-pdu: %1 is not valid UTF-8 text").arg(bad));
        return ExitBadInput;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Encodes and decodes SMS PDUs as the Morvica modem driver does."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("encode or decode"));
    parser.addPositionalArgument(
        QStringLiteral("record"), QStringLiteral("decode: the PDU or CDMA record"), QStringLiteral("[record]"));
    parser.addOptions({
        { QStringLiteral("to"),
            QStringLiteral("Recipient number; spaces, dashes and a +86 or 0086 prefix are taken off."),
            QStringLiteral("NUMBER") },
        { QStringLiteral("text"), QStringLiteral("Message text; [WAP], [BOO] or [HOM] for WAP kinds."),
            QStringLiteral("TEXT") },
        { QStringLiteral("validity"),
            QStringLiteral("Validity code 0-255 (0-14 as the driver counts, others: maximum)."),
            QStringLiteral("CODE") },
        { QStringLiteral("flash"), QStringLiteral("Send as an immediate-display message.") },
        { QStringLiteral("kind"), QStringLiteral("Device kind: gsm, cdma or nokia."), QStringLiteral("KIND"),
            QStringLiteral("gsm") },
        { QStringLiteral("cdma"), QStringLiteral("decode: RECORD is a CDMA record (sender,date,time,width|hex).") },
    });

    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("morvica-pdu: %1").arg(parser.errorText()));
        return ExitBadInput;
    }
    // QCommandLineParser::showVersion prints the version and exits the process, so nothing after
    // this runs for --version.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        return 0;
    }

    try {
        // value(0) yields an empty string when there is no positional argument, which selects the
        // "give a command" message below.
        const QString command = parser.positionalArguments().value(0);
        if (command == u"encode")
            encode(parser);
        else if (command == u"decode")
            decode(parser);
        else
            throw Failure { command.isEmpty() ? QStringLiteral("give a command: encode or decode")
                                              : QStringLiteral("unknown command \"%1\"").arg(command) };
    } catch (const Failure &failure) {
        print(stderr, QStringLiteral("morvica-pdu: %1").arg(failure.message));
        return ExitBadInput;
    }
    return 0;
}
