// Column sorts of the folder lists: the order must be exactly what a plain stable sort of the
// shown texts (or numbers) gives, ties keeping the order shown before the click, whatever the
// data holds and whoever wrote it.
#include "core/store/FolderModel.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"
#include "core/store/Schema.h"
#include "core/store/TextOrder.h"

#include "TestDataFolder.h"
#include "TestSql.h"

#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace MessageCodes;
using Column = FolderModel::Column;

namespace {

// Prepares, binds the values to the ? placeholders in order, and returns whether exec succeeded;
// callers wrap it in QVERIFY. A prepare failure shows up as exec returning false.
bool execSql(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// The reference: what a header click must give, computed the plain way from the rows as the
// list shows them.
struct Reference
{
    QSqlDatabase db;
    // A FolderQuery folder code; the Deleted code selects by delete state instead of by Info_Sort.
    int folder = 0;

    // The Deleted folder holds every deleted row, whatever its sort. Other folders hold rows that
    // are not deleted and whose infoSort equals the folder code.
    bool inFolder(const FolderRow &row) const
    {
        return folder == FolderQuery::Deleted ? row.delState == 1 : row.delState == 0 && row.infoSort == folder;
    }

    // Reads the shown rows fresh from the database, so changes made after the list was loaded are
    // seen. Rows that have left the folder stay in the result but sort as missing. Every column
    // except time uses a stable sort of the shown order, so ties keep their place on screen.
    QList<qint64> sorted(const QList<qint64> &shown, Column column, Qt::SortOrder order) const
    {
        FolderQuery query(db);
        QHash<qint64, FolderRow> rows;
        for (const FolderRow &row : query.rows(QVector<qint64>(shown.cbegin(), shown.cend()))) {
            if (inFolder(row))
                rows.insert(row.id, row);
        }
        if (column == Column::TimeColumn)
            return byTime(shown, rows, order);

        // A row the folder no longer holds sorts with an empty text, or 0.
        auto text = [&](qint64 id) -> QString {
            // A row missing from the folder sorts as an empty text, together with empty and NULL
            // values.
            if (!rows.contains(id))
                return QString();
            const FolderRow &row = rows[id];
            // The user column compares the stored user name; the other text columns compare what
            // cellText shows for the row.
            return column == Column::UserColumn ? row.userName : FolderModel::cellText(folder, column, row);
        };
        auto number = [&](qint64 id) -> qint64 {
            if (!rows.contains(id))
                return 0;
            const FolderRow &row = rows[id];
            switch (column) {
            case Column::IconColumn:
                return row.readState;
            case Column::PriorityColumn:
                return row.sendOder;
            case Column::ValidityColumn:
                return row.yxDays;
            case Column::FreeColumn:
                return row.freeInfo;
            case Column::RatioColumn:
                // Percent done, counting failed as done, in integer division; a zero total gives 0
                // instead of dividing by zero. The message set to 9 waiting, 1 sent, 0 failed is
                // expected to show 10%.
                return row.total() == 0 ? 0 : (row.sendYf + row.sendErr) * 100 / row.total();
            default:
                return 0;
            }
        };
        // These three columns compare as QString, that is by UTF-16 code units and
        // case-sensitively; all others compare as numbers.
        const bool textual
            = column == Column::PartyColumn || column == Column::ContentColumn || column == Column::UserColumn;
        QList<qint64> result = shown;
        std::stable_sort(result.begin(), result.end(), [&](qint64 a, qint64 b) {
            // c is -1, 0 or 1 in both branches. Descending tests c > 0 rather than the negated
            // ascending test, so equal keys stay unmoved in both directions, as stable_sort needs
            // a strict order.
            const int c = textual ? text(a).compare(text(b)) : (number(a) < number(b) ? -1 : number(a) > number(b));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        return result;
    }

    // By the stored time, then ID; rows the folder no longer holds follow in their order.
    QList<qint64> byTime(const QList<qint64> &shown, const QHash<qint64, FolderRow> &rows, Qt::SortOrder order) const
    {
        // A plain std::sort is enough here because the ID breaks every tie, making the order
        // total. saDateTime is compared as text. Descending reverses the ID tie-break as well, and
        // rows gone from the folder follow at the end in shown order for both directions.
        QList<qint64> held;
        QList<qint64> gone;
        for (qint64 id : shown)
            (rows.contains(id) ? held : gone).append(id);
        std::sort(held.begin(), held.end(), [&](qint64 a, qint64 b) {
            const int c = rows[a].saDateTime.compare(rows[b].saDateTime);
            const bool less = c < 0 || (c == 0 && a < b);
            return order == Qt::AscendingOrder ? less : (c > 0 || (c == 0 && a > b));
        });
        return held + gone;
    }
};

// IDs in the model's current row order.
QList<qint64> shownIds(const FolderModel &model)
{
    QList<qint64> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.append(model.idAt(r));
    return ids;
}

} // namespace

// init gives each slot, and each data row, a new data folder and database; cleanup releases the
// connection before the folder.
class TestFolderSort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QSqlDatabase m_db;
    // A fixed starting point; helpers add whole minutes to it, so equal minutes give equal stored
    // times.
    const QDateTime m_base = QDateTime(QDate(2005, 3, 12), QTime(8, 0));

    // Inserts a received message for the given operator, then sets its read state, which sorts in
    // the icon column.
    qint64 received(const QString &number, const QString &name, const QString &text, int minute, qint64 userId = 1,
        const QString &userName = QStringLiteral("操作员甲"), int state = Unread)
    {
        MessageStore store(m_db);
        const qint64 id = store.insertReceived(number, name, text, m_base.addSecs(minute * 60), userId, userName);
        store.setReadState(id, state);
        return id;
    }

    // An outgoing message whose first recipient has the given name and number; the others get
    // numbers of their own.
    qint64 outgoing(int sort, const QString &name, const QString &number, int recipients, const QString &text,
        int minute, int priority = Normal, int validity = MaxValidity, bool flash = false, qint64 userId = 1,
        const QString &userName = QStringLiteral("操作员甲"))
    {
        // The first recipient gets the given name and number. Recipient r > 0 gets 1390000
        // followed by r in four zero-padded digits, e.g. r = 3 gives 13900000003. A count of 0
        // makes a message with no recipients.
        MessageStore::NewMessage m;
        m.sort = sort;
        m.text = text;
        m.saved = m_base.addSecs(minute * 60);
        m.priority = priority;
        m.validity = validity;
        m.flash = flash;
        m.userId = userId;
        m.userName = userName;
        QList<MessageStore::Recipient> list;
        for (int r = 0; r < recipients; ++r)
            list.append({ r == 0 ? name : QString(),
                r == 0 ? number : QStringLiteral("1390000%1").arg(r, 4, 10, QLatin1Char('0')), {}, Waiting });
        return MessageStore(m_db).insertMessage(m, list);
    }

    // QVariant values let a counter be set to NULL. A failing QVERIFY here returns from this
    // helper only.
    void setCounters(qint64 id, const QVariant &wf, const QVariant &yf, const QVariant &err)
    {
        QVERIFY(execSql(m_db, QStringLiteral("UPDATE SJNote SET SEND_WF=?, SEND_YF=?, SEND_Err=? WHERE ID=?"),
            { wf, yf, err, id }));
    }

    // Ties, empty and missing values, Chinese names, names that begin other names, 100% and 0%,
    // one recipient against many, texts that differ only where UTF-16 and code point order
    // disagree (a character above U+FFFF against a full-width one), WAP push texts, and a
    // received text that merely looks like one.
    void fillTrickyData()
    {
        // wap is a text in the stored WAP push form; wapShown is an ordinary text written the way
        // the list shows such a push.
        const QString wap = QStringLiteral("[WAP]wap.example.com§新闻");
        const QString wapShown = QStringLiteral("WAP主题：新闻　WAP网址：wap.example.com");

        // The inbox.
        received(QStringLiteral("13912345678"), QStringLiteral("张三"), QStringLiteral("你好"), 1);
        // Identical to the row above except for the read state, so every text column and the time
        // tie, and the order must come from the sort rules alone.
        received(QStringLiteral("13912345678"), QStringLiteral("张三"), QStringLiteral("你好"), 1, 1,
            QStringLiteral("操作员甲"), Read);
        // "您好，" against "您好😀": in UTF-16 the surrogate of 😀 sorts before the full-width comma, in
        // code point or UTF-8 byte order after it.
        received(
            QStringLiteral("10086"), QString(), QStringLiteral("您好，"), 2, 2, QStringLiteral("操作员乙"), Replied);
        received(QStringLiteral("100861"), QString(), QStringLiteral("您好😀"), 3, 2, QStringLiteral("操作员乙"));
        received(QStringLiteral("13800000000"), QStringLiteral("张三丰"), QStringLiteral("[WAP]a§b"), 4);
        // Null number, name, text and user name: must sort with the empty texts.
        received(QString(), QString(), QString(), 5, 1, QString());
        // A name holding %1 must be shown as written, never filled in as a placeholder.
        received(QStringLiteral("+8613"), QStringLiteral("%1号店"), QStringLiteral("Ａ"), 6);
        // "Zed" against "zed": the comparison is case-sensitive, so the upper-case Z comes first.
        received(QStringLiteral("13"), QStringLiteral("Zed"), QStringLiteral("a"), 7, 2, QStringLiteral("Zed"), Read);
        received(QStringLiteral("13"), QStringLiteral("zed"), QStringLiteral("A"), 8, 1, QStringLiteral("zed"));
        // The same two characters swapped between name and text, at the same minute.
        received(QStringLiteral("13"), QStringLiteral("😀"), QStringLiteral("｛"), 9);
        received(QStringLiteral("13"), QStringLiteral("｛"), QStringLiteral("😀"), 9);
        const qint64 nullText = received(QStringLiteral("13"), QString(), QStringLiteral("x"), 10);
        // NULL written straight into the row, as another program might, for both text and user
        // name.
        QVERIFY(
            execSql(m_db, QStringLiteral("UPDATE SJNote SET Send_Info=NULL, User_Name=NULL WHERE ID=?"), { nullText }));
        // Bytes that are not UTF-8, as another program might write them: shown as "A\uFFFDB", after
        // "A\uFFFC" although the stored bytes would sort before it.
        received(QStringLiteral("14"), QString(), QStringLiteral("A\uFFFC"), 10);
        // Inserted normally, then overwritten with raw bytes that are not UTF-8.
        const qint64 badBytes = received(QStringLiteral("14"), QString(), QStringLiteral("x"), 10);
        QVERIFY(execSql(
            m_db, QStringLiteral("UPDATE SJNote SET Send_Info=CAST(X'41FF42' AS TEXT) WHERE ID=?"), { badBytes }));

        // The sent folder.
        const qint64 one
            = outgoing(Sent, QStringLiteral("张三"), QStringLiteral("13911111111"), 1, QStringLiteral("你好"), 1);
        const qint64 three = outgoing(
            Sent, QStringLiteral("张三"), QStringLiteral("13911111111"), 3, QStringLiteral("你好"), 2, Urgent, 8, true);
        const qint64 ten
            = outgoing(Sent, QStringLiteral("张三"), QStringLiteral("13911111111"), 10, wap, 3, Emergency, 0);
        const qint64 two
            = outgoing(Sent, QStringLiteral("张三"), QStringLiteral("13911111111"), 2, wapShown, 4, Normal, 99);
        outgoing(Sent, QStringLiteral("张三丰"), QStringLiteral("13922222222"), 1, QStringLiteral("WAP主题：旧闻"), 5,
            Urgent);
        const qint64 unnamed = outgoing(Sent, QString(), QStringLiteral("10086"), 2, QStringLiteral("您好，"), 6,
            Normal, MaxValidity, false, 2, QStringLiteral("操作员乙"));
        outgoing(Sent, QString(), QStringLiteral("100861"), 1, QStringLiteral("您好😀"), 6, Normal, MaxValidity, false,
            2, QStringLiteral("操作员乙"));
        outgoing(Sent, QStringLiteral("%1号"), QStringLiteral("13933333333"), 2, QString(), 7, Normal, 3, false, 1,
            QString());
        // No recipients at all, with the text set.
        const qint64 nobody = outgoing(Sent, QString(), QString(), 0, QStringLiteral("无人"), 8);
        const qint64 nullCounters = outgoing(Sent, QStringLiteral("李四"), QStringLiteral("13944444444"), 4,
            QStringLiteral("计数为空"), 9, Urgent, 4, true, 2, QStringLiteral("操作员乙"));
        setCounters(one, 0, 1, 0); // 100%
        setCounters(three, 3, 0, 0); // 0%
        setCounters(ten, 9, 1, 0); // 10%
        setCounters(two, 1, 1, 0); // 50%
        setCounters(unnamed, 0, 0, 2); // 100%, all failed
        setCounters(nobody, 0, 0, 0); // 0%, "…共0人"
        setCounters(nullCounters, QVariant(), 1, 2); // shown as 3 recipients, 100%

        // A message of another folder, and deleted ones of both kinds.
        outgoing(Pending, QStringLiteral("王五"), QStringLiteral("13955555555"), 1, QStringLiteral("待发"), 10);
        const qint64 deletedIn = received(QStringLiteral("13966666666"), QStringLiteral("赵六"), wap, 11);
        const qint64 deletedOut
            = outgoing(Sent, QStringLiteral("赵六"), QStringLiteral("13966666666"), 2, QStringLiteral("删"), 12);
        // Both move to the Deleted folder, which then holds a received and an outgoing message.
        MessageStore(m_db).markDeleted(deletedIn, QStringLiteral("删除者"));
        MessageStore(m_db).markDeleted(deletedOut, QStringLiteral("删除者"));
    }

    // Every message's stored party text is what its own folder shows.
    void checkPartyTexts()
    {
        // Party_Shown holds the stored party text; each row is compared with what cellText gives
        // for the folder the row itself is in. With the data above there are 27 messages, so
        // checked > 20 keeps an empty table from passing.
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("SELECT ID, Party_Shown FROM SJNote")));
        int checked = 0;
        while (q.next()) {
            const QList<FolderRow> rows = FolderQuery(m_db).rows({ q.value(0).toLongLong() });
            QCOMPARE(rows.size(), 1);
            QCOMPARE(
                q.value(1).toString(), FolderModel::cellText(rows.first().infoSort, Column::PartyColumn, rows.first()));
            ++checked;
        }
        QVERIFY(checked > 20);
    }

    // Clicks every header of the folder, first largest first and then the other way, then goes
    // back over them in reverse order, and compares each resulting order with the reference.
    void clickEveryHeader(FolderModel &model, const Reference &reference, const std::function<void(int)> &between)
    {
        // With four columns the clicks are 0,1,2,3,3,2,1,0. Each click sorts descending and then
        // ascending, and the order shown before the click decides ties, so stability is checked
        // against the previous sort.
        QList<int> sections;
        for (int s = 0; s < model.columnCount(); ++s)
            sections.append(s);
        QList<int> clicks = sections + sections;
        std::reverse(clicks.begin() + sections.size(), clicks.end());
        for (int i = 0; i < clicks.size(); ++i) {
            // Called with the click index before the expected order is computed, so data changes
            // are already in the database when both the reference and the model sort.
            if (between)
                between(i);
            const int section = clicks.at(i);
            const Column column = model.columnKind(section);
            for (Qt::SortOrder order : { Qt::DescendingOrder, Qt::AscendingOrder }) {
                const QList<qint64> expected = reference.sorted(shownIds(model), column, order);
                model.sort(section, order);
                // Prints folder, column and both lists, since the QCOMPARE failure below says less
                // about which click failed.
                if (shownIds(model) != expected) {
                    qWarning() << "folder" << reference.folder << "column" << column << "order" << order;
                    qWarning() << "expected" << expected;
                    qWarning() << "shown   " << shownIds(model);
                }
                QCOMPARE(shownIds(model), expected);
            }
        }
    }

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        m_db = m_data->openDatabase();
    }
    void cleanup()
    {
        // Dropping the connection first leaves no handle into the folder when it is reset.
        m_db = QSqlDatabase();
        m_data.reset();
    }

    void everySortMatchesThePlainSort_data()
    {
        QTest::addColumn<int>("folder");
        // -1 loads without an operator filter; 2 keeps only the rows of operator 2.
        QTest::addColumn<qint64>("operatorId"); // -1: every operator's messages
        QTest::newRow("inbox") << int(FolderQuery::Inbox) << qint64(-1);
        QTest::newRow("sent") << int(FolderQuery::Sent) << qint64(-1);
        QTest::newRow("deleted") << int(FolderQuery::Deleted) << qint64(-1);
        QTest::newRow("inbox of operator 2") << int(FolderQuery::Inbox) << qint64(2);
        QTest::newRow("sent of operator 2") << int(FolderQuery::Sent) << qint64(2);
    }
    void everySortMatchesThePlainSort()
    {
        QFETCH(int, folder);
        QFETCH(qint64, operatorId);
        fillTrickyData();
        const ListFilter filter = operatorId < 0 ? ListFilter::none() : ListFilter::forOperator(operatorId);
        FolderModel model(m_db);
        model.load(folder, filter);
        // At least two rows, or every sort would pass trivially.
        QVERIFY(model.rowCount() >= 2);
        clickEveryHeader(model, Reference { m_db, folder }, {});
    }

    // Between clicks the data changes under the list, as the dispatcher and other programs
    // change it: counters, a renamed first recipient, a message gone, one come that the list
    // does not show yet.
    void sortsFollowChangedData()
    {
        fillTrickyData();
        FolderModel model(m_db);
        model.load(FolderQuery::Sent, ListFilter::none());
        // The IDs as first loaded; the changes below pick their messages by position in this list.
        const QList<qint64> ids = shownIds(model);
        QVERIFY(ids.size() >= 8);
        auto change = [&](int click) {
            switch (click) {
            case 2:
                // New counters for the first message, moving its ratio and the total in its party
                // text.
                setCounters(ids.at(0), 0, 5, 5);
                break;
            case 5:
                QVERIFY(execSql(m_db,
                    QStringLiteral("UPDATE NUM_INFO SET Client_Name=? WHERE ID=(SELECT MIN(ID) FROM NUM_INFO"
                                   " WHERE NO_Relation=?)"),
                    { QStringLiteral("阿"), ids.at(1) }));
                break;
            case 7:
                // One message is deleted outright and one moved to the queue; both leave the Sent
                // folder and must now sort as missing.
                MessageStore(m_db).deleteForGood(ids.at(2));
                MessageStore(m_db).setFolder(ids.at(3), Queue);
                break;
            case 9:
                // A new Sent message the list has not loaded; the reference sorts only the shown
                // IDs, so sorting must not add it.
                outgoing(Sent, QStringLiteral("新"), QStringLiteral("13977777777"), 1, QStringLiteral("新来的"), 30);
                break;
            case 11:
                // Deletes the first recipient of the fifth message, so another recipient, or none,
                // gives its party.
                QVERIFY(execSql(m_db,
                    QStringLiteral("DELETE FROM NUM_INFO WHERE ID=(SELECT MIN(ID) FROM NUM_INFO WHERE NO_Relation=?)"),
                    { ids.at(4) }));
                break;
            default:
                break;
            }
        };
        clickEveryHeader(model, Reference { m_db, FolderQuery::Sent }, change);
    }

    // The sorted party text is kept by the database itself, so a write from any program keeps it
    // right: each statement below is what another program might run.
    void partyTextFollowsEveryWrite_data()
    {
        // Each statement runs straight against the tables, bypassing MessageStore; an empty one
        // checks the data as written. checkPartyTexts then requires every stored party text to
        // match the shown one.
        QTest::addColumn<QString>("sql");
        QTest::newRow("nothing") << QString();
        QTest::newRow("recount changes a total") << QStringLiteral("UPDATE SJNote SET SEND_WF=SEND_WF+4");
        QTest::newRow("sending keeps the total")
            << QStringLiteral("UPDATE SJNote SET SEND_WF=SEND_WF-1, SEND_YF=SEND_YF+1");
        QTest::newRow("counter set to null") << QStringLiteral("UPDATE SJNote SET SEND_Err=NULL");
        QTest::newRow("first recipient renamed") << QStringLiteral("UPDATE NUM_INFO SET Client_Name='新名'");
        QTest::newRow("name emptied") << QStringLiteral("UPDATE NUM_INFO SET Client_Name=''");
        QTest::newRow("number changed") << QStringLiteral("UPDATE NUM_INFO SET HandSet_NO='110', Client_Name=NULL");
        QTest::newRow("first recipients deleted")
            << QStringLiteral("DELETE FROM NUM_INFO WHERE ID IN (SELECT MIN(ID) FROM NUM_INFO GROUP BY NO_Relation)");
        QTest::newRow("every recipient deleted") << QStringLiteral("DELETE FROM NUM_INFO");
        QTest::newRow("recipient moved") << QStringLiteral("UPDATE NUM_INFO SET NO_Relation=NO_Relation+1");
        QTest::newRow("recipient added to every message") << QStringLiteral(
            "INSERT INTO NUM_INFO (NO_Relation, Client_Name, HandSet_NO) SELECT ID, '后来', '1' FROM SJNote");
        QTest::newRow("message written without recipients")
            << QStringLiteral("INSERT INTO SJNote (Info_Sort, Send_Info, SEND_WF) VALUES (4, 'x', 7)");
        QTest::newRow("outgoing moved to the inbox")
            << QStringLiteral("UPDATE SJNote SET Info_Sort=1 WHERE Info_Sort=4");
        QTest::newRow("received moved out of the inbox")
            << QStringLiteral("UPDATE SJNote SET Info_Sort=2 WHERE Info_Sort=1");
        QTest::newRow("sent to the queue") << QStringLiteral("UPDATE SJNote SET Info_Sort=3 WHERE Info_Sort=4");
    }
    void partyTextFollowsEveryWrite()
    {
        QFETCH(QString, sql);
        fillTrickyData();
        if (!sql.isEmpty())
            QVERIFY(execSql(m_db, sql));
        checkPartyTexts();
    }

    // An older database gets the party text of every message it already holds.
    void upgradeFillsThePartyText()
    {
        // The test turns the current database into an older one, which only works on SQLite.
        if (TestDataFolder::engine() == SqlEngine::Postgres)
            QSKIP("older schema versions exist only as SQLite files");
        fillTrickyData();
        // Removes the stored sort data, after which Schema::ensure must rebuild it, set the
        // current version, and give texts and sorts that pass the same checks.
        QVERIFY(TestSql::dropSortKeys(m_db));

        QString error;
        QVERIFY2(Schema::ensure(m_db, &error), qPrintable(error));
        QCOMPARE(Schema::version(m_db), Schema::Version);
        checkPartyTexts();
        FolderModel model(m_db);
        model.load(FolderQuery::Sent, ListFilter::none());
        clickEveryHeader(model, Reference { m_db, FolderQuery::Sent }, {});
    }

    // What the view holds on to (the current row and the selection) stays with its messages.
    void selectionStaysWithItsMessages()
    {
        fillTrickyData();
        FolderModel model(m_db);
        model.load(FolderQuery::Sent, ListFilter::none());
        // Selects row 1 and rows 4 to 6, and makes (5, 2) current without changing the selection.
        QItemSelectionModel selection(&model);
        selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.select(QItemSelection(model.index(4, 0), model.index(6, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.setCurrentIndex(model.index(5, 2), QItemSelectionModel::NoUpdate);
        QList<qint64> selected = { model.idAt(1), model.idAt(4), model.idAt(5), model.idAt(6) };
        const qint64 current = model.idAt(5);
        // Positions change with every sort, so the selection is compared as a sorted set of
        // message IDs.
        std::sort(selected.begin(), selected.end());
        for (int section = 0; section < model.columnCount(); ++section) {
            model.sort(section, Qt::DescendingOrder);
            QList<qint64> now;
            for (const QModelIndex &index : selection.selectedRows())
                now.append(model.idAt(index.row()));
            std::sort(now.begin(), now.end());
            QCOMPARE(now, selected);
            // Current row and column must follow the message, which requires the model to move the
            // persistent indexes the selection model keeps.
            QCOMPARE(model.idAt(selection.currentIndex().row()), current);
            QCOMPARE(selection.currentIndex().column(), 2);
        }
    }

    // The party of a message: a name with place markers of its own stays as it is.
    void recipientSummary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("isReceived");
        QTest::addColumn<QString>("shown");
        // One recipient shows the name alone, several add …共N人, and a received message never does.
        // An empty name is replaced by the number, and a total of 0 still gets the suffix.
        QTest::newRow("one recipient") << QStringLiteral("张三") << qint64(1) << false << QStringLiteral("张三");
        QTest::newRow("three") << QStringLiteral("张三") << qint64(3) << false << QStringLiteral("张三…共3人");
        QTest::newRow("none") << QString() << qint64(0) << false << QStringLiteral("13900000000…共0人");
        QTest::newRow("received") << QStringLiteral("张三") << qint64(0) << true << QStringLiteral("张三");
        // The name is not run through placeholder filling, so %1 and %2 survive unchanged.
        QTest::newRow("%1 in the name") << QStringLiteral("%1号") << qint64(2) << false << QStringLiteral("%1号…共2人");
        QTest::newRow("%2 in the name") << QStringLiteral("A%2") << qint64(12) << false << QStringLiteral("A%2…共12人");
    }
    void recipientSummary()
    {
        QFETCH(QString, name);
        QFETCH(qint64, total);
        QFETCH(bool, isReceived);
        QFETCH(QString, shown);
        QCOMPARE(RecipientSummary(name, QStringLiteral("13900000000"), total, isReceived), shown);
    }

    // UTF-8 texts compared as Qt compares the strings: by UTF-16 code units.
    void textOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("equal") << QStringLiteral("张三") << QStringLiteral("张三");
        QTest::newRow("empty") << QString() << QStringLiteral("a");
        QTest::newRow("prefix") << QStringLiteral("张三") << QStringLiteral("张三丰");
        QTest::newRow("ellipsis against a digit") << QStringLiteral("客户1…共3人") << QStringLiteral("客户13…共3人");
        QTest::newRow("case") << QStringLiteral("Zed") << QStringLiteral("zed");
        QTest::newRow("above U+FFFF against full-width") << QStringLiteral("您好😀") << QStringLiteral("您好，");
        // A surrogate pair lies below U+E000 in UTF-16 but above it in code points, so plain byte
        // order would get this pair wrong.
        QTest::newRow("above U+FFFF against private use") << QStringLiteral("\U0001F600") << QStringLiteral("\uE000");
        // Below U+D800 UTF-16 and byte order agree; this row guards against a fix-up that goes too
        // far.
        QTest::newRow("above U+FFFF against below U+D800") << QStringLiteral("\U00020000") << QStringLiteral("\uD7FF");
        QTest::newRow("two above U+FFFF") << QStringLiteral("\U0001F600") << QStringLiteral("\U00020000");
        QTest::newRow("full-width against CJK") << QStringLiteral("，") << QStringLiteral("中");
    }
    void textOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The order the lists need is QString::compare's, UTF-16 code units; less must give the
        // same answer in both directions.
        const int expected = a.compare(b);
        QCOMPARE(TextOrder::less(a.toUtf8(), b.toUtf8()), expected < 0);
        QCOMPARE(TextOrder::less(b.toUtf8(), a.toUtf8()), expected > 0);
    }

    // Ranks of texts that come in the database's byte order, some of them changed afterwards
    // (as a WAP push text is changed into what the list shows), against a plain sort.
    void textRanksMatchThePlainSort()
    {
        // Characters on both sides of the surrogate range, both cases, CJK, full-width and
        // punctuation. The fixed seed makes every run see the same texts, so a failure reproduces.
        const QList<QString> alphabet
            = { QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("张"), QStringLiteral("，"),
                  QStringLiteral("😀"), QStringLiteral("\uE000"), QStringLiteral("…"), QStringLiteral("1") };
        QRandomGenerator random(20050312);
        for (int round = 0; round < 200; ++round) {
            QList<QByteArray> texts;
            // 1 to 40 texts of 0 to 3 characters each, so the empty text turns up often.
            const int count = 1 + random.bounded(40);
            for (int i = 0; i < count; ++i) {
                QString s;
                for (int n = random.bounded(4); n > 0; --n)
                    s += alphabet.at(random.bounded(alphabet.size()));
                texts.append(s.toUtf8());
            }
            // The database's order: bytes, equal texts once.
            std::sort(texts.begin(), texts.end());
            texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
            TextOrder::Texts list;
            for (int i = 0; i < texts.size(); ++i) {
                list.append(texts[i]);
                // About one text in five is changed after listing, by putting 张 in front, and
                // recorded in changed at its index. Its rank must follow the new value, which no
                // longer fits the byte order.
                if (random.bounded(5) == 0) {
                    texts[i] = QString(QStringLiteral("张") + QString::fromUtf8(texts[i])).toUtf8();
                    list.changed[size_t(i)] = texts[i];
                }
            }
            const std::vector<qint64> ranks = TextOrder::ranks(list);
            QCOMPARE(ranks.size(), size_t(texts.size()));
            for (int i = 0; i < texts.size(); ++i) {
                for (int j = 0; j < texts.size(); ++j) {
                    // Ranks must order exactly as QString::compare does: equal ranks only for
                    // equal texts, including a changed text that equals another one.
                    const int c = QString::fromUtf8(texts[i]).compare(QString::fromUtf8(texts[j]));
                    // Reduces the two ranks to -1, 0 or 1 to compare with the sign of c.
                    const int r = ranks[size_t(i)] < ranks[size_t(j)] ? -1 : ranks[size_t(i)] > ranks[size_t(j)];
                    QCOMPARE(r, c < 0 ? -1 : c > 0);
                }
                // The empty text, and nothing else, ranks 0: a row without a value sorts with it.
                QCOMPARE(ranks[size_t(i)] == 0, texts[i].isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFolderSort)
#include "tst_foldersort.moc"
