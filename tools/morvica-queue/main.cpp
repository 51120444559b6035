// morvica-queue: hands a message to the program's queue from a script, an order system or cron.
//   morvica-queue --home DIR [--priority 普通|加急|紧急] [--validity CODE] [--flash] [--many]
//                 [--at "YYYY-MM-DD HH:MM"] [--operator NAME] [--busy-timeout MS]
//                 --text TEXT (--to NUMBER... | --from-file FILE | -)
//   morvica-queue --home DIR --status ID
// Prints the new message's ID. With --status: one JSON line for the message, then one per
// recipient. Exit status: 0 done, 2 bad input, 3 database busy or unwritable.
//
// A file (or standard input) holds one recipient a line, "NUMBER" or "NUMBER,NAME" (a tab works
// as well as the comma). Blank lines and lines starting with "#" are passed over. A number that is
// not valid (PhoneNumber::entry, as the editor takes numbers) stops the whole run with exit status
// 2 and its line named: an invalid number is never queued. Lines whose name is longer than the
// store keeps are skipped and counted on standard error; a repeated number (compared as stored,
// so "+86 139…" repeats "139…") is queued once and counted.
//
// --at must be later than now and within a year; a text that makes more than 10 messages per
// recipient needs --many; the operator must have the right to send messages.
#include "core/base/BuildConfig.h"
#include "core/base/Clock.h"
#include "core/base/PhoneNumber.h"
#include "core/base/ToolInput.h"
#include "core/compose/MessageContent.h"
#include "core/compose/TimedSend.h"
#include "core/driver/PieceLimit.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Database.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/QueueClient.h"
#include "core/store/Schema.h"
#include "core/store/StoreFailure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <optional>

using namespace MessageCodes;

namespace {

// Status 3 is kept for a database that cannot be opened or written. Every other refusal, including
// an unknown operator or a missing right, is status 2.
enum ExitCode : int { Queued = 0, BadInput = 2, StoreUnavailable = 3 };

// This connection name is passed to QueueClient::openForTool.
const QString Connection = QStringLiteral("morvica-queue");

void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

void note(const QString &line)
{
    // One line per message: a server's error text comes in several (its detail, the statement).
    std::fprintf(stderr, "morvica-queue: %s\n", qPrintable(line.simplified()));
}

// Returns the code, so main can write "return fail(...)".
int fail(const QString &why, int code = BadInput)
{
    note(why);
    return code;
}

// Accepts either PriorityLabel's text or the decimal code of Normal, Urgent or Emergency, checked
// in that order. Any other text gives nullopt.
std::optional<int> priorityNamed(const QString &name)
{
    for (int p : { Normal, Urgent, Emergency })
        if (name == PriorityLabel(p) || name == QString::number(p))
            return p;
    return std::nullopt;
}

// The result of reading the recipient lines. The counts let main refuse or warn after the whole
// input has been read.
struct RecipientInput
{
    QList<MessageStore::Recipient> recipients;
    int invalidLine = 0; // the first line whose number is not valid; nothing is queued then
    QString invalidNumber;
    // The number of lines skipped because their name was too long; such lines are not queued.
    int nameTooLong = 0;
    // Set only when nameTooLong goes from 0 to 1, so it names the first such line.
    int firstNameTooLongLine = 0;
    // The number of lines whose stored number was already taken, each dropped.
    int repeated = 0;
};

// One recipient a line; see the head of this file.
RecipientInput readRecipients(const QByteArray &bytes)
{
    RecipientInput input;
    QSet<QString> seen;
    int lineNo = 0;
    // The input is split at LF, and trimmed drops a CR before it. A last line without LF is still
    // read. A trailing LF ends the loop, because start then equals the size.
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QString line = QString::fromUtf8(QByteArrayView(bytes).sliced(start, end - start)).trimmed();
        start = end + 1;
        // Blank and "#" lines are counted too, so the numbers reported match the lines of the
        // file.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The cut is at whichever of comma or tab comes first. For "139…\tA, B" the cut is at the
        // tab, so the name keeps its comma.
        qsizetype cut = line.indexOf(QLatin1Char(','));
        if (const qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0 && (cut < 0 || tab < cut))
            cut = tab;
        const QString written = (cut < 0 ? line : line.left(cut)).trimmed();
        const QString n = PhoneNumber::stored(written);
        // The first invalid number ends reading at once. Recipients gathered so far are returned,
        // but main refuses the run because invalidLine is set.
        if (n.isEmpty()) {
            input.invalidLine = lineNo;
            input.invalidNumber = written;
            return input;
        }
        const std::optional<QString> name
            = QueueClient::recipientName(cut < 0 ? QString() : line.mid(cut + 1).trimmed());
        if (!name) {
            if (input.nameTooLong++ == 0)
                input.firstNameTooLongLine = lineNo;
            continue;
        }
        // Duplicates are compared on the stored form, so two spellings of one number count as a
        // repeat.
        if (seen.contains(n)) {
            ++input.repeated;
            continue;
        }
        seen.insert(n);
        input.recipients.append({ *name, n, {} });
    }
    return input;
}

// Maps a recipient's send state to its JSON word. Any code not listed gives "other".
QString stateName(int state)
{
    switch (state) {
    case Waiting:
        return QStringLiteral("waiting");
    case WithDevice:
        return QStringLiteral("sending");
    case SentOk:
        return QStringLiteral("sent");
    case SendFailed:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("other");
    }
}

// Maps a delivery report state to its JSON word. Any code not listed gives "none".
QString deliveryName(int state)
{
    switch (state) {
    case Awaiting:
        return QStringLiteral("awaiting");
    case Delivered:
        return QStringLiteral("delivered");
    case Undelivered:
        return QStringLiteral("undelivered");
    default:
        return QStringLiteral("none");
    }
}

// The deleted flag wins over the folder code. Any other folder code gives "other".
QString folderName(int sort, bool deleted)
{
    if (deleted)
        return QStringLiteral("deleted");
    switch (sort) {
    case Pending:
        return QStringLiteral("pending");
    case Queue:
        return QStringLiteral("queue");
    case Sent:
        return QStringLiteral("sent");
    default:
        return QStringLiteral("other");
    }
}

// Causes without a name give an empty string, so fail_cause is "" rather than null in the JSON.
QString failCauseName(int cause)
{
    switch (cause) {
    case OptedOut:
        return QStringLiteral("opted_out");
    case InvalidNumber:
        return QStringLiteral("invalid_number");
    default:
        return QString();
    }
}

// How many messages the text makes per recipient at most: placeholders filled with the longest
// name given, as the driver fills them.
int piecesPerRecipient(const QString &text, const QList<MessageStore::Recipient> &recipients)
{
    // Only the longest name matters for an upper bound, since a longer name can only make more
    // pieces.
    QString longest;
    for (const MessageStore::Recipient &r : recipients)
        if (r.name.size() > longest.size())
            longest = r.name;
    QString filled = text;
    // #N# gets the longest name and #M# is removed before counting.
    filled.replace(QStringLiteral("#N#"), longest).remove(QStringLiteral("#M#"));
    const std::variant<int, BuildError> count
        = PieceLimit::count(recipients.isEmpty() ? QString() : recipients.first().number, filled, DeviceKind::GsmPhone);
    return std::holds_alternative<int>(count) ? std::get<int>(count) : 0;
}

// Whether the operator may send messages, as the program's own windows decide it.
bool maySend(QSqlDatabase db, qint64 operatorId)
{
    // An operator ID with no row may not send.
    const std::optional<OperatorTable::Operator> op = OperatorTable(db).byId(operatorId);
    if (!op)
        return false;
    OperatorSession session;
    // The session is built from the operator's super-user flag and rights, and asked the same
    // question the windows ask.
    session.superUser = op->isSuperUser();
    session.rights = op->rights;
    return session.has(Right::Send_Snote_OR);
}

QString jsonLine(const QJsonObject &o)
{
    // Compact output puts the whole object on one line, as --status prints one object per line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

int printStatus(QSqlDatabase db, const QString &idText)
{
    bool ok = false;
    // Text that is not an integer, or an ID below 1, is bad input before the database is read.
    const qint64 id = idText.toLongLong(&ok);
    if (!ok || id < 1)
        return fail(QStringLiteral("--status needs a message ID, not \"%1\"").arg(idText));
    QString error;
    const std::optional<QueueClient::MessageState> s = QueueClient::messageState(db, id, &error);
    // The error is checked before the value, because a read failure and a missing message both
    // leave no value. The error decides between status 3 and status 2.
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read the database: %1").arg(error), StoreUnavailable);
    if (!s)
        return fail(QStringLiteral("there is no outgoing message with ID %1").arg(id));
    QJsonObject head { { QStringLiteral("id"), s->id }, { QStringLiteral("folder"), folderName(s->folder, s->deleted) },
        { QStringLiteral("waiting"), s->waiting }, { QStringLiteral("sent"), s->sent },
        { QStringLiteral("failed"), s->failed }, { QStringLiteral("recipients"), s->recipients.size() } };
    // "at" appears only for messages timed once or daily.
    if (s->readState == TimedOnce || s->readState == TimedDaily)
        head.insert(QStringLiteral("at"), s->timing);
    out(jsonLine(head));
    for (const QueueClient::RecipientState &r : s->recipients) {
        // An empty send or report time and a null report status become JSON null, not empty
        // values.
        out(jsonLine({ { QStringLiteral("number"), r.number }, { QStringLiteral("name"), r.name },
            { QStringLiteral("state"), stateName(r.state) },
            { QStringLiteral("send_time"), r.sendTime.isEmpty() ? QJsonValue() : QJsonValue(r.sendTime) },
            { QStringLiteral("report_state"), deliveryName(r.reportState) },
            { QStringLiteral("report_status"), r.reportStatus.isNull() ? QJsonValue() : r.reportStatus.toInt() },
            { QStringLiteral("report_time"), r.reportTime.isEmpty() ? QJsonValue() : QJsonValue(r.reportTime) },
            { QStringLiteral("fail_cause"), failCauseName(r.failCause) } }));
    }
    return Queued;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    if (const QString bad = ToolInput::invalidUtf8Argument(argc, argv); !bad.isEmpty())
        return fail(QStringLiteral("%1 is not valid UTF-8 text").arg(bad));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Put a message into the sending queue of a data folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("-"), QStringLiteral("Read the recipients from standard input."));
    // The shared tool options come from QueueClient; toolFolder reads them back below.
    parser.addOptions(QueueClient::toolOptions());
    parser.addOptions({
        { QStringLiteral("text"), QStringLiteral("The message text."), QStringLiteral("text") },
        { QStringLiteral("to"), QStringLiteral("A recipient number (repeat for more)."), QStringLiteral("number") },
        { QStringLiteral("from-file"), QStringLiteral("Recipients, one \"NUMBER[,NAME]\" a line."),
            QStringLiteral("file") },
        { QStringLiteral("priority"), QStringLiteral("普通, 加急 or 紧急 (default 普通; 加急 for --at)."),
            QStringLiteral("priority") },
        { QStringLiteral("validity"), QStringLiteral("Validity code 0-15 (15: the longest)."), QStringLiteral("code"),
            QString::number(MaxValidity) },
        { QStringLiteral("flash"), QStringLiteral("Send as a flash message.") },
        { QStringLiteral("many"),
            QStringLiteral("Queue a text that becomes more than %1 messages per recipient.")
                .arg(PieceLimit::MaxWithoutMany) },
        { QStringLiteral("at"), QStringLiteral("Send once at this time, \"YYYY-MM-DD HH:MM\"."),
            QStringLiteral("time") },
        { QStringLiteral("operator"),
            QStringLiteral("The operator the message is saved for (default: %1).").arg(Schema::SuperUserName),
            QStringLiteral("name") },
        { QStringLiteral("status"), QStringLiteral("Print where message ID stands, as JSON lines."),
            QStringLiteral("id") },
    });
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return Queued;
    }

    // Everything about the input is checked before the database is touched.
    const QueueClient::ToolFolder folder = QueueClient::toolFolder(parser);
    if (!folder.error.isEmpty())
        return fail(folder.error);
    const bool status = parser.isSet(QStringLiteral("status"));
    const QStringList positional = parser.positionalArguments();
    // Reading from standard input needs "-" as the only positional argument. Anything else
    // positional is refused just after.
    const bool fromStdin = positional == QStringList { QStringLiteral("-") };
    if (!positional.isEmpty() && !fromStdin)
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(positional.first()));

    MessageStore::NewMessage message;
    RecipientInput input;
    QString operatorName = Schema::SuperUserName;
    if (!status) {
        message.sort = Queue;
        message.text = parser.value(QStringLiteral("text"));
        // A text that is only whitespace counts as empty.
        if (!parser.isSet(QStringLiteral("text")) || message.text.trimmed().isEmpty())
            return fail(QStringLiteral("--text is empty"));
        if (const QString problem = MessageContent { false, message.text, {} }.problem(); !problem.isEmpty())
            return fail(QStringLiteral("--text cannot be queued: %1").arg(problem));
        if (parser.isSet(QStringLiteral("at"))) {
            const QString at = parser.value(QStringLiteral("at"));
            // The pattern requires zero-padded fields, such as 09:05 and not 9:05.
            message.timing = QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!message.timing.isValid())
                return fail(QStringLiteral("--at must be a time \"YYYY-MM-DD HH:MM\", not \"%1\"").arg(at));
            if (const TimedSend::Problem problem = TimedSend::check(message.timing, Clock::now());
                problem != TimedSend::Problem::None)
                return fail(QStringLiteral("--at \"%1\": %2").arg(at, TimedSend::text(problem)));
            // Stored as the editor stores a message sent once at a set time: it waits in the
            // pending folder until the scheduler queues it, and goes out urgent.
            message.sort = Pending;
            message.readState = TimedOnce;
            message.priority = Urgent;
        }
        // An explicit --priority overrides the Urgent set by --at, because it is applied
        // afterwards.
        if (parser.isSet(QStringLiteral("priority"))) {
            const std::optional<int> p = priorityNamed(parser.value(QStringLiteral("priority")));
            if (!p)
                return fail(QStringLiteral("--priority must be 普通, 加急 or 紧急, not \"%1\"")
                                .arg(parser.value(QStringLiteral("priority"))));
            message.priority = *p;
        }
        // --validity has MaxValidity as its default value, so this parse also succeeds when the
        // option is not given.
        const std::optional<int> validity
            = ToolInput::integer(parser.value(QStringLiteral("validity")), 0, MaxValidity);
        if (!validity)
            return fail(QStringLiteral("--validity must be a code from 0 to %1").arg(MaxValidity));
        message.validity = *validity;
        message.flash = parser.isSet(QStringLiteral("flash"));
        if (parser.isSet(QStringLiteral("operator")))
            operatorName = parser.value(QStringLiteral("operator")).trimmed();

        const QStringList to = parser.values(QStringLiteral("to"));
        const bool fromFile = parser.isSet(QStringLiteral("from-file"));
        // Exactly one recipient source must be used: --to together with "-" sums to 2 and is
        // refused, and no source sums to 0.
        if (int(!to.isEmpty()) + int(fromFile) + int(fromStdin) != 1)
            return fail(QStringLiteral("give the recipients one way: --to NUMBER..., --from-file FILE or -"));
        // Each --to number is checked, stored and fed through readRecipients, so repeats are
        // counted the same way as file lines.
        if (!to.isEmpty()) {
            QByteArray lines;
            for (const QString &n : to) {
                if (PhoneNumber::stored(n).isEmpty())
                    return fail(QStringLiteral("--to \"%1\" is no valid number (号码无效)").arg(n));
                lines += PhoneNumber::stored(n).toUtf8() + '\n';
            }
            input = readRecipients(lines);
        } else {
            QFile file;
            if (fromFile)
                file.setFileName(parser.value(QStringLiteral("from-file")));
            // Without --from-file, "-" was given, so the file wraps standard input.
            const bool opened = fromFile ? file.open(QIODevice::ReadOnly) : file.open(stdin, QIODevice::ReadOnly);
            if (!opened)
                return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
            input = readRecipients(file.readAll());
            // A read error after readAll makes the whole input unusable, even if some recipients
            // were parsed.
            if (file.error() != QFileDevice::NoError)
                return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        }
        // An invalid number anywhere stops the run before anything is written.
        if (input.invalidLine > 0)
            return fail(QStringLiteral("line %1: \"%2\" is no valid number (号码无效); nothing was queued")
                            .arg(input.invalidLine)
                            .arg(input.invalidNumber));
        // This tells the case where every line was dropped for a long name apart from input that
        // held no numbers at all.
        if (input.recipients.isEmpty() && input.nameTooLong > 0)
            return fail(QStringLiteral("no valid recipient number was given (%1 line(s) skipped for a name longer "
                                       "than %2 characters)")
                            .arg(input.nameTooLong)
                            .arg(Schema::RecipientNameChars));
        if (input.recipients.isEmpty())
            return fail(QStringLiteral("no valid recipient number was given"));
        // An empty refusal means the piece count is allowed, with or without --many.
        if (const QString refusal = PieceLimit::refusal(
                piecesPerRecipient(message.text, input.recipients), parser.isSet(QStringLiteral("many")));
            !refusal.isEmpty())
            return fail(refusal);
    } else if (parser.isSet(QStringLiteral("text")) || parser.isSet(QStringLiteral("to"))
        || parser.isSet(QStringLiteral("from-file")) || fromStdin) {
        // --status only reports, so any message or recipient input alongside it is refused.
        return fail(QStringLiteral("--status takes no message to queue"));
    }

    // The database is opened only after all input checks have passed. An Unavailable problem maps
    // to status 3, and any other to status 2.
    const QueueClient::Opened opened = QueueClient::openForTool(folder, Connection);
    if (opened.problem != QueueClient::Problem::None)
        return fail(opened.error, opened.problem == QueueClient::Problem::Unavailable ? StoreUnavailable : BadInput);
    if (status)
        return printStatus(opened.db, parser.value(QStringLiteral("status")));

    // The operator is looked up by the trimmed name, or by the super user's name when --operator
    // is not given.
    const std::optional<qint64> userId = QueueClient::operatorId(opened.db, operatorName);
    if (!userId)
        return fail(QStringLiteral("there is no operator named \"%1\"").arg(operatorName));
    if (!maySend(opened.db, *userId))
        return fail(QStringLiteral("the operator \"%1\" has no right to send messages (%2)")
                        .arg(operatorName, OperatorRights::caption(Right::Send_Snote_OR)));
    message.userId = *userId;
    message.userName = operatorName;

    MessageStore store(opened.db);
    // A negative ID means nothing was inserted. A non-empty repeatedNumber marks duplicate input
    // (status 2); any other failure is the store's (status 3).
    const qint64 id = store.insertMessage(message, input.recipients);
    if (id < 0 && !store.repeatedNumber().isEmpty())
        return fail(QStringLiteral("nothing was queued: %1 is given twice").arg(store.repeatedNumber()));
    if (id < 0)
        return fail(QStringLiteral("nothing was queued: %1 (%2)")
                        .arg(StoreFailure::describe(store.lastSqlError()), store.lastError()),
            StoreUnavailable);
    // The notes about skipped and repeated lines are written only once the message is queued.
    if (input.nameTooLong > 0)
        note(QStringLiteral("skipped %1 line(s) whose name is longer than %2 characters (the first: line %3)")
                 .arg(input.nameTooLong)
                 .arg(Schema::RecipientNameChars)
                 .arg(input.firstNameTooLongLine));
    if (input.repeated > 0)
        note(QStringLiteral("queued %1 repeated number(s) once").arg(input.repeated));
    // Standard output gets only the new ID, so a script can capture it directly.
    out(QString::number(id));
    return Queued;
}
