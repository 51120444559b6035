/*
 * Drives the program's shell windows through their own widgets and checks what an operator would
 * see or leave behind: window titles, the login and password dialogs, operator maintenance, the
 * settings dialog with its database group, the progress window, sound cues and printing. Most
 * tests build a fresh ShellFixture, which supplies the context, database, settings, scripted
 * prompt and sound recorder that the windows share; a few use bare widgets instead. Results are
 * read back from the prompt's record of shown messages, straight from the USER_Info table, from
 * the ini file and from the autostart folder, so a check does not rest only on what the window
 * reports about itself.
 */
#include "ShellFixture.h"
#include "core/base/IniFile.h"
#include "core/shell/AutoStartEntry.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/Startup.h"
#include "core/store/DatabaseSettings.h"
#include "gui/shell/AboutBox.h"
#include "gui/shell/DatabaseGroup.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/Frm_MIMA.h"
#include "gui/shell/Frm_SYSTEM.h"
#include "gui/shell/Frm_User.h"
#include "gui/shell/Frm_login.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/ProgramIdentity.h"
#include "gui/shell/StartupNotices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Reads the raw User_Password column for one operator ID, so a test can compare the stored value
// before and after a change or check that it is a hash; with no matching row it returns a null
// QVariant, whose toString() is empty.
QVariant storedPassword(QSqlDatabase db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT User_Password FROM USER_Info WHERE ID=?"));
    q.addBindValue(id);
    q.exec();
    // The result of exec() is not checked, so a query that fails looks the same as an ID with no
    // row.
    return q.next() ? q.value(0) : QVariant();
}

// Counts every row of USER_Info, the super user included; -1 means the query gave no row, which
// never equals the 1, 2 or 3 the tests expect.
int operatorCount(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM USER_Info"));
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

// Each private slot is one Qt Test function; a slot with a matching _data slot runs once for each
// row that slot adds, with the row's columns fetched by QFETCH.
class TestShellWindows : public QObject
{
    Q_OBJECT

private slots:
    // Every window's title is exactly its own text. On X11 Qt appends the application's display
    // name to every title once one is set, so the program sets none: the display name stays the
    // plain application name and follows it.
    void windowTitles_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        // The versioned title is shared: the main window appends a suffix to it, the About box
        // puts a prefix before it, and the login window uses it unchanged.
        const QString versioned = QStringLiteral("Morvica短信息群发平台(企业版) 2005　V8.2.0");
        QTest::newRow("main") << "FrmMain" << versioned + QStringLiteral(" —— FOR：CDMA/GSM　支持 WAP PUSH 短信息发送");
        QTest::newRow("login") << "Frm_login" << versioned;
        QTest::newRow("settings") << "Frm_SYSTEM" << QStringLiteral("系统设置");
        QTest::newRow("operators") << "Frm_User" << QStringLiteral("操作员及权限维护");
        QTest::newRow("password") << "Frm_MIMA" << QStringLiteral("用户密码维护");
        QTest::newRow("about") << "frmAbout" << QStringLiteral("关于　") + versioned;
        QTest::newRow("progress") << "FrmJDT" << QStringLiteral("进度提示");
    }
    void windowTitles()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        // Applies the program identity, then renames the application and reads the display name:
        // "probe" coming back shows that apply() set no display name of its own, so Qt has nothing
        // to append to the titles.
        ProgramIdentity::apply();
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        // Applying again puts the program's own application name back before any window is built.
        ProgramIdentity::apply();
        QCOMPARE(displayName, QStringLiteral("probe"));

        ShellFixture f;
        FrmMain main(f.context);
        std::unique_ptr<QWidget> dialog;
        // The main and login rows need no dialog. The other rows build one parented to the main
        // window; it is declared after main, so it is destroyed first and main never deletes a
        // child that the unique_ptr still owns.
        if (window == QLatin1String("Frm_SYSTEM"))
            dialog = std::make_unique<Frm_SYSTEM>(f.context, &main);
        else if (window == QLatin1String("Frm_User"))
            dialog = std::make_unique<Frm_User>(f.context, &main);
        else if (window == QLatin1String("Frm_MIMA"))
            dialog = std::make_unique<Frm_MIMA>(f.context, &main);
        else if (window == QLatin1String("frmAbout"))
            dialog = std::make_unique<AboutBox>(&main);
        else if (window == QLatin1String("FrmJDT"))
            dialog = std::make_unique<FrmJDT>(&main);
        // A window name matching no branch leaves dialog empty, so shown is null and the QVERIFY
        // below fails the row instead of crashing.
        QWidget *shown = window == QLatin1String("FrmMain") ? static_cast<QWidget *>(&main)
            : window == QLatin1String("Frm_login")          ? main.loginWindow()
                                                            : dialog.get();
        QVERIFY(shown);
        // The row's window column doubles as the expected objectName, so a renamed object fails
        // here before its title is compared.
        QCOMPARE(shown->objectName(), window);
        QCOMPARE(shown->windowTitle(), title);
    }

    // A pinyin table that does not load is reported once, at start-up, and the program goes on;
    // a table that loads says nothing.
    void pinyinLoadFailureIsReported_data()
    {
        // Two rows: a table that reads, and a path that cannot be read as a file.
        QTest::addColumn<bool>("tableLoads");
        QTest::newRow("table loads") << true;
        QTest::newRow("table unreadable") << false;
    }
    void pinyinLoadFailureIsReported()
    {
        QFETCH(bool, tableLoads);
        TestDataFolder dir;
        if (tableLoads) {
            // A one-line file is enough for the table to load; its content is not otherwise
            // checked here.
            QFile table(dir.filePath(cHztoSM::FileName));
            QVERIFY(table.open(QIODevice::WriteOnly));
            table.write("AAAA\r\n");
        } else {
            // Creating a directory under the table's file name makes the open fail while the path
            // still exists.
            QVERIFY(QDir(dir.path()).mkdir(cHztoSM::FileName)); // a folder where the table should be
        }
        // --home points start-up at the temporary folder, and run() must reach Ready in both rows,
        // so a broken table never stops the program.
        Startup startup({ QStringLiteral("morvica-sms"), QStringLiteral("--home"), dir.path() });
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QCOMPARE(startup.pinyin().LoadLibSuccess(), tableLoads);
        // The scripted prompt records each notice instead of showing it, so the count and text can
        // be checked.
        ScriptedPrompt prompt;
        StartupNotices::show(startup, prompt);
        if (tableLoads) {
            QVERIFY(prompt.shown.isEmpty());
            return;
        }
        // Exactly one notice, titled and iconed as an error.
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.lastText(),
            QStringLiteral("初始化“拼音首字母算法”失败，可能算法文件已损坏或被移除！(汉字已无法自动转换为拼音首字母)  "
                           "重新安装本程序将自动修复"));
        QCOMPARE(prompt.shown.last().title, QStringLiteral("发生错误"));
        QCOMPARE(prompt.lastIcon(), Prompt::Icon::Error);
    }

    // The super user plus one added operator gives two entries, the super user first, with none
    // chosen at the start.
    void loginWindow()
    {
        ShellFixture f;
        f.addOperator(QStringLiteral("小王"), QStringLiteral("pw"));
        Frm_login login(f.context);
        login.prepare();
        login.show();
        QCOMPARE(login.windowTitle(), QStringLiteral("Morvica短信息群发平台(企业版) 2005　V8.2.0"));
        QCOMPARE(login.User()->count(), 2);
        QCOMPARE(login.User()->itemText(0), QStringLiteral("系统管理员"));
        QCOMPARE(login.User()->currentIndex(), -1);
        QCOMPARE(login.mima()->echoMode(), QLineEdit::Password);

        // OK with no user chosen prompts and leaves the window open.
        login.EnterOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("请选择用户！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Information);
        QVERIFY(login.isVisible());

        // No password: typing anything fails, the empty box logs in.
        login.User()->setCurrentIndex(0);
        // Entry 0 is the super user, who has no password here, so any typed text is a mismatch.
        login.mima()->setText(QStringLiteral("x"));
        login.EnterOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("密码或用户名有误！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(login.isVisible());
        QVERIFY(!f.session.loggedIn());
        // The empty box matches, the dialog is accepted and the session holds ID 1 with superUser
        // set.
        login.mima()->clear();
        login.EnterOK()->click();
        QVERIFY(!login.isVisible());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(f.session.User_ID, qint64(1));
        QVERIFY(f.session.superUser);
    }

    // Of two operators with one name (a table from the old program), the chosen entry logs in as
    // itself, with its own password.
    void loginByTheChosenEntry()
    {
        ShellFixture f;
        f.addOperator(QStringLiteral("小王"), QStringLiteral("one"));
        // The second operator is added under another name and then renamed in SQL, so the table
        // holds two operators with one name, a state the operators window itself refuses.
        const qint64 second = f.addOperator(QStringLiteral("临时"), QStringLiteral("two"));
        QSqlQuery rename(f.db);
        rename.prepare(QStringLiteral("UPDATE USER_Info SET User_Name=? WHERE ID=?"));
        rename.addBindValue(QStringLiteral("小王"));
        rename.addBindValue(second);
        QVERIFY(rename.exec());

        Frm_login login(f.context);
        login.prepare();
        login.show();
        // Entries follow the list order: 0 is the super user, 1 the first 小王, 2 the second. Giving
        // entry 2 the first one's password fails, which shows that login goes by the chosen
        // entry's ID, not by the name.
        QCOMPARE(login.User()->itemText(2), QStringLiteral("小王"));
        login.User()->setCurrentIndex(2);
        login.mima()->setText(QStringLiteral("one"));
        login.EnterOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("密码或用户名有误！"));
        QVERIFY(!f.session.loggedIn());
        login.mima()->setText(QStringLiteral("two"));
        login.EnterOK()->click();
        QVERIFY(!login.isVisible());
        QCOMPARE(f.session.User_ID, second);
        QCOMPARE(f.session.User_Name, QStringLiteral("小王"));
    }

    void passwordDialog()
    {
        ShellFixture f;
        const qint64 id = f.addOperator(QStringLiteral("小王"), QStringLiteral("old"));
        // Logging the operator in sets the session whose password the dialog changes.
        OperatorTable(f.db).login(id, QStringLiteral("old"), &f.session);
        // The stored value is kept to prove that the failed attempts below write nothing.
        const QString before = storedPassword(f.db, id).toString();
        Frm_MIMA dialog(f.context);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("用户密码维护"));

        // A wrong old password is refused before the new one is compared with its repetition.
        dialog.oldmima()->setText(QStringLiteral("wrong"));
        dialog.newmima()->setText(QStringLiteral("new"));
        dialog.rebliud()->setText(QStringLiteral("new"));
        dialog.MimaOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("旧密码有误！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);

        // Right old password, but the repetition differs: refused, the stored value unchanged and
        // the dialog still open.
        dialog.oldmima()->setText(QStringLiteral("old"));
        dialog.rebliud()->setText(QStringLiteral("newer"));
        dialog.MimaOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("密码输入不一致！"));
        QCOMPARE(storedPassword(f.db, id).toString(), before);
        QVERIFY(dialog.isVisible());

        // With both new boxes equal the change succeeds and closes the dialog; the column then
        // holds a hash, and login with the new password succeeds, a null session meaning the
        // result alone is checked.
        dialog.rebliud()->setText(QStringLiteral("new"));
        dialog.MimaOK()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("密码修改成功！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Information);
        QVERIFY(!dialog.isVisible());
        QVERIFY(PasswordHash::isHash(storedPassword(f.db, id).toString()));
        QCOMPARE(OperatorTable(f.db).login(id, QStringLiteral("new"), nullptr), OperatorTable::LoginResult::Ok);
    }

    void operatorsWindowAddsAndEdits()
    {
        ShellFixture f;
        const qint64 wang = f.addOperator(QStringLiteral("小王"), QStringLiteral("secret"));
        // Kept to prove that an edit with an empty password box leaves the hash as it was.
        const QString wangHash = storedPassword(f.db, wang).toString();
        Frm_User window(f.context);
        window.show();
        QTreeWidget *list = window.ListView1();
        QCOMPARE(window.windowTitle(), QStringLiteral("操作员及权限维护"));
        // Two rows, the super user and 小王; column 0 shows the ID zero-padded to three digits, so
        // ID 1 reads "001".
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("001"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("小王"));
        // The edit fields and Save stay disabled until Add or Edit is pressed.
        QVERIFY(!window.User()->isEnabled());
        QVERIFY(!window.VsN_Save_data()->isEnabled());

        // A stored password is never shown.
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(window.User()->text(), QStringLiteral("小王"));
        // Choosing a row fills the name but never the password; the placeholder text marks the box
        // instead.
        QCOMPARE(window.User_PWD()->text(), QString());
        QVERIFY(!window.User_PWD()->placeholderText().isEmpty());

        // Adding with a blank name writes nothing.
        window.VsN_Add_data()->click();
        // While adding, the Add button becomes the cancel button, and the list and Edit are
        // locked, so the chosen row cannot change under the form.
        QCOMPARE(window.VsN_Add_data()->text(), QStringLiteral("取消(&C)"));
        QVERIFY(!list->isEnabled());
        QVERIFY(!window.VsN_Edit_data()->isEnabled());
        QVERIFY(window.VsN_Save_data()->isEnabled());
        // A name of only spaces counts as blank after trimming, and no row is written.
        window.User()->setText(QStringLiteral("   "));
        window.VsN_Save_data()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("用户名没设置好！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QCOMPARE(operatorCount(f.db), 2);

        // Surrounding spaces are trimmed, so the list shows 小李 without them.
        window.User()->setText(QStringLiteral(" 小李 "));
        window.User_PWD()->setText(QStringLiteral("abc"));
        // Clicking Vsall1 before saving is what leaves the new operator holding Shuju_YJX, as
        // checked after the login below, while he stays an ordinary operator.
        window.findChild<QPushButton *>(QStringLiteral("Vsall1"))->click();
        window.VsN_Save_data()->click();
        QCOMPARE(operatorCount(f.db), 3);
        QCOMPARE(list->topLevelItemCount(), 3);
        // The new operator gets ID 3, shown as "003", and is the current row once saved; the form
        // leaves adding mode.
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("003"));
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("小李"));
        QVERIFY(!window.VsN_Save_data()->isEnabled());
        QCOMPARE(window.VsN_Add_data()->text(), QStringLiteral("添加(&A)"));
        OperatorSession li;
        // Logging in by ID 3 with "abc" proves the typed password was stored in a form that login
        // accepts.
        QCOMPARE(OperatorTable(f.db).login(3, QStringLiteral("abc"), &li), OperatorTable::LoginResult::Ok);
        QVERIFY(li.has(Right::Shuju_YJX));
        QVERIFY(!li.superUser);

        // Editing with the password box left empty keeps the password.
        list->setCurrentItem(list->topLevelItem(1));
        // Edit keeps the password box empty; leaving it so on Save keeps the stored hash
        // unchanged.
        window.VsN_Edit_data()->click();
        QCOMPARE(window.VsN_Edit_data()->text(), QStringLiteral("取消(&C)"));
        QCOMPARE(window.User_PWD()->text(), QString());
        window.User()->setText(QStringLiteral("王经理"));
        window.rightBox(Right::Send_Snote_OR)->setChecked(true);
        window.VsN_Save_data()->click();
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("王经理"));
        QCOMPARE(storedPassword(f.db, wang).toString(), wangHash);
        QVERIFY(OperatorTable(f.db).byId(wang)->rights[int(Right::Send_Snote_OR)]);
    }

    void operatorsWindowDeletes()
    {
        ShellFixture f;
        f.addOperator(QStringLiteral("小王"), QString());
        Frm_User window(f.context);
        window.show();
        QTreeWidget *list = window.ListView1();

        // Edit with no row chosen only prompts.
        window.VsN_Edit_data()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("请选择要修改的用户名！"));

        // Row 0 is the super user, whom Delete refuses with a warning and without asking.
        list->setCurrentItem(list->topLevelItem(0));
        window.VsN_Del_data()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("不可删除超级用户！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Warning);
        QCOMPARE(operatorCount(f.db), 2);

        list->setCurrentItem(list->topLevelItem(1));
        // Answers are taken in order by the scripted prompt; false declines the confirmation,
        // whose text names the operator and his padded ID, and nothing is deleted.
        f.prompt.answers = { false };
        window.VsN_Del_data()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("确定要删除该用户“小王”（用户编号：002）?"));
        QCOMPARE(operatorCount(f.db), 2);
        f.prompt.answers = { true };
        // The Delete key on the list asks the same question; this time the answer is yes, the row
        // goes and the form is cleared.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(operatorCount(f.db), 1);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(window.User()->text(), QString());
    }

    // While a new operator is typed, "删除(&D)" is off and does nothing: the row chosen before
    // "添加" is not the one on the screen.
    void operatorsWindowDoesNotDeleteWhileAdding()
    {
        ShellFixture f;
        f.addOperator(QStringLiteral("小王"), QString());
        Frm_User window(f.context);
        window.show();
        // Choosing 小王 enables Delete before the form enters adding mode.
        window.ListView1()->setCurrentItem(window.ListView1()->topLevelItem(1));
        QVERIFY(window.VsN_Del_data()->isEnabled());
        window.VsN_Add_data()->click();
        window.User()->setText(QStringLiteral("小李"));
        QVERIFY(!window.VsN_Del_data()->isEnabled());
        // Every question would now be answered yes, and removeSelected() is called directly past
        // the disabled button: no prompt and an unchanged count show that the slot itself refuses
        // while adding.
        f.prompt.defaultAnswer = true;
        window.removeSelected();
        QVERIFY(f.prompt.shown.isEmpty());
        QCOMPARE(operatorCount(f.db), 2);
        // A second click on the Add button cancels adding and enables Delete again.
        window.VsN_Add_data()->click(); // "取消(&C)"
        QVERIFY(window.VsN_Del_data()->isEnabled());
        // Editing keeps it: the operator on the screen is the chosen row.
        window.VsN_Edit_data()->click();
        QVERIFY(window.VsN_Del_data()->isEnabled());
    }

    void operatorsWindowRefusesANameInUse()
    {
        ShellFixture f;
        f.addOperator(QStringLiteral("小王"), QString());
        const qint64 li = f.addOperator(QStringLiteral("小李"), QString());
        Frm_User window(f.context);
        window.show();
        QTreeWidget *list = window.ListView1();

        // " 小王 " matches the existing name once trimmed, so the save is refused.
        window.VsN_Add_data()->click();
        window.User()->setText(QStringLiteral(" 小王 "));
        window.VsN_Save_data()->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("用户名已存在！"));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        // Three rows remain: the super user and the two operators.
        QCOMPARE(operatorCount(f.db), 3);
        QCOMPARE(list->topLevelItemCount(), 3);
        // The form stays in adding mode after the refusal; the click below cancels it.
        QVERIFY(window.VsN_Save_data()->isEnabled()); // still adding: the name can be corrected
        window.VsN_Add_data()->click();

        // Row 2 is 小李; renaming him to 小王 gives a second refusal, and his stored name stays as it
        // was.
        list->setCurrentItem(list->topLevelItem(2));
        window.VsN_Edit_data()->click();
        window.User()->setText(QStringLiteral("小王"));
        window.VsN_Save_data()->click();
        QCOMPARE(f.prompt.count(QStringLiteral("用户名已存在！")), 2);
        QCOMPARE(OperatorTable(f.db).byId(li)->name, QStringLiteral("小李"));
        // Saving an operator under his own name is no conflict.
        window.User()->setText(QStringLiteral("小李"));
        window.rightBox(Right::Forget_OR)->setChecked(true);
        window.VsN_Save_data()->click();
        // Still two prompts: saving 小李 under his own name raised none, and his new right was
        // written.
        QCOMPARE(f.prompt.shown.size(), 2);
        QVERIFY(OperatorTable(f.db).byId(li)->rights[int(Right::Forget_OR)]);
    }

    void operatorsWindowAsksBeforeClosingUnsaved()
    {
        ShellFixture f;
        Frm_User window(f.context);
        window.show();
        // With nothing being added or edited, closing asks nothing.
        window.findChild<QToolButton *>(QStringLiteral("VsN_Close"))->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!f.prompt.asked());

        window.show();
        // Adding leaves the form unsaved, so closing now asks first; a no keeps the window open, a
        // yes closes it.
        window.VsN_Add_data()->click();
        f.prompt.answers = { false };
        window.findChild<QToolButton *>(QStringLiteral("VsN_Close"))->click();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("你还没有保存,确定要关闭该窗口吗?"));
        QVERIFY(window.isVisible());
        f.prompt.answers = { true };
        window.findChild<QToolButton *>(QStringLiteral("VsN_Close"))->click();
        QVERIFY(!window.isVisible());
    }

    void settingsDialog_data()
    {
        // One row ticks both auto-start and long messages, the other leaves both off, so one flag
        // checks both pairs of keys.
        QTest::addColumn<bool>("autoStart");
        QTest::newRow("auto-start ticked") << true;
        QTest::newRow("auto-start unticked") << false;
    }
    void settingsDialog()
    {
        QFETCH(bool, autoStart);
        ShellFixture f;
        // Writing the flag and reloading means the dialog opens from the stored values; Check5
        // shows AUTO_DAYNIGHT and Check4 shows AUTO_PLAY_WAVE, which starts off.
        f.settings.writeFlag(QStringLiteral("AUTO_DAYNIGHT"), true);
        f.settings.load();
        Frm_SYSTEM dialog(f.context);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统设置"));
        QVERIFY(dialog.Check5()->isChecked());
        QVERIFY(!dialog.Check4()->isChecked());
        QCOMPARE(dialog.Check3()->text(), QStringLiteral("最小化时只显示托盘(&T)"));

        // Long messages are off in fresh settings.
        QVERIFY(!dialog.longSmsBox()->isChecked()); // off unless turned on
        QCOMPARE(dialog.longSmsBox()->objectName(), QStringLiteral("CheckLongSms"));
        dialog.longSmsBox()->setChecked(autoStart);
        dialog.Check1()->setChecked(autoStart);
        dialog.Check4()->setChecked(true);
        dialog.Check5()->setChecked(false);
        // confirm() closes the dialog and writes each switch as the text True or False under
        // SYSTEM_SET_INFO, Check1 giving AUTO_SOFT and the long-message box AUTO_LONG_SMS.
        dialog.confirm();
        QVERIFY(!dialog.isVisible());
        const QString ini = f.settings.iniFile();
        auto key = [&ini](const char *name) {
            return IniFile::ReadIniValue(QStringLiteral("SYSTEM_SET_INFO"), QString::fromLatin1(name), ini);
        };
        QCOMPARE(key("AUTO_SOFT"), autoStart ? QStringLiteral("True") : QStringLiteral("False"));
        // Keys left untouched are still written, as False.
        QCOMPARE(key("AUTO_MINIMIZE_VIEW"), QStringLiteral("False"));
        QCOMPARE(key("AUTO_PLAY_WAVE"), QStringLiteral("True"));
        QCOMPARE(key("AUTO_DAYNIGHT"), QStringLiteral("False"));
        QCOMPARE(key("AUTO_SEND_TO_FRIEND"), QStringLiteral("False"));
        QCOMPARE(key("AUTO_LONG_SMS"), autoStart ? QStringLiteral("True") : QStringLiteral("False"));
        // The in-memory settings are updated along with the file.
        QCOMPARE(f.settings.AUTO_LONG_SMS, autoStart);
        QVERIFY(f.settings.AUTO_PLAY_WAVE);
        QVERIFY(!f.settings.AUTO_DAYNIGHT);
        // The entry is written either way; unticked it stays, disabled.
        QVERIFY(QFileInfo::exists(QDir(f.context.autostartDir).filePath(AutoStartEntry::fileName())));
        QCOMPARE(AutoStartEntry::isEnabled(f.context.autostartDir), autoStart);

        // The switch counts at the moment of each cue.
        f.sounds.play(SoundCues::Del, f.settings.AUTO_PLAY_WAVE);
        // One recorded cue, because the switch passed at the call now reads true.
        QCOMPARE(f.sounds.played.size(), 1);
    }

    void settingsDialogCancelWritesNothing()
    {
        ShellFixture f;
        Frm_SYSTEM dialog(f.context);
        dialog.show();
        // A changed box followed by Cancel leaves neither the ini file nor the autostart entry on
        // disk, and the fixture starts with neither.
        dialog.Check4()->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("VsN_Cancel"))->click();
        QVERIFY(!QFileInfo::exists(f.settings.iniFile()));
        QVERIFY(!QFileInfo::exists(QDir(f.context.autostartDir).filePath(AutoStartEntry::fileName())));
    }

    // A save that cannot be written says so, keeps the dialog open and leaves the program on what
    // the file holds, not on switches it only had in memory.
    void settingsDialogFailedSaveReloads()
    {
        ShellFixture f;
        // The ini path lies in a folder that does not exist, so the save cannot be written.
        f.settings = SystemSettings(f.data.filePath(QStringLiteral("gone/SYSTEM_SET.ini")));
        // Memory says the sound is on while the file holds nothing.
        f.settings.AUTO_PLAY_WAVE = true;
        Frm_SYSTEM dialog(f.context);
        dialog.show();
        // Check5 is ticked in the dialog before the failing save.
        dialog.Check5()->setChecked(true);
        dialog.confirm();
        QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("无法保存设置：")));
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(dialog.isVisible());
        // After the failure both switches come from the file, which holds neither, so both read
        // false whatever memory or the dialog had.
        QVERIFY(!f.settings.AUTO_PLAY_WAVE);
        QVERIFY(!f.settings.AUTO_DAYNIGHT);
    }

    // The server fields follow the engine; OK writes the [Database] section (never a password) and
    // says the program changes database at its next start. A server without a name is refused
    // before anything is written.
    void settingsDialogChoosesTheDatabase()
    {
        ShellFixture f;
        // Only the super user may change the database, so the group is editable for this test.
        f.session.superUser = true;
        // The in-use label describes the default local file only under the SQLite engine, so other
        // engines skip.
        if (TestDataFolder::engine() != SqlEngine::Sqlite)
            QSKIP("describes the local file in use");
        Frm_SYSTEM dialog(f.context);
        dialog.show();
        DatabaseGroup *group = dialog.databaseGroup();
        QCOMPARE(group->inUseLabel()->text(), DatabaseSettings().describe());
        // For the local file the server fields and the test button are disabled; choosing
        // PostgreSQL enables them.
        QVERIFY(!group->hostEdit()->isEnabled());
        QVERIFY(!group->testButton()->isEnabled());
        group->engineBox()->setCurrentIndex(group->engineBox()->findData(int(SqlEngine::Postgres)));
        QVERIFY(group->hostEdit()->isEnabled());
        QVERIFY(group->userEdit()->isEnabled());
        QVERIFY(group->testButton()->isEnabled());

        // An empty host is refused before anything is written, the switches included, and the
        // dialog stays open.
        group->hostEdit()->clear();
        dialog.confirm();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("请填写 PostgreSQL 服务器的地址"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFileInfo::exists(f.settings.iniFile()));

        // The host is stored trimmed, and every field typed here is read back from the [Database]
        // section.
        group->hostEdit()->setText(QStringLiteral(" db.office.lan "));
        group->portBox()->setValue(5433);
        group->nameEdit()->setText(QStringLiteral("sms"));
        group->userEdit()->setText(QStringLiteral("ops"));
        dialog.confirm();
        QVERIFY(!dialog.isVisible());
        // The message says the change takes effect at the next start.
        QVERIFY2(f.prompt.lastText().contains(QStringLiteral("下次启动")), qPrintable(f.prompt.lastText()));
        const DatabaseSettings saved = DatabaseSettings::load(f.context.folder);
        QCOMPARE(saved.engine, SqlEngine::Postgres);
        QCOMPARE(saved.host, QStringLiteral("db.office.lan"));
        QCOMPARE(saved.port, 5433);
        QCOMPARE(saved.name, QStringLiteral("sms"));
        QCOMPARE(saved.user, QStringLiteral("ops"));
        // The switches were written beside it.
        QCOMPARE(IniFile::ReadIniValue(
                     QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("AUTO_PLAY_WAVE"), f.settings.iniFile()),
            QStringLiteral("False"));

        // Back to the file the program runs on: saved, with nothing to announce.
        f.prompt.shown.clear();
        // A new dialog reads the stored server back into its fields.
        Frm_SYSTEM again(f.context);
        QCOMPARE(again.databaseGroup()->hostEdit()->text(), QStringLiteral("db.office.lan"));
        // Index 0 is the SQLite engine, as the load below confirms; going back to the database in
        // use is saved without any prompt.
        again.databaseGroup()->engineBox()->setCurrentIndex(0);
        again.confirm();
        QCOMPARE(DatabaseSettings::load(f.context.folder).engine, SqlEngine::Sqlite);
        QVERIFY(f.prompt.shown.isEmpty());
    }

    // On a server the group names the server's database as the connection has it, whatever the
    // settings file says now.
    void databaseGroupNamesTheServerInUse()
    {
        // Connection name used to register the server connection and to remove it once every
        // handle is gone.
        const QString name = QStringLiteral("server-in-use");
        {
            // Registered but never opened: the group only reads its host, port, name and user.
            QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name); // never opened
            server.setHostName(QStringLiteral("db.office.lan"));
            server.setPort(5433);
            server.setDatabaseName(QStringLiteral("sms"));
            server.setUserName(QStringLiteral("ops"));
            // The group is given the live connection and default settings; the label comes from
            // the connection, in the form engine user@host:port/name.
            DatabaseGroup group(server, DatabaseSettings());
            QCOMPARE(group.inUseLabel()->text(), QStringLiteral("PostgreSQL ops@db.office.lan:5433/sms"));
            // The default settings name the local file, which differs from the server in use,
            // while nothing in the group was edited.
            QVERIFY(group.changesDatabase()); // the stored settings name the local file
            QVERIFY(!group.changesSettings());
        }
        // Removed after the block so that no QSqlDatabase handle still refers to the connection,
        // which Qt would report as still in use.
        QSqlDatabase::removeDatabase(name);
    }

    // The test runs beside the window: the click returns at once with the button disabled, and the
    // result arrives later.
    void settingsDialogTestsTheServerWithoutBlocking()
    {
        ShellFixture f;
        f.session.superUser = true;
        Frm_SYSTEM dialog(f.context);
        dialog.show();
        DatabaseGroup *group = dialog.databaseGroup();
        group->engineBox()->setCurrentIndex(group->engineBox()->findData(int(SqlEngine::Postgres)));
        // Port 1 on the local host is expected to refuse the connection, which the group reports
        // as HostUnreachable.
        group->hostEdit()->setText(QStringLiteral("127.0.0.1"));
        group->portBox()->setValue(1);
        QSignalSpy tested(group, &DatabaseGroup::connectionTested);
        QTest::mouseClick(group->testButton(), Qt::LeftButton);
        // No signal yet right after the click proves the test runs in the background while the
        // event loop keeps going.
        QCOMPARE(tested.count(), 0);
        QVERIFY(!group->testButton()->isEnabled());
        QCOMPARE(group->testResult()->text(), QStringLiteral("正在测试连接……"));
        // wait() runs the event loop for up to ten seconds until the signal arrives; its first
        // argument is the outcome.
        QVERIFY(tested.wait(10000));
        QCOMPARE(tested.first().first().value<DatabaseCheck::Outcome>(), DatabaseCheck::Outcome::HostUnreachable);
        QVERIFY2(group->testResult()->text().startsWith(QStringLiteral("无法连接到服务器 127.0.0.1 端口 1")),
            qPrintable(group->testResult()->text()));
        // The button is enabled again once the result is shown.
        QVERIFY(group->testButton()->isEnabled());
    }

    void progressWindowHoldsTheMainWindow()
    {
        // A bare widget with one button; the spy counts the clicks that reach the button.
        QWidget main;
        auto *button = new QPushButton(QStringLiteral("go"), &main);
        button->resize(100, 30);
        main.show();
        // Waits until the window is on screen, so the simulated clicks are delivered.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QSignalSpy clicked(button, &QPushButton::clicked);
        {
            FrmJDT progress(&main);
            // start() sets the text and a maximum of 250, and setValue moves the bar to 120.
            progress.start(QStringLiteral("正在导出EXCEL中…………"), 250);
            progress.setValue(120);
            QCOMPARE(progress.windowTitle(), QStringLiteral("进度提示"));
            QCOMPARE(progress.TStxt()->text(), QStringLiteral("正在导出EXCEL中…………"));
            QCOMPARE(progress.ProgressBar1()->maximum(), 250);
            QCOMPARE(progress.ProgressBar1()->value(), 120);
            // While the progress window is up the window it belongs to is disabled and the click
            // never reaches the button; unload() gives input back.
            QVERIFY(!main.isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicked.count(), 0);
            progress.unload();
            QVERIFY(main.isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicked.count(), 1);
            // Started again, the window disables its owner once more; leaving the block destroys
            // it, and the check below shows that the destructor re-enables input.
            progress.start(QStringLiteral("正在打开短信中…………"), 10);
            QVERIFY(!main.isEnabled());
        }
        // Destroying it gives the input back as well.
        QVERIFY(main.isEnabled());
    }

    // Work that can stop early offers 取消: the button and Esc ask once, and the window says so.
    void progressWindowCancels()
    {
        QWidget main;
        FrmJDT progress(&main);
        // The cancel button stays hidden unless setCancellable(true) is called before start().
        QVERIFY(progress.ComCancel()->isHidden());
        progress.setCancellable(true);
        QSignalSpy asked(&progress, &FrmJDT::cancelRequested);
        // A maximum of 0 is used here; only the cancelling is checked.
        progress.start(QStringLiteral("正在导出EXCEL中…………"), 0);
        QVERIFY(progress.ComCancel()->isVisible());
        QVERIFY(!progress.cancelled());
        // Both the click and Escape are sent, yet the request is signalled once, and then the
        // button is disabled and the text changed.
        QTest::mouseClick(progress.ComCancel(), Qt::LeftButton);
        QTest::keyClick(&progress, Qt::Key_Escape);
        QCOMPARE(asked.count(), 1);
        QVERIFY(progress.cancelled());
        QVERIFY(!progress.ComCancel()->isEnabled());
        QCOMPARE(progress.TStxt()->text(), QStringLiteral("正在取消……"));
    }

    void soundCues()
    {
        ShellFixture f;
        // Only Del.wav exists in the WAV folder; a RIFF header is all the file holds.
        QFile wav(f.data.filePath(QStringLiteral("WAV/Del.wav")));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write("RIFF");
        wav.close();
        // With the switch off nothing is recorded.
        f.sounds.play(SoundCues::Del, false);
        QVERIFY(f.sounds.played.isEmpty());
        f.sounds.play(SoundCues::Del, true);
        // Notify has no file in the folder, so the default sound is recorded instead.
        f.sounds.play(SoundCues::Notify, true);
        // Only a name within the WAV folder is played.
        f.sounds.play(QStringLiteral("../SMSdb.mdb"), true);
        QCOMPARE(f.sounds.played,
            (QStringList { QStringLiteral("Del.wav"), QStringLiteral("(default)"), QStringLiteral("(default)") }));
    }

    void printFacilityWritesPdf()
    {
        // The PDF is checked through the text that pdftotext extracts, so the test skips when the
        // tool is missing.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        PrintGrid grid;
        // setSize takes columns first: three columns and one header row, to which 80 appended rows
        // bring the count to 81.
        grid.setSize(3, 1);
        grid.setText(0, 0, QStringLiteral("发件号码"));
        grid.setText(0, 1, QStringLiteral("短信内容"));
        grid.setText(0, 2, QStringLiteral("接收时间"));
        // Numbers run 13900001000 to 13900001079, so the last number appearing proves the final
        // row was printed.
        for (int r = 0; r < 80; ++r)
            grid.appendRow({ QStringLiteral("1390000%1").arg(1000 + r), QStringLiteral("第%1条").arg(r + 1),
                QStringLiteral("05-03-12 10:00:00") });
        QCOMPARE(grid.rows(), 81);
        PrintPreview print;
        print.newJob();
        print.setGrid(grid);
        print.setTitle(QStringLiteral("收件箱短信"));
        print.setBodyFont();
        print.setHeader(PrintPreview::headerLine(QStringLiteral("莫维卡贸易"), QStringLiteral("系统管理员")));
        print.setAlignments({ Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter });
        print.setFooter();
        const QString file = dir.filePath(QStringLiteral("inbox.pdf"));
        QVERIFY(print.printToPdf(file));
        QProcess process;
        process.start(pdftotext, { file, QStringLiteral("-") });
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("收件箱短信")), qPrintable(text.left(300)));
        QVERIFY(text.contains(QStringLiteral("单位：莫维卡贸易")));
        QVERIFY(text.contains(QStringLiteral("操作员：系统管理员")));
        QVERIFY(text.contains(QStringLiteral("13900001079")));
        // At least two form feeds mean at least two pages, since 81 rows do not fit on one.
        QVERIFY(text.count(QLatin1Char('\f')) >= 2); // pdftotext ends every page with a form feed
        // The title font is checked on the static accessor, apart from the printed file.
        QCOMPARE(PrintPreview::titleFont().pointSize(), 18);
        QVERIFY(PrintPreview::titleFont().bold());
        QCOMPARE(PrintPreview::titleFont().families().first(), QStringLiteral("宋体"));
    }

    void printPreviewReportsItsClosing()
    {
        PrintPreview print;
        PrintGrid grid;
        grid.setSize(1, 2);
        grid.setText(1, 0, QStringLiteral("x"));
        print.setGrid(grid);
        // The spy records the grid-exit signal sent when the preview closes.
        QSignalSpy exit(print.gridExit(), &GridExit::ExitAlarm);
        // The zero-delay timer fires once the preview's modal loop runs and closes the preview, so
        // showPreview() returns.
        QTimer::singleShot(0, qApp, [] {
            if (QWidget *preview = QApplication::activeModalWidget())
                preview->close();
        });
        print.showPreview(nullptr);
        // Exactly one exit signal for one close.
        QCOMPARE(exit.count(), 1);
    }

    void printGridKeepsItsCells()
    {
        PrintGrid grid;
        grid.setSize(2, 2);
        grid.setText(1, 1, QStringLiteral("b"));
        // A cell outside the grid is ignored rather than growing it.
        grid.setText(5, 5, QStringLiteral("ignored"));
        // Growing the grid keeps existing cells and leaves new ones empty.
        grid.setSize(3, 3);
        QCOMPARE(grid.text(1, 1), QStringLiteral("b"));
        QCOMPARE(grid.text(2, 2), QString());
        grid.setColumnWidth(2, 1800);
        QCOMPARE(grid.columnWidth(2), 1800);
        // A column outside the grid reports width 0.
        QCOMPARE(grid.columnWidth(7), 0);
    }
};

// Creates the application object and runs every private slot of TestShellWindows in order.
QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
