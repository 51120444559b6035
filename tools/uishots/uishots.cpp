// Usage: uishots OUTPUT_DIR   (run under xvfb-run for real window fonts)
#include "core/base/Clock.h"
#include "core/base/SystemSettings.h"
#include "core/compose/PhraseTable.h"
#include "core/compose/RecipientList.h"
#include "core/contacts/ContactTables.h"
#include "core/devices/DeviceList.h"
#include "core/devices/EngineThread.h"
#include "core/devices/SendingEngine.h"
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"
#include "core/memo/MemoTable.h"
#include "core/numbers/NumberLocator.h"
#include "core/shell/DatabaseMaintenance.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Database.h"
#include "core/store/MessageStore.h"
#include "core/store/OptOutStore.h"
#include "core/store/SqliteFile.h"
#include "gui/compose/Frm_Birthday.h"
#include "gui/compose/Frm_Com_Use.h"
#include "gui/compose/Frm_Edit_Info.h"
#include "gui/compose/Frm_RestoreSMS.h"
#include "gui/compose/Frm_Short_Linfo.h"
#include "gui/compose/Frm_Timing_Send.h"
#include "gui/compose/Frm_link.h"
#include "gui/contacts/AddressBook.h"
#include "gui/contacts/ContactTree.h"
#include "gui/contacts/Frm_Data_move.h"
#include "gui/contacts/Frm_IN_Data.h"
#include "gui/contacts/Frm_Link_info.h"
#include "gui/contacts/Frm_Linker_Sort.h"
#include "gui/contacts/Frm_OptOut.h"
#include "gui/contacts/Frm_TXB.h"
#include "gui/contacts/OptOutAddDialog.h"
#include "gui/devices/AAequipment.h"
#include "gui/devices/Frm_Connect_Set.h"
#include "gui/memo/FrmTIME.h"
#include "gui/memo/Frm_RuChang.h"
#include "gui/memo/Frm_RuChangSW.h"
#include "gui/memo/ctlKalender.h"
#include "gui/numbers/DesktopDialer.h"
#include "gui/numbers/Frm_Call_Linker.h"
#include "gui/numbers/Frm_Create_Number.h"
#include "gui/numbers/Frm_Linker_Adress.h"
#include "gui/numbers/frmFilter.h"
#include "gui/shell/AboutBox.h"
#include "gui/shell/DatabaseGroup.h"
#include "gui/shell/FolderTree.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/Frm_Beifen.h"
#include "gui/shell/Frm_MIMA.h"
#include "gui/shell/Frm_SYSTEM.h"
#include "gui/shell/Frm_User.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/MessageListView.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SideBar.h"
#include "gui/shell/SoundCues.h"
#include "gui/shell/TrayIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Stands in for every dialog: messages are dropped, every question is answered yes, input is
// cancelled and the file pickers return nothing. Flows that would wait on a prompt therefore keep
// running without a user.
class SilentPrompt final : public Prompt
{
public:
    void message(QWidget *, const QString &, Icon, const QString &) override { }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

// Fills the message store with received and outgoing messages across the folders. Of the 12
// received ones, i = 0, 4 and 8 stay unread, i = 3, 6 and 9 are marked replied, and the rest are
// marked read.
void seed(QSqlDatabase db)
{
    MessageStore store(db);
    // Times are offsets from three days ago. Received messages are one hour apart.
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    const QStringList senders = { "13912345678", "13600001111", "13300002222", "02087654321", "13511112222" };
    const QStringList names = { "张三", "", "王小明", "", "李四" };
    const QStringList texts = { "您好，明天上午九点的会议改到三楼会议室，请准时参加。", "收到，谢谢！",
        "货已发出，请注意查收。快递单号 SF1234567890。", "【银行】您的账户于今日入账 5,000.00 元。",
        "周末一起吃饭吗？" };
    for (int i = 0; i < 12; ++i) {
        const qint64 id = store.insertReceived(
            senders[i % 5], names[i % 5], texts[i % 5], base.addSecs(i * 3600), 1, QStringLiteral("系统管理员"));
        if (i % 4 != 0)
            store.setReadState(id, i % 3 == 0 ? MessageCodes::Replied : MessageCodes::Read);
    }
    // sort and type go into the message's sort and read state. The saved time is text length × 97
    // seconds after base, so messages with different text lengths get different times. Recipient r
    // gets the number 1390000 followed by 1000 + r, for example 13900001000 for r = 0, and only
    // the first recipient has a name.
    auto outgoing = [&](int sort, int type, const QString &text, int recipients, int priority, int validity, bool flash,
                        const QDateTime &timing = QDateTime()) {
        MessageStore::NewMessage m;
        m.sort = sort;
        m.readState = type;
        m.text = text;
        m.saved = base.addSecs(qint64(text.size()) * 97);
        m.timing = timing;
        m.priority = priority;
        m.validity = validity;
        m.flash = flash;
        m.userId = 1;
        m.userName = QStringLiteral("系统管理员");
        QList<MessageStore::Recipient> list;
        for (int r = 0; r < recipients; ++r)
            list.append({ r == 0 ? QStringLiteral("赵经理") : QString(), QStringLiteral("1390000%1").arg(1000 + r), {},
                MessageCodes::Waiting });
        return store.insertMessage(m, list);
    };
    outgoing(2, 4, "新品发布会定于下周一下午两点举行，敬请光临。", 3, 1, 15, false);
    outgoing(2, 8, "早上好！今天的工作安排已发到邮箱。", 5, 2, 8, false, QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    outgoing(2, 7, "提醒：季度报表请于本周五前提交。", 1, 3, 10, true, QDateTime::currentDateTime().addDays(2));
    outgoing(2, 4, QStringLiteral("[WAP]wap.morvica.example/news§本周新闻速递"), 2, 1, 15, false);
    // The id is kept so the counter update below can target this message.
    const qint64 q1 = outgoing(3, 4, "国庆放假通知：10月1日至7日放假，8日正常上班。", 120, 3, 15, false);
    outgoing(3, 6, "好的，已经安排。", 1, 2, 15, false);
    // Alternates types 4 and 5. For i = 0..4 this gives 1 to 5 recipients, priorities 1, 2, 3, 1,
    // 2, validities 0, 3, 6, 9, 12, and flash only at i = 2.
    for (int i = 0; i < 5; ++i)
        outgoing(4, i % 2 ? 5 : 4, QStringLiteral("第%1批客户回访短信：感谢您一直以来的支持！").arg(i + 1), 1 + i,
            1 + i % 3, i * 3, i == 2);
    // One outgoing and one received message are marked deleted, so the deleted folder holds both
    // kinds.
    const qint64 d1 = outgoing(4, 4, "这条短信已经删除。", 2, 1, 15, false);
    store.markDeleted(d1, QStringLiteral("系统管理员"));
    const qint64 d2 = store.insertReceived("13812340000", "", "广告短信", base, 1, QStringLiteral("系统管理员"));
    store.markDeleted(d2, QStringLiteral("系统管理员"));
    // Sent counters for the queued message: 40 sent of 120.
    QSqlQuery counters(db);
    // The three counters, 80 + 35 + 5, add up to the 120 recipients given to q1.
    counters.prepare(QStringLiteral("UPDATE SJNote SET SEND_WF=80, SEND_YF=35, SEND_Err=5 WHERE ID=?"));
    counters.addBindValue(q1);
    counters.exec();
}

// A few directories and contacts for the main window's contact tree and the contact editor.
void seedContacts(QSqlDatabase db)
{
    // 华北区 is nested under 客户, and the last contact has no number and sits at the root.
    ContactTables tables(db);
    const qint64 customers = tables.addDirectory(ContactTables::RootId, QStringLiteral("客户"), 1);
    const qint64 north = tables.addDirectory(customers, QStringLiteral("华北区"), 1);
    const qint64 staff = tables.addDirectory(ContactTables::RootId, QStringLiteral("同事"), 1);
    // Each contact is a map from column name to value.
    const auto person = [&](const QString &name, qint64 dir, int sex, const QString &tel, const QString &unit) {
        return tables.addContact({ { QStringLiteral("Link_men"), name }, { QStringLiteral("Link_View"), name },
            { QStringLiteral("UNIT_Relative"), dir }, { QStringLiteral("Sex"), sex },
            { QStringLiteral("Link_Tel"), tel }, { QStringLiteral("Yehu_Unit"), unit },
            { QStringLiteral("Email1"), QStringLiteral("contact@example.cn") },
            { QStringLiteral("Link_Http"), QStringLiteral("HTTP://www.example.cn") } });
    };
    person(
        QStringLiteral("张三"), customers, ContactTables::Male, QStringLiteral("13912345678"), QStringLiteral("华为"));
    person(QStringLiteral("李四"), north, ContactTables::Female, QStringLiteral("13600001111"), QStringLiteral("联想"));
    person(QStringLiteral("王小明"), staff, ContactTables::Male, QStringLiteral("13300002222"), QString());
    person(QStringLiteral("前台"), ContactTables::RootId, ContactTables::UnknownSex, QString(), QStringLiteral("总部"));
    tables.addCategory(QStringLiteral("朋友"));
    tables.addCategory(QStringLiteral("同事"));
    tables.addCategory(QStringLiteral("VIP客户"));
}

// A few number segments, for the generator's lists when no reference file has been built.
void seedSegments(const QString &file)
{
    // Returns early when the file exists, so a generated reference file in place is left
    // untouched.
    if (QFile::exists(file))
        return;
    const QString name = QStringLiteral("uishots-segments");
    {
        // Uses a connection name of its own inside a block, so the database handle is gone before
        // removeDatabase runs; Qt warns when a connection is removed while a handle to it still
        // exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // A small schema with three cities of one province. City 10 gets four segments, and one
        // segment has Employ set to 1.
        for (const char *statement : {
                 "CREATE TABLE Province (ID INTEGER PRIMARY KEY, Province_NAME TEXT)",
                 "CREATE TABLE City (ID INTEGER PRIMARY KEY, Province_ID INTEGER, City_NAME TEXT, City_TelCode TEXT, "
                 "City_PostalCode TEXT)",
                 "CREATE TABLE SimType (ID INTEGER PRIMARY KEY, SimType_NAME TEXT)",
                 "CREATE TABLE MoveTel (ID INTEGER PRIMARY KEY, MoveTEL_Code INTEGER, City_ID INTEGER, SimType_ID "
                 "INTEGER, Employ INTEGER)",
                 "INSERT INTO Province VALUES (1,'北京市'),(2,'天津市'),(3,'河北省'),(4,'上海市'),(5,'江苏省')",
                 "INSERT INTO City VALUES (10,5,'常州市','0519',NULL),(11,5,'南京市','025',NULL),"
                 "(12,5,'苏州市','0512',NULL)",
                 "INSERT INTO SimType VALUES (1,'全球通'),(2,'如意通')",
                 "INSERT INTO MoveTel VALUES (1,1301234,10,2,1),(2,1331234,10,2,0),(3,1391234,10,1,0),"
                 "(4,1391235,10,1,0),(5,1390250,11,1,0),(6,1380512,12,1,0)",
             })
            q.exec(QString::fromUtf8(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Renders the widget into a PNG named after `name` in `dir`.
void save(QWidget *w, const QString &dir, const QString &name)
{
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to a uishots directory relative to the working
    // directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("uishots");
    QDir().mkpath(out);
    // Every data file of the run lives in this temporary directory and is removed when it goes out
    // of scope.
    QTemporaryDir home;
    QSqlDatabase db = Database::open(QDir(home.path()).filePath(Database::FileName));
    seed(db);
    // A second operator, so the login window has more than the default user to list.
    OperatorTable(db).insert(QStringLiteral("业务员小王"), QStringLiteral("123"), {});

    SystemSettings settings(QDir(home.path()).filePath(SystemSettings::FileName));
    OperatorSession session;
    SilentPrompt prompt;
    SoundCues sounds(QDir(home.path()).filePath(QStringLiteral("WAV")));
    // ctx holds pointers to locals of main. The main window is deleted before they go out of
    // scope.
    ShellContext ctx;
    ctx.db = db;
    ctx.folder = AppFolder(home.path());
    ctx.settings = &settings;
    ctx.session = &session;
    ctx.prompt = &prompt;
    ctx.sounds = &sounds;
    ctx.autostartDir = home.path();

    auto *main = new FrmMain(ctx);
    // The contacts are seeded before the address book is built on the main window's contact tree.
    seedContacts(db);
    auto *contacts = new AddressBook(ctx, main->TreeLinker(), nullptr, main);
    ctx.contacts = contacts;
    main->show();
    Frm_login *login = main->loginWindow();
    login->prepare();
    login->show();
    QApplication::processEvents();
    save(main, out, QStringLiteral("00_start"));
    save(login, out, QStringLiteral("01_login"));
    login->hide();

    // Queued with zero delay, so it runs at the next event processing. It selects the first user
    // and confirms the login.
    QTimer::singleShot(0, login, [login] {
        login->User()->setCurrentIndex(0);
        login->EnterOK()->click();
    });
    main->quitTimerTick();
    QApplication::processEvents();
    // Names for the five folders, indexed by f - 1; f = 3 is saved as 13_queue.
    const char *folders[] = { "inbox", "pending", "queue", "sent", "deleted" };
    for (int f = 1; f <= 5; ++f) {
        main->TreeSMS()->selectFolder(f);
        main->Load_SMS(f);
        // In the pending folder, a row is selected so the picture shows a selection.
        if (f == 2)
            main->ListSMS()->selectSingleRow(1);
        QApplication::processEvents();
        save(main, out, QStringLiteral("1%1_%2").arg(f).arg(QLatin1String(folders[f - 1])));
    }
    // Pages 1 to 3 of the side bar are saved as 21_launcher to 23_launcher.
    for (int page = 1; page <= 3; ++page) {
        main->showSidePage(SideBar::Page(page));
        QApplication::processEvents();
        save(main, out, QStringLiteral("2%1_launcher").arg(page));
    }
    main->showSidePage(SideBar::Messages);
    // The sizes a 1024×768 screen opens with, and the smallest.
    for (const QSize &size : { FrmMain::defaultSize(QRect(0, 0, 1024, 768)), FrmMain::SmallestSize }) {
        main->resize(size);
        for (int f : { 1, 2 }) {
            main->TreeSMS()->selectFolder(f);
            main->Load_SMS(f);
            QApplication::processEvents();
            // The file name carries the folder and the window's width and height.
            save(main, out, QStringLiteral("3%1_%2x%3").arg(f).arg(size.width()).arg(size.height()));
        }
    }
    // Back to the size for the actual screen before the focus picture is taken.
    main->resize(FrmMain::defaultSize(main->screen()->availableGeometry()));
    main->activateWindow();
    main->showSidePage(SideBar::Affairs);
    // If activation times out, the picture is still saved, only without the focus frame.
    if (!QTest::qWaitForWindowActive(main))
        qWarning("the main window did not become active: no focus frame in the picture");
    save(main, out, QStringLiteral("24_launcher_focus"));
    main->showSidePage(SideBar::Messages);
    // Toggled twice, so the window leaves full screen again after the picture.
    main->toggleFullScreen();
    QApplication::processEvents();
    save(main, out, QStringLiteral("30_fullscreen"));
    main->toggleFullScreen();

    {
        Frm_User users(ctx, main);
        users.show();
        users.ListView1()->setCurrentItem(users.ListView1()->topLevelItem(0));
        QApplication::processEvents();
        save(&users, out, QStringLiteral("40_operators"));
        // Switches the operator window to editing the selected operator.
        users.editOrCancel();
        QApplication::processEvents();
        save(&users, out, QStringLiteral("41_operators_edit"));
        Frm_MIMA mima(ctx, main);
        mima.show();
        QApplication::processEvents();
        save(&mima, out, QStringLiteral("42_password"));
        Frm_SYSTEM system(ctx, main);
        system.show();
        QApplication::processEvents();
        save(&system, out, QStringLiteral("43_settings"));
        {
            DatabaseGroup *database = system.databaseGroup();
            // Points the database group at a server connection so the test result shows in the
            // settings window.
            database->engineBox()->setCurrentIndex(database->engineBox()->findData(int(SqlEngine::Postgres)));
            database->hostEdit()->setText(QStringLiteral("127.0.0.1"));
            database->portBox()->setValue(1);
            // A local loop runs until connectionTested arrives, so the picture shows the finished
            // test rather than one still in progress.
            QEventLoop wait;
            QObject::connect(database, &DatabaseGroup::connectionTested, &wait, &QEventLoop::quit);
            database->testConnection();
            wait.exec();
            QApplication::processEvents();
            save(&system, out, QStringLiteral("43_settings_server"));
        }
        Frm_RestoreSMS autoReply(ctx, main);
        autoReply.show();
        QApplication::processEvents();
        save(&autoReply, out, QStringLiteral("46_auto_reply"));
        Frm_Birthday birthday(ctx, main);
        birthday.show();
        QApplication::processEvents();
        save(&birthday, out, QStringLiteral("47_birthday"));
        Frm_Timing_Send timing(*ctx.prompt, main);
        timing.show();
        QApplication::processEvents();
        save(&timing, out, QStringLiteral("48_timed_send"));

        // The phrases are added before the phrase library window is created.
        PhraseTable phrases(db);
        const qint64 greet = phrases.addGroup(QStringLiteral("节日问候"));
        phrases.addGroup(QStringLiteral("会议通知"));
        for (const char *p : { "新春快乐，万事如意！", "中秋佳节，阖家团圆。", "祝您生日快乐，身体健康！" })
            phrases.addPhrase(greet, QString::fromUtf8(p));
        Frm_Com_Use library(ctx, nullptr, main);
        library.show();
        QApplication::processEvents();
        save(&library, out, QStringLiteral("80_phrases"));
        Frm_Short_Linfo phrase(main);
        phrase.startEdit(QStringLiteral("新春快乐，万事如意！"));
        phrase.show();
        QApplication::processEvents();
        save(&phrase, out, QStringLiteral("81_phrase_edit"));
        Frm_Edit_Info editor(ctx, main);
        editor.newMessage();
        editor.recipients().addTyped(QStringLiteral("13912345678"), QStringLiteral("张三"));
        editor.recipients().addTyped(QStringLiteral("13600001111"), QStringLiteral("李四"));
        // The recipient list is found by object name, and its first row is made current for the
        // recipient window.
        auto *list = editor.findChild<QAbstractItemView *>(QStringLiteral("ListView1"));
        list->setCurrentIndex(list->model()->index(0, 0));
        Frm_link recipient(ctx, editor.recipients(), list, main);
        recipient.show();
        QApplication::processEvents();
        save(&recipient, out, QStringLiteral("82_recipient_add"));
        // Switches the recipient window to changing the current recipient.
        recipient.startChange();
        QApplication::processEvents();
        save(&recipient, out, QStringLiteral("83_recipient_change"));
        recipient.hide();
        // Long messages as one: the switch in the settings, then the editor's counter for the same
        // 140 characters without it (two pieces of 70) and with it (three parts of 67).
        {
            Frm_SYSTEM longSms(ctx, main);
            longSms.longSmsBox()->setChecked(true);
            longSms.show();
            QApplication::processEvents();
            save(&longSms, out, QStringLiteral("155_settings_long_sms"));
        }
        // The text is 6 characters long; repeated 24 times it is 144, cut to 140.
        const QString longText = QStringLiteral("尊敬的客户：").repeated(24).left(140);
        auto *textBox = editor.findChild<QPlainTextEdit *>(QStringLiteral("TextDX"));
        textBox->setPlainText(longText);
        editor.show();
        QApplication::processEvents();
        save(&editor, out, QStringLiteral("156_editor_counter_pieces"));
        // The setting is changed directly, and the same text is set again so the counter is
        // recomputed. It is reset afterwards so later windows see it off.
        ctx.settings->AUTO_LONG_SMS = true;
        textBox->setPlainText(longText);
        QApplication::processEvents();
        save(&editor, out, QStringLiteral("157_editor_counter_long_sms"));
        ctx.settings->AUTO_LONG_SMS = false;
        editor.hide();
        AboutBox about(main);
        about.show();
        QApplication::processEvents();
        save(&about, out, QStringLiteral("44_about"));
        FrmJDT progress(main);
        // Maximum 250 with value 120, so the bar shows just under half.
        progress.start(QStringLiteral("正在导出EXCEL中…………"), 250);
        progress.setValue(120);
        QApplication::processEvents();
        save(&progress, out, QStringLiteral("45_progress"));
        progress.setCancellable(true);
        QApplication::processEvents();
        save(&progress, out, QStringLiteral("62_progress_cancel"));
        progress.unload();
    }
    {
        // An import table with a header and two records. The second record has an empty unit and a
        // comma inside a field.
        ImportTable table;
        table.encoding = QStringLiteral("GBK");
        table.header
            = { QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("单位"), QStringLiteral("备注") };
        table.records = { { QStringLiteral("张三"), QStringLiteral("13912345678"), QStringLiteral("研发部"),
                              QStringLiteral("老客户") },
            { QStringLiteral("李四"), QStringLiteral("13600001111"), QString(), QStringLiteral("含,逗号") } };
        Frm_IN_Data mapping(table, {});
        mapping.show();
        QApplication::processEvents();
        save(&mapping, out, QStringLiteral("63_import_mapping"));
    }

    ctlKalender calendar;
    calendar.resize(470, 360);
    calendar.setDateValue(QDate::currentDate());
    calendar.SetDates({ 3, 9, 17 }, 3);
    calendar.show();
    QApplication::processEvents();
    save(&calendar, out, QStringLiteral("50_calendar"));

    // The print preview is written as a PDF, not a PNG.
    PrintPreview print;
    PrintGrid grid;
    grid.setSize(4, 1);
    const QStringList captions = { "发件人", "短信内容", "接收时间", "发件人号码" };
    for (int c = 0; c < 4; ++c)
        grid.setText(0, c, captions[c]);
    // One width per column, in the grid's own units.
    grid.setColumnWidth(0, 1500);
    grid.setColumnWidth(1, 5200);
    grid.setColumnWidth(2, 2200);
    grid.setColumnWidth(3, 1800);
    // 60 rows. The date's day cycles from 10 to 29 through r % 20, and the numbers run from
    // 13912341000 to 13912341059.
    for (int r = 0; r < 60; ++r)
        grid.appendRow({ QStringLiteral("客户%1").arg(r + 1),
            QStringLiteral("第%1条测试短信，内容较长时会自动换行显示在单元格中。").arg(r + 1),
            QStringLiteral("05-03-%1 10:20:30").arg(10 + r % 20), QStringLiteral("1391234%1").arg(1000 + r) });
    print.newJob();
    print.setGrid(grid);
    print.setTitle(QStringLiteral("收件箱短信"));
    print.setHeader(PrintPreview::headerLine(QStringLiteral("莫维卡贸易有限公司"), session.User_Name));
    print.setAlignments({ Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter });
    print.printToPdf(QDir(out).filePath(QStringLiteral("60_print.pdf")));

    {
        // The device window over three devices on modems that answer at once, and the device dialog.
        QList<DeviceEntry> devices;
        const QStringList networks = DeviceEntry::networks();
        // Three entries on COM3 to COM5. The third is CDMA with no message centre, and only the
        // second has an hourly limit (300).
        for (int i = 0; i < 3; ++i) {
            DeviceEntry e;
            e.port = QStringLiteral("COM%1").arg(i + 3);
            e.typeText = i == 2 ? DeviceEntry::CdmaType : QStringLiteral("GSM MODEM(模块)");
            e.typeCode = DeviceEntry::typeCodeFor(e.typeText);
            e.speed = QStringLiteral("115200");
            e.network = networks[i];
            e.centre = i == 2 ? QString() : QStringLiteral("+8613800100500");
            e.setHourlyLimit(i == 1 ? 300 : 0);
            devices << e;
        }
        // The device list is written into the folder that the engine setup is given below.
        DeviceList::write(ctx.folder.filePath(DeviceList::FileName), devices);
        EngineThread::Setup setup;
        setup.folder = ctx.folder;
        // Every port the engine opens is a scripted port that answers at once, so no modem is
        // needed.
        setup.ports = [] {
            auto port = std::make_unique<ScriptedSerialPort>();
            port->answerInstantly();
            return std::unique_ptr<SerialPort>(std::move(port));
        };
        EngineThread engine(setup);
        engine.launch();
        Frm_Connect_Set window(ctx, *main, engine);
        window.loadHidden();
        engine.connectAll();
        // The drivers' ticks, run where the drivers live.
        engine.post([](SendingEngine &sending) {
            DeviceManager &devices = sending.devices();
            // 40 ticks for each device. A driver that is starting up gets tickStop, and any other
            // gets tick.
            for (int tick = 0; tick < 40; ++tick)
                for (const DeviceEntry &e : devices.entries())
                    if (SmsSDK *sdk = devices.driver(e.number))
                        sdk->isStartingUp() ? sdk->tickStop() : sdk->tick();
            devices.Joint_Sub(false, 3);
        });
        QElapsedTimer waited;
        waited.start();
        // Waits at most 10 seconds, checking at least every 50 ms, for two devices to be connected
        // and device 3 to show disconnected. After the timeout it goes on regardless.
        while (!(engine.devices().connectedCount() == 2 && engine.devices().entry(3)
                   && engine.devices().entry(3)->lamp == LinkState::Disconnected)
            && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        window.showWindow();
        QApplication::processEvents();
        save(&window, out, QStringLiteral("70_devices"));
        window.addDevice();
        QApplication::processEvents();
        save(window.dialog(), out, QStringLiteral("71_device_dialog"));
        window.dialog()->reject();
        // The window is unloaded here and, having been declared after the engine, is destroyed
        // before it.
        window.unloadForExit();
    }

    {
        // The contact tree, its menu, the contact editor's pages and the directory dialogs.
        main->showSidePage(SideBar::Messages);
        main->TreeLinker()->expandAll();
        ContactTree *tree = contacts->contactTree();
        main->TreeLinker()->setCurrentItem(tree->node(1));
        QApplication::processEvents();
        save(main, out, QStringLiteral("92_contact_tree"));
        // The menu pops up near the tree's top-left corner and is grabbed on its own.
        tree->menu()->popup(main->TreeLinker()->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        save(tree->menu(), out, QStringLiteral("93_contact_menu"));
        tree->menu()->hide();

        Frm_Link_info editor(ctx, main);
        editor.startEdit(4);
        editor.show();
        auto *tabs = editor.findChild<QTabWidget *>(QStringLiteral("TabStrip1"));
        // One picture per page of the editor's outer tabs, numbered by page index.
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            save(&editor, out, QStringLiteral("94_contact_editor_%1").arg(page));
        }
        // findChildren also returns nested tab widgets. Each one is brought into view through the
        // outer tabs and shown at its second page, and the file takes the outer index.
        const QList<QTabWidget *> inner = tabs->findChildren<QTabWidget *>();
        for (QTabWidget *t : inner) {
            if (t == tabs)
                continue;
            tabs->setCurrentWidget(t);
            t->setCurrentIndex(1);
            QApplication::processEvents();
            save(&editor, out, QStringLiteral("95_contact_editor_address_%1").arg(tabs->currentIndex()));
        }
        ContactTables tables(db);
        Frm_Linker_Sort categories(tables, *ctx.prompt, main);
        categories.show();
        QApplication::processEvents();
        save(&categories, out, QStringLiteral("96_categories"));
        Frm_Data_move chooser(tables, QStringLiteral("选择联系人目录"), main);
        chooser.show();
        chooser.findChild<QTreeWidget *>()->expandAll();
        QApplication::processEvents();
        save(&chooser, out, QStringLiteral("97_directory_chooser"));
        FrmSortlist names(*ctx.prompt, main);
        names.setCaption(QStringLiteral("添加联系人目录"));
        names.setNote(QStringLiteral("注意：你将会在'客户'目录下添加这个子目录！"));
        names.show();
        QApplication::processEvents();
        save(&names, out, QStringLiteral("98_directory_name"));
    }

    {
        // The address book: a directory listed with the search bar open, and the recipient picker.
        ContactTables tables(db);
        // Six contacts: the first four go into the sales directory and the rest under 0. Sex
        // cycles through i % 3, the third contact has no number, and the others get 1391234
        // followed by 5000 + i.
        const qint64 sales = tables.addDirectory(0, QStringLiteral("销售部"), 1);
        tables.addDirectory(sales, QStringLiteral("华北区"), 1);
        tables.addDirectory(0, QStringLiteral("供应商"), 1);
        const QStringList names = { "张三", "李四", "王五", "赵六", "陈小红", "刘强" };
        const QStringList initials = { "ZS", "LS", "WW", "ZL", "CXH", "LQ" };
        for (int i = 0; i < names.size(); ++i)
            tables.addContact({ { QStringLiteral("Link_men"), names[i] },
                { QStringLiteral("Link_men_PY"), initials[i] }, { QStringLiteral("Link_View"), names[i] },
                { QStringLiteral("Sex"), i % 3 }, { QStringLiteral("UNIT_Relative"), i < 4 ? sales : 0 },
                { QStringLiteral("Yehu_Duty"), QStringLiteral("经理") },
                { QStringLiteral("Yehu_Unit"), QStringLiteral("莫维卡贸易有限公司") },
                { QStringLiteral("Link_Tel"), i == 2 ? QString() : QStringLiteral("1391234%1").arg(5000 + i) },
                { QStringLiteral("Email1"), QStringLiteral("user%1@example.com").arg(i) } });
        Frm_TXB book(ctx, Frm_TXB::Mode::Normal);
        book.resize(1000, 560);
        // Opens the search bar before the window is shown.
        book.Vs_lookup_Click();
        book.show();
        // Emits a click on the second top-level directory so its contacts are listed.
        emit book.TreeView1()->itemClicked(book.TreeView1()->topLevelItem(1), 0);
        book.TreeView1()->expandAll();
        QApplication::processEvents();
        save(&book, out, QStringLiteral("90_address_book"));
        // The picker mode with its first row added to the recipients.
        Frm_TXB picker(ctx, Frm_TXB::Mode::RecipientPicker);
        picker.showNormal();
        picker.resize(1100, 560);
        picker.allRecords();
        picker.ListView1()->selectRow(0);
        picker.addToRecipients();
        QApplication::processEvents();
        save(&picker, out, QStringLiteral("91_address_book_picker"));
    }

    {
        // The do-not-send list: a few numbers from unsubscribe messages and from operators, the
        // search narrowing it, the add dialog, and the unsubscribe fields of the automatic reply.
        OptOutStore list(db);
        const QDateTime at = QDateTime::currentDateTime().addDays(-6);
        // Operator-sourced rows record the session's operator name, and message-sourced rows
        // record none. The rows are 20000 seconds apart.
        const struct
        {
            const char *number, *info;
            MessageCodes::OptOutSource source;
        } rows[] = {
            { "13912345678", "TD", MessageCodes::ByMessage },
            { "13600001111", "电话要求不再发送", MessageCodes::ByOperator },
            { "13300002222", "退订", MessageCodes::ByMessage },
            { "13912340000", "ＴＤ", MessageCodes::ByMessage },
            { "15800003333", "", MessageCodes::ByOperator },
        };
        for (int i = 0; i < int(std::size(rows)); ++i)
            list.add(QString::fromLatin1(rows[i].number), at.addSecs(i * 20000), QString::fromUtf8(rows[i].info),
                rows[i].source, rows[i].source == MessageCodes::ByOperator ? session.User_Name : QString());
        Frm_OptOut optOut(ctx, main);
        optOut.show();
        optOut.view()->selectRow(1);
        QApplication::processEvents();
        save(&optOut, out, QStringLiteral("160_optout_list"));
        // Typing into the search box narrows the list, and the picture shows the result.
        optOut.findChild<QLineEdit *>(QStringLiteral("Txt_Find"))->setText(QStringLiteral("1391"));
        QApplication::processEvents();
        save(&optOut, out, QStringLiteral("161_optout_search"));
        OptOutAddDialog *add = optOut.openAddDialog();
        add->numberBox()->setText(QStringLiteral("13700004444"));
        add->noteBox()->setText(QStringLiteral("客户来电要求"));
        QApplication::processEvents();
        save(add, out, QStringLiteral("162_optout_add"));
        add->reject();
        Frm_RestoreSMS autoReply(ctx, main);
        autoReply.findChild<QCheckBox *>(QStringLiteral("Check_OptOutSign"))->setChecked(true);
        autoReply.show();
        QApplication::processEvents();
        save(&autoReply, out, QStringLiteral("163_auto_reply_optout"));
    }

    {
        // Memos: the pending and past lists, the calendar view, the editor and the time dialog.
        MemoTable memos(db);
        // Start times are offsets in hours from now, with negative values in the past. A lead of
        // -1 turns the reminder off and is clamped to 0. Every memo lasts 5400 s, the 1.5 hours
        // written in duration.
        const QDateTime now = Clock::now();
        struct Sample
        {
            const char *subject, *type, *linker, *priority;
            int startHours;
            int lead;
            bool notice;
        };
        const Sample samples[] = { { "洽谈合同", "会面", "张三", "高级", 3, 6, true },
            { "产品演示", "会面", "李四", "中级", 26, 18, false },
            { "确定订单", "电话", "王小明", "初级", 50, -1, true }, { "送货跟踪", "事务", "", "中级", -30, -1, false },
            { "邀请进餐", "会面", "李四", "高级", -75, 4, false } };
        for (const Sample &x : samples) {
            Memo m;
            m.subject = QString::fromUtf8(x.subject);
            m.subjectType = QString::fromUtf8(x.type);
            m.linker = QString::fromUtf8(x.linker);
            m.priority = QString::fromUtf8(x.priority);
            m.start = now.addSecs(3600LL * x.startHours);
            m.end = m.start.addSecs(5400);
            m.duration = QStringLiteral("1.50");
            m.remind = x.lead >= 0;
            m.remindLead = qMax(0, x.lead);
            m.details = QStringLiteral("带上合同样本和报价单");
            m.notice = x.notice;
            m.noticeLead = 4;
            m.noticeNumber = QStringLiteral("13912345678");
            m.noticeText = QStringLiteral("请准时参加");
            memos.insert(m);
        }
        Frm_RuChang window(ctx);
        window.resize(1000, 420);
        window.show();
        QApplication::processEvents();
        save(&window, out, QStringLiteral("110_memos_pending"));
        window.Vs_AnnalsAffair_Click();
        QApplication::processEvents();
        save(&window, out, QStringLiteral("111_memos_past"));
        window.Vs_ctlKalender_Click();
        QApplication::processEvents();
        save(&window, out, QStringLiteral("112_memos_calendar"));
        window.Vs_StayAffair_Click();
        // The first pending memo is selected. The editor then loads it by id, which requires that
        // the list has a current item.
        window.ListBWI()->setCurrentItem(window.ListBWI()->topLevelItem(0));
        Frm_RuChangSW editor(ctx, &window);
        editor.load(*memos.find(window.currentId()));
        editor.show();
        QApplication::processEvents();
        save(&editor, out, QStringLiteral("113_memo_editor"));
        Frm_RuChangSW fresh(ctx, nullptr);
        fresh.newMemo();
        fresh.show();
        QApplication::processEvents();
        save(&fresh, out, QStringLiteral("114_memo_new"));
        FrmTIME time;
        time.show();
        QApplication::processEvents();
        save(&time, out, QStringLiteral("115_memo_time"));
    }

    {
        // Backup and restore: the restore dialog lists two dated copies and another database file,
        // with their dates and sizes; then the tray menu as an operator sees it.
        DatabaseMaintenance maintenance(db, ctx.folder);
        // One backup through maintenance plus two snapshot files in the data folder give the
        // restore dialog several candidates to list.
        maintenance.backup();
        for (const char *name : { "BAK(2005-03-01 09-30-00).mdb", "上月数据.mdb" })
            SqliteFile::snapshot(db, QDir(home.path()).filePath(QString::fromUtf8(name)));
        Frm_Beifen restore(ctx, nullptr, main);
        restore.Label3()->setText(QStringLiteral("数据库恢复设置"));
        restore.loadCandidates();
        // The second candidate is selected.
        restore.ComboDataS()->setCurrentRow(1);
        restore.show();
        QApplication::processEvents();
        save(&restore, out, QStringLiteral("140_restore_dialog"));
        restore.hide();
        QMenu *tray = main->tray()->menu();
        main->tray()->updateEntries();
        tray->popup(main->geometry().center());
        QApplication::processEvents();
        save(tray, out, QStringLiteral("141_tray_menu"));
        tray->hide();
        // The same menu while a modal dialog is open: only "显示主窗口" remains.
        restore.show();
        main->tray()->updateEntries();
        tray->popup(main->geometry().center());
        QApplication::processEvents();
        save(tray, out, QStringLiteral("142_tray_menu_modal"));
        tray->hide();
        restore.hide();
    }

    {
        // Number location on the reference data the build generated, and without it.
        const QString numberData
            = QDir(AppFolder::shippedDataDir(QCoreApplication::applicationDirPath())).filePath(NumberLocator::FileName);
        Frm_Linker_Adress locate(numberData, prompt, main);
        // The number is given with the country code, spaces and dashes.
        locate.setNumber(QStringLiteral("+86 139-1234-5678"));
        locate.show();
        QApplication::processEvents();
        save(&locate, out, QStringLiteral("120_number_location"));
        locate.queryNumber();
        QApplication::processEvents();
        save(&locate, out, QStringLiteral("121_number_location_found"));
        // A lookup by area code rather than by number.
        locate.findChild<QLineEdit *>(QStringLiteral("TXT_TelCode"))->setText(QStringLiteral("0898"));
        locate.queryTelCode();
        QApplication::processEvents();
        save(&locate, out, QStringLiteral("122_number_location_by_area_code"));
        Frm_Linker_Adress missing(QDir(home.path()).filePath(NumberLocator::FileName), prompt, main);
        missing.show();
        QApplication::processEvents();
        save(&missing, out, QStringLiteral("123_number_location_no_data"));
    }

    {
        // The number tools of the editor: the generator on a city's segments, the filter, the dialler.
        const QString segments = QDir(home.path()).filePath(QStringLiteral("Communicate.dll"));
        // The segment file is only seeded when no file exists at that path.
        seedSegments(segments);
        RecipientList list;
        Frm_Create_Number generator(ctx, list, segments);
        generator.show();
        auto *cities = generator.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        auto *segmentList = generator.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
        // Clicks the first city and, when it has more than two segments, the third one, so the
        // lists show a selection.
        if (cities->topLevelItemCount() > 0) {
            emit cities->itemClicked(cities->topLevelItem(0), 1);
            if (segmentList->topLevelItemCount() > 2) {
                segmentList->setCurrentItem(segmentList->topLevelItem(2));
                emit segmentList->itemClicked(segmentList->topLevelItem(2), 1);
            }
        }
        generator.findChild<QCheckBox *>(QStringLiteral("scWZ4_4"))->setChecked(false);
        QApplication::processEvents();
        save(&generator, out, QStringLiteral("130_number_generator"));
        frmFilter filter(ctx, list);
        filter.show();
        QApplication::processEvents();
        save(&filter, out, QStringLiteral("131_number_filter"));
        DesktopDialer desktop(ctx);
        Frm_Call_Linker dialler(ctx, desktop);
        // Two numbers for one contact, the second with an extension written after the number.
        dialler.setNumbers(QStringLiteral("张三"),
            { { QStringLiteral("移动电话"), QStringLiteral("13912345678") },
                { QStringLiteral("单位电话1"), QStringLiteral("0519-8888123 转801") } });
        dialler.show();
        QApplication::processEvents();
        save(&dialler, out, QStringLiteral("132_dialler"));
    }

    main->setExitMark(true);
    main->close();
    // ctx.contacts points at the address book created with main as its last argument. It is
    // cleared before main is deleted.
    ctx.contacts = nullptr;
    // main is deleted before the settings, session, prompt and sounds it refers to go out of scope
    // at return.
    delete main;
    return 0;
}
