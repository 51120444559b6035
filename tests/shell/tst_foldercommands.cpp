/*
 * Drives the main window's folder commands from end to end against a test database. Each case
 * builds its own CommandFixture, seeds messages, opens the window as the super user and picks a
 * folder. It then fires a command through an action, a button, a key, a mouse gesture or a direct
 * call. Afterwards it reads back the table's sort/deletion/reading states, the list's rows, the
 * sounds recorded, the prompts shown and whether the folder counts agree with the table. The
 * fixture's fakes (editor, prompt answers, device dispatcher, sounds, print-preview hook) record
 * what the window asked of them, and each `_data` table feeds the QTest slot of the same name row
 * by row.
 */
#include "HeldWriteLock.h"
#include "LoopTicks.h"
#include "MainWindowFixture.h"
#include "ProgressWatch.h"
#include "TestSql.h"
#include "core/shell/InboxPrint.h"
#include "core/store/ConnectionFactory.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/FolderCommands.h"
#include "gui/shell/Frm_See_Info.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MainCommands.h"
#include "gui/shell/MessageListView.h"
#include "gui/shell/PreviewPane.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/SenderCommands.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QToolButton>

namespace {

using namespace MessageCodes;

// The main window logged in as the super user over a few messages of every folder.
struct CommandFixture : MainFixture
{
    // Records every editor request as "Kind:ids" text, such as "New:0" or "Reply:5,4", which the
    // tests compare after a command runs.
    FakeEditor editor;
    // IDs in insertion order, which is also the order states() reports them in, independent of the
    // list's newest-first order.
    QList<qint64> ids;

    // Two received (unread, read), two pending, two queued, one sent and one deleted pending
    // message, in this order; the lists show them newest first.
    void addOneOfEach()
    {
        // A fixed base time, so the minute offsets alone decide the display order: in1 at 9:00,
        // in2 at 9:01, out2 to out7 at 9:02 to 9:07.
        const QDateTime base(QDate(2026, 3, 1), QTime(9, 0));
        ids << addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("in1"), base);
        // Passing false gives the second received message reading state 2 where the first gets 1,
        // as kStart shows.
        ids << addReceived(QStringLiteral("13900000002"), {}, QStringLiteral("in2"), base.addSecs(60), false);
        int minute = 2;
        // Traced against kStart, Pending is stored as sort 2, Queue as 3 and Sent as 4, and every
        // outgoing message has reading state 4.
        for (int sort : { Pending, Pending, Queue, Queue, Sent, Pending }) {
            ids << addOutgoing(sort, Ordinary, QStringLiteral("out%1").arg(minute), base.addSecs(60 * minute));
            ++minute;
        }
        // The last Pending message (out7) keeps sort 2 but gets deletion state 1, giving "2/1/4";
        // it is the only row of folder 5.
        MessageStore(db).markDeleted(ids.last(), QStringLiteral("op"));
    }
    void start(bool withEditor = true)
    {
        // Creates empty files for the two cues under the data folder's WAV directory before the
        // window opens, with AUTO_PLAY_WAVE on; the tests then check sounds.played for "Del.wav"
        // and "muff.wav".
        for (const QString &cue : { SoundCues::Del, SoundCues::Muff }) {
            QFile wav(data.filePath(QStringLiteral("WAV/") + cue));
            QVERIFY(wav.open(QIODevice::WriteOnly));
        }
        settings.AUTO_PLAY_WAVE = true;
        open();
        // With withEditor false no editor is handed over, which is the case
        // withoutEditorTheCommandsSaySo checks.
        if (withEditor)
            main->setMessageEditor(&editor);
        login(QStringLiteral("系统管理员"));
    }
    // "Info_Sort/Info_Del_State/Info_Read_State" of every message, "-" for one that is gone.
    QString states() const
    {
        QStringList all;
        for (qint64 id : ids) {
            // The SQL joins the three columns with '/'; a row that is gone yields an invalid
            // QVariant, so "delete for good, yes" ends with "-".
            const QVariant state = TestSql::scalar(db,
                QStringLiteral("select Info_Sort || '/' || Info_Del_State || '/' || Info_Read_State from SJNote"
                               " where ID=?"),
                { id });
            all << (state.isValid() ? state.toString() : QStringLiteral("-"));
        }
        return all.join(QLatin1Char(' '));
    }
    void selectAll() { main->ListSMS()->selectAll(); }
    // The folder counts shown agree with the table.
    bool countsAgree() const
    {
        // Only folders 1 to 3 carry counts here: unread inbox, pending and queue.
        const MessageStore::FolderCounts counts = MessageStore(db).folderCounts();
        return main->folderCount(1) == counts.unreadInbox && main->folderCount(2) == counts.pending
            && main->folderCount(3) == counts.queue;
    }
    // Some commands finish on the window's menu timer; calling its tick once here, only while the
    // timer is active, spares the test from waiting for it.
    void runDeferred()
    {
        if (main->TimerMENU()->isActive())
            main->timerMenuTick();
    }
};

// The states addOneOfEach leaves. Any row that expects a command to change nothing compares
// against this string.
const QString kStart = QStringLiteral("1/0/1 1/0/2 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/1/4");

} // namespace

// Each slot builds its own fixture and database, so nothing carries over between data rows.
class TestFolderCommands : public QObject
{
    Q_OBJECT

private slots:
    // Each command on every row of the folder shown: the messages' folder, deletion and reading
    // state afterwards, the rows left in the list, the sound, and counts that agree with the table.
    void commandsOnSelectedRows_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("command"); // an action's name; "delete" calls the command itself
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<QString>("sound");

        // Send selected in folder 2 moves both pending messages to sort 3 and empties the list;
        // the deleted pending message (2/1/4) is not in the folder and stays.
        QTest::newRow("send selected") << 2 << "list_Send1" << false
                                       << "1/0/1 1/0/2 3/0/4 3/0/4 3/0/4 3/0/4 4/0/4 2/1/4" << 0 << "";
        // Send all reaches pending messages even while the inbox is shown, so the inbox's 2 rows
        // remain.
        QTest::newRow("send all, inbox shown")
            << 1 << "list_Send2" << false << "1/0/1 1/0/2 3/0/4 3/0/4 3/0/4 3/0/4 4/0/4 2/1/4" << 2 << "";
        QTest::newRow("stop selected") << 3 << "list_Stop1" << false
                                       << "1/0/1 1/0/2 2/0/4 2/0/4 2/0/4 2/0/4 4/0/4 2/1/4" << 0 << "";
        // Stop all from the pending folder brings the two queued messages back, so the list grows
        // from 2 rows to 4.
        QTest::newRow("stop all, pending shown")
            << 2 << "list_Stop2" << false << "1/0/1 1/0/2 2/0/4 2/0/4 2/0/4 2/0/4 4/0/4 2/1/4" << 4 << "";
        // Deleting received messages sets their deletion state to 1 and leaves their reading
        // states alone.
        QTest::newRow("delete received") << 1 << "list_Del" << false
                                         << "1/1/1 1/1/2 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/1/4" << 0 << "Del.wav";
        QTest::newRow("delete pending") << 2 << "list_Del" << false << "1/0/1 1/0/2 2/1/4 2/1/4 3/0/4 3/0/4 4/0/4 2/1/4"
                                        << 0 << "Del.wav";
        // In the queue the delete is refused: nothing changes, both rows stay, and the refusal
        // sound plays instead of Del.wav.
        QTest::newRow("delete in the queue") << 3 << "delete" << false << kStart << 2 << "muff.wav";
        // In folder 5 the delete asks first; answering yes removes the row from the table, so its
        // state reads "-".
        QTest::newRow("delete for good, yes")
            << 5 << "list_Del" << true << "1/0/1 1/0/2 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 -" << 0 << "Del.wav";
        QTest::newRow("delete for good, no") << 5 << "list_Del" << false << kStart << 1 << "";
        // Restore clears the deletion state of the deleted pending message, 2/1/4 to 2/0/4, so it
        // returns to folder 2.
        QTest::newRow("restore") << 5 << "list_Huan" << false << "1/0/1 1/0/2 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/0/4" << 0
                                 << "";
        QTest::newRow("mark read") << 1 << "list_Read" << false << "1/0/2 1/0/2 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/1/4"
                                   << 2 << "";
        QTest::newRow("mark unread") << 1 << "list_UnRead" << false << "1/0/1 1/0/1 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/1/4"
                                     << 2 << "";
        // Marking as replied sets reading state 3 on both received messages, which stay in the
        // inbox.
        QTest::newRow("mark replied") << 1 << "list_HuiF" << false << "1/0/3 1/0/3 2/0/4 2/0/4 3/0/4 3/0/4 4/0/4 2/1/4"
                                      << 2 << "";
        // Only received messages have reading states: an outgoing one keeps its type.
        QTest::newRow("mark replied, sent") << 4 << "list_HuiF" << false << kStart << 1 << "";
    }
    void commandsOnSelectedRows()
    {
        QFETCH(int, folder);
        QFETCH(QString, command);
        QFETCH(bool, answer);
        QFETCH(QString, after);
        QFETCH(int, rowsLeft);
        QFETCH(QString, sound);
        CommandFixture f;
        f.addOneOfEach();
        f.start();
        f.chooseFolder(folder);
        // Guards each row: the seeded states must match before the command, so any difference
        // afterwards is the command's doing.
        QCOMPARE(f.states(), kStart);
        f.selectAll();
        // Queues the reply to the next question; only folder-5 deletes ask, and the check at the
        // end holds them to that.
        f.prompt.answers = { answer };
        // "delete" calls the command object directly rather than an action, to show the queue
        // refusal comes from the command itself.
        if (command == QLatin1String("delete"))
            f.main->commands()->deleteMessages();
        else
            f.action(command)->trigger();
        QCOMPARE(f.states(), after);
        QCOMPARE(f.main->listModel()->rowCount(), rowsLeft);
        QCOMPARE(f.sounds.played.join(QLatin1Char(',')), sound);
        QVERIFY(f.countsAgree());
        // A question must be asked exactly when deleting from folder 5, never for any other row.
        QCOMPARE(f.prompt.asked(), folder == 5 && command == QLatin1String("list_Del"));
    }

    // Menu, toolbar, list menu, shortcut, Enter and double-click reach the same command.
    void everyWayReachesTheCommand_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("expected"); // {id}: the message of the selected row

        // "New:0" marks a new message that is tied to no row.
        for (const char *way : { "action:SMS_New", "button:VsN_New_Note", "action:list_New", "key:Ctrl+N" })
            QTest::addRow("new by %s", way) << 1 << way << "New:0";
        for (const char *way : { "button:VsN_Restore_Note", "action:list_Hui", "key:Ctrl+R" })
            QTest::addRow("reply by %s", way) << 1 << way << "Reply:{id}";
        for (const char *way : { "button:VsN_ZhFa_Note", "action:list_ZhFa", "key:Ctrl+T" })
            QTest::addRow("forward by %s", way) << 4 << way << "Forward:{id}";
        // Opening is tested on folder 2 (pending), where opening is allowed, unlike the queue and
        // deleted folders.
        for (const char *way : { "action:list_See", "key:Return", "double" })
            QTest::addRow("open by %s", way) << 2 << way << "Open:{id}";
        // Delete is checked through the table rather than the editor: the result is rewritten only
        // if the row's deletion state became 1.
        for (const char *way : { "button:VsN_Del_Note", "action:list_Del", "key:Ctrl+D", "key:Delete" })
            QTest::addRow("delete by %s", way) << 2 << way << "deleted {id}";
        // Send all from the inbox moves the 2 pending messages into the queue, making it 4; 4
        // minus the 2 already queued gives "queued 2".
        for (const char *way : { "action:SMS_SendAll", "action:list_Send2", "key:Ctrl+S" })
            QTest::addRow("send all by %s", way) << 1 << way << "queued 2";
    }
    void everyWayReachesTheCommand()
    {
        QFETCH(int, folder);
        QFETCH(QString, way);
        QFETCH(QString, expected);
        CommandFixture f;
        f.addOneOfEach();
        f.start();
        // Shortcuts only reach an active window, so the test waits for activation before sending
        // keys.
        f.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
        f.chooseFolder(folder);
        MessageListView *list = f.main->ListSMS();
        list->setFocus();
        // Row 0 is the folder's newest message, whose ID stands in for "{id}" in the expectation.
        const qint64 id = f.main->listModel()->idAt(0);
        const QString kind = way.section(QLatin1Char(':'), 0, 0);
        const QString name = way.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("action")) {
            f.action(name)->trigger();
        } else if (kind == QLatin1String("button")) {
            f.main->findChild<QToolButton *>(name)->click();
        } else if (kind == QLatin1String("key")) {
            // Through the window, as the keyboard's keys arrive: shortcuts are matched on the way.
            QTest::keySequence(f.main->windowHandle(), QKeySequence(name));
        } else {
            // Clicks then double-clicks the centre of column 2 in row 0, so the row is selected
            // before the double-click opens it.
            const QRect cell = list->visualRect(f.main->listModel()->index(0, 2));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // Opening by Enter or double-click may finish on the menu timer, so it is run before
        // reading the editor's record.
        f.runDeferred();
        QString result = f.editor.opened.join(QLatin1Char(' '));
        if (expected.startsWith(QLatin1String("deleted"))
            && TestSql::scalar(f.db, QStringLiteral("select Info_Del_State from SJNote where ID=?"), { id }).toInt()
                == 1)
            result = QStringLiteral("deleted %1").arg(id);
        if (expected.startsWith(QLatin1String("queued")))
            result = QStringLiteral("queued %1").arg(MessageStore(f.db).folderCounts().queue - 2);
        // Each expectation is compared only after "{id}" is replaced by the selected row's ID.
        QCOMPARE(result, QString(expected).replace(QLatin1String("{id}"), QString::number(id)));
    }

    // The commands that open the editor say it is not there yet when no editor was handed over.
    void withoutEditorTheCommandsSaySo()
    {
        CommandFixture f;
        f.addOneOfEach();
        f.start(false);
        f.chooseFolder(2);
        f.action(QStringLiteral("SMS_New"))->trigger();
        QCOMPARE(f.status(), QStringLiteral("该功能尚未提供"));
        // Clears the status so the second check cannot pass on the message left by the first
        // command.
        f.main->showStatus(QString());
        f.main->commands()->openMessage();
        QCOMPARE(f.status(), QStringLiteral("该功能尚未提供"));
    }

    void openingInTheQueueOrDeletedFolderIsRefused_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("queue") << 3 << MainCommands::QueuedCannotOpen;
        QTest::newRow("deleted") << 5 << MainCommands::DeletedCannotOpen;
    }
    void openingInTheQueueOrDeletedFolderIsRefused()
    {
        QFETCH(int, folder);
        QFETCH(QString, text);
        CommandFixture f;
        f.addOneOfEach();
        f.start();
        f.chooseFolder(folder);
        f.main->commands()->openMessage();
        QCOMPARE(f.status(), text);
        // Exactly one refusal sound, and the editor is never asked to open anything.
        QCOMPARE(f.sounds.played, QStringList { QStringLiteral("muff.wav") });
        QVERIFY(f.editor.opened.isEmpty());
    }

    // Three messages from two senders give one reply to all of them.
    void replyToSeveralSenders()
    {
        CommandFixture f;
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("a"), at);
        f.ids << f.addReceived(QStringLiteral("13900000002"), {}, QStringLiteral("b"), at.addSecs(1));
        // Two of the three messages come from the same sender, yet one reply covers all three.
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("c"), at.addSecs(2));
        f.start();
        f.selectAll();
        f.action(QStringLiteral("VsN_Restore_Note"))->trigger();
        // One Reply entry lists the IDs newest first, 2,1,0, following the list's order.
        QCOMPARE(f.editor.opened,
            QStringList { QStringLiteral("Reply:%1,%2,%3").arg(f.ids.at(2)).arg(f.ids.at(1)).arg(f.ids.at(0)) });
        // Replying leaves the reading states alone.
        QCOMPARE(f.states(), QStringLiteral("1/0/1 1/0/1 1/0/1"));
    }

    // With a device connected the stop is the dispatcher's: every queued ID is handed over and
    // the table is left alone.
    void stopWithADeviceConnected()
    {
        CommandFixture f;
        f.addOneOfEach();
        // A connected device routes stops to the fake dispatcher, which records the IDs handed
        // over in devices.stops.
        f.devices.connected = 1;
        f.start();
        f.chooseFolder(3);
        f.selectAll();
        f.action(QStringLiteral("list_Stop1"))->trigger();
        // The queue shows its messages in the order they go out: the older first.
        QCOMPARE(f.devices.stops, (QList<qint64> { f.ids.at(4), f.ids.at(5) }));
        QCOMPARE(f.status(), FolderCommands::StopByDevices);
        f.devices.stops.clear();
        // Stop all takes the same path and hands over the same two IDs.
        f.action(QStringLiteral("SMS_StopAll"))->trigger();
        QCOMPARE(f.devices.stops, (QList<qint64> { f.ids.at(4), f.ids.at(5) }));
        QCOMPARE(f.states(), kStart);
        QCOMPARE(f.main->listModel()->rowCount(), 2);
        // One refusal sound for each of the two stops, and with kStart unchanged the table is
        // untouched.
        QCOMPARE(f.sounds.played, QStringList(2, QStringLiteral("muff.wav")));
    }

    // Many selected rows are written away from the window's thread: every one of them goes, the
    // rows leave the list, the counts agree, and the window's event loop turned meanwhile.
    void manyRowsDeletedWhileTheWindowRuns_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sql"); // how many of the messages the command reached

        QTest::newRow("delete pending") << 2 << "list_Del"
                                        << "select count(*) from SJNote where Info_Del_State=1";
        QTest::newRow("send selected") << 2 << "list_Send1"
                                       << "select count(*) from SJNote where Info_Sort=3";
        QTest::newRow("delete for good") << 5 << "list_Del"
                                         << "select 600 - count(*) from SJNote";
    }
    void manyRowsDeletedWhileTheWindowRuns()
    {
        QFETCH(int, folder);
        QFETCH(QString, command);
        QFETCH(QString, sql);
        CommandFixture f;
        // 600 rows are at least BackgroundWork::ManyRows, as the QVERIFY insists, so the commands
        // take the background path.
        const int count = 600;
        QVERIFY(count >= BackgroundWork::ManyRows);
        // All rows are committed before start(), so the window loads all 600 when it opens.
        SqlTransaction tx(f.db);
        for (int i = 0; i < count; ++i) {
            const qint64 id = f.addOutgoing(
                Pending, Ordinary, QStringLiteral("m%1").arg(i), QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addSecs(i));
            // For folder 5 every message is also marked deleted, so the deleted folder holds all
            // 600.
            if (folder == 5)
                MessageStore(f.db).markDeleted(id, QStringLiteral("op"));
        }
        QVERIFY(tx.commit());
        f.start();
        f.chooseFolder(folder);
        QCOMPARE(f.main->listModel()->rowCount(), count);
        f.selectAll();
        f.prompt.answers = { true };
        // LoopTicks counts event-loop turns between start and stop; a count above 0 shows the
        // window kept running while the rows were written.
        LoopTicks ticks;
        ticks.start();
        f.action(command)->trigger();
        QVERIFY(ticks.stop() > 0);
        // Each query yields 600 once the command reached every row; for delete for good, "600 -
        // count(*)" turns an empty table into 600.
        QCOMPARE(TestSql::scalar(f.db, sql).toInt(), count);
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        QVERIFY(f.countsAgree());
    }

    // Another program holds the write lock: the command says that the database is busy and what it
    // did not do, and the rows and the table stay as they were; a few rows or many.
    void busyDatabaseSaysWhatWasNotDone_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("extra"); // more pending messages, to make the selection long
        QTest::addColumn<QString>("notDone");

        QTest::newRow("delete") << 2 << "list_Del" << 0 << FolderCommands::NotDeleted;
        QTest::newRow("delete many") << 2 << "list_Del" << 600 << FolderCommands::NotDeleted;
        QTest::newRow("send selected") << 2 << "list_Send1" << 0 << FolderCommands::NotMoved;
        QTest::newRow("send all") << 2 << "list_Send2" << 0 << FolderCommands::NotMoved;
        QTest::newRow("restore") << 5 << "list_Huan" << 0 << FolderCommands::NotRestored;
        QTest::newRow("mark read") << 1 << "list_Read" << 0 << FolderCommands::NotMarked;
    }
    void busyDatabaseSaysWhatWasNotDone()
    {
        QFETCH(int, folder);
        QFETCH(QString, command);
        QFETCH(int, extra);
        QFETCH(QString, notDone);
        CommandFixture f;
        f.addOneOfEach();
        SqlTransaction tx(f.db);
        // The extra pending messages are dated a month earlier and are not in ids, so states()
        // still reads kStart when nothing was written.
        for (int i = 0; i < extra; ++i)
            f.addOutgoing(Pending, Ordinary, QStringLiteral("m%1").arg(i), QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        QVERIFY(tx.commit());
        f.start();
        // The window's connection waits briefly for a lock, as the program's does.
        QSqlQuery(f.db).exec(SqlDialect::busyWait(SqlDialect::engineOf(f.db), ConnectionFactory::WindowBusyWaitMs));
        f.chooseFolder(folder);
        const int rows = f.main->listModel()->rowCount();
        f.selectAll();
        {
            // The lock lives only around the trigger; it is released at the closing brace, before
            // the table is read back.
            HeldWriteLock lock(f.data.folder());
            QVERIFY(lock.held());
            f.action(command)->trigger();
        }
        // The prompt joins the busy reason with the row's text for what was not done, such as
        // NotDeleted or NotMoved.
        QCOMPARE(f.prompt.lastText(), FolderCommands::refusedText(QStringLiteral("数据库正被其他程序占用"), notDone));
        QCOMPARE(f.states(), kStart);
        QCOMPARE(f.main->listModel()->rowCount(), rows);
        QVERIFY(f.countsAgree());
    }

    // A refusal of the database leaves the list as it was and says why.
    void refusedCommandKeepsTheList()
    {
        CommandFixture f;
        f.addOneOfEach();
        QSqlQuery q(f.db);
        // The trigger aborts any update of ids.at(3), the second pending message; the table
        // showing kStart afterwards means the first pending message did not move either.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON SJNote WHEN NEW.ID = %1"
                                      " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(f.ids.at(3))));
        f.start();
        f.chooseFolder(2);
        f.selectAll();
        f.action(QStringLiteral("list_Send1"))->trigger();
        QCOMPARE(f.main->listModel()->rowCount(), 2);
        QCOMPARE(f.states(), kStart);
        QCOMPARE(f.prompt.lastText(),
            FolderCommands::refusedText(QStringLiteral("数据库写入出错"), FolderCommands::NotMoved));
        // The refusal is shown with a warning icon, and the list keeps both rows.
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Warning);
        QVERIFY(f.countsAgree());
    }

    // Deleting the last two of three selected pending messages leaves the new last row selected.
    void selectionAfterRemoval()
    {
        CommandFixture f;
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        for (int i = 0; i < 3; ++i)
            f.ids << f.addOutgoing(Pending, Ordinary, QString::number(i), at.addSecs(i));
        f.start();
        f.chooseFolder(2);
        MessageListView *list = f.main->ListSMS();
        // Selects rows 1 and 2, messages "1" and "0"; after the send only "2" is left at row 0 and
        // becomes both the selection and the preview.
        list->selectionModel()->select(
            QItemSelection(f.main->listModel()->index(1, 0), f.main->listModel()->index(2, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        f.action(QStringLiteral("list_Send1"))->trigger();
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(list->selectedRowNumbers(), QList<int> { 0 });
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("2"));
    }

    // The viewer: opening marks an unread message read (a replied one stays replied); browsing
    // moves the main list's selection and marks what it shows; deleting shows the next message.
    void viewer()
    {
        CommandFixture f;
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("oldest"), at);
        f.ids << f.addReceived(QStringLiteral("13900000002"), {}, QStringLiteral("middle"), at.addSecs(60));
        f.ids << f.addReceived(QStringLiteral("13900000003"), {}, QStringLiteral("newest"), at.addSecs(120));
        // The newest message starts as replied (3) so the test can show that opening it does not
        // set it back to read.
        MessageStore(f.db).setReadState(f.ids.at(2), Replied);
        f.start();
        Frm_See_Info *see = f.main->commands()->viewer();
        QStringList seen;
        // Queued before the trigger, so it runs on a later event-loop turn while the viewer is
        // open, and it closes the viewer at the end.
        QTimer::singleShot(0, see, [&] {
            seen << see->TextCkDx()->toPlainText() << f.states();
            QVERIFY(!see->button(QStringLiteral("VsN_Up"))->isEnabled());
            see->button(QStringLiteral("VsN_Down"))->click();
            seen << see->ViewFJr()->text() << f.states();
            QCOMPARE(f.main->ListSMS()->selectedRowNumbers(), QList<int> { 1 });
            see->button(QStringLiteral("VsN_Down"))->click();
            QVERIFY(!see->button(QStringLiteral("VsN_Down"))->isEnabled());
            // Reaching the oldest message marked it read; marking it unread sets it back to 1, as
            // the fifth entry of seen shows.
            see->markState(Unread);
            seen << f.states();
            see->button(QStringLiteral("VsN_Up"))->click();
            // Deleting the middle message (1/1/2) makes the viewer show the next one, "oldest",
            // which is marked read again (1/0/2).
            see->button(QStringLiteral("VsN_Del_Note"))->click();
            seen << see->TextCkDx()->toPlainText() << f.states();
            see->button(QStringLiteral("VsN_Close"))->click();
        });
        f.action(QStringLiteral("list_See"))->trigger();
        f.runDeferred();
        QCOMPARE(seen,
            (QStringList { QStringLiteral("newest"), QStringLiteral("1/0/1 1/0/1 1/0/3"), QStringLiteral("13900000002"),
                QStringLiteral("1/0/1 1/0/2 1/0/3"), QStringLiteral("1/0/1 1/0/2 1/0/3"), QStringLiteral("oldest"),
                QStringLiteral("1/0/2 1/1/2 1/0/3") }));
        // After the delete the list holds newest and oldest, so the oldest, shown last, sits at
        // row 1.
        QCOMPARE(f.main->ListSMS()->selectedRowNumbers(), QList<int> { 1 });
        QVERIFY(f.countsAgree());
        QCOMPARE(f.sounds.played, QStringList { QStringLiteral("Del.wav") });
    }

    // The viewer answers and passes on the message it shows, then shows it again.
    void viewerRepliesAndForwards()
    {
        CommandFixture f;
        // A single message, so reply and forward both name ids.at(0).
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("a"), QDateTime::currentDateTime());
        f.start();
        Frm_See_Info *see = f.main->commands()->viewer();
        QTimer::singleShot(0, see, [&] {
            see->reply();
            see->forward();
            QVERIFY(see->isVisible());
            see->accept();
        });
        f.main->commands()->openMessage();
        QCOMPARE(f.editor.opened,
            (QStringList {
                QStringLiteral("Reply:%1").arg(f.ids.at(0)), QStringLiteral("Forward:%1").arg(f.ids.at(0)) }));
    }

    // The identity check names the senders found in the address book and says how many.
    void identityCheck()
    {
        CommandFixture f;
        QSqlQuery q(f.db);
        // One contact whose number matches the first sender, so the check should find exactly 1.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO Linker_Info (UNIT_list, Link_men, Link_Tel) VALUES (0, '李四', '13900000001')")));
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("a"), at);
        f.ids << f.addReceived(QStringLiteral("13900000002"), {}, QStringLiteral("b"), at.addSecs(1));
        f.start();
        f.selectAll();
        f.action(QStringLiteral("VsN_Degree"))->trigger();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("检查完毕，共找到1人"));
        // Row 1 is the older message, from 13900000001, whose party column now shows the contact's
        // name.
        QCOMPARE(f.main->listModel()->index(1, FolderModel::PartyColumn).data().toString(), QStringLiteral("李四"));
        // A second check over the same selection finds 0, as shown by the prompt text.
        f.action(QStringLiteral("VsN_Degree"))->trigger();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("检查完毕，共找到0人"));
        // Asks to add the row-1 sender to the contacts, which is refused because the number is
        // already there.
        f.main->showMessageRow(1);
        f.action(QStringLiteral("Vs_addTXB"))->trigger();
        QCOMPARE(f.prompt.lastText(), SenderCommands::AlreadyInContacts);
    }

    // The inbox export: an empty inbox asks for nothing and writes nothing; the progress window
    // only over 100 messages; a name typed without ".xlsx" gets it.
    void exportInbox_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("progressShown");
        QTest::newRow("empty") << 0 << false;
        // 100 and 101 bracket the threshold: the progress window appears only above 100 messages.
        QTest::newRow("100 messages") << 100 << false;
        QTest::newRow("101 messages") << 101 << true;
    }
    void exportInbox()
    {
        QFETCH(int, messages);
        QFETCH(bool, progressShown);
        CommandFixture f;
        f.start();
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        for (int i = 0; i < messages; ++i)
            f.addReceived(QString::number(13900000000LL + i), {}, QStringLiteral("m%1").arg(i), at.addSecs(i));
        // The typed file name has no ".xlsx"; the export must add it and write nothing under the
        // bare name.
        const QString typed = f.data.filePath(QStringLiteral("收件箱"));
        f.prompt.files = { typed };
        ProgressWatch progress;
        f.action(QStringLiteral("SMS_Export"))->trigger();
        QCOMPARE(progress.shown, progressShown ? 1 : 0);
        if (messages == 0) {
            QVERIFY(f.prompt.shown.isEmpty());
            // The queued file answer is still there, so no file dialog was opened for an empty
            // inbox.
            QCOMPARE(f.prompt.files.size(), 1); // no file was asked for
            QVERIFY(QDir(f.data.path()).entryList({ QStringLiteral("*.xlsx") }).isEmpty());
            return;
        }
        QVERIFY(f.prompt.files.isEmpty());
        QCOMPARE(f.prompt.shown.last().title, QStringLiteral("导出成功"));
        QVERIFY(QFileInfo::exists(typed + QStringLiteral(".xlsx")));
        QVERIFY(!QFileInfo::exists(typed));
        if (progressShown) {
            QCOMPARE(progress.texts, QStringList { QStringLiteral("正在导出EXCEL中…………") });
            QCOMPARE(progress.maximum, messages);
        }
    }

    // The inbox print: every operator's received messages in the print grid; an empty inbox
    // shows nothing.
    void printInbox()
    {
        CommandFixture f;
        int previews = 0;
        PrintGrid printed;
        // Replaces showing the preview: the hook counts calls, prints the preview to a PDF and
        // captures the grid built from the inbox records.
        f.context.showPrintPreview = [&](PrintPreview &preview, QWidget *) {
            ++previews;
            QVERIFY(preview.printToPdf(f.data.filePath(QStringLiteral("inbox.pdf"))));
            printed = InboxPrint::grid(MessageStore(f.db).inboxRecords());
        };
        f.start();
        // With no messages yet, the print shows no preview and no prompt.
        f.action(QStringLiteral("SMS_Print"))->trigger();
        QCOMPARE(previews, 0);
        QVERIFY(f.prompt.shown.isEmpty());

        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        f.ids << f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("a"), at, true, 7);
        f.ids << f.addReceived(QStringLiteral("13900000002"), {}, QStringLiteral("b"), at.addSecs(1), true, 1);
        // The first message is set to replied so its status cell in the grid can be checked.
        MessageStore(f.db).setReadState(f.ids.at(0), Replied);
        f.action(QStringLiteral("VsN_Print_data"))->trigger();
        QCOMPARE(previews, 1);
        // A header row plus one row for each of the two messages.
        QCOMPARE(printed.rows(), 3);
        QCOMPARE(printed.text(0, 4), QStringLiteral("短信内容"));
        // Row 1 holds the older message, so the grid lists the oldest first, unlike the
        // newest-first list.
        QCOMPARE(printed.text(1, 0), QStringLiteral("已回复"));
        QCOMPARE(printed.text(1, 2), QStringLiteral("13900000001"));
        QCOMPARE(printed.text(2, 3), QStringLiteral("2026-03-01 09:00:01"));
        QCOMPARE(printed.columnWidth(4), 5650);
    }
};

// QTEST_MAIN supplies main() and the application the window needs, and runs every private slot in
// order.
QTEST_MAIN(TestFolderCommands)
#include "tst_foldercommands.moc"
