// Dispatch cost: one message of 100,000 recipients of mixed networks sent through 16 and through
// 64 in-process drivers on instantly answering ports, ticks driven as fast as possible with the
// dispatcher's one-second work between them; and the cost of 64 connected idle devices with an
// empty queue on real 100 ms timers. Once more with a do-not-send list of 100,000 numbers that
// holds every tenth recipient, which the dispatcher looks up for every number it hands out.
// Then the 16-device run on a PostgreSQL server of its own on this machine (initdb, flushing to disk
// as a real server does), when PostgreSQL is installed, for the figure beside SQLite's.
#include "core/base/SystemSettings.h"
#include "core/devices/SendDispatcher.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/OptOutStore.h"
#include "core/store/SqlTransaction.h"

#include "PgTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::vector<std::unique_ptr<SmsSDK>> connectDrivers(int count, SendDispatcher &dispatcher)
{
    static const char *const networks[]
        = { "所有网络用户", "移动GSM用户", "联通所有用户", "联通GSM用户", "联通CDMA用户" };
    std::vector<std::unique_ptr<SmsSDK>> drivers;
    for (int n = 1; n <= count; ++n) {
        auto port = std::make_unique<ScriptedSerialPort>();
        port->answerInstantly();
        auto sdk = std::make_unique<SmsSDK>(std::move(port));
        sdk->S_SmsC = QStringLiteral("+8613800100500");
        sdk->Send_NET = QString::fromUtf8(networks[n % 5]);
        sdk->setEnabled(true);
        for (int i = 0; i < 100 && (sdk->isStartingUp() || sdk->currentStep() != QString() || i < 10); ++i) {
            if (sdk->isStartingUp())
                sdk->tickStop();
            else
                sdk->tick();
        }
        dispatcher.addDevice(n, sdk.get());
        drivers.push_back(std::move(sdk));
    }
    dispatcher.acceptWork();
    return drivers;
}

// `count` listed numbers, every tenth recipient among them, the rest numbers nobody is sent.
// Returns how many recipients are listed.
int listOptOuts(QSqlDatabase db, const QList<MessageStore::Recipient> &recipients, int count)
{
    SqlTransaction work(db);
    OptOutStore list(db);
    const QDateTime now = QDateTime::currentDateTime();
    int listed = 0;
    for (qsizetype i = 0; i < recipients.size() && listed < count; i += 10, ++listed)
        list.add(recipients[i].number, now, QStringLiteral("TD"), MessageCodes::ByMessage, QString());
    const int recipientsListed = listed;
    for (int i = 0; listed < count; ++i, ++listed)
        list.add(QStringLiteral("150%1").arg(i, 8, 10, QLatin1Char('0')), now, QStringLiteral("TD"),
            MessageCodes::ByMessage, QString());
    work.commit();
    return recipientsListed;
}

// A new, empty database on the benchmark's own PostgreSQL server, for one run.
QSqlDatabase openPostgres(const PgTestServer &server, const QString &connection, QString *error)
{
    const QString name = server.createDatabase(QStringLiteral("bench_"));
    if (name.isEmpty()) {
        *error = QStringLiteral("no database could be created on the server");
        return {};
    }
    return Database::openPostgres(server.settings(name), error, connection);
}

void dispatchRun(int deviceCount, int recipients, int optOuts = 0, const PgTestServer *pg = nullptr)
{
    QTemporaryDir dir;
    QString error;
    const QString connection = QStringLiteral("bench%1").arg(deviceCount);
    {
        QSqlDatabase db = pg ? openPostgres(*pg, connection, &error)
                             : Database::open(dir.filePath(Database::FileName), &error, connection);
        if (!db.isOpen()) {
            std::printf("cannot open the database: %s\n", qPrintable(error));
            return;
        }
        SystemSettings settings(dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
        SendDispatcher dispatcher(db, &settings);
        MessageStore store(db);
        QList<MessageStore::Recipient> list;
        static const char *const prefixes[] = { "139", "130", "133", "135", "0755", "106" };
        for (int i = 0; i < recipients; ++i)
            list.append(
                { QString(), QStringLiteral("%1%2").arg(QLatin1String(prefixes[i % 6])).arg(i, 8, 10, QLatin1Char('0')),
                    QString() });
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        m.text = QStringLiteral("尊敬的#N#，您好！本店新品上市，全场八折，欢迎光临。");
        const qint64 id = store.insertMessage(m, list);
        const int recipientsListed = optOuts > 0 ? listOptOuts(db, list, optOuts) : 0;
        auto drivers = connectDrivers(deviceCount, dispatcher);
        dispatcher.refreshQueueCount();

        qint64 finished = 0;
        QObject::connect(&dispatcher, &SendDispatcher::messageLeftQueue, [&](qint64 mid, int) { finished = mid; });
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        qint64 rounds = 0;
        QElapsedTimer second;
        second.start();
        while (finished != id && rounds < 10000000) {
            for (auto &d : drivers)
                d->tick();
            ++rounds;
            // The program's one-second work, which writes counters and copies the log back.
            if (second.hasExpired(1000)) {
                dispatcher.tick();
                second.restart();
            }
        }
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const QString listed = optOuts > 0 ? QStringLiteral(", do-not-send list of %1 with %2 of the recipients on it")
                                                 .arg(optOuts)
                                                 .arg(recipientsListed)
                                           : QString();
        std::printf(
            "%s, %d devices%s: %d recipients in %.2f s: %.0f recipients/s, %.1f us CPU per recipient (target >= "
            "%d/s)%s\n",
            pg ? "PostgreSQL" : "SQLite", deviceCount, qPrintable(listed), recipients, seconds, recipients / seconds,
            cpu * 1e6 / recipients, pg ? 2000 : 5000, finished == id ? "" : " [NOT FINISHED]");
        drivers.clear();
    }
    Database::close(connection);
}

void idleRun(int deviceCount, int seconds)
{
    QTemporaryDir dir;
    QString error;
    const QString connection = QStringLiteral("idle");
    {
        QSqlDatabase db = Database::open(dir.filePath(Database::FileName), &error, connection);
        SystemSettings settings(dir.filePath(QStringLiteral("SYSTEM_SET.ini")));
        SendDispatcher dispatcher(db, &settings);
        auto drivers = connectDrivers(deviceCount, dispatcher);
        dispatcher.refreshQueueCount();
        const double cpu0 = cpuSeconds();
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec(); // the drivers' own 100 ms timers run
        const double cpu = cpuSeconds() - cpu0;
        std::printf("%d idle devices, real 100 ms ticks for %d s: %.3f s CPU = %.2f%% of one core (target < 5%%)\n",
            deviceCount, seconds, cpu, cpu * 100 / seconds);
        drivers.clear();
    }
    Database::close(connection);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int recipients = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    dispatchRun(16, recipients);
    dispatchRun(64, recipients);
    dispatchRun(16, recipients, 100000);
    idleRun(64, argc > 2 ? QByteArray(argv[2]).toInt() : 10);

    // The program's own process only: the server's CPU is not in the figure per recipient.
    QTemporaryDir pgFolder;
    const PgTestServer pg = PgTestServer::start(pgFolder.filePath(QStringLiteral("pg")), true);
    if (!pg.skip().isEmpty()) {
        std::printf("PostgreSQL: not measured (%s)\n", qPrintable(pg.skip()));
        return 0;
    }
    dispatchRun(16, recipients, 0, &pg);
    pg.stop();
    return 0;
}
