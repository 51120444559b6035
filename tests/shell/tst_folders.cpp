/*
 * Qt Test cases for the folder list model and the shell's fixed texts, each run against a fresh
 * database that init opens from a TestDataFolder and cleanup drops. Helpers store outgoing and
 * received messages through MessageStore at whole minutes after a fixed base time, so the
 * newest-first order is known in advance. Another helper writes send counters straight into SJNote
 * with SQL. Each test loads a FolderModel for a folder number and a ListFilter, then checks its
 * rows, hidden roles, icons, sorting and added rows, with QAbstractItemModelTester checking model
 * signals in several tests. The sent-folder test also checks the per-recipient report texts that
 * RecipientList builds from DraftTable.
 */
#include "FixedClock.h"
#include "TestDataFolder.h"
#include "core/compose/DraftTable.h"
#include "core/compose/RecipientList.h"
#include "core/shell/ShellTexts.h"
#include "core/store/DispatchStore.h"
#include "core/store/FolderModel.h"
#include "core/store/MessageStore.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QtTest>

using Column = FolderModel::Column;

// Each private slot runs between init and cleanup, so every test sees a database holding only the
// rows it inserts itself.
class TestFolders : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary data folder; cleanup resets it only after the database handle has been
    // released.
    std::unique_ptr<TestDataFolder> m_data;
    QSqlDatabase m_db;
    // Saved and received times are this moment plus whole minutes, so minute 1 appears in the time
    // column as 05-03-12 08:01:00.
    const QDateTime m_base = QDateTime(QDate(2005, 3, 12), QTime(8, 0));

    // Inserts one outgoing message into folder sort and returns its id; the type argument is
    // stored as readState, and the user name is built from userId, so userId 1 shows as 操作员1.
    qint64 outgoing(int sort, int type, const QString &text, int minute, int recipients = 1, int priority = 1,
        qint64 userId = 1, const QDateTime &timing = QDateTime(), bool flash = false, int validity = 15)
    {
        MessageStore::NewMessage m;
        m.sort = sort;
        m.readState = type;
        m.text = text;
        m.saved = m_base.addSecs(minute * 60);
        m.timing = timing;
        m.priority = priority;
        m.validity = validity;
        m.flash = flash;
        m.userId = userId;
        m.userName = QStringLiteral("操作员%1").arg(userId);
        QList<MessageStore::Recipient> list;
        // Only the first recipient is named 张三 and numbers count up from 13911111000, so three
        // recipients are listed as 张三…共3人.
        for (int r = 0; r < recipients; ++r)
            list.append({ r == 0 ? QStringLiteral("张三") : QString(), QStringLiteral("1391111%1").arg(1000 + r), {},
                MessageCodes::Waiting });
        return MessageStore(m_db).insertMessage(m, list);
    }
    // Stores a received message at the given minute, then sets its read state in a separate call
    // because insertReceived takes no state.
    qint64 received(
        const QString &number, const QString &name, const QString &text, int minute, int state = 1, qint64 userId = 1)
    {
        MessageStore store(m_db);
        const qint64 id
            = store.insertReceived(number, name, text, m_base.addSecs(minute * 60), userId, QStringLiteral("op"));
        store.setReadState(id, state);
        return id;
    }
    // Reads a cell by logical column, mapping it through sectionOf so the tests do not depend on
    // where a folder places that column; a missing value compares as an empty QString.
    QString cell(const FolderModel &model, int row, Column column, int role = Qt::DisplayRole)
    {
        return model.data(model.index(row, model.sectionOf(column)), role).toString();
    }
    // Sets the three counters directly, bypassing the store, so ratios and recipient totals take
    // exact values; a failing QVERIFY here returns from this helper only.
    void setCounters(qint64 id, int wf, int yf, int err)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE SJNote SET SEND_WF=?, SEND_YF=?, SEND_Err=? WHERE ID=?"));
        q.addBindValue(wf);
        q.addBindValue(yf);
        q.addBindValue(err);
        q.addBindValue(id);
        QVERIFY(q.exec());
    }

private slots:
    // Runs before every test slot, giving each one a new data folder and database.
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        m_db = m_data->openDatabase();
    }
    void cleanup()
    {
        // The handle is dropped before the folder is destroyed, so it no longer refers to that
        // folder's files.
        m_db = QSqlDatabase();
        m_data.reset();
    }

    // Pairs each ShellTexts result with its exact expected string; only the inbox texts mention
    // the unread count, so the 9 and 3 passed for the other folders leave no trace.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inbox node") << ShellTexts::nodeText(1, 3) << QStringLiteral("收件箱 (未读3)");
        QTest::newRow("pending node") << ShellTexts::nodeText(2, 0) << QStringLiteral("待发送短信 (0)");
        QTest::newRow("queue node") << ShellTexts::nodeText(3, 7) << QStringLiteral("发送队列中 (7)");
        QTest::newRow("sent node") << ShellTexts::nodeText(4, 9) << QStringLiteral("已发送短信");
        QTest::newRow("deleted node") << ShellTexts::nodeText(5, 9) << QStringLiteral("已删除短信");
        QTest::newRow("inbox status") << ShellTexts::statusText(1, 12, 3)
                                      << QStringLiteral("收件箱短信：共 12 封（未读 3 封）");
        QTest::newRow("pending status") << ShellTexts::statusText(2, 0, 3) << QStringLiteral("待发送短信：共 0 封");
        QTest::newRow("queue status") << ShellTexts::statusText(3, 2, 3) << QStringLiteral("发送对列中短信：共 2 封");
        QTest::newRow("sent status") << ShellTexts::statusText(4, 0, 3) << QStringLiteral("已发送短信：共 0 封");
        QTest::newRow("deleted status") << ShellTexts::statusText(5, 0, 3) << QStringLiteral("已删除短信：共 0 封");
        QTest::newRow("title")
            << ShellTexts::windowTitle()
            << QStringLiteral("Morvica短信息群发平台(企业版) 2005　V8.2.0 —— FOR：CDMA/GSM　支持 WAP PUSH 短信息发送");
        // 2005-03-13 falls on a Sunday, hence 星期日; hours, minutes and seconds keep two digits
        // each, so 7:05:09 prints as 07:05:09.
        QTest::newRow("date and time") << ShellTexts::dateTimeText(QDateTime(QDate(2005, 3, 13), QTime(7, 5, 9)))
                                       << QStringLiteral("2005年03月13日 星期日 07:05:09");
    }
    // One comparison per data row, and a failure is reported under that row's name.
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Two received messages at minutes 1 and 2, checked through visible and hidden roles; the
    // tester turns any inconsistent model signal into a test failure.
    void inboxRows()
    {
        received(QStringLiteral("13912345678"), QStringLiteral("李四"), QStringLiteral("早"), 1, MessageCodes::Unread);
        received(QStringLiteral("02012345678"), QString(), QStringLiteral("[WAP]a§b"), 2, MessageCodes::Replied);
        FolderModel model(m_db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(1, ListFilter::none());
        // The inbox has five columns, with section 1 for the sender and section 3 for the receive
        // time.
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("发件人"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("接收时间"));
        QCOMPARE(model.rowCount(), 2);
        // Newest first; the inbox shows a received text as it came.
        QCOMPARE(cell(model, 0, Column::PartyColumn), QStringLiteral("02012345678"));
        // Row 0 has no stored name, so its party cell falls back to the number and its hidden
        // value stays empty.
        QCOMPARE(cell(model, 0, Column::PartyColumn, FolderModel::HiddenRole), QString());
        QCOMPARE(cell(model, 0, Column::ContentColumn), QStringLiteral("[WAP]a§b"));
        // Icons follow the read state; a later test shows a row moving from icon 1 to 2 once it is
        // read.
        QCOMPARE(model.data(model.index(0, 0), FolderModel::IconRole).toInt(), 3);
        QCOMPARE(cell(model, 1, Column::PartyColumn), QStringLiteral("李四"));
        QCOMPARE(cell(model, 1, Column::PartyColumn, FolderModel::HiddenRole), QStringLiteral("0"));
        QCOMPARE(cell(model, 1, Column::ContentColumn, FolderModel::HiddenRole), QStringLiteral("13912345678"));
        QCOMPARE(cell(model, 1, Column::TimeColumn), QStringLiteral("05-03-12 08:01:00"));
        QCOMPARE(cell(model, 1, Column::UserColumn), QString());
        QCOMPARE(model.data(model.index(1, 0), FolderModel::RowTagRole).toInt(), 1);
        // The key role is ID followed by the row's id, and the first message stored in the fresh
        // database gets id 1.
        QCOMPARE(cell(model, 1, Column::IconColumn, FolderModel::KeyRole), QStringLiteral("ID1"));
    }

    // Three pending messages: a WAP push to two recipients, a daily timed flash message to three
    // with validity 8, and a one-off timed message.
    void outgoingRows()
    {
        const qint64 wap = outgoing(2, 4, QStringLiteral("[WAP]wap.example.com§新闻"), 1, 2);
        // Type 8 with a timing of 09:00 on 1899-12-30 is listed as a daily message, as the tooltip
        // check below shows.
        const qint64 daily
            = outgoing(2, 8, QStringLiteral("早安"), 2, 3, 2, 1, QDateTime(QDate(1899, 12, 30), QTime(9, 0)), true, 8);
        const qint64 once
            = outgoing(2, 7, QStringLiteral("提醒"), 3, 1, 3, 1, QDateTime(QDate(2005, 3, 20), QTime(10, 30)));
        // Counters (1, 1, 1) give a total of 3, and SEND_YF plus SEND_Err over that total,
        // truncated, gives 2 of 3 = 66%.
        setCounters(daily, 1, 1, 1);
        FolderModel model(m_db);
        model.load(2, ListFilter::none());
        QCOMPARE(model.columnCount(), 9);
        QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("比率"));
        QCOMPARE(model.rowCount(), 3);
        // Saved at minutes 3, 2 and 1, the rows come out as once, daily and wap.
        QCOMPARE(model.idAt(0), once);
        QCOMPARE(model.idAt(1), daily);
        QCOMPARE(model.idAt(2), wap);

        // WAP push: icon 19 and subject and address.
        QCOMPARE(model.data(model.index(2, 0), FolderModel::IconRole).toInt(), 19);
        QCOMPARE(cell(model, 2, Column::ContentColumn), QStringLiteral("WAP主题：新闻　WAP网址：wap.example.com"));
        QCOMPARE(cell(model, 2, Column::PartyColumn), QStringLiteral("张三…共2人"));

        // Daily timed: icon 7, its time of day kept with the user cell, the counters as hidden values.
        QCOMPARE(model.data(model.index(1, 0), FolderModel::IconRole).toInt(), 7);
        QCOMPARE(model.data(model.index(1, 0), FolderModel::RowTagRole).toInt(), 8);
        // A daily timing keeps only its time of day in the hidden user value, while the one-off
        // row keeps its full date and time.
        QCOMPARE(cell(model, 1, Column::UserColumn, FolderModel::HiddenRole), QStringLiteral("09:00:00"));
        QCOMPARE(cell(model, 1, Column::RatioColumn), QStringLiteral("66%"));
        QCOMPARE(cell(model, 1, Column::RatioColumn, FolderModel::HiddenRole), QStringLiteral("3"));
        QCOMPARE(cell(model, 1, Column::ContentColumn, FolderModel::HiddenRole), QStringLiteral("1"));
        // Priority 2 reads 加急 and validity code 8 reads 1天; the raw code stays behind the hidden
        // role.
        QCOMPARE(cell(model, 1, Column::PriorityColumn), QStringLiteral("加急"));
        QCOMPARE(cell(model, 1, Column::ValidityColumn), QStringLiteral("1天"));
        QCOMPARE(cell(model, 1, Column::ValidityColumn, FolderModel::HiddenRole), QStringLiteral("8"));
        QCOMPARE(cell(model, 1, Column::FreeColumn), QString());
        // The free column shows no text, only an icon: 11 on the daily row and 10 on the one-off
        // row.
        QCOMPARE(model.data(model.index(1, model.sectionOf(Column::FreeColumn)), FolderModel::IconRole).toInt(), 11);
        QCOMPARE(cell(model, 1, Column::FreeColumn, FolderModel::HiddenRole), QStringLiteral("2"));
        QCOMPARE(cell(model, 1, Column::UserColumn), QStringLiteral("操作员1"));

        QCOMPARE(model.data(model.index(0, 0), FolderModel::IconRole).toInt(), 7);
        QCOMPARE(cell(model, 0, Column::UserColumn, FolderModel::HiddenRole), QStringLiteral("2005-03-20 10:30:00"));
        QCOMPARE(cell(model, 0, Column::PartyColumn), QStringLiteral("张三"));
        QCOMPARE(model.data(model.index(0, model.sectionOf(Column::FreeColumn)), FolderModel::IconRole).toInt(), 10);

        // When a timed message goes, and whether it goes again every day, on its status icon.
        const QModelIndex icon = model.index(0, model.sectionOf(Column::IconColumn));
        QCOMPARE(
            model.data(icon, Qt::ToolTipRole).toString(), QStringLiteral("2005-03-20 10:30:00 定时发送，只发送一次"));
        QCOMPARE(model.data(icon.siblingAtRow(1), Qt::ToolTipRole).toString(),
            QStringLiteral("每天 09:00:00 定时发送，每天重复"));
        QCOMPARE(model.data(icon.siblingAtRow(2), Qt::ToolTipRole).toString(), QString());

        // The same message in the sent folder keeps no due time with its user cell.
        MessageStore(m_db).setFolder(daily, MessageCodes::Sent);
        model.load(4, ListFilter::none());
        QCOMPARE(cell(model, 0, Column::UserColumn, FolderModel::HiddenRole), QString());
    }

    // Priorities 1 and 3 saved at minutes 1, 5, 9 and 2. The queue lists priority 3 first and the
    // oldest first within each priority: d (3, minute 2), b (3, minute 5), a (1, minute 1), c (1,
    // minute 9).
    void queueKeepsTheDispatcherOrder()
    {
        const qint64 a = outgoing(3, 4, QStringLiteral("普通旧"), 1, 1, 1);
        const qint64 b = outgoing(3, 4, QStringLiteral("紧急新"), 5, 1, 3);
        const qint64 c = outgoing(3, 4, QStringLiteral("普通新"), 9, 1, 1);
        const qint64 d = outgoing(3, 4, QStringLiteral("紧急旧"), 2, 1, 3);
        FolderModel model(m_db);
        model.load(3, ListFilter::none());
        // The queue reports itself unsortable, and a sort request leaves the dispatch order as it
        // was.
        QVERIFY(!model.isSortable());
        const QList<qint64> expected = { d, b, a, c };
        for (int r = 0; r < 4; ++r)
            QCOMPARE(model.idAt(r), expected[r]);
        model.sort(model.sectionOf(Column::TimeColumn), Qt::DescendingOrder);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(model.idAt(r), expected[r]);
    }

    // The sent folder counts delivered recipients of those a report was asked for; the editor's
    // list shows each recipient's report, and a number on the do-not-send list as such.
    void deliveryReportsShown()
    {
        // The four recipients end with report states 2, 0, 1 and 3 in id order; three were asked
        // for a report and one was delivered, so the cell reads 1/3.
        const qint64 reported = outgoing(4, 4, QStringLiteral("有报告"), 1, 4);
        const qint64 plain = outgoing(4, 4, QStringLiteral("无报告"), 2, 2);
        QSqlQuery q(m_db);
        // Every recipient of the reported message is first marked as asked, and the next updates
        // then change the lowest, highest and second-lowest ids.
        QVERIFY(q.exec(QStringLiteral("UPDATE NUM_INFO SET Report_State=1 WHERE NO_Relation=%1").arg(reported)));
        QVERIFY(q.exec(QStringLiteral("UPDATE NUM_INFO SET Report_State=2, Report_Status=0,"
                                      " Report_Time='2005-03-12 08:05:00' WHERE ID=(SELECT MIN(ID) FROM NUM_INFO"
                                      " WHERE NO_Relation=%1)")
                           .arg(reported)));
        QVERIFY(q.exec(QStringLiteral("UPDATE NUM_INFO SET Report_State=3, Report_Status=65 WHERE ID=(SELECT MAX(ID)"
                                      " FROM NUM_INFO WHERE NO_Relation=%1)")
                           .arg(reported)));
        // The second recipient leaves the report count with state 0 and fail cause 1, which the
        // recipient list shows as 已退订.
        QVERIFY(q.exec(QStringLiteral("UPDATE NUM_INFO SET Report_State=0, Fail_Cause=1, SMS_State=3 WHERE ID=(SELECT"
                                      " MIN(ID) + 1 FROM NUM_INFO WHERE NO_Relation=%1)")
                           .arg(reported)));

        FolderModel model(m_db);
        // Until a device asks for reports the folder keeps its columns.
        model.load(4, ListFilter::none());
        // With no row in SMS_Report_Ref yet the sent folder has no delivery column, and sectionOf
        // returns -1 for it.
        QCOMPARE(model.sectionOf(Column::DeliveryColumn), -1);
        // One row in SMS_Report_Ref is enough for the next load to add the 送达 column.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO SMS_Report_Ref (Ref_Port, Ref_No, NUM_ID, Sent_Time)"
                                      " VALUES (1, 7, 1, '2005-03-12 08:04:00')")));
        model.load(4, ListFilter::none());
        QCOMPARE(model.headerData(model.sectionOf(Column::DeliveryColumn), Qt::Horizontal).toString(),
            QStringLiteral("送达"));
        // plain was saved later, so it comes first; it asked for no reports, so its delivery cell
        // is empty.
        QCOMPARE(model.idAt(0), plain);
        QCOMPARE(cell(model, 0, Column::DeliveryColumn), QString());
        QCOMPARE(cell(model, 1, Column::DeliveryColumn), QStringLiteral("1/3"));
        // Not sortable: a click keeps the order.
        model.sort(model.sectionOf(Column::DeliveryColumn), Qt::AscendingOrder);
        QCOMPARE(model.idAt(0), plain);
        // Other folders have no such column.
        model.load(2, ListFilter::none());
        QCOMPARE(model.sectionOf(Column::DeliveryColumn), -1);

        // Recipient rows follow ids from lowest up, matching the states set above: delivered,
        // opted out, waiting, failed.
        RecipientList list;
        list.reset(DraftTable(m_db).recipients(reported));
        QVERIFY(list.hasReports());
        auto report = [&](int row) { return list.data(list.index(row, RecipientList::Report)).toString(); };
        QVERIFY2(report(0).startsWith(QStringLiteral("已送达")), qPrintable(report(0)));
        QCOMPARE(report(1), QStringLiteral("已退订"));
        QCOMPARE(report(2), QStringLiteral("等待中"));
        // A failed report starts with 未送达 and an opening bracket; the rest of the text is not
        // pinned.
        QVERIFY2(report(3).startsWith(QStringLiteral("未送达（")), qPrintable(report(3)));
        list.reset(DraftTable(m_db).recipients(plain));
        QVERIFY(!list.hasReports());
        QCOMPARE(list.data(list.index(0, RecipientList::Report)).toString(), QString());
    }

    // A received and a sent message are moved to folder 5 with markDeleted, and a third pending
    // message is left alone, so two rows are listed.
    void deletedFolderMixesBothKinds()
    {
        const qint64 in = received(QStringLiteral("13800000000"), QStringLiteral("王五"), QStringLiteral("收到"), 1, 2);
        const qint64 out = outgoing(4, 4, QStringLiteral("发出"), 2, 3);
        outgoing(2, 4, QStringLiteral("没删"), 3);
        MessageStore(m_db).markDeleted(in, QStringLiteral("删除者"));
        MessageStore(m_db).markDeleted(out, QStringLiteral("删除者"));
        FolderModel model(m_db);
        model.load(5, ListFilter::none());
        QCOMPARE(model.rowCount(), 2);
        // Both kinds share this list, so the party header names sender and recipient together.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("发／收件人"));
        // The outgoing message, saved at minute 2, is newer and comes first.
        QCOMPARE(model.idAt(0), out);
        QCOMPARE(cell(model, 0, Column::PartyColumn), QStringLiteral("张三…共3人"));
        QCOMPARE(cell(model, 0, Column::PartyColumn, FolderModel::HiddenRole), QString());
        QCOMPARE(cell(model, 1, Column::PartyColumn), QStringLiteral("王五"));
        QCOMPARE(cell(model, 1, Column::PartyColumn, FolderModel::HiddenRole), QStringLiteral("0"));
        QCOMPARE(cell(model, 1, Column::ContentColumn, FolderModel::HiddenRole), QStringLiteral("13800000000"));
        // The user column shows the name passed to markDeleted.
        QCOMPARE(cell(model, 1, Column::UserColumn), QStringLiteral("删除者"));
    }

    // Each row gives a logical column, an order, and the message numbers 0 to 2 expected from top
    // to bottom.
    void sortingByColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected"); // message numbers 0..2 in the order shown
        QTest::newRow("time, newest first")
            << int(Column::TimeColumn) << int(Qt::DescendingOrder) << QList<int> { 2, 1, 0 };
        QTest::newRow("time, oldest first")
            << int(Column::TimeColumn) << int(Qt::AscendingOrder) << QList<int> { 0, 1, 2 };
        // Priority 3 (紧急) ranks above 2 (加急), which ranks above 1 (普通).
        QTest::newRow("priority, highest first")
            << int(Column::PriorityColumn) << int(Qt::DescendingOrder) << QList<int> { 1, 0, 2 };
        QTest::newRow("ratio, largest first")
            << int(Column::RatioColumn) << int(Qt::DescendingOrder) << QList<int> { 2, 0, 1 };
        // The party text sorts as a string, so 共10人 comes before 共2人 and 共3人 because the digit 1
        // comes before 2, giving 0, 2, 1.
        QTest::newRow("recipients ascending")
            << int(Column::PartyColumn) << int(Qt::AscendingOrder) << QList<int> { 0, 2, 1 };
        QTest::newRow("content descending")
            << int(Column::ContentColumn) << int(Qt::DescendingOrder) << QList<int> { 2, 1, 0 };
    }
    void sortingByColumns()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        // Recipients "张三…共10人", "张三…共3人", "张三…共2人" (totals from the counters); ratios 10%, 0%, 100%;
        // priorities 加急, 紧急, 普通.
        const qint64 ids[] = { outgoing(4, 4, QStringLiteral("a"), 1, 1, 2),
            outgoing(4, 4, QStringLiteral("b"), 2, 3, 3), outgoing(4, 4, QStringLiteral("c"), 3, 2, 1) };
        // Counters (9, 1, 0), (3, 0, 0) and (0, 1, 1) give totals 10, 3 and 2 and ratios 1/10, 0/3
        // and 2/2.
        setCounters(ids[0], 9, 1, 0);
        setCounters(ids[1], 3, 0, 0);
        setCounters(ids[2], 0, 1, 1);
        FolderModel model(m_db);
        model.load(4, ListFilter::none());
        const int current = 1;
        // The persistent index on row 1 is taken before sorting, and it follows its message only
        // if the model updates persistent indexes when it reorders rows.
        QPersistentModelIndex kept(model.index(current, 0));
        const qint64 keptId = model.idAt(current);
        // Column is rebuilt from the int stored in the data table.
        model.sort(model.sectionOf(Column(column)), Qt::SortOrder(order));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(model.idAt(r), ids[expected[r]]);
        // A row the view holds on to (the current row) moves with its message.
        QCOMPARE(model.idAt(kept.row()), keptId);
    }

    // Inbox messages for users 2 and 3; forOperator(2) lists only user 2's, and a reload without a
    // filter lists both again, so a filter applies to one load only.
    void operatorSeesOnlyOwnMessages()
    {
        received(QStringLiteral("1"), QString(), QStringLiteral("mine"), 1, 1, 2);
        received(QStringLiteral("2"), QString(), QStringLiteral("theirs"), 2, 1, 3);
        FolderModel model(m_db);
        model.load(1, ListFilter::forOperator(2));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(cell(model, 0, Column::ContentColumn), QStringLiteral("mine"));
        model.load(1, ListFilter::none());
        QCOMPARE(model.rowCount(), 2);
    }

    // A list loaded for one operator takes no row of another's, however the row comes: the engine
    // filing a finished message, a message it queues, a command moving one.
    void addedRowsPassTheLoadsFilter()
    {
        // Queued messages for users 1 and 2 move one at a time into the sent folder; addRow
        // returns the row it inserted, or -1 when the loaded filter refuses the message.
        const qint64 theirs = outgoing(3, 4, QStringLiteral("theirs"), 1, 1, 1, 1);
        const qint64 mine = outgoing(3, 4, QStringLiteral("mine"), 2, 1, 1, 2);
        FolderModel model(m_db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(FolderQuery::Sent, ListFilter::forOperator(2));
        // Both messages are still in the queue, so the sent folder loads empty.
        QCOMPARE(model.rowCount(), 0);
        DispatchStore engine(m_db);
        QVERIFY(engine.moveFromQueue(theirs, MessageCodes::Sent));
        QCOMPARE(model.addRow(theirs), -1);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(engine.moveFromQueue(mine, MessageCodes::Sent));
        QCOMPARE(model.addRow(mine), 0);
        QCOMPARE(model.rowCount(), 1);

        // The same list for the super user takes both; the queue for operator 2 none of operator 1's.
        model.load(FolderQuery::Sent, ListFilter::none());
        QCOMPARE(model.rowCount(), 2);
        model.load(FolderQuery::Queue, ListFilter::forOperator(2));
        QCOMPARE(model.addRow(outgoing(3, 4, QStringLiteral("queued"), 3, 1, 1, 1)), -1);
        QCOMPARE(model.rowCount(), 0);
        // Deleting operator 1's message does not let it into operator 2's deleted list.
        model.load(FolderQuery::Deleted, ListFilter::forOperator(2));
        QVERIFY(MessageStore(m_db).markDeleted(theirs, QStringLiteral("op")));
        QCOMPARE(model.addRow(theirs), -1);
    }

    // A thousand received messages at minutes 0 to 999; row 500 is m499 because the newest, m999,
    // is row 0.
    void rowsAreReadPageByPage()
    {
        for (int i = 0; i < 1000; ++i)
            received(QString::number(13900000000LL + i), QString(), QStringLiteral("m%1").arg(i), i);
        FolderModel model(m_db);
        model.load(1, ListFilter::none());
        QCOMPARE(model.rowCount(), 1000);
        // rowCount is known before any row is fetched.
        QCOMPARE(model.cachedRows(), 0);
        QCOMPARE(cell(model, 500, Column::ContentColumn), QStringLiteral("m499"));
        // One cell read caches exactly one page, and reading row 999 adds one more page, so the
        // cache grows page by page rather than row by row up to the one read.
        QCOMPARE(model.cachedRows(), FolderQuery::PageSize);
        QCOMPARE(cell(model, 999, Column::ContentColumn), QStringLiteral("m0"));
        QCOMPARE(model.cachedRows(), 2 * FolderQuery::PageSize);
    }

    // The inbox loads messages at minutes 1 and 30, then one at minute 10 arrives; addRow places
    // it by time at row 1, between them.
    void addingRefreshingAndRemovingRows()
    {
        const qint64 older = received(QStringLiteral("1"), QString(), QStringLiteral("old"), 1);
        const qint64 newer = received(QStringLiteral("2"), QString(), QStringLiteral("new"), 30);
        FolderModel model(m_db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(1, ListFilter::none());
        const qint64 middle = received(QStringLiteral("3"), QString(), QStringLiteral("mid"), 10);
        QCOMPARE(model.addRow(middle), 1);
        QCOMPARE(model.idAt(0), newer);
        QCOMPARE(model.idAt(2), older);
        QCOMPARE(model.addRow(middle), -1); // already shown
        QCOMPARE(model.addRow(outgoing(2, 4, QStringLiteral("x"), 5)), -1); // another folder
        // An id that has no message is refused as well.
        QCOMPARE(model.addRow(99999), -1);

        // The store's state change is not seen until refreshRow rereads the row, so the icon stays
        // 1 until then.
        MessageStore(m_db).setReadState(middle, MessageCodes::Read);
        QCOMPARE(model.data(model.index(1, 0), FolderModel::IconRole).toInt(), 1);
        model.refreshRow(middle);
        QCOMPARE(model.data(model.index(1, 0), FolderModel::IconRole).toInt(), 2);
        // The row is removed by message id, not by row number.
        model.removeId(middle);
        QCOMPARE(model.rowCount(), 2);

        // The queue takes a new message at its end.
        model.load(3, ListFilter::none());
        outgoing(3, 4, QStringLiteral("q1"), 1, 1, 3);
        const qint64 q2 = outgoing(3, 4, QStringLiteral("q2"), 2, 1, 3);
        QCOMPARE(model.addRow(q2), 0);
        QCOMPARE(model.rowCount(), 1);
    }

    // A stored time that is not a date and a NULL text each show as an empty cell, and the load
    // still lists the row.
    void damagedValuesShowEmptyCells()
    {
        const qint64 id = received(QStringLiteral("1"), QString(), QStringLiteral("x"), 1);
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE SJNote SET SA_DateTime=?, Send_Info=NULL WHERE ID=?"));
        q.addBindValue(QStringLiteral("not a date"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        FolderModel model(m_db);
        model.load(1, ListFilter::none());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(cell(model, 0, Column::TimeColumn), QString());
        QCOMPARE(cell(model, 0, Column::ContentColumn), QString());
        // A message that vanished after the load shows empty cells.
        MessageStore(m_db).deleteForGood(id);
        // The row is reread after the message is gone for good, and its party cell then reads
        // empty.
        model.refreshRow(id);
        QCOMPARE(cell(model, 0, Column::PartyColumn), QString());
    }

    // For folder 2 this returns the first recipient as |name|number, here |张三|13911111000 even
    // though there are two recipients; folder 1 or an unknown id gives an empty string.
    void acceptSstr()
    {
        const qint64 id = outgoing(2, 4, QStringLiteral("x"), 1, 2);
        FolderQuery query(m_db);
        QCOMPARE(query.Accept_Sstr(2, id), QStringLiteral("|张三|13911111000"));
        QCOMPARE(query.Accept_Sstr(1, id), QString());
        QCOMPARE(query.Accept_Sstr(2, id + 100), QString());
    }
};

// Runs the test slots under a non-GUI application; the moc include supplies the meta-object for
// the class declared in this file.
QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
