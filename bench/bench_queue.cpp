// morvica-queue run as a program, as a cron job runs it: one message to 100,000 recipients from a
// file into a data folder's queue. Prints the whole run's time, start-up and file reading included.
#include "core/store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Takes the recipient count from the first argument, or 100,000 without one; an argument that
    // is not a number gives 0.
    const int recipients = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    {
        // The handle exists only inside this block, so no copy of it is left when the "bench"
        // connection is closed below, and this process holds no connection while morvica-queue
        // uses the file.
        QString error;
        QSqlDatabase db = Database::open(dir.filePath(Database::FileName), &error, QStringLiteral("bench"));
        if (!db.isOpen()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    Database::close(QStringLiteral("bench"));

    QFile list(dir.filePath(QStringLiteral("recipients.txt")));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    // Each line is a prefix taken in turn, the index padded to eight digits, a comma and a name: i
    // = 7 gives "13300000007,客户7".
    static const char *const prefixes[] = { "130", "133", "135", "139", "106", "020" };
    for (int i = 0; i < recipients; ++i)
        list.write(QStringLiteral("%1%2,客户%3\n")
                       .arg(QLatin1String(prefixes[i % 6]))
                       .arg(i, 8, 10, QLatin1Char('0'))
                       .arg(i)
                       .toUtf8());
    list.close();

    QProcess p;
    QElapsedTimer t;
    // The timer starts before the process does, so the child's start-up and its reading of the
    // file are part of the figure.
    t.start();
    p.start(QStringLiteral(QUEUE_PROGRAM),
        { QStringLiteral("--home"), dir.path(), QStringLiteral("--text"), QStringLiteral("您的订单已发货。"),
            QStringLiteral("--from-file"), list.fileName() });
    // Waits at most 120 s; a timeout or a non-zero exit code ends the bench with the child's error
    // output.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "morvica-queue failed: %s\n", p.readAllStandardError().constData());
        return 1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("morvica-queue: %d recipients from a file queued in %.0f ms (target: under 2000 ms)\n", recipients, ms);
    return 0;
}
