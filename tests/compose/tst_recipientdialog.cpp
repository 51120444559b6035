// The recipient dialog on the editor's recipient list, offscreen with the scripted prompt.
#include "FixedClock.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "gui/compose/Frm_Edit_Info.h"
#include "gui/compose/Frm_link.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Members are built in declaration order, so the clock is set first, the editor exists before its
// "ListView1" table is looked up, and the dialog is then bound to the editor's recipient list,
// that table and the editor as parent.
struct DialogFixture : ShellFixture
{
    FixedClock clock { QStringLiteral("2026-03-01T10:00:00") };
    Frm_Edit_Info editor { context };
    // The editor's recipient table; the dialog reads, edits and steps through the rows of this
    // view.
    QTableView *list = editor.findChild<QTableView *>(QStringLiteral("ListView1"));
    Frm_link dialog { context, editor.recipients(), list, &editor };

    DialogFixture()
    {
        // Runs every test as user 1 with superUser set on the shared session.
        session.User_ID = 1;
        session.superUser = true;
        // The tests read DataUpdate to learn that a confirm reported a change; this connection
        // carries the dialog's recipientsChanged signal to that flag.
        QObject::connect(&dialog, &Frm_link::recipientsChanged, [this] { editor.draft().DataUpdate = true; });
    }

    // Looks up a named child of the dialog; findChild gives null when the name or the type does
    // not match.
    template <typename T> T *field(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }
    // Sets all four inputs each time, so an empty personal text clears what an earlier fill left;
    // stateEntry is the state combo's index, where 0 is the first entry.
    void fill(const QString &name, const QString &number, int stateEntry = 0, const QString &personal = QString())
    {
        field<QLineEdit>("SMS_Name")->setText(name);
        field<QLineEdit>("SMS_no")->setText(number);
        field<QComboBox>("SMS_State")->setCurrentIndex(stateEntry);
        field<QPlainTextEdit>("Sms_MSG")->setPlainText(personal);
    }
    // One full add: open the dialog in add mode, fill it, confirm. It returns ComOK_Click's
    // result, which is false when the dialog refuses, as with a duplicate number.
    bool add(const QString &name, const QString &number, int stateEntry = 0)
    {
        dialog.startAdd();
        fill(name, number, stateEntry);
        return dialog.ComOK_Click();
    }
    // The row counts in the list's model, which after sortByColumn is the order the view shows.
    void selectRow(int row) { list->setCurrentIndex(list->model()->index(row, 0)); }
    // Writes an address-book entry straight into Linker_Info; the dialog looks a typed number up
    // there to replace the typed name.
    void addContact(const QString &name, const QString &number)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Link_Tel)"
                                 " VALUES (0, 0, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(number);
        // On failure QVERIFY only returns from this helper, but the failure is still recorded for
        // the test.
        QVERIFY(q.exec());
    }
};

} // namespace

class TestRecipientDialog : public QObject
{
    Q_OBJECT

private slots:
    void addingNamesFromAddressBook();
    void statesAreCountedAndStored_data();
    void statesAreCountedAndStored();
    void changingMovesOneCount();
    void duplicatesRefusedOnAddAndChange();
    void numberTakenAsWrittenByTheRule();
    void fulfillWithEmptyNumberStillCloses();
    void steppingFollowsTheShownOrder();
    void editorOpensDialogForAddAndChange();
};

void TestRecipientDialog::addingNamesFromAddressBook()
{
    DialogFixture f;
    f.addContact(QStringLiteral("张三"), QStringLiteral("13912345678"));
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("添加收件人"));
    QCOMPARE(f.field<QPushButton>("ComOK")->text(), QStringLiteral("添加(&A)"));
    // The address book's name wins over the typed one; an unknown number keeps what was typed.
    QVERIFY(f.add(QStringLiteral("李四"), QStringLiteral(" 13912345678 ")));
    // This number is not in the address book, so the typed name stays.
    QVERIFY(f.add(QStringLiteral("王五"), QStringLiteral("13300000001")));
    QCOMPARE(f.editor.recipients().at(0).name, QStringLiteral("张三"));
    QCOMPARE(f.editor.recipients().at(0).number, QStringLiteral("13912345678"));
    QCOMPARE(f.editor.recipients().at(1).name, QStringLiteral("王五"));
    QVERIFY(f.editor.draft().DataUpdate);
    // Both adds used state entry 0, so both count as unsent.
    QCOMPARE(f.editor.recipientsText(), QStringLiteral("收件人共：2 (未发送：2、已发送：0、发送错误：0)"));
    // The dialog stays for the next recipient.
    QVERIFY(f.prompt.shown.isEmpty());
}

// entry is the state combo index chosen on add; stored is the SMS_State saved to NUM_INFO. Entries
// 2 and 3 both store 3 and both count as a send error.
void TestRecipientDialog::statesAreCountedAndStored_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("counters");
    QTest::newRow("未发送") << 0 << 1 << QStringLiteral("收件人共：2 (未发送：2、已发送：0、发送错误：0)");
    QTest::newRow("已发送") << 1 << 2 << QStringLiteral("收件人共：2 (未发送：1、已发送：1、发送错误：0)");
    QTest::newRow("发送失败") << 2 << 3 << QStringLiteral("收件人共：2 (未发送：1、已发送：0、发送错误：1)");
    QTest::newRow("号码无效") << 3 << 3 << QStringLiteral("收件人共：2 (未发送：1、已发送：0、发送错误：1)");
}

void TestRecipientDialog::statesAreCountedAndStored()
{
    QFETCH(int, entry);
    QFETCH(int, stored);
    QFETCH(QString, counters);
    DialogFixture f;
    // A pending ordinary message of user 1 with no time set; the editor opens it with itself as
    // the only id in its list.
    const qint64 id = f.addOutgoing(MessageCodes::Pending, MessageCodes::Ordinary, "原文", QDateTime(), 1);
    QVERIFY(f.editor.openMessage(id, { id }));
    QCOMPARE(f.field<QComboBox>("SMS_State")->currentIndex(), 0); // the first entry on opening
    QVERIFY(f.add(QStringLiteral("新人"), QStringLiteral("13800000000"), entry));
    QCOMPARE(f.editor.recipientsText(), counters);
    // Saving writes the recipients to NUM_INFO and the message's send-error flag to SJNote.
    f.editor.saveClicked();
    QCOMPARE(TestSql::scalar(f.db, "SELECT SMS_State FROM NUM_INFO WHERE HandSet_NO='13800000000'").toInt(), stored);
    // The message gets SEND_Err 1 only when a recipient was stored with state 3; e.g. entry 3
    // stores 3, giving 1, while entry 1 stores 2, giving 0.
    QCOMPARE(TestSql::scalar(f.db, "SELECT SEND_Err FROM SJNote WHERE ID=?", { id }).toInt(), stored == 3 ? 1 : 0);
}

// Two sent and one unsent; changing row 1 from sent to unsent turns the counters from 1 unsent and
// 2 sent into 2 and 1, with the total unchanged.
void TestRecipientDialog::changingMovesOneCount()
{
    DialogFixture f;
    QVERIFY(f.add(QStringLiteral("甲"), QStringLiteral("13900000001"), 1));
    QVERIFY(f.add(QStringLiteral("乙"), QStringLiteral("13900000002"), 1));
    QVERIFY(f.add(QStringLiteral("丙"), QStringLiteral("13900000003"), 0));
    f.selectRow(1);
    // startChange loads the current row into the fields and switches title and button to change
    // mode.
    QVERIFY(f.dialog.startChange());
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("修改收件人"));
    QCOMPARE(f.field<QPushButton>("ComOK")->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(f.field<QLineEdit>("SMS_no")->text(), QStringLiteral("13900000002"));
    QCOMPARE(f.field<QComboBox>("SMS_State")->currentText(), QStringLiteral("已发送"));
    f.field<QComboBox>("SMS_State")->setCurrentIndex(0);
    f.field<QLineEdit>("SMS_Name")->setText(QStringLiteral("乙二"));
    QVERIFY(f.dialog.ComOK_Click());
    QCOMPARE(f.editor.recipientsText(), QStringLiteral("收件人共：3 (未发送：2、已发送：1、发送错误：0)"));
    QCOMPARE(f.editor.recipients().at(1).name, QStringLiteral("乙二"));
    // Confirming again without a change moves nothing.
    QVERIFY(f.dialog.ComOK_Click());
    QCOMPARE(f.editor.recipientsText(), QStringLiteral("收件人共：3 (未发送：2、已发送：1、发送错误：0)"));
}

void TestRecipientDialog::duplicatesRefusedOnAddAndChange()
{
    DialogFixture f;
    QVERIFY(f.add(QStringLiteral("甲"), QStringLiteral("13900000001")));
    QVERIFY(f.add(QStringLiteral("乙"), QStringLiteral("13900000002")));
    // The third add reuses the first row's number, so it is refused with a prompt and the list
    // keeps two rows.
    QVERIFY(!f.add(QStringLiteral("丙"), QStringLiteral("13900000001")));
    QCOMPARE(f.prompt.lastText(), QStringLiteral("联系号码有重复！"));
    QCOMPARE(f.editor.recipients().count(), 2);
    // Changing the second row to the first row's number is refused the same way.
    f.prompt.shown.clear();
    f.selectRow(1);
    QVERIFY(f.dialog.startChange());
    f.field<QLineEdit>("SMS_no")->setText(QStringLiteral("13900000001"));
    // A refused change leaves the row as it was.
    QVERIFY(!f.dialog.ComOK_Click());
    QCOMPARE(f.prompt.lastText(), QStringLiteral("联系号码有重复！"));
    QCOMPARE(f.editor.recipients().at(1).number, QStringLiteral("13900000002"));
    // A row keeping its own number is no duplicate of itself.
    f.field<QLineEdit>("SMS_no")->setText(QStringLiteral("13900000002"));
    f.field<QPlainTextEdit>("Sms_MSG")->setPlainText(QStringLiteral("周五见"));
    // Only the personal text differs here, and it is stored on the row.
    QVERIFY(f.dialog.ComOK_Click());
    QCOMPARE(f.editor.recipients().at(1).personal, QStringLiteral("周五见"));
}

// The number field takes what is pasted or typed as it is; the number rule decides: separators
// and a country code go, letters make the number "号码无效" (never stripped to 139).
void TestRecipientDialog::numberTakenAsWrittenByTheRule()
{
    // The number field is left empty by startAdd, so the pasted text is all it holds.
    DialogFixture f;
    f.dialog.startAdd();
    auto *number = f.field<QLineEdit>("SMS_no");
    QApplication::clipboard()->setText(QStringLiteral("+86 139-1234 5678"));
    number->setFocus();
    number->paste();
    // Reading the clipboard back tells whether paste could have worked on this platform.
    if (QApplication::clipboard()->text() != QStringLiteral("+86 139-1234 5678"))
        number->insert(QStringLiteral("+86 139-1234 5678")); // no clipboard here: insert as a paste does
    QCOMPARE(number->text(), QStringLiteral("+86 139-1234 5678"));
    // The plus sign, the 86 country code, the spaces and the hyphen are dropped when the row is
    // stored: "+86 139-1234 5678" becomes 13912345678, state Waiting.
    QVERIFY(f.dialog.ComOK_Click());
    QCOMPARE(f.editor.recipients().at(0).number, QStringLiteral("13912345678"));
    QCOMPARE(f.editor.recipients().at(0).state, int(RecipientList::Waiting));
    f.dialog.startAdd();
    number->clear();
    // Typed key by key so the field's own input handling applies; the text stays "13a9 x", so the
    // field holds letters as typed.
    QTest::keyClicks(number, QStringLiteral("13a9 x"));
    QCOMPARE(number->text(), QStringLiteral("13a9 x"));
    QVERIFY(f.dialog.ComOK_Click());
    QCOMPARE(f.editor.recipients().at(1).number, QStringLiteral("13a9 x"));
    // The letters keep the number as written and mark it Invalid, which counts as a failure.
    QCOMPARE(f.editor.recipients().at(1).state, int(RecipientList::Invalid));
    QCOMPARE(f.editor.recipients().counters().failed, 1);
}

void TestRecipientDialog::fulfillWithEmptyNumberStillCloses()
{
    DialogFixture f;
    // Shown first so that closing can be seen through isVisible.
    f.dialog.show();
    f.fill(QStringLiteral("甲"), QString());
    // With the number empty, the fulfil button shows an error prompt and closes the dialog without
    // adding a row.
    QTest::mouseClick(f.field<QPushButton>("ComFulfill"), Qt::LeftButton);
    QCOMPARE(f.prompt.lastText(), QStringLiteral("收件人号码不允许为空，请补充。"));
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("非法操作"));
    QVERIFY(f.prompt.lastIcon() == Prompt::Icon::Error);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.editor.recipients().count(), 0);
}

void TestRecipientDialog::steppingFollowsTheShownOrder()
{
    DialogFixture f;
    // Added in the order 3, 1, 2 with empty names; sorting then has to reorder them.
    for (const char *n : { "13900000003", "13900000001", "13900000002" })
        QVERIFY(f.add(QString(), QLatin1String(n)));
    // Sorted by number, the list shows 1, 2, 3: stepping follows what the operator sees.
    f.list->sortByColumn(RecipientList::Number, Qt::AscendingOrder);
    f.selectRow(0);
    QVERIFY(f.dialog.startChange());
    auto *up = f.field<QPushButton>("NOTE_UP");
    auto *down = f.field<QPushButton>("NOTE_DOWN");
    QCOMPARE(f.field<QLineEdit>("SMS_no")->text(), QStringLiteral("13900000001"));
    // At the first shown row there is no row above, so only down is enabled.
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    // Two steps down from row 0 reach the last shown row, 13900000003; the list's current index
    // moves with it and down turns off.
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(f.field<QLineEdit>("SMS_no")->text(), QStringLiteral("13900000003"));
    QCOMPARE(f.list->currentIndex().row(), 2);
    QVERIFY(up->isEnabled());
    QVERIFY(!down->isEnabled());
}

void TestRecipientDialog::editorOpensDialogForAddAndChange()
{
    DialogFixture f;
    QVERIFY(f.add(QStringLiteral("甲"), QStringLiteral("13900000001")));
    f.editor.show();
    QString seen;
    // The dialog runs modally, so the click below blocks; this queued lambda runs inside that
    // modal loop, records title plus number and rejects to end it. A failing QVERIFY here returns
    // only from the lambda.
    auto inspect = [&seen] {
        auto *dialog = qobject_cast<Frm_link *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = dialog->windowTitle() + dialog->findChild<QLineEdit *>(QStringLiteral("SMS_no"))->text();
        dialog->reject();
    };
    QTimer::singleShot(0, inspect);
    QTest::mouseClick(f.editor.findChild<QToolButton *>(QStringLiteral("ADDrecipients")), Qt::LeftButton);
    // Add mode starts with an empty number, so the title alone is seen.
    QCOMPARE(seen, QStringLiteral("添加收件人"));
    // Enter on a row changes that row.
    f.selectRow(0);
    f.list->setFocus();
    QTimer::singleShot(0, inspect);
    // Return on the focused list opens the dialog in change mode on the current row, with that
    // row's number filled in.
    QTest::keyClick(f.list, Qt::Key_Return);
    QCOMPARE(seen, QStringLiteral("修改收件人13900000001"));
}

QTEST_MAIN(TestRecipientDialog)
#include "tst_recipientdialog.moc"
