// The editor's number generator: N candidates (1,000,000 unless given; 10,000,000 is the most a
// range may hold) generated through a digit filter into the recipient list that the editor's
// sorted view shows, then the "44" filter run over the result. Prints the time of each step, the
// process's peak memory after it (VmHWM) and the total. The peak after "generate" is the
// generator's own; the steps after it add the list's rows and the view.
#include "core/compose/RecipientList.h"
#include "core/numbers/NumberFilter.h"
#include "core/numbers/NumberGenerator.h"
#include "gui/compose/RecipientSortModel.h"
#include "gui/numbers/Frm_Create_Number.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTableView>
#include <cstdio>
#include <cstring>

namespace {

// The process's peak resident memory so far in MB, from /proc/self/status; -1 where there is none.
long long peakMegabytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kilobytes = std::atoll(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;

    RecipientList list;
    // A list that already holds some of the numbers, as the editor's often does.
    for (int i = 0; i < 1000; ++i)
        list.addTyped(QString::number(13900000000LL + i * 997), QString());
    RecipientSortModel sorted;
    sorted.setSourceModel(&list);
    QTableView view;
    view.setModel(&sorted);
    // As the editor's list: sortable by a click on a column.
    view.setSortingEnabled(true);
    view.sortByColumn(-1, Qt::AscendingOrder);
    if (qEnvironmentVariableIsSet("BENCH_NO_VIEW"))
        view.setModel(nullptr);
    if (qEnvironmentVariableIsSet("BENCH_NO_PROXY"))
        sorted.setSourceModel(nullptr);
    view.resize(900, 600);
    view.show();
    QApplication::processEvents();

    NumberGenerator::Params params;
    params.start = QStringLiteral("13900000000");
    params.end = QString::number(13900000000LL + count - 1);
    params.filter.set(DigitFilter::Thousands, 9, false);

    QElapsedTimer total;
    total.start();
    QElapsedTimer t;
    t.start();
    const auto report = [&t](const char *what) {
        std::printf("%-44s %8lld ms   peak %6lld MB\n", what, static_cast<long long>(t.elapsed()), peakMegabytes());
        t.restart();
    };

    QSet<qint64> present;
    for (const RecipientList::Row &row : list.rows()) {
        if (const std::optional<qint64> value = NumberGenerator::valueOf(row.number))
            present.insert(*value);
    }
    report("snapshot of the list's numbers");
    NumberGenerator::Numbers generated
        = NumberGenerator::generate(params, [&present](qint64 n) { return present.contains(n); });
    const qsizetype generatedCount = generated.size();
    report("generate and filter by digits");
    // As the window hands them over.
    QList<RecipientList::Row> rows = Frm_Create_Number::rowsOf(std::move(generated));
    report("rows for the list");
    const int added = list.append(std::move(rows));
    report("append to the list (model and sorted view)");
    QApplication::processEvents();
    view.repaint();
    report("paint the view");

    QStringList all;
    all.reserve(list.count());
    for (const RecipientList::Row &row : list.rows())
        all.append(row.number);
    const QList<int> remove = NumberFilter({ QStringLiteral("44") }).rowsToRemove(all);
    report("filter \"44\": find the rows");
    list.remove(remove);
    QApplication::processEvents();
    report("filter \"44\": remove them");
    const qint64 elapsed = total.elapsed();

    std::printf("candidates: %lld, generated: %lld, added: %d, removed by the filter: %lld, left: %d\n",
        static_cast<long long>(count), static_cast<long long>(generatedCount), added,
        static_cast<long long>(remove.size()), list.count());
    std::printf("%-44s %8lld ms   peak %6lld MB\n", "total (generate, show, filter)", static_cast<long long>(elapsed),
        peakMegabytes());
    return 0;
}
