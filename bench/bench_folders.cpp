// Folder loading and sorting: time to load and show the inbox and the sent folder (each sent
// message with three recipients) at 10,000, 100,000 and 1,000,000 messages, then every column sort
// of both folders as a header click does it (sort and paint), first newest or largest first, then
// the other way. At the largest size also how the window answers to scrolling and selecting.
// Prints figures; asserts nothing.
//
//   bench_folders [max-messages] [--keep DIR]     (default 1000000)
//
// With --keep the filled databases are kept in DIR and used again by the next run, so that a
// change can be measured without filling a million messages each time.
#include "core/store/Database.h"
#include "core/store/FolderModel.h"
#include "core/store/MessageStore.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MessageListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaEnum>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of this program, in ms: on a busy machine the wall time also counts the waits
// for a processor.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

struct Figure
{
    double wall = 0;
    double cpu = 0;
};

void fill(QSqlDatabase db, int count)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    db.transaction();
    QSqlQuery note(db);
    note.prepare(
        QStringLiteral("INSERT INTO SJNote (Info_Sort, Info_Read_State, Info_Del_State, Send_Info, SA_DateTime,"
                       " Send_Oder, YX_Days, Free_Info, SEND_WF, SEND_YF, SEND_Err, User_ID, User_Name)"
                       " VALUES (?, ?, 0, ?, ?, ?, 15, 0, ?, ?, ?, 1, '系统管理员')"));
    QSqlQuery number(db);
    number.prepare(QStringLiteral("INSERT INTO NUM_INFO (NO_Relation, NO_Type, Client_Name, HandSet_NO, Kidney_SMS,"
                                  " SMS_State) VALUES (?, 3, ?, ?, '', ?)"));
    const QDateTime base(QDate(2004, 1, 1), QTime(0, 0));
    const QString text = QStringLiteral("您好，这是一条用于测试文件夹载入速度的短信，内容长度与平常的短信相近。");
    for (int i = 0; i < count; ++i) {
        for (int sort : { 1, 4 }) {
            note.bindValue(0, sort);
            note.bindValue(1, sort == 1 ? 1 + i % 3 : 4);
            note.bindValue(2, text);
            note.bindValue(3, base.addSecs(qint64(i) * 37).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            note.bindValue(4, 1 + i % 3);
            note.bindValue(5, sort == 1 ? 0 : 1);
            note.bindValue(6, sort == 1 ? 0 : 2);
            note.bindValue(7, 0);
            note.exec();
            const qint64 id = note.lastInsertId().toLongLong();
            const int numbers = sort == 1 ? 1 : 3;
            for (int n = 0; n < numbers; ++n) {
                number.bindValue(0, id);
                number.bindValue(1, n == 0 && i % 2 ? QStringLiteral("客户%1").arg(i) : QString());
                number.bindValue(2, QStringLiteral("139%1").arg(i * 3 + n, 8, 10, QLatin1Char('0')));
                number.bindValue(3, sort == 1 ? 0 : 2);
                number.exec();
            }
        }
    }
    db.commit();
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// Loads the folder into the list window and paints it once: what the operator waits for.
double loadAndShow(FolderModel &model, MessageListView &view, int folder, const ListFilter &filter = ListFilter::none())
{
    QElapsedTimer t;
    t.start();
    model.load(folder, filter);
    view.prepareColumns();
    view.selectSingleRow(0);
    view.viewport()->repaint();
    return ms(t);
}

// One header click: sort, keep the current row in sight, paint.
Figure sortAndShow(FolderModel &model, MessageListView &view, int section, Qt::SortOrder order)
{
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    model.sort(section, order);
    view.scrollTo(view.currentIndex());
    view.viewport()->repaint();
    return { ms(t), cpuMs() - cpu };
}

void printSorts(FolderModel &model, MessageListView &view, int count, const char *folderName)
{
    const QMetaEnum columns = QMetaEnum::fromType<FolderModel::Column>();
    for (int section = 0; section < model.columnCount(); ++section) {
        const Figure down = sortAndShow(model, view, section, Qt::DescendingOrder);
        const Figure up = sortAndShow(model, view, section, Qt::AscendingOrder);
        std::printf("%-10d %-8s %-16s %10.1f %10.1f %10.1f %10.1f%s\n", count, folderName,
            columns.valueToKey(model.columnKind(section)), down.wall, down.cpu, up.wall, up.cpu,
            qMax(down.wall, up.wall) >= 500.0 ? "   over 0.5 s" : "");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int maximum = 1000000;
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
        else
            maximum = args.at(i).toInt();
    }
    if (!keep.isEmpty())
        QDir().mkpath(keep);

    for (int count : { 10000, 100000, 1000000 }) {
        if (count > maximum)
            break;
        QTemporaryDir temporary;
        const QString file = keep.isEmpty() ? QDir(temporary.path()).filePath(Database::FileName)
                                            : QDir(keep).filePath(QStringLiteral("folders%1.mdb").arg(count));
        const bool filled = QFileInfo::exists(file);
        const QString connection = QStringLiteral("bench%1").arg(count);
        // Opening a kept database of an older version upgrades it.
        QElapsedTimer openTimer;
        openTimer.start();
        QSqlDatabase db = Database::open(file, nullptr, connection);
        const double openSeconds = ms(openTimer) / 1000.0;
        QElapsedTimer fillTimer;
        fillTimer.start();
        if (!filled)
            fill(db, count);
        const double fillSeconds = ms(fillTimer) / 1000.0;
        {
            ListSmsModel model(db);
            MessageListView view;
            view.setListModel(&model);
            view.resize(1000, 600);
            view.show();
            QCoreApplication::processEvents();
            std::printf("\n%-10s %-8s %12s %12s %12s %12s\n", "messages", "folder", "load+show ms", "rows read",
                "fill s", "open s");
            for (int folder : { 1, 4 }) {
                const double first = loadAndShow(model, view, folder);
                const double again = loadAndShow(model, view, folder);
                std::printf("%-10d %-8s %12.1f %12d %12.1f %12.1f   (again: %.1f ms)\n", count,
                    folder == 1 ? "inbox" : "sent", first, model.cachedRows(), fillSeconds, openSeconds, again);
            }
            std::printf("%-10s %-8s %-16s %10s %10s %10s %10s\n", "messages", "folder", "sort by", "desc ms",
                "(cpu ms)", "asc ms", "(cpu ms)");
            for (int folder : { 1, 4 }) {
                loadAndShow(model, view, folder);
                printSorts(model, view, count, folder == 1 ? "inbox" : "sent");
                std::fflush(stdout);
            }
            if (count == 1000000 || count == maximum) {
                // How the window answers: jump to the middle, to the end, select everything.
                QElapsedTimer t;
                t.start();
                view.scrollTo(model.index(model.rowCount() / 2, 0));
                view.viewport()->repaint();
                std::printf("  scroll to the middle and paint: %.1f ms\n", ms(t));
                t.restart();
                view.scrollToBottom();
                view.viewport()->repaint();
                std::printf("  scroll to the end and paint:    %.1f ms\n", ms(t));
                t.restart();
                view.selectAll();
                view.invertSelection();
                std::printf("  select all, invert:             %.1f ms\n", ms(t));
                t.restart();
                view.selectionModel()->select(QItemSelection(model.index(10, 0), model.index(5000, 0)),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                view.setCurrentIndex(model.index(20, 0));
                const Figure selected
                    = sortAndShow(model, view, model.sectionOf(FolderModel::PartyColumn), Qt::DescendingOrder);
                std::printf("  sort by recipients with 4,991 rows selected: %.1f ms (cpu %.1f ms)\n", selected.wall,
                    selected.cpu);
                // An ordinary operator sees only the messages of his own (here all of them).
                const double own = loadAndShow(model, view, 4, ListFilter::forOperator(1));
                const Figure byTime
                    = sortAndShow(model, view, model.sectionOf(FolderModel::TimeColumn), Qt::AscendingOrder);
                std::printf("  operator's own sent folder: load+show %.1f ms, sort by time %.1f ms (cpu %.1f ms)\n",
                    own, byTime.wall, byTime.cpu);
                // A folder command on 10,000 selected rows: the table, then the list.
                loadAndShow(model, view, 1);
                QList<qint64> ids;
                for (int r = 0; r < 10000 && r < model.rowCount(); ++r)
                    ids.append(model.idAt(r));
                MessageStore store(db);
                t.restart();
                const MessageStore::Changed deleted = store.markDeleted(ids, 1, QStringLiteral("bench"));
                const double tableMs = ms(t);
                t.restart();
                const int place = model.lastRowOf(ids);
                model.removeIds(deleted.value_or(QList<qint64>()));
                view.viewport()->repaint();
                std::printf("  delete 10,000 selected inbox rows: table %.1f ms, list %.1f ms (place %d)\n", tableMs,
                    ms(t), place);
                t.restart();
                store.restore(ids);
                std::printf("  restore them:                      table %.1f ms\n", ms(t));
            }
            std::fflush(stdout);
        }
        db = QSqlDatabase();
        Database::close(connection);
    }
    return 0;
}
