/*
 * Checks the main window's behaviour through MainFixture: what shows before any login, logging in,
 * locking and exiting, folder contents and previews, the commands enabled per folder, header
 * sorting, minimising, rights checks, help links and the window's sizes. Each slot builds its own
 * fixture and puts operators and messages into its database before open(), then logs in and drives
 * the window through actions, tick methods and Qt Test input. f.prompt records each message shown
 * and answers questions from its answers list. FixedClock pins Clock::now() where a text depends
 * on the time.
 */
#include "FixedClock.h"
#include "MainWindowFixture.h"
#include "WindowChecks.h"
#include "core/base/IniFile.h"
#include "core/shell/ShellTexts.h"
#include "core/store/Schema.h"
#include "gui/shell/DeviceWindowHook.h"
#include "gui/shell/FolderTree.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/LauncherPage.h"
#include "gui/shell/ListSmsModel.h"
#include "gui/shell/MainCommands.h"
#include "gui/shell/MessageListView.h"
#include "gui/shell/PreviewPane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The status text expected when a key tries to edit the queue. smallestSize shows it twice in a
// row as a long hint.
const QString kQueueKeys = QStringLiteral("正在发送队列中的短信不可以做任何编辑操作，请先“停止发送”！");
// The refusal text of the rights checks. Tests count how often it was shown.
const QString kRefused = QStringLiteral("对不起，你没有该操作的权限！");

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void loadWorkBeforeLogin()
    {
        // Pins Clock::now() for this test, so the title year and the date label text are fixed.
        FixedClock clock(QDateTime(QDate(2005, 3, 12), QTime(14, 5, 9)));
        MainFixture f;
        // Two unread messages, one for operator 1 and one for operator 2. The inbox count of 2
        // shows that before login both are counted.
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("a"), Clock::now(), true, 1);
        f.addReceived(QStringLiteral("2"), QString(), QStringLiteral("b"), Clock::now(), true, 2);
        // One pending message, which gives the pending folder its count of 1.
        f.addOutgoing(2, 4, QStringLiteral("p"), Clock::now(), 1, 2);
        f.open();
        QCOMPARE(f.main->windowTitle(),
            QStringLiteral("Morvica短信息群发平台(企业版) 2005　V8.2.0 —— FOR：CDMA/GSM　支持 WAP PUSH 短信息发送"));
        QCOMPARE(f.main->Date_Time()->text(), QStringLiteral("2005年03月12日 星期六 14:05:09"));
        QCOMPARE(f.main->OP()->text(), QStringLiteral("操作员："));
        // Before a login the counts cover every operator.
        QCOMPARE(f.main->TreeSMS()->node(1)->text(0), QStringLiteral("收件箱 (未读2)"));
        QCOMPARE(f.main->TreeSMS()->node(2)->text(0), QStringLiteral("待发送短信 (1)"));
        QCOMPARE(f.main->TreeSMS()->node(3)->text(0), QStringLiteral("发送队列中 (0)"));
        QCOMPARE(f.main->TreeSMS()->node(4)->text(0), QStringLiteral("已发送短信"));
        QCOMPARE(f.main->TreeSMS()->node(5)->text(0), QStringLiteral("已删除短信"));
        QCOMPARE(f.main->TreeSMS()->selectedFolder(), 1);
        // The inbox is selected, but no rows load and the every-tick timer is not running until
        // someone logs in.
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        QVERIFY(!f.main->Timer_Every()->isActive());
    }

    void firstLoginHandsOver()
    {
        FixedClock clock(QDateTime(QDate(2005, 3, 12), QTime(8, 0)));
        MainFixture f;
        // Written into Intercalate.ini in the data directory; the login copies it into
        // session.Unit_Name.
        IniFile::WriteIniValue(QStringLiteral("Userinfo"), QStringLiteral("Unit_Name"), QStringLiteral("莫维卡"),
            f.data.filePath(QStringLiteral("Intercalate.ini")));
        f.addReceived(QStringLiteral("13900000000"), QStringLiteral("李四"), QStringLiteral("你好"), Clock::now());
        // A daily message sent yesterday whose time of day is still ahead goes back to pending.
        f.addOutgoing(
            4, 8, QStringLiteral("每日"), Clock::now().addDays(-1), 1, 1, QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
        f.open();
        // Started by hand before the login, which must stop it.
        f.main->Quit_Timer()->start();
        f.login(QStringLiteral("系统管理员"));
        QVERIFY(!f.main->Quit_Timer()->isActive());
        QCOMPARE(f.main->OP()->text(), QStringLiteral("操作员：系统管理员"));
        QCOMPARE(f.session.User_ID, qint64(1));
        QCOMPARE(f.session.Unit_Name, QStringLiteral("莫维卡"));
        QCOMPARE(f.main->shownFolder(), 1);
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.main->SMSYL()->Label7()->text(), QStringLiteral("李四 ［13900000000］"));
        QCOMPARE(f.status(), QStringLiteral("收件箱短信：共 1 封（未读 1 封）"));
        QVERIFY(f.main->Timer_Every()->isActive());
        // The login loads the devices exactly once.
        QCOMPARE(f.devices.loaded, 1);
        QCOMPARE(MessageStore(f.db).folderCounts().pending, qint64(1));
        QVERIFY(!f.main->hasExitMark());
    }

    void ordinaryOperatorSeesOnlyOwnMessages()
    {
        MainFixture f;
        // An operator with a password, which login() supplies below.
        const qint64 op = f.addOperator(QStringLiteral("小王"), QStringLiteral("pw"));
        const QDateTime now = QDateTime::currentDateTime();
        // One message belongs to 小王 and two to operator 1. After 小王 logs in, only the first is
        // listed, previewed and counted.
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("mine"), now, true, op);
        f.addReceived(QStringLiteral("2"), QString(), QStringLiteral("admin's"), now, true, 1);
        f.addReceived(QStringLiteral("3"), QString(), QStringLiteral("admin's too"), now, true, 1);
        f.open();
        f.login(QStringLiteral("小王"), QStringLiteral("pw"));
        QCOMPARE(f.session.User_ID, op);
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("mine"));
        QCOMPARE(f.main->TreeSMS()->node(1)->text(0), QStringLiteral("收件箱 (未读1)"));
        QCOMPARE(f.status(), QStringLiteral("收件箱短信：共 1 封（未读 1 封）"));
    }

    // The engine finishing another operator's message tells the window, which adds the row only
    // where the load would have listed it.
    void finishedMessageOfAnotherOperatorStaysOut()
    {
        MainFixture f;
        const qint64 op = f.addOperator(QStringLiteral("小王"), QString());
        const QDateTime now = QDateTime::currentDateTime();
        // Two sent messages, one for each operator. The ids are kept to hand to addMessageRow.
        const qint64 admins = f.addOutgoing(4, 4, QStringLiteral("admin's"), now, 1, 1);
        const qint64 mine = f.addOutgoing(4, 4, QStringLiteral("mine"), now, 1, op);
        QSqlQuery hide(f.db);
        // Moving every SJNote row to Info_Sort 3 keeps both messages out of the sent folder's
        // load.
        QVERIFY(hide.exec(QStringLiteral("UPDATE SJNote SET Info_Sort=3")));
        f.open();
        f.login(QStringLiteral("小王"));
        f.chooseFolder(4);
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        // Both rows are put back into the sent folder without reloading. addMessageRow alone then
        // decides: -1 and no row for the admin's message, row 0 for 小王's own.
        QVERIFY(hide.exec(QStringLiteral("UPDATE SJNote SET Info_Sort=4")));
        QCOMPARE(f.main->addMessageRow(admins), -1);
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        QCOMPARE(f.main->addMessageRow(mine), 0);
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("mine"));
    }

    void cancelledFirstLoginEndsWithoutQuestion()
    {
        MainFixture f;
        f.open();
        QSignalSpy exited(f.main.get(), &FrmMain::exited);
        // An empty answer cancels the first login. quitTimerTick() then runs the quit timer's work
        // by hand.
        f.answerLogin(QString());
        f.main->quitTimerTick();
        QVERIFY(f.main->hasExitMark());
        QVERIFY(!f.main->isVisible());
        QCOMPARE(exited.count(), 1);
        QVERIFY(!f.prompt.asked());
        // The devices were never loaded, because no one logged in.
        QCOMPARE(f.devices.loaded, 0);
    }

    void lockThenCancelEndsWithoutQuestion()
    {
        MainFixture f;
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("a"), QDateTime::currentDateTime());
        f.open();
        f.login(QStringLiteral("系统管理员"));
        bool clearedWhileLocked = false;
        Frm_login *login = f.main->loginWindow();
        // Fires inside lock()'s login window loop. It records what the window shows while locked,
        // then rejects the login.
        QTimer::singleShot(0, login, [&f, login, &clearedWhileLocked] {
            clearedWhileLocked = f.main->listModel()->rowCount() == 0 && f.main->SMSYL()->Label7()->text().isEmpty()
                && f.main->SMSYL()->SMStxt()->toPlainText().isEmpty() && login->mima()->text().isEmpty();
            login->reject();
        });
        // Returns only after the rejected login, by which time clearedWhileLocked is set.
        f.main->lock();
        QVERIFY(clearedWhileLocked);
        // The operator label still names the locked operator; the quit timer ends the program.
        QCOMPARE(f.main->OP()->text(), QStringLiteral("操作员：系统管理员"));
        QVERIFY(f.main->hasExitMark());
        QVERIFY(f.main->Quit_Timer()->isActive());
        // The exit mark is set, but the window stays visible until the quit timer's tick.
        QVERIFY(f.main->isVisible());
        f.main->quitTimerTick();
        QVERIFY(!f.main->isVisible());
        QVERIFY(!f.prompt.asked());
        // On this path the devices are unloaded but not cut.
        QCOMPARE(f.devices.cut, 0);
        QCOMPARE(f.devices.unloaded, 1);
    }

    // With sending to finish first, the confirmed exit asks for it and waits: a second close while
    // waiting neither asks again nor closes; once sending has stopped the window closes by itself.
    void exitWaitsForSendingToStop()
    {
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // The window must wait for sending to stop before it can close.
        f.main->setWaitForSending(true);
        QSignalSpy stopping(f.main.get(), &FrmMain::stopSendingRequested);
        QSignalSpy exited(f.main.get(), &FrmMain::exited);
        // Two yes answers are queued for what the close asks.
        f.prompt.answers = { true, true };
        f.main->close();
        QCOMPARE(stopping.count(), 1);
        QVERIFY(f.main->isVisible());
        // While waiting, the window stays visible but disabled and shows WaitingForSendingText.
        QVERIFY(!f.main->isEnabled());
        QCOMPARE(f.status(), FrmMain::WaitingForSendingText);
        QCOMPARE(f.devices.cut, 0);
        f.main->close();
        QCOMPARE(stopping.count(), 1);
        QCOMPARE(f.prompt.count(QStringLiteral("确定要退出本系统吗?")), 1);
        QCOMPARE(exited.count(), 0);

        // Reports the end of sending. processEvents() runs before the checks, so a queued close
        // can take effect.
        f.main->sendingStopped();
        QCoreApplication::processEvents();
        QVERIFY(!f.main->isVisible());
        QCOMPARE(exited.count(), 1);
        QCOMPARE(f.devices.unloaded, 1);
    }

    void lockThenLoginAsAnotherOperator()
    {
        MainFixture f;
        const qint64 op = f.addOperator(QStringLiteral("小王"), QString());
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("admin's"), QDateTime::currentDateTime(), true, 1);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        // Queued before lock(), so the login window that lock() opens logs in 小王.
        f.answerLogin(QStringLiteral("小王"));
        f.main->lock();
        QCOMPARE(f.session.User_ID, op);
        QCOMPARE(f.main->OP()->text(), QStringLiteral("操作员：小王"));
        // The only message belongs to operator 1, so 小王 sees no rows.
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        QVERIFY(!f.main->hasExitMark());
    }

    void exitAsksFirst()
    {
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // The first close is declined: the window stays and the devices are not cut.
        f.prompt.answers = { false };
        f.main->close();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("确定要退出本系统吗?"));
        QVERIFY(f.main->isVisible());
        QCOMPARE(f.devices.cut, 0);
        // The second close is confirmed: the devices are cut and unloaded, and the every-tick
        // timer stops.
        f.prompt.answers = { true };
        f.main->close();
        QVERIFY(!f.main->isVisible());
        QCOMPARE(f.devices.cut, 1);
        QCOMPARE(f.devices.unloaded, 1);
        QVERIFY(!f.main->Timer_Every()->isActive());
    }

    void emptyFolders_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("partyCaption");
        // Per folder: the status text for an empty folder and the caption of the preview's party
        // label.
        QTest::newRow("pending") << 2 << QStringLiteral("待发送短信：共 0 封") << QStringLiteral("收 件 人：");
        QTest::newRow("queue") << 3 << QStringLiteral("发送对列中短信：共 0 封") << QStringLiteral("收 件 人：");
        QTest::newRow("sent") << 4 << QStringLiteral("已发送短信：共 0 封") << QStringLiteral("收 件 人：");
        QTest::newRow("deleted") << 5 << QStringLiteral("已删除短信：共 0 封") << QStringLiteral("收/发件人：");
        QTest::newRow("inbox") << 1 << QStringLiteral("收件箱短信：共 0 封（未读 0 封）")
                               << QStringLiteral("发 件 人：");
    }
    void emptyFolders()
    {
        QFETCH(int, folder);
        QFETCH(QString, status);
        QFETCH(QString, partyCaption);
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // A different folder is chosen first, so choosing `folder` is a real change: for the inbox
        // via folder 2, for every other folder via the inbox.
        f.chooseFolder(folder == 1 ? 2 : 1);
        f.chooseFolder(folder);
        QCOMPARE(f.main->shownFolder(), folder);
        QCOMPARE(f.status(), status);
        // With no rows, the preview's labels and text stay empty.
        QCOMPARE(f.main->SMSYL()->Label7()->text(), QString());
        QCOMPARE(f.main->SMSYL()->Label8()->text(), QString());
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QString());
        QCOMPARE(f.main->findChild<QLabel *>(QStringLiteral("SMStxtFJR"))->text(), partyCaption);
    }

    void inboxWithUnreadMessages()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // Twelve messages a minute apart, of which only i = 0, 1 and 2 are unread. The newest is i
        // = 11, number 13900000000 + 11 = 13900000011, with text m11.
        for (int i = 0; i < 12; ++i)
            f.addReceived(QString::number(13900000000LL + i), QString(), QStringLiteral("m%1").arg(i),
                base.addSecs(i * 60), i < 3);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        QCOMPARE(f.status(), QStringLiteral("收件箱短信：共 12 封（未读 3 封）"));
        QCOMPARE(f.main->TreeSMS()->node(1)->text(0), QStringLiteral("收件箱 (未读3)"));
        // Newest first, and the first row shown in the preview.
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("m11"));
        QCOMPARE(f.main->SMSYL()->Label7()->text(), QStringLiteral("13900000011"));
    }

    void wapAndDailyRowsInPending()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // A WAP text packs a URL and a title after [WAP], split by §. The content column shows
        // them as title, then URL.
        f.addOutgoing(2, 4, QStringLiteral("[WAP]wap.example.com§本周新闻"), base, 2);
        // A daily message (type 8) one minute newer, so it comes first in the list.
        f.addOutgoing(
            2, 8, QStringLiteral("早安"), base.addSecs(60), 1, 1, QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(2);
        ListSmsModel *model = f.main->listModel();
        QCOMPARE(model->rowCount(), 2);
        // Newest first: the daily message, then the WAP push.
        QCOMPARE(model->data(model->index(0, 0), FolderModel::IconRole).toInt(), 7);
        QCOMPARE(model->data(model->index(1, 0), FolderModel::IconRole).toInt(), 19);
        QCOMPARE(model->data(model->index(1, model->sectionOf(FolderModel::ContentColumn))).toString(),
            QStringLiteral("WAP主题：本周新闻　WAP网址：wap.example.com"));
        // The time label says when a timed message goes and that a daily one repeats, right after
        // the load as after a click.
        const QString shown = f.main->SMSYL()->Label8()->text();
        QVERIFY(shown.endsWith(QStringLiteral("［每天 09:00:00 定时发送，每天重复］")));
        MessageListView *list = f.main->ListSMS();
        // Clicks the WAP row, then the daily row again. The time label must read the same as after
        // the load.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 2)).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(0, 2)).center());
        QCOMPARE(f.main->SMSYL()->Label8()->text(), shown);
        // Clicking the WAP row shows the formatted WAP text in the preview.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 2)).center());
        QCOMPARE(
            f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("WAP主题：本周新闻　WAP网址：wap.example.com"));
    }

    void commandsPerFolder_data()
    {
        QTest::addColumn<int>("folder");
        // One data row per folder, 1 to 5.
        for (int folder = 1; folder <= 5; ++folder)
            QTest::addRow("folder %d", folder) << folder;
    }
    void commandsPerFolder()
    {
        QFETCH(int, folder);
        // The enabled commands of each folder, 1 to 5.
        const QList<QPair<QStringList, QString>> table = {
            { { "VsN_Del_Note", "list_Del" }, "11011" },
            { { "VsN_Revert_Note", "list_Huan" }, "00001" },
            { { "VsN_Restore_Note", "list_Hui" }, "10000" },
            { { "VsN_ZhFa_Note", "list_ZhFa" }, "11011" },
            { { "Vs_addTXB", "addTXB_menu" }, "10000" },
            { { "VsN_Degree", "list_Send_Men" }, "10000" },
            { { "VsN_Call", "Call_Linker_menu" }, "10000" },
            { { "list_UnRead", "list_Read", "list_HuiF" }, "10000" },
            { { "list_See" }, "11010" },
            { { "list_Send1" }, "01000" },
            { { "list_Send2" }, "11111" },
            { { "list_Stop1" }, "00100" },
            { { "VsN_Send_Note", "VsN_Stop_Note", "VsN_New_Note", "VsN_Of_Adress", "VsN_Out_data", "VsN_Print_data",
                  "VsN_Link_Set" },
                "11111" },
        };
        MainFixture f;
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // A different folder is chosen first, as in emptyFolders, so choosing `folder` is a real
        // change.
        f.chooseFolder(folder == 1 ? 2 : 1);
        f.chooseFolder(folder);
        for (const auto &[controls, flags] : table) {
            for (const QString &control : controls) {
                QAction *a = f.action(control);
                QVERIFY2(a, qPrintable(control));
                QVERIFY2(a->isEnabled() == (flags.at(folder - 1) == QLatin1Char('1')), qPrintable(control));
                // A toolbar button with the same object name must follow its action's enabled
                // state.
                if (auto *button = f.main->findChild<QToolButton *>(control))
                    QCOMPARE(button->isEnabled(), a->isEnabled());
            }
        }
    }

    void headerClicks()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // Priorities 1, 3 and 2 at base, base+60 s and base+120 s, so `urgent` is the newest and
        // `emergency` has the highest priority.
        const qint64 normal = f.addOutgoing(4, 4, QStringLiteral("a"), base, 1, 1, {}, 1);
        const qint64 emergency = f.addOutgoing(4, 4, QStringLiteral("b"), base.addSecs(60), 1, 1, {}, 3);
        const qint64 urgent = f.addOutgoing(4, 4, QStringLiteral("c"), base.addSecs(120), 1, 1, {}, 2);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(4);
        ListSmsModel *model = f.main->listModel();
        QHeaderView *header = f.main->ListSMS()->horizontalHeader();
        // Clicks the middle of a section, 5 px below the header's top edge.
        auto click = [header](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 5));
        };
        QCOMPARE(model->idAt(0), urgent); // newest first after the load
        const int priority = model->sectionOf(FolderModel::PriorityColumn);
        // The first click puts the highest priority first (emergency, urgent, normal); the second
        // reverses that.
        click(priority);
        QCOMPARE(model->idAt(0), emergency);
        QCOMPARE(model->idAt(2), normal);
        click(priority);
        QCOMPARE(model->idAt(0), normal);
        // Each header remembers its own direction: the time header starts newest first again.
        const int time = model->sectionOf(FolderModel::TimeColumn);
        // Time starts newest first (urgent), and the next click puts the oldest first (normal).
        click(time);
        QCOMPARE(model->idAt(0), urgent);
        click(time);
        QCOMPARE(model->idAt(0), normal);
        // The priority header picks up from its own last direction and again puts emergency first.
        click(priority);
        QCOMPARE(model->idAt(0), emergency);

        // The queue keeps its order.
        MessageStore(f.db).setFolder(normal, 3);
        // Only normal and urgent move to the queue.
        MessageStore(f.db).setFolder(urgent, 3);
        f.chooseFolder(3);
        QCOMPARE(model->idAt(0), urgent);
        click(model->sectionOf(FolderModel::TimeColumn));
        // Neither header changes the queue: urgent stays ahead of normal.
        click(model->sectionOf(FolderModel::PriorityColumn));
        QCOMPARE(model->idAt(0), urgent);
        QCOMPARE(model->idAt(1), normal);
    }

    void minimising_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("hidden");
        // Each row pairs the AUTO_MINIMIZE_VIEW setting with whether the minimised window should
        // be hidden.
        QTest::newRow("only the tray") << true << true;
        QTest::newRow("stays on the task bar") << false << false;
    }
    void minimising()
    {
        QFETCH(bool, setting);
        QFETCH(bool, hidden);
        MainFixture f;
        f.settings.writeFlag(QStringLiteral("AUTO_MINIMIZE_VIEW"), setting);
        // load() reads the flag just written.
        f.settings.load();
        // A tray must be available, or there is nowhere to hide to.
        f.context.trayAvailable = true;
        f.open();
        f.main->showMinimized();
        // Lets the minimise take effect before visibility is checked.
        QCoreApplication::processEvents();
        QCOMPARE(!f.main->isVisible(), hidden);
    }

    void keysInTheQueue()
    {
        MainFixture f;
        f.addOutgoing(3, 4, QStringLiteral("q"), QDateTime::currentDateTime());
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(3);
        QCOMPARE(f.status(), QStringLiteral("发送对列中短信：共 1 封"));
        f.main->ListSMS()->setFocus();
        // Delete in the queue only shows kQueueKeys in the status bar; it asks nothing.
        QTest::keyClick(f.main->ListSMS(), Qt::Key_Delete);
        QCOMPARE(f.status(), kQueueKeys);
        QVERIFY(!f.prompt.asked());
    }

    void rightsAreTestedWhenChosen()
    {
        MainFixture f;
        // 能发 gets only the Send_Snote_OR right. 不能 gets no rights.
        OperatorRights::Flags rights {};
        rights[int(Right::Send_Snote_OR)] = true;
        f.addOperator(QStringLiteral("能发"), QString(), rights);
        f.addOperator(QStringLiteral("不能"), QString());
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("a"), QDateTime::currentDateTime(), true, 3);
        f.open();
        f.login(QStringLiteral("不能"));
        // Refused with a warning titled 提示信息, and the deferred-command timer stays stopped.
        f.action(QStringLiteral("list_Hui"))->trigger();
        QCOMPARE(f.prompt.lastText(), kRefused);
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Warning);
        QCOMPARE(f.prompt.shown.last().title, QStringLiteral("提示信息"));
        QVERIFY(!f.main->TimerMENU()->isActive());
        f.action(QStringLiteral("SYS_Operators"))->trigger();
        QCOMPARE(f.prompt.count(kRefused), 2);

        // Re-login as 能发 through lock(), with the answer queued first.
        f.answerLogin(QStringLiteral("能发"));
        f.main->lock();
        f.chooseFolder(1);
        // Not refused this time. The command is deferred through TimerMENU with tag ReplyMessage,
        // and the tick runs it and resets the tag to None.
        f.action(QStringLiteral("list_Hui"))->trigger();
        QCOMPARE(f.prompt.count(kRefused), 2);
        QVERIFY(f.main->TimerMENU()->isActive());
        QCOMPARE(f.main->timerMenuTag(), FrmMain::Deferred::ReplyMessage);
        f.main->timerMenuTick();
        QVERIFY(!f.main->TimerMENU()->isActive());
        QCOMPARE(f.main->timerMenuTag(), FrmMain::Deferred::None);
    }

    void toolbarHints()
    {
        MainFixture f;
        f.open();
        // Sends synthetic Enter or Leave events straight to the named button, with no mouse
        // involved.
        auto hover = [&f](const QString &name, QEvent::Type type) {
            QEvent event(type);
            QCoreApplication::sendEvent(f.main->findChild<QToolButton *>(name), &event);
        };
        hover(QStringLiteral("VsN_Del_Note"), QEvent::Enter);
        // Entering shows the button's hint, and leaving Del brings back 就绪.
        QCOMPARE(f.status(), QStringLiteral("删除所选定的短信息"));
        hover(QStringLiteral("VsN_Del_Note"), QEvent::Leave);
        QCOMPARE(f.status(), QStringLiteral("就绪"));
        hover(QStringLiteral("VsN_Send_Note"), QEvent::Enter);
        hover(QStringLiteral("VsN_Send_Note"), QEvent::Leave);
        QCOMPARE(f.status(), QStringLiteral("发送短信息"));
    }

    void fullScreenAndSidePages()
    {
        MainFixture f;
        f.open();
        auto *fullScreen = f.main->findChild<QToolButton *>(QStringLiteral("Full_Screen"));
        auto *sideBar = f.main->findChild<QWidget *>(QStringLiteral("SideBar"));
        QCOMPARE(fullScreen->toolTip(), QStringLiteral("全屏模式"));
        // The first click leaves standard mode, swaps the tooltip and hides the side bar. The
        // second click shows the side bar again.
        fullScreen->click();
        QVERIFY(!f.main->isStandardMode());
        QCOMPARE(fullScreen->toolTip(), QStringLiteral("标准模式"));
        QVERIFY(!sideBar->isVisible());
        fullScreen->click();
        QVERIFY(sideBar->isVisible());

        // The affairs button shows the launcher page PicCOM in place of the message page. The
        // messages button brings PicSMS back.
        f.main->findChild<QToolButton *>(QStringLiteral("VsN_Affair_Message"))->click();
        auto *launcher = f.main->findChild<LauncherPage *>(QStringLiteral("PicCOM"));
        QVERIFY(launcher->isVisible());
        QVERIFY(!f.main->findChild<QWidget *>(QStringLiteral("PicSMS"))->isVisible());
        QCOMPARE(launcher->button(0)->text(), QStringLiteral("待办事务"));
        QCOMPARE(launcher->button(3)->text(), QStringLiteral("万年历"));
        f.main->findChild<QToolButton *>(QStringLiteral("VsN_Snote_Message"))->click();
        QVERIFY(f.main->findChild<QWidget *>(QStringLiteral("PicSMS"))->isVisible());
    }

    // Tab and Shift+Tab go from pane to pane (folder tree, list, preview, contacts), however many
    // rows the list has; the arrow keys move inside the list.
    void tabMovesBetweenPanes()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // Three messages; the number and text of each carry its index.
        for (int i = 0; i < 3; ++i)
            f.addReceived(
                QStringLiteral("1390000000%1").arg(i), QString(), QStringLiteral("m%1").arg(i), base.addSecs(i * 60));
        f.open();
        f.login(QStringLiteral("系统管理员"));
        MessageListView *list = f.main->ListSMS();
        const QList<QWidget *> panes = { f.main->TreeSMS(), list, f.main->SMSYL()->SMStxt(), f.main->TreeLinker() };
        // panes() must list the panes in the order Tab visits them.
        QCOMPARE(f.main->panes(), panes);
        // After the login the keyboard is in the list.
        QCOMPARE(f.main->focusWidget(), list);

        panes.first()->setFocus();
        // As in mainWindowWalk, a failure inside walkTabs is checked for and ends the test.
        WindowChecks::walkTabs(f.main.get(), panes);
        if (QTest::currentTestFailed())
            return;

        list->setFocus();
        QCOMPARE(list->currentIndex().row(), 0);
        // Down moves to row 1, and the preview follows with that row's text.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(f.main->SMSYL()->SMStxt()->toPlainText(), QStringLiteral("m1"));
        const int column = list->currentIndex().column();
        // Tab leaves the list for the preview and keeps both the current row and column, so it is
        // not used to move between cells.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(f.main->focusWidget(), panes.at(2));
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->currentIndex().column(), column);
    }

    // Opened on a 1024×768 screen the window fits it with its frame; a larger screen gets the size
    // the window was laid out for.
    void defaultSize_data()
    {
        QTest::addColumn<QRect>("available");
        // One row has a panel taking 28 px at the top, which leaves 740 px of height.
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768);
        QTest::newRow("1024x768 with a panel") << QRect(0, 28, 1024, 740);
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
    }
    void defaultSize()
    {
        QFETCH(QRect, available);
        const QSize size = FrmMain::defaultSize(available);
        // At least 20 px of width and 50 px of height must be left over for the frame. Worked
        // through: 1280×1024 gives exactly 1180×760, leaving 100 and 264.
        QVERIFY2(size.width() + 20 <= available.width() && size.height() + 50 <= available.height(),
            qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        // The result is never below 800×600, whatever the screen.
        QVERIFY(size.width() >= 800 && size.height() >= 600);
        if (available.width() >= 1280)
            QCOMPARE(size, QSize(1180, 760));
    }

    void smallestSize()
    {
        MainFixture f;
        f.addOutgoing(2, 4, QStringLiteral("p"), QDateTime::currentDateTime());
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(2);
        // A long hint in the status bar does not hold the window wide.
        f.main->showStatus(kQueueKeys + kQueueKeys);
        f.main->resize(800, 600);
        QCoreApplication::processEvents();
        QCOMPARE(f.main->size(), QSize(800, 600));
        // The window may stop at its minimum size, but that minimum must be no larger than
        // 800×600.
        f.main->resize(640, 480);
        QCoreApplication::processEvents();
        QVERIFY(f.main->width() <= 800 && f.main->height() <= 600);
    }

    // At the size the window opens with on a 1024×768 screen, every cell of every column but the
    // content shows its text whole (bold for unread rows), every header its caption and sort mark,
    // and no column runs out of the list.
    void columnsFitAtTheDefaultSize_data()
    {
        QTest::addColumn<int>("folder");
        // The queue folder has no row here.
        QTest::newRow("inbox") << 1;
        QTest::newRow("pending") << 2;
        QTest::newRow("sent") << 4;
        QTest::newRow("deleted") << 5;
    }
    void columnsFitAtTheDefaultSize()
    {
        QFETCH(int, folder);
        MainFixture f;
        // A fixed date and time, so the dates in the cells always have the same width.
        const QDateTime base(QDate(2026, 12, 13), QTime(20, 48, 58));
        f.addReceived(QStringLiteral("13988888888"), QString(), QStringLiteral("未读"), base);
        f.addReceived(
            QStringLiteral("13900000000"), QStringLiteral("王小明"), QStringLiteral("已读"), base.addSecs(-60), false);
        // Each of folders 2 and 4 gets a priority-3 message and a priority-2 message.
        for (int sort : { 2, 4 }) {
            f.addOutgoing(sort, 4, QStringLiteral("群发"), base, 3, 1, {}, 3);
            f.addOutgoing(sort, 5, QStringLiteral("一条"), base.addSecs(-88), 1, 1, {}, 2);
        }
        // Enough rows for the vertical scroll bar to take its room as well.
        for (int i = 0; i < 30; ++i) {
            f.addReceived(
                QStringLiteral("1390000%1").arg(1000 + i), QString(), QStringLiteral("旧"), base.addDays(-1), false);
            f.addOutgoing(2 + 2 * (i % 2), 4, QStringLiteral("旧"), base.addDays(-1));
        }
        // Only this one message is deleted, so the deleted folder may show no vertical scroll bar.
        MessageStore(f.db).markDeleted(
            f.addReceived(QStringLiteral("13812340000"), QString(), QStringLiteral("删"), base), Schema::SuperUserName);
        f.open();
        // The resize comes before the login, so the columns are laid out at the 1024×768 default
        // size.
        f.main->resize(FrmMain::defaultSize(QRect(0, 0, 1024, 768)));
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(folder == 1 ? 2 : 1);
        f.chooseFolder(folder);
        QCoreApplication::processEvents();
        MessageListView *list = f.main->ListSMS();
        ListSmsModel *model = f.main->listModel();
        QVERIFY(model->rowCount() > 0);
        QVERIFY(folder == 5 || list->verticalScrollBar()->maximum() > 0);
        // No horizontal scroll bar: no column runs past the list.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        // Allows the focus frame's margin plus 1 px, on both sides of each cell.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int section = 0; section < model->columnCount(); ++section) {
            const QString caption = model->headerData(section, Qt::Horizontal).toString();
            QVERIFY2(
                list->columnWidth(section) >= list->horizontalHeader()->sectionSizeHint(section), qPrintable(caption));
            // The content column is the one exception.
            if (model->columnKind(section) == FolderModel::ContentColumn)
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, section);
                const QVariant font = model->data(index, Qt::FontRole);
                // A row's own font (bold for unread rows) is used when the model gives one,
                // otherwise the list's font.
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : list->font());
                const QString text = model->data(index).toString();
                QVERIFY2(metrics.horizontalAdvance(text) + margins <= list->columnWidth(section),
                    qPrintable(caption + QLatin1Char(' ') + text));
            }
        }
    }

    // While locked nothing of the session shows, and what shows agrees: no folder highlighted, no
    // rows, no folder summary. The login brings back the folder chosen before, for whoever logs in.
    void lockKeepsTheChosenFolder()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        const qint64 wang = f.addOperator(QStringLiteral("小王"), QString());
        // Three sent messages: two for the administrator, one for 小王.
        f.addOutgoing(4, 4, QStringLiteral("a"), base, 1, 1);
        f.addOutgoing(4, 4, QStringLiteral("b"), base.addSecs(60), 1, 1);
        f.addOutgoing(4, 4, QStringLiteral("c"), base.addSecs(120), 1, wang);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        f.chooseFolder(4);
        QCOMPARE(f.status(), QStringLiteral("已发送短信：共 3 封"));

        struct Seen
        {
            // Everything starts at -1 or empty, so if the callback never runs, every compare
            // fails.
            int highlighted = -1, selectedItems = -1, rows = -1, shown = -1;
            QString status, folderPanel;
        } seen;
        auto answer = [&f, &seen](const QString &name) {
            Frm_login *login = f.main->loginWindow();
            // Runs inside lock()'s login loop. It records what shows while locked, then logs in as
            // `name`.
            QTimer::singleShot(0, login, [&f, &seen, login, name] {
                // The scheduler's tick goes on while locked and must not bring rows back.
                f.addOutgoing(2, 4, QStringLiteral("new"), QDateTime::currentDateTime());
                f.main->timerEveryTick();
                seen = { f.main->TreeSMS()->selectedFolder(), int(f.main->TreeSMS()->selectedItems().size()),
                    f.main->listModel()->rowCount(), f.main->shownFolder(), f.status(), f.main->statusText(1) };
                login->User()->setCurrentIndex(login->User()->findText(name));
                login->EnterOK()->click();
            });
        };
        answer(QStringLiteral("系统管理员"));
        f.main->lock();
        // A selected folder of 0 means no folder is highlighted while locked.
        QCOMPARE(seen.highlighted, 0);
        QCOMPARE(seen.selectedItems, 0);
        QCOMPARE(seen.rows, 0);
        QCOMPARE(seen.shown, 0);
        QCOMPARE(seen.status, QStringLiteral("就绪"));
        QCOMPARE(seen.folderPanel, QString());
        // After logging back in, the sent folder is chosen and listed again. The pending row added
        // during the lock is not in it.
        QCOMPARE(f.main->TreeSMS()->selectedFolder(), 4);
        QCOMPARE(f.main->shownFolder(), 4);
        QCOMPARE(f.main->listModel()->rowCount(), 3);
        QCOMPARE(f.status(), QStringLiteral("已发送短信：共 3 封"));

        answer(QStringLiteral("小王"));
        // Logged back in as 小王: still the sent folder, with only his one row.
        f.main->lock();
        QCOMPARE(f.session.User_ID, wang);
        QCOMPARE(f.main->TreeSMS()->selectedFolder(), 4);
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.status(), QStringLiteral("已发送短信：共 1 封"));
    }

    // A help file that is there but finds no program says so, and a missing one says that instead;
    // links of the help menu say when no program opens them.
    void helpAndLinks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("helpFileThere");
        QTest::addColumn<bool>("programFound");
        // Rows name the menu action, whether the help file exists, whether a program opens it, and
        // the expected prompt. An empty prompt means no message at all.
        QTest::addColumn<QString>("expected"); // %1: the help file
        QTest::newRow("help opens") << "HELP_File" << true << true << QString();
        QTest::newRow("help, no program")
            << "HELP_File" << true << false << QStringLiteral("本机没有找到可以打开 %1 的程序。");
        QTest::newRow("help missing") << "HELP_File" << false << true
                                      << QStringLiteral("帮助文件 %1 不存在，请重新安装本程序。");
        QTest::newRow("web page opens") << "HELP_Web1" << true << true << QString();
        QTest::newRow("web page, no program")
            << "HELP_Web1" << true << false
            << QStringLiteral("本机没有找到可以打开 https://www.morvica.example/faq 的程序。");
        QTest::newRow("support mail, no program")
            << "HELP_Support" << true << false
            << QStringLiteral("本机没有找到可以打开 mailto:support@morvica.example 的程序。");
    }
    void helpAndLinks()
    {
        QFETCH(QString, entry);
        QFETCH(bool, helpFileThere);
        QFETCH(bool, programFound);
        QFETCH(QString, expected);
        MainFixture f;
        const QString help = f.data.filePath(QStringLiteral("help/index.html"));
        // Creates help/index.html only when the row needs it. The QFile closes when it leaves the
        // block.
        if (helpFileThere) {
            QDir(f.data.path()).mkpath(QStringLiteral("help"));
            QFile file(help);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        }
        QList<QUrl> handed;
        // Records each URL the program hands over and answers with the row's programFound.
        f.context.openUrl = [&handed, programFound](const QUrl &url) {
            handed << url;
            return programFound;
        };
        f.open();
        f.action(entry)->trigger();
        if (expected.isEmpty()) {
            QVERIFY(f.prompt.shown.isEmpty());
        } else {
            QCOMPARE(f.prompt.shown.size(), 1);
            // Only texts that contain %1 get the help file's path put in.
            QCOMPARE(f.prompt.lastText(), expected.contains(QLatin1String("%1")) ? expected.arg(help) : expected);
        }
        if (entry == QLatin1String("HELP_File"))
            QCOMPARE(handed, helpFileThere ? QList<QUrl> { QUrl::fromLocalFile(help) } : QList<QUrl> {});
    }

    // Each launcher button runs the command of its caption, with that command's right test.
    void launcherButtonsRunTheirCommands()
    {
        MainFixture f;
        f.addOperator(QStringLiteral("不能"), QString());
        f.open();
        f.login(QStringLiteral("不能"));
        auto *launcher = f.main->findChild<LauncherPage *>(QStringLiteral("PicCOM"));
        // The three guarded buttons: Contacts 2 and 3, and Functions 3. 不能 has no rights, so each
        // click is refused once, three in all.
        const QList<std::pair<SideBar::Page, int>> guarded
            = { { SideBar::Contacts, 2 }, { SideBar::Contacts, 3 }, { SideBar::Functions, 3 } };
        for (const auto &[page, button] : guarded) {
            f.main->showSidePage(page);
            launcher->button(button)->click();
        }
        QCOMPARE(f.prompt.count(kRefused), 3);
        f.main->showSidePage(SideBar::Affairs);
        QCOMPARE(launcher->button(3)->text(), QStringLiteral("万年历"));
        // The 万年历 button has no rights test and only reports in the status bar.
        launcher->button(3)->click();
        QCOMPARE(f.prompt.count(kRefused), 3);
        QCOMPARE(f.status(), QStringLiteral("该功能尚未提供"));
    }

    void servicesKeepTheShownFolderCurrent()
    {
        MainFixture f;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        f.addReceived(QStringLiteral("1"), QString(), QStringLiteral("old"), base);
        f.open();
        f.login(QStringLiteral("系统管理员"));
        // Added after the load, so only addMessageRow brings it into the list.
        const qint64 id
            = f.addReceived(QStringLiteral("2"), QStringLiteral("王五"), QStringLiteral("new"), base.addSecs(60));
        // The new message is the newest, so it goes in at row 0 and the status is counted again.
        QCOMPARE(f.main->addMessageRow(id), 0);
        QCOMPARE(f.status(), QStringLiteral("收件箱短信：共 2 封（未读 1 封）"));

        // The scheduler's tick recounts and reloads a shown pending folder whose count changed.
        f.chooseFolder(2);
        QCOMPARE(f.main->listModel()->rowCount(), 0);
        f.addOutgoing(2, 4, QStringLiteral("p"), base);
        // The every-tick method is called by hand. The new pending message updates the tree's
        // counts and reloads the shown pending folder from 0 rows to 1.
        f.main->timerEveryTick();
        QCOMPARE(f.main->TreeSMS()->node(2)->text(0), QStringLiteral("待发送短信 (1)"));
        QCOMPARE(f.main->TreeSMS()->node(1)->text(0), QStringLiteral("收件箱 (未读2)"));
        QCOMPARE(f.main->listModel()->rowCount(), 1);
        QCOMPARE(f.status(), QStringLiteral("待发送短信：共 1 封"));
    }
};

// QTEST_MAIN supplies main() here; unlike tst_keyboard, no platform is set beforehand.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
