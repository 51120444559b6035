// morvica-headless: the program's sending and receiving without windows, on a data folder: connects
// every device of JointEquipment.DAT, sends the queue, files received messages (with the automatic
// reply when it is on). For unattended machines and for the crash test in bench/kill_test.sh.
//   morvica-headless --home DIR [--queue-recipients N] [--exit-when-done] [--quiet]
#include "core/contacts/ContactTables.h"
#include "core/devices/SendingEngine.h"
#include "core/shell/Startup.h"
#include "core/store/MessageStore.h"
#include "core/store/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send the queue and receive messages without windows."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("home"), QStringLiteral("Data folder."), QStringLiteral("dir") },
        { QStringLiteral("queue-recipients"), QStringLiteral("First queue one message to N numbers of mixed networks."),
            QStringLiteral("n") },
        { QStringLiteral("exit-when-done"), QStringLiteral("Exit once the queue is empty and no device is sending.") },
        { QStringLiteral("quiet"), QStringLiteral("Print only errors.") },
        { QStringLiteral("seed-demo"),
            QStringLiteral("Add a few contacts and a queued message for a demonstration, then exit.") },
    });
    parser.process(app);

    Startup startup(QCoreApplication::arguments());
    if (startup.run() != Startup::Outcome::Ready) {
        std::fprintf(stderr, "morvica-headless: %s\n", qPrintable(startup.message()));
        return 2;
    }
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

    if (parser.isSet(QStringLiteral("queue-recipients"))) {
        const int count = parser.value(QStringLiteral("queue-recipients")).toInt();
        static const char *const prefixes[] = { "1391", "1301", "1331", "0755" };
        QList<MessageStore::Recipient> recipients;
        for (int i = 0; i < count; ++i)
            recipients.append({ QStringLiteral("客户%1").arg(i),
                QStringLiteral("%1%2").arg(QLatin1String(prefixes[i % 4])).arg(i, 7, 10, QLatin1Char('0')), {} });
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("#N#：本周六店庆，全场八折。");
        if (MessageStore(db).insertMessage(m, recipients) < 0) {
            std::fprintf(stderr, "morvica-headless: cannot queue the message\n");
            return 2;
        }
    }

    // The same engine as the windowed program's, on the same data folder.
    SendingEngine engine(db, &startup.settings(), startup.folder());
    if (!quiet) {
        auto print = [](const QString &text) {
            std::printf("%s\n", qPrintable(text));
            std::fflush(stdout);
        };
        QObject::connect(&engine, &SendingEngine::statusText, &app, print);
        QObject::connect(&engine, &SendingEngine::folderStatusText, &app,
            [print](MessageCodes::InfoSort, const QString &text) { print(text); });
    }
    if (parser.isSet(QStringLiteral("exit-when-done"))) {
        QObject::connect(&engine, &SendingEngine::idle, &app, [&engine] {
            engine.stop();
            QCoreApplication::quit();
        });
    }
    engine.start();
    // Without windows nobody would connect them by hand: every device is connected.
    if (engine.devices().connectedCount() == 0)
        engine.devices().connectAll();

    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    const int rc = QCoreApplication::exec();
    engine.stop();
    return rc;
}
