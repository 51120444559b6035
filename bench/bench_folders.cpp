// Folder loading: time to load and show the inbox and the sent folder (each sent message with
// three recipients) at 10,000, 100,000 and 1,000,000 messages, and how the window answers at the
// largest size (scrolling to the middle, sorting). Prints figures; asserts nothing.
//
//   bench_folders [max-messages]     (default 1000000)
#include "core/store/Database.h"
#include "core/store/FolderModel.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MessageListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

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
double loadAndShow(FolderModel &model, MessageListView &view, int folder)
{
    QElapsedTimer t;
    t.start();
    model.load(folder, ListFilter::none());
    view.prepareColumns();
    view.selectSingleRow(0);
    view.viewport()->repaint();
    return ms(t);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int maximum = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    std::printf("%-10s %-8s %12s %12s %12s\n", "messages", "folder", "load+show ms", "rows read", "fill s");
    for (int count : { 10000, 100000, 1000000 }) {
        if (count > maximum)
            break;
        QTemporaryDir dir;
        const QString connection = QStringLiteral("bench%1").arg(count);
        QSqlDatabase db = Database::open(QDir(dir.path()).filePath(Database::FileName), nullptr, connection);
        QElapsedTimer fillTimer;
        fillTimer.start();
        fill(db, count);
        const double fillSeconds = ms(fillTimer) / 1000.0;
        {
            ListSmsModel model(db);
            MessageListView view;
            view.setListModel(&model);
            view.resize(1000, 600);
            view.show();
            QCoreApplication::processEvents();
            for (int folder : { 1, 4 }) {
                const double first = loadAndShow(model, view, folder);
                const double again = loadAndShow(model, view, folder);
                std::printf("%-10d %-8s %12.1f %12d %12.1f   (again: %.1f ms)\n", count, folder == 1 ? "inbox" : "sent",
                    first, model.cachedRows(), fillSeconds, again);
            }
            if (count == 1000000 || count == maximum) {
                // How the window answers: jump to the middle, to the end, sort by two columns.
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
                model.sort(model.sectionOf(FolderModel::TimeColumn), Qt::AscendingOrder);
                view.viewport()->repaint();
                std::printf("  sort by time and paint:         %.1f ms\n", ms(t));
                t.restart();
                model.sort(model.sectionOf(FolderModel::RatioColumn), Qt::DescendingOrder);
                view.viewport()->repaint();
                std::printf("  sort by ratio and paint:        %.1f ms\n", ms(t));
                t.restart();
                model.sort(model.sectionOf(FolderModel::PartyColumn), Qt::AscendingOrder);
                view.viewport()->repaint();
                std::printf("  sort by recipients and paint:   %.1f ms\n", ms(t));
                t.restart();
                view.selectAll();
                view.invertSelection();
                std::printf("  select all, invert:             %.1f ms\n", ms(t));
            }
            std::fflush(stdout);
        }
        db = QSqlDatabase();
        Database::close(connection);
    }
    return 0;
}
