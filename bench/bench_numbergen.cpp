// The editor's number generator at its largest: 1,000,000 candidates generated through a digit
// filter into the recipient list that the editor's sorted view shows, then the "44" filter run
// over the result. Prints the time of each step and the total.
#include "core/compose/RecipientList.h"
#include "core/numbers/NumberFilter.h"
#include "core/numbers/NumberGenerator.h"
#include "gui/compose/RecipientSortModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTableView>
#include <cstdio>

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
        std::printf("%-44s %8lld ms\n", what, static_cast<long long>(t.elapsed()));
        t.restart();
    };

    QSet<QString> present;
    for (const RecipientList::Row &row : list.rows())
        present.insert(row.number);
    report("snapshot of the list's numbers");
    const QStringList generated
        = NumberGenerator::generate(params, [&present](const QString &n) { return present.contains(n); });
    report("generate and filter by digits");
    QList<RecipientList::Row> rows;
    rows.reserve(generated.size());
    for (const QString &number : generated) {
        RecipientList::Row row;
        row.number = number;
        rows.append(std::move(row));
    }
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

    std::printf("candidates: %lld, added: %d, removed by the filter: %lld, left: %d\n", static_cast<long long>(count),
        added, static_cast<long long>(remove.size()), list.count());
    std::printf("%-44s %8lld ms\n", "total (generate, show, filter)", static_cast<long long>(elapsed));
    return 0;
}
