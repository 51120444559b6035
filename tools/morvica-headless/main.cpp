// morvica-headless: the program's sending and receiving without windows, on a data folder: connects
// every device of JointEquipment.DAT, sends the queue, files received messages (with the automatic
// reply when it is on). For unattended machines and for the crash test in bench/kill_test.sh.
//   morvica-headless --home DIR [--queue-recipients N] [--exit-when-done] [--quiet]
// Exit codes: 0 done (or stopped by SIGTERM/SIGINT; results the database did not take are in the
// journal of results), 1 results of devices could be recorded neither in the database nor the journal,
// 2 wrong input or a data folder that cannot be used, 3 no device configured or every device gave
// up while messages were still queued.
#include "core/base/BuildConfig.h"
#include "core/base/Clock.h"
#include "core/contacts/ContactTables.h"
#include "core/devices/DeviceList.h"
#include "core/devices/SendingEngine.h"
#include "core/shell/OperatorTable.h"
#include "core/shell/Startup.h"
#include "core/shell/StopSignals.h"
#include "core/store/MessageStore.h"
#include "core/store/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

enum ExitCode { Done = 0, NotRecorded = 1, BadInput = 2, NoDevice = 3 };

constexpr qint64 MaxRecipients = 1000000;
// With --exit-when-done, a database that refuses writes this long ends the run (exit 1) instead
// of waiting for ever.
constexpr qint64 StoreGiveUpSeconds = 300;

int fail(int code, const QString &line)
{
    std::fprintf(stderr, "morvica-headless: %s\n", qPrintable(line));
    return code;
}

// Arguments reach the program as bytes; one that is not UTF-8 would be read as something else.
int firstArgumentNotUtf8(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))));
        if (utf8.hasError())
            return i;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int bad = firstArgumentNotUtf8(argc, argv))
        return fail(BadInput, QStringLiteral("argument %1 is not valid UTF-8").arg(bad));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send the queue and receive messages without windows."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("home"), QStringLiteral("Data folder."), QStringLiteral("dir") },
        { QStringLiteral("queue-recipients"), QStringLiteral("First queue one message to N numbers of mixed networks."),
            QStringLiteral("n") },
        { QStringLiteral("exit-when-done"), QStringLiteral("Exit once the queue is empty and no device is sending.") },
        { QStringLiteral("quiet"), QStringLiteral("Print only errors.") },
        { QStringLiteral("seed-demo"),
            QStringLiteral("Add a few contacts and a queued message for a demonstration, then exit.") },
    });
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(BadInput, parser.errorText());
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Done);
    if (!parser.positionalArguments().isEmpty())
        return fail(BadInput, QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (parser.isSet(QStringLiteral("home")) && parser.value(QStringLiteral("home")).trimmed().isEmpty())
        return fail(BadInput, QStringLiteral("--home needs a folder"));
    qint64 recipientCount = 0;
    if (parser.isSet(QStringLiteral("queue-recipients"))) {
        bool ok = false;
        recipientCount = parser.value(QStringLiteral("queue-recipients")).toLongLong(&ok);
        if (!ok || recipientCount < 1 || recipientCount > MaxRecipients)
            return fail(BadInput,
                QStringLiteral("--queue-recipients must be a whole number from 1 to %1, not \"%2\"")
                    .arg(MaxRecipients)
                    .arg(parser.value(QStringLiteral("queue-recipients"))));
    }

    Startup startup(QCoreApplication::arguments(), ConnectionRole::Engine);
    if (startup.run() != Startup::Outcome::Ready)
        return fail(BadInput, startup.message());
    QSqlDatabase db = startup.database();
    const bool quiet = parser.isSet(QStringLiteral("quiet"));

    if (parser.isSet(QStringLiteral("seed-demo"))) {
        ContactTables contacts(db);
        const qint64 customers = contacts.addDirectory(ContactTables::RootId, QStringLiteral("客户"), 1);
        const struct
        {
            const char *name, *tel;
        } people[] = {
            { "张三", "13912345678" },
            { "李四", "13012345678" },
            { "王小明", "13312345678" },
            { "欧阳娜", "13812345678" },
            { "赵六", "13512345678" },
        };
        QList<MessageStore::Recipient> recipients;
        for (const auto &p : people) {
            const QString name = QString::fromUtf8(p.name);
            QVariantMap fields { { QStringLiteral("UNIT_Relative"), customers }, { QStringLiteral("Link_men"), name },
                { QStringLiteral("Link_View"), name }, { QStringLiteral("Link_Tel"), QLatin1String(p.tel) },
                { QStringLiteral("User_ID"), 1 } };
            ContactTables::fillInitials(fields, startup.pinyin());
            contacts.addContact(fields);
            recipients.append({ name, QLatin1String(p.tel), {} });
        }
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("#N#您好！本周六店庆，全场八折，欢迎光临。");
        m.userId = 1;
        m.userName = Schema::SuperUserName;
        return MessageStore(db).insertMessage(m, recipients) > 0 ? 0 : 2;
    }

    if (recipientCount > 0) {
        static const char *const prefixes[] = { "1391", "1301", "1331", "0755" };
        QList<MessageStore::Recipient> recipients;
        recipients.reserve(recipientCount);
        for (qint64 i = 0; i < recipientCount; ++i)
            recipients.append({ QStringLiteral("客户%1").arg(i),
                QStringLiteral("%1%2").arg(QLatin1String(prefixes[i % 4])).arg(i, 7, 10, QLatin1Char('0')), {} });
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("#N#：本周六店庆，全场八折。");
        if (MessageStore(db).insertMessage(m, recipients) < 0)
            return fail(BadInput, QStringLiteral("cannot queue the message"));
    }

    // The same engine as the windowed program's, on the same data folder.
    SendingEngine engine(db, &startup.settings(), startup.folder());
    if (!startup.station().isEmpty())
        engine.setWorkstation(startup.station(), startup.leaseSeconds());
    auto print = [](const QString &text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    };
    if (!quiet) {
        QObject::connect(&engine, &SendingEngine::statusText, &app, print);
        QObject::connect(&engine, &SendingEngine::folderStatusText, &app,
            [print](MessageCodes::InfoSort, const QString &text) { print(text); });
    } else {
        // Even quiet, a database that refuses writes is worth a line: sending stops until it is back.
        QObject::connect(
            &engine, &SendingEngine::storeStatusChanged, &app, [print](bool, const QString &text) { print(text); });
    }

    // Every way to end goes through the engine's shutdown: numbers with devices are answered and
    // recorded first. The exit code is the first reason given.
    int exitCode = Done;
    auto stop = [&](int code, const QString &line) {
        if (engine.isShuttingDown())
            return;
        exitCode = code;
        if (!line.isEmpty())
            fail(code, line);
        engine.beginShutdown();
    };
    QObject::connect(
        &engine, &SendingEngine::shutdownComplete, &app,
        [&](bool allRecorded) {
            if (!allRecorded) {
                fail(NotRecorded,
                    QStringLiteral("the results of some messages could be written neither to the database nor"
                                   " to the journal of results; they are sent again at the next start"));
                exitCode = NotRecorded;
            }
            QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&](int) { stop(Done, QString()); });

    const bool exitWhenDone = parser.isSet(QStringLiteral("exit-when-done"));
    // Nobody logs in here: what the scheduler queues (daily runs, memo notices, greetings) and the
    // automatic replies are filed under the system administrator, whose folders hold everything.
    if (const std::optional<OperatorTable::Operator> admin = OperatorTable(db).byId(OperatorTable::SuperUserId))
        engine.setOperator(admin->id, admin->name);
    engine.start();
    if (engine.devices().total() == 0 && exitWhenDone)
        return fail(NoDevice, QStringLiteral("no device is configured in %1").arg(DeviceList::FileName));
    // Without windows nobody would connect them by hand: every device is connected.
    if (engine.devices().connectedCount() == 0)
        engine.devices().connectAll();

    QTimer watch;
    if (exitWhenDone) {
        QObject::connect(&engine, &SendingEngine::idle, &app, [&] { stop(Done, QString()); });
        // Once a second: a run that cannot get further ends instead of waiting for ever.
        watch.setInterval(1000);
        QObject::connect(&watch, &QTimer::timeout, &app, [&] {
            if (!engine.devices().anyDeviceAlive())
                stop(NoDevice,
                    QStringLiteral("every device has given up; %1 messages are still queued").arg(engine.queueCount()));
            const QDateTime since = engine.storeUnwritableSince();
            if (since.isValid() && since.secsTo(Clock::now()) >= StoreGiveUpSeconds)
                stop(NotRecorded,
                    QStringLiteral("the database has refused writes for %1 seconds").arg(StoreGiveUpSeconds));
        });
        watch.start();
    }
    return QCoreApplication::exec();
}
