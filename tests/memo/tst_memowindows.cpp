// The memo window, the memo editor and the memo commands, driven as the operator would.
#include "FixedClock.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/memo/MemoTable.h"
#include "gui/memo/Frm_RuChang.h"
#include "gui/memo/Frm_RuChangSW.h"
#include "gui/memo/MemoWindows.h"
#include "gui/memo/ctlKalender.h"
#include "gui/shell/PrintPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using TestSql::scalar;

namespace {

// The editor shows this text when a notice lead is refused. It is compared with the last prompt
// shown.
const QString TooLate = QStringLiteral("短信息提醒时间有误，请检查！");

struct MemoFixture : ShellFixture
{
    // The editor reads this fixed clock, so a new memo always starts at 2024-05-03 10:00.
    FixedClock clock { QStringLiteral("2024-05-03T10:00:00") };

    MemoFixture()
    {
        session.User_ID = 1;
        session.User_Name = QStringLiteral("op1");
        // The memo right is granted here. deleteRows revokes it later to check the refusal.
        session.rights[int(Right::Forget_OR)] = true;
    }

    // Inserts through MemoTable directly, bypassing the editor's checks. The duration is always
    // "1.00", whatever the times are.
    qint64 memo(const QString &subject, const QString &start, const QString &end, const QString &type = "会面")
    {
        Memo m;
        m.subject = subject;
        m.subjectType = type;
        m.start = QDateTime::fromString(start, Qt::ISODate);
        m.end = QDateTime::fromString(end, Qt::ISODate);
        m.duration = QStringLiteral("1.00");
        return MemoTable(db).insert(m);
    }
};

// qFatal aborts the whole test run, not just the current test, when a named child of that type is
// missing.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

// Fills both combo boxes so a save is not refused for a missing subject or type.
void fillSubject(Frm_RuChangSW &editor)
{
    child<QComboBox>(&editor, "Thing_Main")->setEditText(QStringLiteral("洽谈合同"));
    child<QComboBox>(&editor, "Thing_Main_Sort")->setEditText(QStringLiteral("会面"));
}

} // namespace

class TestMemoWindows : public QObject
{
    Q_OBJECT

private slots:
    // A new memo at 10:00 lasts until 10:30; typing 2 hours moves the end to 12:00; an end of
    // 13:00 gives 3.00 hours.
    void newMemoTimes()
    {
        MemoFixture f;
        Frm_RuChangSW editor(f.context, nullptr);
        // newMemo starts at the clock's 10:00 with the default 0.50 hours. It does not set
        // New_Data, since the operator has typed nothing yet.
        editor.newMemo();
        QCOMPARE(text(&editor, "Start_Time"), QStringLiteral("2024-05-03 10:00:00"));
        QCOMPARE(text(&editor, "Standing_Time"), QStringLiteral("0.50"));
        QCOMPARE(text(&editor, "End_Time"), QStringLiteral("2024-05-03 10:30:00"));
        QVERIFY(!editor.New_Data);
        auto *duration = child<QLineEdit>(&editor, "Standing_Time");
        // Selects the text first so the typed "2" replaces "0.50" instead of being appended.
        duration->selectAll();
        QTest::keyClicks(duration, QStringLiteral("2"));
        QCOMPARE(text(&editor, "End_Time"), QStringLiteral("2024-05-03 12:00:00"));
        QVERIFY(editor.New_Data);
        // The text becomes "2x", which is not a number, so the end stays at 12:00.
        QTest::keyClicks(duration, QStringLiteral("x"));
        QCOMPARE(text(&editor, "End_Time"), QStringLiteral("2024-05-03 12:00:00"));
        // Setting the end works the other way round and recomputes the duration.
        editor.setEndTime(QDateTime(QDate(2024, 5, 3), QTime(13, 0)));
        QCOMPARE(text(&editor, "Standing_Time"), QStringLiteral("3.00"));
        // From the main window's menu there is no list to move in.
        QVERIFY(!child<QPushButton>(&editor, "Cmd_Next")->isEnabled());
        QVERIFY(!child<QPushButton>(&editor, "Cmd_Previous")->isEnabled());
    }

    // Ticking the notice fills its text from the start, the contact and the type; unticking
    // empties it; a picked contact is saved with its ID.
    void noticeAndContact()
    {
        MemoFixture f;
        Frm_RuChangSW editor(f.context, nullptr);
        // The stub always picks contact 5. It gives a number only when asked for the memo number.
        editor.setPicker([](ContactsHook::PickFor what) -> std::optional<ContactsHook::ContactPick> {
            return ContactsHook::ContactPick { 5, QStringLiteral("张三"),
                what == ContactsHook::PickFor::MemoNumber ? QStringLiteral("13912345678") : QString() };
        });
        editor.newMemo();
        fillSubject(editor);
        child<QToolButton>(&editor, "Linker_Pick")->click();
        QCOMPARE(text(&editor, "Linker"), QStringLiteral("张三"));
        auto *notice = child<QCheckBox>(&editor, "Snote_Inform_OR");
        // The number field stays disabled until the notice is ticked.
        QVERIFY(!child<QLineEdit>(&editor, "Inform_Number")->isEnabled());
        notice->setChecked(true);
        QCOMPARE(child<QPlainTextEdit>(&editor, "Inform_Matter")->toPlainText(),
            QStringLiteral("2024-05-03 10:00:00与张三会面"));
        // The text follows a new start while it is the one built from the start.
        editor.setStartTime(QDateTime(QDate(2024, 5, 3), QTime(10, 2)));
        QCOMPARE(child<QPlainTextEdit>(&editor, "Inform_Matter")->toPlainText(),
            QStringLiteral("2024-05-03 10:02:00与张三会面"));
        // Once the text is edited by hand, a new start no longer rewrites it.
        child<QPlainTextEdit>(&editor, "Inform_Matter")->setPlainText(QStringLiteral("十点零二分与张三会面"));
        editor.setStartTime(QDateTime(QDate(2024, 5, 3), QTime(10, 5)));
        QCOMPARE(
            child<QPlainTextEdit>(&editor, "Inform_Matter")->toPlainText(), QStringLiteral("十点零二分与张三会面"));
        child<QPushButton>(&editor, "Number_Pick")->click();
        QCOMPARE(text(&editor, "Inform_Number"), QStringLiteral("13912345678"));
        notice->setChecked(false);
        QVERIFY(text(&editor, "Inform_Number").isEmpty());
        QVERIFY(child<QPlainTextEdit>(&editor, "Inform_Matter")->toPlainText().isEmpty());

        // The saved row has the picked name with ID 5 and the notice off.
        QVERIFY(editor.save());
        QCOMPARE(
            scalar(f.db, "SELECT Linker || '|' || Linker_ID || '|' || Snote_Inform_OR FROM BeiWang_Info").toString(),
            QStringLiteral("张三|5|0"));
    }

    // A notice lead reaching the start is refused and nothing is written; an end before the
    // start is refused.
    void refusals_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");
        // With the start at 10:30 and a 60-minute lead, the notice falls at 09:30, before now, so
        // it is refused and no row is written.
        QTest::newRow("1 hour notice, start in 30 minutes") << 6 << "" << TooLate;
        QTest::newRow("end before start") << -1 << "2024-05-03T10:00:00"
                                          << "结束时间不能早于开始时间！";
        // A 10-minute lead puts the notice at 10:20, after now, so the memo is saved and no
        // message is shown.
        QTest::newRow("10 minute notice") << 2 << ""
                                          << "";
    }
    void refusals()
    {
        QFETCH(int, lead);
        QFETCH(QString, end);
        QFETCH(QString, shown);
        MemoFixture f;
        Frm_RuChangSW editor(f.context, nullptr);
        editor.newMemo();
        fillSubject(editor);
        editor.setStartTime(QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        if (!end.isEmpty())
            editor.setEndTime(QDateTime::fromString(end, Qt::ISODate));
        // A lead of -1 leaves the notice unticked.
        if (lead >= 0) {
            child<QCheckBox>(&editor, "Snote_Inform_OR")->setChecked(true);
            // The combo index is used directly as the lead code.
            child<QComboBox>(&editor, "Inform_Time")->setCurrentIndex(lead);
            child<QLineEdit>(&editor, "Inform_Number")->setText(QStringLiteral("13912345678"));
        }
        // save returns true only when no message was shown, and only then is a row written.
        QCOMPARE(editor.save(), shown.isEmpty());
        QCOMPARE(f.prompt.lastText(), shown);
        QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM BeiWang_Info").toInt(), shown.isEmpty() ? 1 : 0);
    }

    // An old memo whose notice went out can still be edited.
    void editPastMemoWithSentNotice()
    {
        MemoFixture f;
        const qint64 id = f.memo(QStringLiteral("旧"), "2024-05-01T10:00:00", "2024-05-01T11:00:00");
        // Raw SQL marks the notice as sent, a state the editor would refuse to save for a past
        // memo.
        scalar(f.db,
            "UPDATE BeiWang_Info SET Snote_Inform_OR=1, Inform_Time=4, Inform_Number='13912345678',"
            " Inform_Matter='开会', Snote_Label=1");
        Frm_RuChang window(f.context);
        // Switches the window to a view that lists this past memo, so the list row can be checked
        // after the save.
        window.Vs_AnnalsAffair_Click();
        Frm_RuChangSW editor(f.context, &window);
        editor.load(*MemoTable(f.db).find(id));
        child<QPlainTextEdit>(&editor, "Thing_Matter")->setPlainText(QStringLiteral("补记"));
        QVERIFY2(editor.save(), qPrintable(f.prompt.lastText()));
        // Only the details changed, so the sent mark stays at 1.
        QCOMPARE(scalar(f.db, "SELECT Thing_Matter || '|' || Snote_Label FROM BeiWang_Info").toString(),
            QStringLiteral("补记|1"));
        // Column 9 of the list shows the details.
        QCOMPARE(window.ListBWI()->topLevelItem(0)->text(9), QStringLiteral("补记"));
    }

    // Moving from the second-to-last row: the changed memo is saved in place when the operator
    // says Yes, the editor stays open on the last row, "下一事务" is disabled.
    void moveSavesThenMoves()
    {
        MemoFixture f;
        // The assertion on ID 2 below relies on these three rows getting IDs 1 to 3 in insertion
        // order.
        for (const char *s : { "一", "二", "三" })
            f.memo(QString::fromUtf8(s), "2024-05-04T10:00:00", "2024-05-04T11:00:00");
        Frm_RuChang window(f.context);
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 3);
        window.ListBWI()->setCurrentItem(window.ListBWI()->topLevelItem(1));
        Frm_RuChangSW editor(f.context, &window);
        editor.load(*MemoTable(f.db).find(window.currentId()));
        QVERIFY(child<QPushButton>(&editor, "Cmd_Next")->isEnabled());
        QVERIFY(child<QPushButton>(&editor, "Cmd_Previous")->isEnabled());
        child<QComboBox>(&editor, "Thing_Main")->setEditText(QStringLiteral("二改"));
        // The answer queue makes the save question get Yes.
        f.prompt.answers = { true };
        child<QPushButton>(&editor, "Cmd_Next")->click();
        QCOMPARE(f.prompt.count(Frm_RuChangSW::SaveQuestion), 1);
        QCOMPARE(scalar(f.db, "SELECT Thing_Main FROM BeiWang_Info WHERE ID=2").toString(), QStringLiteral("二改"));
        QCOMPARE(window.ListBWI()->topLevelItem(1)->text(0), QStringLiteral("二改"));
        // A result of 0 shows the dialog was neither accepted nor rejected, so it is still open.
        QCOMPARE(editor.result(), 0); // still open
        QCOMPARE(child<QComboBox>(&editor, "Thing_Main")->currentText(), QStringLiteral("三"));
        QCOMPARE(editor.record(), 3);
        QVERIFY(!child<QPushButton>(&editor, "Cmd_Next")->isEnabled());
        QVERIFY(child<QPushButton>(&editor, "Cmd_Previous")->isEnabled());
        // Loading the next memo leaves New_Data clear.
        QVERIFY(!editor.New_Data);
        // The count stays at 3, so the save updated the row and did not insert a new one.
        QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM BeiWang_Info").toInt(), 3);
    }

    // The views filter at the moment they are chosen; a search with a quote searches all memos;
    // a new memo saved from the window gets its row.
    void viewsSearchAndAdd()
    {
        MemoFixture f;
        f.memo(QStringLiteral("O'Brien"), "2024-05-01T10:00:00", "2024-05-01T11:00:00");
        f.memo(QStringLiteral("待办"), "2024-05-04T10:00:00", "2024-05-04T11:00:00");
        Frm_RuChang window(f.context);
        // Only the memo on 2024-05-04 is pending at the clock's time, so only it is listed when
        // the window opens.
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 1);
        QCOMPARE(window.statusText(1), Frm_RuChang::Ready);
        QCOMPARE(window.statusText(2), QStringLiteral("上表中共有记录数：1"));
        child<QComboBox>(&window, "Find_Field")->setCurrentIndex(0);
        // The surrounding spaces are ignored, and the past memo O'Brien is found even though the
        // pending view was showing.
        child<QLineEdit>(&window, "Find_Text")->setText(QStringLiteral(" O'B "));
        child<QPushButton>(&window, "Cmd_Find")->click();
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 1);
        QCOMPARE(window.ListBWI()->topLevelItem(0)->text(0), QStringLiteral("O'Brien"));
        child<QPushButton>(&window, "Cmd_All")->click();
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 2);

        // The calendar view hides the list and disables export.
        window.Vs_ctlKalender_Click();
        QVERIFY(!window.ListBWI()->isVisibleTo(&window));
        QVERIFY(window.kalender()->isVisibleTo(&window));
        QVERIFY(!child<QToolButton>(&window, "Vs_Export")->isEnabled());

        Frm_RuChangSW editor(f.context, &window);
        editor.newMemo();
        fillSubject(editor);
        // A save from an editor opened on the window adds a row at the end of the list, even while
        // the calendar is shown.
        QVERIFY(editor.save());
        QCOMPARE(window.ListBWI()->topLevelItemCount(), 3);
        QCOMPARE(window.ListBWI()->topLevelItem(2)->text(0), QStringLiteral("洽谈合同"));
    }

    // Deleting selected rows asks once and removes each of them; No removes nothing; without the
    // memo right nothing happens but the warning.
    void deleteRows()
    {
        MemoFixture f;
        for (const char *s : { "一", "二", "三", "四" })
            f.memo(QString::fromUtf8(s), "2024-05-04T10:00:00", "2024-05-04T11:00:00");
        Frm_RuChang window(f.context);
        QTreeWidget *list = window.ListBWI();
        for (int row : { 0, 2, 3 })
            list->topLevelItem(row)->setSelected(true);
        // No is answered, so no selected row is removed.
        f.prompt.answers = { false };
        window.deleteMemos();
        QCOMPARE(list->topLevelItemCount(), 4);
        f.prompt.answers = { true };
        // Yes is answered, and all three selected rows go after one question, leaving only the
        // memo 二.
        window.deleteMemos();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(scalar(f.db, "SELECT Thing_Main FROM BeiWang_Info").toString(), QStringLiteral("二"));

        f.session.rights[int(Right::Forget_OR)] = false;
        list->topLevelItem(0)->setSelected(true);
        // Without the right, only the warning appears and the row stays in the table.
        window.deleteMemos();
        QCOMPARE(f.prompt.lastText(), QStringLiteral("对不起，你没有该操作的权限！"));
        QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM BeiWang_Info").toInt(), 1);
    }

    void exportAndPrint()
    {
        MemoFixture f;
        f.memo(QStringLiteral("一"), "2024-05-04T10:00:00", "2024-05-04T11:00:00");
        QList<QUrl> opened;
        f.context.openUrl = [&opened](const QUrl &url) {
            opened << url;
            return true;
        };
        PrintGrid printed;
        // The stub ignores the preview. It only sizes this grid to show that the preview was
        // requested.
        f.context.showPrintPreview = [&printed](PrintPreview &, QWidget *) { printed.setSize(1, 1); };
        Frm_RuChang window(f.context);
        const QString file = f.data.filePath(QStringLiteral("out"));
        // The chosen file has no extension. The export adds .xlsx and passes the result to openUrl
        // once.
        f.prompt.files = { file };
        window.exportMemos();
        QCOMPARE(opened.size(), 1);
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".xlsx")));
        window.printMemos();
        QCOMPARE(printed.rows(), 1);
    }

    // The calendar command shows the calendar control in a dialog of its own.
    void perpetualCalendar()
    {
        MemoFixture f;
        MemoWindows memos(f.context);
        bool shown = false;
        // The zero-delay timer fires from inside the dialog's event loop. There it checks that the
        // active modal widget holds a calendar control, then rejects it so perpetualCalendar
        // returns.
        QTimer::singleShot(0, this, [&shown] {
            QWidget *dialog = QApplication::activeModalWidget();
            shown = dialog && dialog->findChild<ctlKalender *>();
            if (auto *d = qobject_cast<QDialog *>(dialog))
                d->reject();
        });
        memos.perpetualCalendar(nullptr);
        QVERIFY(shown);
    }
};

// QTEST_MAIN creates a full QApplication, which the windows and widgets here need.
QTEST_MAIN(TestMemoWindows)
#include "tst_memowindows.moc"
