// The editor window run offscreen against a real database, with the scripted prompt.
#include "FixedClock.h"
#include "HeldWriteLock.h"
#include "LoopTicks.h"
#include "ProgressWatch.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/compose/RecipientFiles.h"
#include "core/store/ConnectionFactory.h"
#include "core/store/SqlDialect.h"
#include "gui/compose/Frm_Edit_Info.h"
#include "gui/compose/Frm_Timing_Send.h"
#include "gui/compose/RecipientPane.h"
#include "gui/numbers/NumberTools.h"
#include "gui/shell/FolderCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

struct EditorFixture : ShellFixture
{
    // Declared before editor, so by member initialization order the fixed clock already exists
    // when the editor is constructed; times the editor takes during a test come from it.
    FixedClock clock { QStringLiteral("2026-03-01T10:00:00") };
    Frm_Edit_Info editor { context };

    EditorFixture()
    {
        // The session is a superuser holding both the send right and the delete right; tests that
        // check refusals clear a right on f.session after construction.
        session.User_ID = 1;
        session.User_Name = QStringLiteral("op1");
        session.superUser = true;
        session.rights[int(Right::Send_Snote_OR)] = true;
        session.rights[int(Right::Del_Snote_OR)] = true;
    }

    // Looks the widget up by object name among the editor's descendants; findChild returns nullptr
    // when no child of that type and name exists.
    template <typename T> T *child(const char *name) { return editor.findChild<T *>(QLatin1String(name)); }
    // Sends a real left-button click, so the button's clicked handlers run before this returns,
    // including any prompt that the scripted prompt answers.
    void click(const char *name) { QTest::mouseClick(child<QToolButton>(name), Qt::LeftButton); }
    // setPlainText replaces the whole text, so each call starts the message over rather than
    // appending to it.
    void type(const QString &text) { child<QPlainTextEdit>("TextDX")->setPlainText(text); }
    // Types into the number field and presses the add button, the same path an operator takes for
    // one number, so the duplicate and validity checks run as they would by hand.
    void add(const QString &number)
    {
        child<QLineEdit>("SMScode")->setText(number);
        click("ComADD");
    }
    // Returns the first column of the first result row as qint64; counts and numeric flags are
    // compared through it.
    qint64 scalar(const QString &sql, const QVariantList &values = {})
    {
        return TestSql::scalar(db, sql, values).toLongLong();
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without it.
class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void typedNumbersAndSendNow();
    void sendNowNeedsRightAndWaitingRecipient();
    void counterFollowsText();
    void wapSchemePrefixCutAndNothingSaved();
    void closeAsksAndStaysOpenWhenSaveFails();
    void unnamedRecipientsNamedBeforeSaving();
    void textEditMarksChanged();
    void longListSavedAwayFromTheWindow();
    void deleteRemovesOwnMessageAndMoves();
    void deleteOnlyWhileInItsFolder_data();
    void openingShowsProgressOver100_data();
    void openingShowsProgressOver100();
    void deleteOnlyWhileInItsFolder();
    void browseUpAndDown();
    void textImportReportsCounts();
    void workbookImportAndExport();
    void replyAndForward();
    void replyStatistics();
    void laterEntryPointsNotProvided();
    void timedSendingAsksForTheTime();
    void generatedNumbersArriveWhileTheWindowRuns();
    void busyDatabaseKeepsWhatWasTyped_data();
    void busyDatabaseKeepsWhatWasTyped();
};

void TestEditor::typedNumbersAndSendNow()
{
    EditorFixture f;
    f.type(QStringLiteral("周五下午三点开会"));
    // The second add of the same number is refused with the duplicate prompt and the list keeps
    // one row, so after the third add the count is 2, not 3.
    f.add(QStringLiteral("13912345678"));
    f.add(QStringLiteral("13912345678"));
    QCOMPARE(f.prompt.lastText(), QStringLiteral("联系号码有重复！"));
    f.add(QStringLiteral("13300000001"));
    QCOMPARE(f.editor.recipients().count(), 2);
    QCOMPARE(f.editor.recipientsText(), QStringLiteral("收件人共：2 (未发送：2、已发送：0、发送错误：0)"));
    // Scripts a Yes for the confirmation that send now asks before it writes.
    f.prompt.answers = { true };
    QSignalSpy changed(&f.editor, &Frm_Edit_Info::messagesChanged);
    f.click("VsN_LJF_Note");
    // The last prompt shown is that confirmation, and its text names the number of recipients.
    QVERIFY(f.prompt.shown.at(f.prompt.shown.size() - 1).text.contains(QStringLiteral("共 2 条")));
    QCOMPARE(changed.count(), 1);
    // One message row carries the text with Info_Sort=3; SEND_WF matches the two recipients, and
    // both recipient rows carry SMS_State=1.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Info_Sort=3 AND Send_Info='周五下午三点开会'"), 1);
    QCOMPARE(f.scalar("SELECT SEND_WF FROM SJNote WHERE Info_Sort=3"), 2);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM NUM_INFO WHERE SMS_State=1"), 2);
    // After sending now the editor starts a new message.
    QVERIFY(f.editor.draft().isNew());
    QCOMPARE(f.editor.recipients().count(), 0);
    QCOMPARE(f.child<QPlainTextEdit>("TextDX")->toPlainText(), QString());
    // A number pasted with separators is taken by the number rule, as in the recipient dialog;
    // letters make it "号码无效", never a shorter number.
    f.child<QLineEdit>("SMScode")->insert(QStringLiteral("+86 139-1234 5678"));
    f.click("ComADD");
    // Spaces, dashes and the +86 prefix are dropped, leaving the 11-digit number as row 0 of the
    // fresh list.
    QCOMPARE(f.editor.recipients().at(0).number, QStringLiteral("13912345678"));
    f.child<QLineEdit>("SMScode")->setText(QStringLiteral("abc123"));
    f.click("ComADD");
    // A number containing letters is kept exactly as typed and flagged invalid rather than cut
    // down to its digits.
    QCOMPARE(f.editor.recipients().at(1).number, QStringLiteral("abc123"));
    QCOMPARE(f.editor.recipients().at(1).state, int(RecipientList::Invalid));
}

void TestEditor::sendNowNeedsRightAndWaitingRecipient()
{
    EditorFixture f;
    f.type(QStringLiteral("内容"));
    f.add(QStringLiteral("13912345678"));
    // Marking the only row Sent leaves no waiting recipient, which the save refuses with a prompt
    // before writing anything.
    f.editor.recipients().setState({ 0 }, RecipientList::Sent);
    f.click("VsN_Save_Note");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("抱歉，短信息中没有“未发送”的收件人，请补充。"));
    // With the send right cleared, send now is refused for the right; the final count shows that
    // neither click wrote a message.
    f.session.rights[int(Right::Send_Snote_OR)] = false;
    f.click("VsN_LJF_Note");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("对不起，你没有该操作的权限！"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote"), 0);
}

void TestEditor::counterFollowsText()
{
    EditorFixture f;
    // Seventy-one copies of one character; the first status-bar label gives the count and says the
    // text goes out in two parts.
    f.type(QString(71, u'字'));
    QCOMPARE(f.child<QStatusBar>("SBar")->findChildren<QLabel *>().first()->text(),
        QStringLiteral("字符数：71 （分 2 条发送）"));
    // After the switch to the WAP kind the counter reports bytes instead of characters, as the
    // expected label shows.
    f.click("SP_SMS");
    f.child<QLineEdit>("WAPurl")->setText(QStringLiteral("wap.abc.com"));
    f.type(QStringLiteral("新闻"));
    QCOMPARE(f.editor.counterText(), QStringLiteral("字节数：41"));
}

void TestEditor::wapSchemePrefixCutAndNothingSaved()
{
    EditorFixture f;
    f.click("SP_SMS");
    // The scheme is typed with a capital H, so the check that strips it does not depend on letter
    // case.
    f.child<QLineEdit>("WAPurl")->setText(QStringLiteral("Http://wap.abc.com"));
    f.type(QStringLiteral("新闻"));
    f.add(QStringLiteral("13912345678"));
    // The first save only cuts the prefix from the field and explains why; the count below shows
    // no row was written.
    f.click("VsN_Save_Note");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("“WAP PUSH”短信息 WAP 网址 无需以“http://”开头。"));
    QCOMPARE(f.child<QLineEdit>("WAPurl")->text(), QStringLiteral("wap.abc.com"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote"), 0);
    // The second save finds the bare address and stores the WAP message as "[WAP]", the address,
    // "§" and the text in one Send_Info value.
    f.click("VsN_Save_Note");
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info=?", { QStringLiteral("[WAP]wap.abc.com§新闻") }), 1);
    // Saving a new pending message makes it the editor's message.
    QVERIFY(!f.editor.draft().isNew());
}

void TestEditor::closeAsksAndStaysOpenWhenSaveFails()
{
    EditorFixture f;
    // A pending message with two recipients, opened as the only entry of its browse list.
    const qint64 id = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "原文", QDateTime(), 2);
    QVERIFY(f.editor.openMessage(id, { id }));
    f.editor.show();
    f.type(QStringLiteral("改过的内容"));
    // Meanwhile the scheduler queued the message.
    QVERIFY(MessageStore(f.db).setFolder(id, MessageCodes::Queue));
    // One Yes, for the save question; the failure message that follows is the last prompt shown,
    // and the question is the one before it.
    f.prompt.answers = { true };
    f.click("VsN_Close");
    QCOMPARE(f.prompt.shown.at(f.prompt.shown.size() - 2).text, QStringLiteral("要保存更改的数据吗？"));
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("未保存")));
    // Because the save failed, the window stays open with the edited text, while the stored row
    // still holds the original text.
    QVERIFY(f.editor.isVisible());
    QCOMPARE(f.child<QPlainTextEdit>("TextDX")->toPlainText(), QStringLiteral("改过的内容"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info='原文' AND Info_Sort=3"), 1);
    // Answering No closes without writing.
    f.prompt.answers = { false };
    f.click("VsN_Close");
    QVERIFY(!f.editor.isVisible());
}

// Rows handed in without names (an import, a directory send, the generator) get the address
// book's before a save of a text with "#N#"; the rest are counted, and the operator may go back.
void TestEditor::unnamedRecipientsNamedBeforeSaving()
{
    EditorFixture f;
    QSqlQuery q(f.db);
    // One address-book entry matches the first of the three numbers appended below.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Link_Tel) VALUES (0, "
                                  "0, '王小明', '13900000001')")));
    f.type(QStringLiteral("#N#您好！周日加场"));
    // rowsOf builds rows from numbers only, so none of them has a name when the save starts.
    f.editor.recipients().append(RecipientList::rowsOf(
        { QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003") }));
    // Two, not three: the first row takes its name from the address book before the unnamed rows
    // are counted.
    const QString question = QStringLiteral("有 2 位收件人没有称呼，“#N#”处将留空。\r\n要继续保存吗？");

    // Answering No cancels the save, yet the name lookup has already filled row 0.
    f.prompt.answers = { false };
    f.click("VsN_Save_Note");
    QCOMPARE(f.prompt.lastText(), question);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote"), 0);
    QCOMPARE(f.editor.recipients().at(0).name, QStringLiteral("王小明"));

    // With Yes the message is saved, and the name found in the address book is stored with its
    // recipient row.
    f.prompt.answers = { true };
    f.click("VsN_Save_Note");
    QCOMPARE(f.prompt.lastText(), question);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Info_Sort=2"), 1);
    QCOMPARE(TestSql::scalar(f.db, QStringLiteral("SELECT Client_Name FROM NUM_INFO WHERE HandSet_NO='13900000001'"))
                 .toString(),
        QStringLiteral("王小明"));

    // A text without the mark saves without the question.
    const qsizetype shown = f.prompt.shown.size();
    f.type(QStringLiteral("您好！周日加场"));
    f.click("VsN_Save_Note");
    // The number of prompts shown is unchanged, so this save showed neither the question nor
    // anything else.
    QCOMPARE(f.prompt.shown.size(), shown);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info='您好！周日加场'"), 1);
}

void TestEditor::textEditMarksChanged()
{
    EditorFixture f;
    const qint64 id = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "原文", QDateTime(), 1);
    QVERIFY(f.editor.openMessage(id, { id }));
    // A message just opened is unmodified; typing sets DataUpdate and a successful save clears it
    // again.
    QVERIFY(!f.editor.draft().DataUpdate);
    f.type(QStringLiteral("新"));
    QVERIFY(f.editor.draft().DataUpdate);
    f.click("VsN_Save_Note");
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info='新'"), 1);
    QVERIFY(!f.editor.draft().DataUpdate);
}

// A long list is written on another thread with a connection of its own; the message, its rows and
// their stored IDs come out as with a short one.
void TestEditor::longListSavedAwayFromTheWindow()
{
    EditorFixture f;
    f.type(QStringLiteral("长名单"));
    QList<RecipientList::Row> rows;
    // BackgroundSaveRows plus 500 rows puts the list past the size at which the save moves to
    // another thread.
    for (int i = 0; i < Frm_Edit_Info::BackgroundSaveRows + 500; ++i) {
        RecipientList::Row r;
        // Consecutive numbers from 13900000000 keep every row distinct, so none is dropped as a
        // duplicate.
        r.number = QString::number(13900000000LL + i);
        rows << r;
    }
    f.editor.recipients().append(rows);
    // ProgressWatch records the progress windows opened while it exists, together with their
    // texts.
    ProgressWatch progress;
    f.click("VsN_Save_Note");
    // Every row was written, and SEND_WF equals the list length.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM NUM_INFO"), rows.size());
    QCOMPARE(f.scalar("SELECT SEND_WF FROM SJNote WHERE Send_Info='长名单'"), rows.size());
    // One progress window, the writing thread's: none of the window's own on top of it.
    QCOMPARE(progress.texts, QStringList { QStringLiteral("正在保存短信中…………") });
    QVERIFY(!f.editor.draft().isNew());
    QVERIFY(!f.editor.draft().DataUpdate);
    // The rows know their stored IDs: a removed one is deleted by the next save, and only it.
    const qint64 first = f.editor.recipients().at(0).id;
    QVERIFY(first > 0);
    // Removing row 0 and saving again must delete that stored row by its ID; the count drops by
    // exactly one.
    f.editor.recipients().remove({ 0 });
    f.click("VsN_Save_Note");
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM NUM_INFO"), rows.size() - 1);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM NUM_INFO WHERE ID=?", { first }), 0);
}

void TestEditor::deleteRemovesOwnMessageAndMoves()
{
    EditorFixture f;
    // With sound on, the delete plays Del.wav; an empty file is created under the data folder's
    // WAV folder so that the file exists.
    f.settings.AUTO_PLAY_WAVE = true;
    QFile wav(f.data.filePath(QStringLiteral("WAV/Del.wav")));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.close();
    const qint64 a = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "甲", QDateTime(), 1);
    const qint64 b = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "乙", QDateTime(), 1);
    // b is the last entry of the browse list {a, b}.
    QVERIFY(f.editor.openMessage(b, { a, b }));
    f.editor.show();
    f.click("VsN_Del_Note");
    // The delete sets Info_Del_State=1 on the row rather than removing it, and a is left as it
    // was.
    QCOMPARE(f.scalar("SELECT Info_Del_State FROM SJNote WHERE ID=?", { b }), 1);
    QCOMPARE(f.scalar("SELECT Info_Del_State FROM SJNote WHERE ID=?", { a }), 0);
    QCOMPARE(f.sounds.played, QStringList { QStringLiteral("Del.wav") });
    QCOMPARE(f.editor.draft().id(), a); // the last one gone: the previous
    // Deleting a as well leaves the browse list empty, and the window hides.
    f.click("VsN_Del_Note");
    QVERIFY(!f.editor.isVisible()); // nothing left to show
}

void TestEditor::deleteOnlyWhileInItsFolder_data()
{
    QTest::addColumn<int>("openedIn");
    QTest::addColumn<QString>("meanwhile");

    // Each row opens the message in one folder, then changes it with SQL as another program would,
    // before the delete click.
    QTest::newRow("pending, queued by the scheduler") << int(MessageCodes::Pending) << "UPDATE SJNote SET Info_Sort=3";
    QTest::newRow("pending, already sent") << int(MessageCodes::Pending) << "UPDATE SJNote SET Info_Sort=4";
    QTest::newRow("sent, deleted elsewhere") << int(MessageCodes::Sent) << "UPDATE SJNote SET Info_Del_State=1";
}

// The scheduler or another workstation moved the message while the editor showed it: the delete
// leaves it where it is (a queued message must still be filed as sent) and says why.
void TestEditor::deleteOnlyWhileInItsFolder()
{
    QFETCH(int, openedIn);
    QFETCH(QString, meanwhile);
    EditorFixture f;
    // The folder comes from the data row, so the same test covers both a pending and a sent
    // message.
    const qint64 id = f.addOutgoing(openedIn, MessageCodes::Ordinary, "定时", QDateTime(), 1);
    QVERIFY(f.editor.openMessage(id, { id }));
    f.editor.show();
    QSqlQuery moved(f.db);
    QVERIFY(moved.exec(meanwhile));
    // The values after the outside change are read back, so the checks below can show that the
    // delete left both columns as they were.
    const qint64 sort = f.scalar("SELECT Info_Sort FROM SJNote WHERE ID=?", { id });
    const qint64 deleted = f.scalar("SELECT Info_Del_State FROM SJNote WHERE ID=?", { id });
    QSignalSpy changed(&f.editor, &Frm_Edit_Info::messagesChanged);
    f.click("VsN_Del_Note");
    // The delete answers with FolderCommands::LeftFolder, emits no messagesChanged and keeps the
    // window open.
    QCOMPARE(f.prompt.lastText(), FolderCommands::LeftFolder);
    QCOMPARE(f.scalar("SELECT Info_Sort FROM SJNote WHERE ID=?", { id }), sort);
    QCOMPARE(f.scalar("SELECT Info_Del_State FROM SJNote WHERE ID=?", { id }), deleted);
    QCOMPARE(changed.count(), 0);
    QVERIFY(f.editor.isVisible());
}

void TestEditor::openingShowsProgressOver100_data()
{
    QTest::addColumn<int>("recipients");
    // 100 and 101 sit on either side of the threshold; 2,500 makes the bar step several times.
    QTest::newRow("100 recipients") << 100;
    QTest::newRow("101 recipients") << 101;
    QTest::newRow("2,500 recipients") << 2500;
}

// A long list is read away from the window's thread; the bar counts the recipients read.
void TestEditor::openingShowsProgressOver100()
{
    QFETCH(int, recipients);
    EditorFixture f;
    // addOutgoing numbers the recipients from 13900001000 upward, so the last row is 13900001000
    // plus recipients minus one, e.g. 13900001100 for 101 rows.
    const qint64 id = f.addOutgoing(MessageCodes::Sent, MessageCodes::Ordinary, "长名单", QDateTime(), recipients);
    ProgressWatch progress;
    QVERIFY(f.editor.openMessage(id, { id }));
    QCOMPARE(f.editor.recipients().count(), recipients);
    QCOMPARE(f.editor.recipients().at(recipients - 1).number, QStringLiteral("1390000%1").arg(1000 + recipients - 1));
    // At 100 recipients no progress window opens at all.
    if (recipients <= 100) {
        QCOMPARE(progress.shown, 0);
        return;
    }
    QCOMPARE(progress.shown, 1);
    QCOMPARE(progress.texts, QStringList { QStringLiteral("正在打开短信中…………") });
    QCOMPARE(progress.maximum, recipients);
    // Several values, in sorted order and ending at the total, show the bar advanced as rows were
    // read rather than jumping once.
    QVERIFY(progress.values.size() > 1);
    QVERIFY(std::is_sorted(progress.values.cbegin(), progress.values.cend()));
    QCOMPARE(progress.values.last(), recipients);
}

void TestEditor::browseUpAndDown()
{
    EditorFixture f;
    const qint64 a = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "甲", QDateTime(), 1);
    const qint64 b = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "乙", QDateTime(), 1);
    // Opening the first of two entries disables Up and enables Down.
    QVERIFY(f.editor.openMessage(a, { a, b }));
    QVERIFY(!f.child<QToolButton>("VsN_Up")->isEnabled());
    QVERIFY(f.child<QToolButton>("VsN_Down")->isEnabled());
    f.type(QStringLiteral("甲改"));
    // The Yes answers the save question that moving away from changed text asks.
    f.prompt.answers = { true };
    f.click("VsN_Down"); // saves, then moves
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info='甲改'"), 1);
    QCOMPARE(f.editor.draft().id(), b);
    QVERIFY(!f.child<QToolButton>("VsN_Down")->isEnabled());
    f.type(QStringLiteral("乙改"));
    f.prompt.answers = { true };
    f.click("VsN_Up"); // saves and stays
    QCOMPARE(f.editor.draft().id(), b);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote WHERE Send_Info='乙改'"), 1);
    // A second Up, with the text unchanged since the save, moves back to a.
    f.click("VsN_Up");
    QCOMPARE(f.editor.draft().id(), a);
}

void TestEditor::textImportReportsCounts()
{
    EditorFixture f;
    const QString file = f.data.filePath("numbers.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // In order the file holds: the number already listed, a line of text, the same number written
    // with +86 and spaces, an empty line, a new number, a ten-digit number and a five-digit one.
    out.write("\xEF\xBB\xBF"
              "13900000001\r\n名单\r\n+86 139 0000 0001\r\n\r\n13900000002\r\n1370000000\r\n12345\r\n");
    out.close();
    // Added before the import, so repeats are counted against a row already in the list.
    f.add(QStringLiteral("13900000001"));
    // The scripted prompt hands this path to the file chooser that the import opens.
    f.prompt.files = { file };
    f.editor.recipientPane()->importText();
    // Repeats of a number already there, in any form, are dropped and counted; invalid numbers
    // join as "号码无效".
    QCOMPARE(f.editor.recipients().count(), 4);
    // 13900000002, 1370000000 and 12345 are imported (3), the last two invalid (2); the plain and
    // +86 forms of 13900000001 are dropped (2); the text line is skipped (1). With the typed row
    // that makes 4 rows, and row 2 is the first invalid one.
    QCOMPARE(f.editor.recipients().at(2).state, int(RecipientList::Invalid));
    // Invalid rows count as failed in the list's counters.
    QCOMPARE(f.editor.recipients().counters().failed, 2);
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("导入成功"));
    // section(..., 1) drops the message's first line and compares the rest.
    QCOMPARE(f.prompt.lastText().section(QStringLiteral("\r\n"), 1),
        QStringLiteral("导入号码：3 个，其中号码无效：2 个，去掉重复号码：2 个，跳过不是号码的行：1 行"));
    // An import marks the message as changed.
    QVERIFY(f.editor.draft().DataUpdate);
}

void TestEditor::workbookImportAndExport()
{
    EditorFixture f;
    // Exporting with no recipients is refused with a prompt.
    f.editor.recipientPane()->exportXlsx();
    QCOMPARE(f.prompt.lastText(), QStringLiteral("收件人不得为空！"));
    f.type(QStringLiteral("内容"));
    // Zero-padded to four digits, i from 0 to 149 gives 13900000000 through 13900000149.
    for (int i = 0; i < 150; ++i)
        f.editor.recipients().addTyped(
            QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("客户"));
    const QString file = f.data.filePath("list.xlsx");
    f.prompt.files = { file };
    f.editor.recipientPane()->exportXlsx();
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("导出成功"));
    // newMessage clears the list, so the 150 rows after the import come from the file alone.
    f.editor.newMessage();
    f.prompt.files = { file };
    f.editor.recipientPane()->importXlsx();
    QCOMPARE(f.editor.recipients().count(), 150);
    QCOMPARE(f.editor.recipients().at(149).number, QStringLiteral("13900000149"));
    // A file that is not a workbook is refused with a clear message.
    const QString text = f.data.filePath("not.xlsx");
    QFile bad(text);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A plain text file with an .xlsx name; the import refuses it and leaves the 150 rows as they
    // were.
    bad.write("13900000001\n");
    bad.close();
    f.prompt.files = { text };
    f.editor.recipientPane()->importXlsx();
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("不是有效的 Excel")));
    QCOMPARE(f.editor.recipients().count(), 150);
}

void TestEditor::replyAndForward()
{
    EditorFixture f;
    // a and c come from the same number, so replying to all three yields two recipients and
    // exactly one duplicate prompt.
    const qint64 a = f.addReceived("13900000001", "", "你好", QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    const qint64 b = f.addReceived("13900000002", "", "在吗", QDateTime(QDate(2026, 2, 1), QTime(9, 1)));
    const qint64 c = f.addReceived("13900000001", "", "再问", QDateTime(QDate(2026, 2, 1), QTime(9, 2)));
    f.editor.startReply({ a, b, c });
    QCOMPARE(f.editor.recipients().count(), 2);
    QCOMPARE(f.prompt.count(QStringLiteral("联系号码有重复！")), 1);
    QCOMPARE(f.editor.draft().kind, int(MessageCodes::Reply));
    // A reply starts unmodified; once saved, its row's Info_Read_State is checked against 6.
    QVERIFY(!f.editor.draft().DataUpdate);
    f.type(QStringLiteral("收到"));
    f.click("VsN_Save_Note");
    QCOMPARE(f.scalar("SELECT Info_Read_State FROM SJNote WHERE Send_Info='收到'"), 6);

    // Forwarding a stored WAP message splits "[WAP]address§text" back into the address field and
    // the text, and takes over no recipients.
    const qint64 wap
        = f.addOutgoing(MessageCodes::Sent, MessageCodes::Ordinary, "[WAP]wap.x.cn§新闻　快讯", QDateTime(), 1);
    f.editor.startForward(wap);
    QCOMPARE(f.editor.recipients().count(), 0);
    QCOMPARE(f.editor.draft().kind, int(MessageCodes::Forwarded));
    QCOMPARE(f.child<QPlainTextEdit>("TextDX")->toPlainText(), QStringLiteral("新闻　快讯"));
    QCOMPARE(f.child<QLineEdit>("WAPurl")->text(), QStringLiteral("wap.x.cn"));
}

void TestEditor::replyStatistics()
{
    EditorFixture f;
    const qint64 id = f.addOutgoing(MessageCodes::Sent, MessageCodes::Ordinary, "活动通知", QDateTime(), 3);
    // All three recipient rows of this message get SMS_State=2 and a send time of 08:00, an hour
    // before the reply added below.
    QSqlQuery(f.db).exec(QStringLiteral("UPDATE NUM_INFO SET SMS_State=2, Send_DateTime='2026-02-01 08:00:00'"
                                        " WHERE NO_Relation=%1")
                             .arg(id));
    {
        // The clock is fixed at 09:00 only inside this block, while the reply is added.
        FixedClock later(QStringLiteral("2026-02-01T09:00:00"));
        // 13900001000 is the first recipient's number, so one of the three has replied and two
        // have not.
        f.addReceived("13900001000", "", "好的", QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    }
    QVERIFY(f.editor.openMessage(id, { id }));
    // The save button of a sent message shows a different caption.
    QCOMPARE(f.child<QToolButton>("VsN_Save_Note")->text(), QStringLiteral("保存已发"));
    f.click("VsN_BackCount");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("已回复收件人：1\r\n未回复收件人：2"));
    // The count also copies the reply text into the recipient row and shows that column in the
    // list view.
    QCOMPARE(f.editor.recipients().at(0).replyText, QStringLiteral("好的"));
    QVERIFY(!f.child<QTableView>("ListView1")->isColumnHidden(RecipientList::ReplyText));
}

void TestEditor::laterEntryPointsNotProvided()
{
    EditorFixture f;
    // With no recipient the filter and print buttons are disabled; adding one lets the filter
    // button's click reach the prompt.
    QVERIFY(!f.child<QToolButton>("VsN_Leach_Data")->isEnabled()); // filtering needs a recipient
    QVERIFY(!f.child<QToolButton>("VsN_Print_data")->isEnabled());
    f.add(QStringLiteral("13912345678"));
    for (const char *name : { "VsN_Link_Data", "VsN_Create_Number", "VsN_Leach_Data", "VsN_Of_Adress" }) {
        // Clearing the shown prompts before each click makes lastText come from that click alone.
        f.prompt.shown.clear();
        f.click(name);
        QCOMPARE(f.prompt.lastText(), QStringLiteral("该功能尚未提供"));
    }
}

void TestEditor::timedSendingAsksForTheTime()
{
    EditorFixture f;
    f.add(QStringLiteral("13912345678"));
    f.type(QStringLiteral("定时"));
    // 定时发送 asks for the moment in its own modal dialog; a daily time saves a daily message.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<Frm_Timing_Send *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Every_OR picks the daily kind; after confirm the saved row has Info_Read_State
        // TimedDaily and the chosen time in Timming_Send.
        dialog->Every_OR()->setChecked(true);
        dialog->DT_Time()->setTime(QTime(8, 0));
        dialog->confirm();
    });
    f.click("VsN_Time_Note");
    QCOMPARE(f.scalar("SELECT Info_Read_State FROM SJNote WHERE Send_Info='定时'"), int(MessageCodes::TimedDaily));
    QCOMPARE(TestSql::scalar(f.db, "SELECT Timming_Send FROM SJNote WHERE Send_Info='定时'").toString(),
        QStringLiteral("1899-12-30 08:00:00"));
}

// A generated list far too long for the window's thread: every number arrives, in order, and the
// window's event loop turned while the numbers were made and readied for the list.
void TestEditor::generatedNumbersArriveWhileTheWindowRuns()
{
    EditorFixture f;
    // The editor reaches the number tools through context.numbers; the pointer is cleared at the
    // end because numbers is a local that goes away with the test.
    NumberTools numbers(f.context);
    f.context.numbers = &numbers;
    // defaultAnswer false answers No to any question that the generator asks.
    f.prompt.defaultAnswer = false; // no segment to mark
    f.add(QStringLiteral("13900000007")); // already listed: not generated again
    // The range runs from 13900000000 to 13900049999, 50,000 numbers; the already listed
    // 13900000007 is skipped, so 49,999 are added and the list ends with 50,000 rows.
    constexpr int Count = 50000;
    // LoopTicks counts event-loop turns between start and stop; a positive count shows the loop
    // kept turning while the numbers were made.
    LoopTicks ticks;
    int ticked = 0;
    QTimer::singleShot(0, [&] {
        auto *generator = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(generator);
        generator->findChild<QLineEdit *>(QStringLiteral("TXT_BeginNo"))->setText(QStringLiteral("13900000000"));
        generator->findChild<QLineEdit *>(QStringLiteral("TXT_EndNo"))
            ->setText(QString::number(13900000000LL + Count - 1));
        ticks.start();
        generator->findChild<QPushButton *>(QStringLiteral("ComCreate"))->click();
        ticked = ticks.stop();
        // The generator is dismissed once creation has finished, which ends the modal loop the
        // click is waiting in.
        generator->reject();
    });
    f.click("VsN_Create_Number");
    QVERIFY(ticked > 0);
    const RecipientList &list = f.editor.recipients();
    QCOMPARE(list.count(), Count);
    // Row 0 is the typed number; the generated numbers follow in ascending order from row 1.
    QCOMPARE(list.at(0).number, QStringLiteral("13900000007"));
    QCOMPARE(list.at(1).number, QStringLiteral("13900000000"));
    QCOMPARE(list.at(Count - 1).number, QString::number(13900000000LL + Count - 1));
    QVERIFY(list.contains(QStringLiteral("13900012345")));
    // All rows, typed and generated, are counted as waiting.
    QCOMPARE(list.counters().waiting, Count);
    QVERIFY(f.editor.draft().DataUpdate);
    f.context.numbers = nullptr;
}

// Another program holds the write lock: the save says that the database is busy and that the
// message was not saved, nothing is written, and the editor keeps the text and every recipient.
void TestEditor::busyDatabaseKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("recipients");

    // Save and send now with a short list, and save with a list long enough to take the background
    // path.
    QTest::newRow("save, few recipients") << "VsN_Save_Note" << 3;
    QTest::newRow("send now, few recipients") << "VsN_LJF_Note" << 3;
    QTest::newRow("save, a long list") << "VsN_Save_Note" << Frm_Edit_Info::BackgroundSaveRows + 10;
}

void TestEditor::busyDatabaseKeepsWhatWasTyped()
{
    QFETCH(QString, button);
    QFETCH(int, recipients);
    EditorFixture f;
    // The window's connection waits briefly for a lock, as the program's does.
    QSqlQuery(f.db).exec(SqlDialect::busyWait(SqlDialect::engineOf(f.db), ConnectionFactory::WindowBusyWaitMs));
    // Yes to the send-now confirmation, so that case also reaches the write.
    f.prompt.defaultAnswer = true; // "确定立即发送吗？"
    f.type(QStringLiteral("锁住时写的短信"));
    QList<RecipientList::Row> rows;
    for (int i = 0; i < recipients; ++i) {
        RecipientList::Row r;
        r.number = QString::number(13900000000LL + i);
        rows << r;
    }
    f.editor.recipients().append(rows);
    {
        // The lock is held only while the click runs and is released at the end of this block,
        // before the checks.
        HeldWriteLock lock(f.data.folder());
        QVERIFY(lock.held());
        f.click(button.toLatin1().constData());
    }
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("数据库正被其他程序占用")));
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("短信息未保存")));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM SJNote"), 0);
    QCOMPARE(f.child<QPlainTextEdit>("TextDX")->toPlainText(), QStringLiteral("锁住时写的短信"));
    QCOMPARE(f.editor.recipients().count(), recipients);
    // The draft stays new, since no row was stored for it.
    QVERIFY(f.editor.draft().isNew());
    // Once the lock is gone the same click saves it all.
    f.click(button.toLatin1().constData());
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM NUM_INFO"), recipients);
}

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
