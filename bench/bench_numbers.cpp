// Number location: 100,000 look-ups of random mobile numbers in the reference data
// (target: under 1 s), and the data's counts.
// Usage: bench_numbers [Communicate.dll]

#include "core/numbers/NumberLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <ctime>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir(QStringLiteral(SMS_DATA_BUILD_DIR)).filePath(NumberLocator::FileName);
    QTextStream out(stdout);

    constexpr int Lookups = 100000;
    QRandomGenerator random(13); // the same numbers every run
    QStringList numbers;
    numbers.reserve(Lookups);
    for (int i = 0; i < Lookups; ++i)
        numbers << QStringLiteral("1%1").arg(random.bounded(3000000000LL, 10000000000LL));

    QElapsedTimer timer;
    timer.start();
    NumberLocator locator;
    if (!locator.open(path)) {
        out << "bench_numbers: " << locator.error() << "\n";
        return 1;
    }
    const qint64 openMs = timer.elapsed();
    const NumberLocator::Counts counts = locator.counts();

    timer.restart();
    const std::clock_t cpuStart = std::clock();
    int found = 0;
    for (const QString &number : std::as_const(numbers))
        found += locator.byNumber(number).status == NumberLocator::Status::Found ? 1 : 0;
    const qint64 lookupNs = timer.nsecsElapsed();
    // On a shared machine the wall time includes waiting for a core; the processor time does not.
    const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;

    out << "data: " << counts.segments << " segments, " << counts.cities << " cities, " << counts.areaCodes
        << " area codes\n";
    out << "open: " << openMs << " ms\n";
    out << Lookups << " random look-ups: " << QString::number(double(lookupNs) / 1e6, 'f', 1) << " ms ("
        << QString::number(double(lookupNs) / Lookups / 1e3, 'f', 2) << " us each), " << found
        << " found (target: under 1000 ms)\n";
    out << "processor time of the look-ups: " << QString::number(cpuMs, 'f', 1) << " ms\n";
    return 0;
}
