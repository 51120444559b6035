// Operator × command: every command a right guards refuses an operator without that right, and only
// such an operator; the super user passes every test. Each command runs as the operator runs it,
// through the main window's menus, the memo window and the settings dialog.
#include "MainWindowFixture.h"
#include "core/memo/MemoTable.h"
#include "gui/memo/Frm_RuChang.h"
#include "gui/memo/MemoWindows.h"
#include "gui/shell/DatabaseGroup.h"
#include "gui/shell/FrmMain.h"
#include "gui/shell/Frm_SYSTEM.h"
#include "gui/shell/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace {

enum class Operator { SuperUser, OnlyThisRight, EveryOtherRight };

// A command as the operator starts it; dialogs it opens are closed at once (the refusal comes first).
using Command = std::function<void(MainFixture &f)>;

Command menu(const char *name)
{
    return [name](MainFixture &f) {
        QAction *action = f.action(QLatin1String(name));
        QVERIFY2(action, name);
        action->trigger();
    };
}

// The memo window over one memo, selected.
Command memoWindow(void (Frm_RuChang::*command)())
{
    return [command](MainFixture &f) {
        Memo memo;
        memo.subject = QStringLiteral("回访");
        memo.subjectType = QStringLiteral("会面");
        memo.start = QDateTime::currentDateTime();
        memo.end = memo.start.addSecs(3600);
        memo.duration = QStringLiteral("1.00");
        QVERIFY(MemoTable(f.db).insert(memo) > 0);
        Frm_RuChang window(f.context);
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 1);
        window.ListBWI()->selectAll();
        (window.*command)();
    };
}

Command newMemo()
{
    return [](MainFixture &f) { MemoWindows(f.context).newMemo(f.main.get()); };
}

// Closes whatever modal dialog an allowed command opens, so that the test goes on.
class ModalCloser final
{
public:
    ModalCloser()
    {
        m_timer.callOnTimeout([] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Right)
Q_DECLARE_METATYPE(Operator)

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void commandNeedsItsRight_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Right>("right");
        QTest::addColumn<Operator>("who");

        const QList<std::tuple<const char *, Command, Right>> commands = {
            { "send all pending", menu("SMS_SendAll"), Right::Send_Snote_OR },
            { "stop all queued", menu("SMS_StopAll"), Right::Send_Snote_OR },
            { "delete messages", menu("list_Del"), Right::Del_Snote_OR },
            { "export the inbox", menu("SMS_Export"), Right::Linker_Print_OR },
            { "print the inbox", menu("SMS_Print"), Right::Linker_Print_OR },
            { "add a contact", menu("TXB_Add"), Right::Linker_Add_OR },
            { "birthday greetings", menu("TXB_Birthday"), Right::Brithdaty_Auto_OR },
            { "automatic replies", menu("FN_AutoReply"), Right::Snote_Auto_OR },
            { "operators", menu("SYS_Operators"), Right::SuperUser },
            { "backup", menu("SYS_Backup"), Right::Shuju_BJH },
            { "restore", menu("SYS_Restore"), Right::Shuju_BJH },
            { "compact", menu("SYS_Compact"), Right::Shuju_YJX },
            { "new memo", newMemo(), Right::Forget_OR },
            { "export memos", memoWindow(&Frm_RuChang::exportMemos), Right::Forget_OR },
            { "print memos", memoWindow(&Frm_RuChang::printMemos), Right::Forget_OR },
            { "delete memos", memoWindow(&Frm_RuChang::deleteMemos), Right::Forget_OR },
        };
        for (const auto &[name, command, right] : commands) {
            QTest::addRow("%s / super user", name) << command << right << Operator::SuperUser;
            QTest::addRow("%s / only its right", name) << command << right << Operator::OnlyThisRight;
            QTest::addRow("%s / every other right", name) << command << right << Operator::EveryOtherRight;
        }
    }

    void commandNeedsItsRight()
    {
        QFETCH(Command, command);
        QFETCH(Right, right);
        QFETCH(Operator, who);
        MainFixture f;
        login(f, right, who);
        const ModalCloser closer;
        command(f);
        const bool refused = f.prompt.count(QString::fromUtf8(OperatorRights::RefusedText)) > 0;
        // The super user has no right of its own to lack; an operator lacks a super-user command
        // whatever rights it holds.
        const bool lacking
            = who == Operator::EveryOtherRight || (right == Right::SuperUser && who != Operator::SuperUser);
        QCOMPARE(refused, lacking);
    }

    // Changing the database is as strong as a restore: the settings show it read-only, with a
    // note, to every operator but the super user, and nothing set there is written.
    void changingTheDatabase_data()
    {
        QTest::addColumn<Operator>("who");
        QTest::newRow("super user") << Operator::SuperUser;
        QTest::newRow("backup and restore right") << Operator::OnlyThisRight;
        QTest::newRow("every right") << Operator::EveryOtherRight;
    }
    void changingTheDatabase()
    {
        QFETCH(Operator, who);
        MainFixture f;
        login(f, Right::Shuju_BJH, who);
        if (who == Operator::EveryOtherRight)
            f.session.rights[int(Right::Shuju_BJH)] = true;
        const bool mayChange = who == Operator::SuperUser;
        Frm_SYSTEM dialog(f.context);
        DatabaseGroup *group = dialog.databaseGroup();
        QCOMPARE(group->isReadOnly(), !mayChange);
        QCOMPARE(group->engineBox()->isEnabled(), mayChange);
        QCOMPARE(group->readOnlyNote()->isVisibleTo(group), !mayChange);
        group->engineBox()->setCurrentIndex(group->engineBox()->findData(int(SqlEngine::Postgres)));
        group->hostEdit()->setText(QStringLiteral("db.office.lan"));
        group->nameEdit()->setText(QStringLiteral("sms"));
        group->userEdit()->setText(QStringLiteral("sms"));
        QCOMPARE(group->hostEdit()->isEnabled(), mayChange);
        QCOMPARE(group->testButton()->isEnabled(), mayChange);
        dialog.confirm();
        QCOMPARE(DatabaseSettings::load(f.context.folder).engine == SqlEngine::Postgres, mayChange);
    }

private:
    // Logs in the super user, or an ordinary operator with only `right` or with every right but it,
    // over one received message of its own (so that the list commands have a row to work on).
    static void login(MainFixture &f, Right right, Operator who)
    {
        f.context.showPrintPreview = [](PrintPreview &, QWidget *) {};
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        if (who == Operator::SuperUser) {
            f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("您好"), at, true, 1);
            f.open();
            f.login(QStringLiteral("系统管理员"));
            QVERIFY(f.session.superUser);
            return;
        }
        OperatorRights::Flags rights {};
        for (Right r : OperatorRights::all())
            rights[int(r)] = (r == right) == (who == Operator::OnlyThisRight);
        const qint64 id = f.addOperator(QStringLiteral("小王"), QString(), rights);
        f.addReceived(QStringLiteral("13900000001"), {}, QStringLiteral("您好"), at, true, id);
        f.open();
        f.login(QStringLiteral("小王"));
        QVERIFY(!f.session.superUser);
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
