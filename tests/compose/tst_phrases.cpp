// The common-phrase library: its table against a real database, and its window offscreen with the
// scripted prompt.
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/compose/PhraseTable.h"
#include "gui/compose/Frm_Com_Use.h"
#include "gui/compose/Frm_Short_Linfo.h"
#include "gui/shell/FrmSortlist.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

// Adds two groups and four phrases to Common_Language, three under the first group and one under
// the second, six rows in all.
struct PhraseFixture : ShellFixture
{
    // Declared first, so the table exists when the two group IDs below are initialized from it.
    PhraseTable table { db };
    qint64 greetings = table.addGroup(QStringLiteral("问候"));
    qint64 notices = table.addGroup(QStringLiteral("通知"));

    PhraseFixture()
    {
        // Grants the phrase right; refusal tests clear it again.
        session.rights[int(Right::Com_Use_OR)] = true;
        table.addPhrase(greetings, QStringLiteral("早上好"));
        table.addPhrase(greetings, QStringLiteral("晚上好"));
        table.addPhrase(greetings, QStringLiteral("周末愉快"));
        table.addPhrase(notices, QStringLiteral("明天开会"));
    }

    // Counts rows that match where; the default 1=1 counts groups and phrases together.
    qint64 count(const QString &where = QStringLiteral("1=1"))
    {
        return TestSql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Common_Language WHERE ") + where).toLongLong();
    }
};

template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(child<QToolButton>(w, name), Qt::LeftButton);
}

// Runs `work` on the modal dialog of type T that the next command opens.
template <typename T> void onModal(std::function<void(T *)> work)
{
    // Captures work by value so it outlives this call; the zero-timeout timer fires inside the
    // modal loop of the command clicked next, so onModal must be called before that click.
    QTimer::singleShot(0, [work] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // On failure QVERIFY returns from the lambda, so work does not run on a null dialog.
        QVERIFY(dialog);
        work(dialog);
    });
}

// Item texts in list order, for comparing a whole list at once.
QStringList rows(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestPhrases : public QObject
{
    Q_OBJECT

private slots:
    void tableKeepsGroupsAndPhrasesApart();
    void openingListsFirstGroup();
    void changesNeedTheRight_data();
    void changesNeedTheRight();
    void groupsAddedRenamedAndDeleted();
    void phraseWithoutGroupRefused();
    void phrasesAddedEditedAndDeleted();
    void phraseDialogLimitsTypingNotLoading();
    void doubleClickInsertsAtEditorCaret();
};

void TestPhrases::tableKeepsGroupsAndPhrasesApart()
{
    PhraseFixture f;
    // Deleting a group takes its phrases with it, and nothing of another group.
    QVERIFY(f.table.deleteGroup(f.greetings));
    QCOMPARE(f.count(), 2);
    QCOMPARE(f.table.groups().size(), 1);
    QCOMPARE(f.table.phrases(f.notices).size(), 1);
    // A phrase belongs to a group: not to another phrase, not to a group that is gone.
    const qint64 phrase = f.table.phrases(f.notices).first().id;
    // addPhrase answers -1 for a parent that is a phrase, a deleted group or 0.
    QCOMPARE(f.table.addPhrase(phrase, QStringLiteral("x")), -1);
    QCOMPARE(f.table.addPhrase(f.greetings, QStringLiteral("x")), -1);
    QCOMPARE(f.table.addPhrase(0, QStringLiteral("x")), -1);
    // Deleting "phrases" never removes a group; renaming a phrase as a group does nothing.
    QVERIFY(f.table.deletePhrases({ f.notices }));
    QCOMPARE(f.table.groups().size(), 1);
    QVERIFY(!f.table.renameGroup(phrase, QStringLiteral("y")));
    // Quotes are stored exactly as typed; blank group names are refused.
    const qint64 quoted = f.table.addGroup(QStringLiteral("  研发'部 "));
    QCOMPARE(f.table.groups().last().text, QStringLiteral("研发'部"));
    QVERIFY(f.table.addPhrase(quoted, QStringLiteral("it's \"ok\"")) > 0);
    QCOMPARE(f.table.phrases(quoted).first().text, QStringLiteral("it's \"ok\""));
    QCOMPARE(f.table.addGroup(QStringLiteral("   ")), -1);
    // An empty phrase is a phrase.
    QVERIFY(f.table.addPhrase(quoted, QString()) > 0);
    QCOMPARE(f.count(QStringLiteral("Short_Language IS NULL")), 0);
}

void TestPhrases::openingListsFirstGroup()
{
    PhraseFixture f;
    Frm_Com_Use window(f.context);
    QCOMPARE(window.windowTitle(), QStringLiteral("常用短语库"));
    auto *tree = child<QTreeWidget>(&window, "TreeView1");
    auto *list = child<QListWidget>(&window, "ListView1");
    QCOMPARE(tree->topLevelItemCount(), 2);
    // Opening selects the first group and lists its three phrases in stored order.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("问候"));
    QCOMPARE(rows(list), QStringList({ "早上好", "晚上好", "周末愉快" }));
    tree->setCurrentItem(tree->topLevelItem(1));
    QCOMPARE(rows(list), QStringList({ "明天开会" }));
    // Clicking a phrase shows it in the TextDY preview.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(child<QPlainTextEdit>(&window, "TextDY")->toPlainText(), QStringLiteral("明天开会"));
}

void TestPhrases::changesNeedTheRight_data()
{
    QTest::addColumn<QString>("button");
    // One data row for each button that changes groups or phrases.
    for (const char *b :
        { "VsN_Add_List", "VsN_Edit_List", "VsN_Del_List", "VsN_Add_data", "VsN_Edit_data", "VsN_Del_data" })
        QTest::newRow(b) << QString::fromLatin1(b);
}

void TestPhrases::changesNeedTheRight()
{
    QFETCH(QString, button);
    PhraseFixture f;
    f.session.rights[int(Right::Com_Use_OR)] = false;
    // Yes is the default, so any confirmation would let the change through; the checks below show
    // that none was asked.
    f.prompt.defaultAnswer = true;
    Frm_Com_Use window(f.context);
    auto *list = child<QListWidget>(&window, "ListView1");
    // A phrase is current and selected, so the edit and delete buttons have a target and fail only
    // for the missing right.
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    click(&window, button.toLatin1().constData());
    QCOMPARE(f.prompt.lastText(), QStringLiteral("对不起，你没有该操作的权限！"));
    QVERIFY(f.prompt.lastIcon() == Prompt::Icon::Warning);
    QVERIFY(!f.prompt.asked());
    // Six rows in the table and three in the list: nothing changed.
    QCOMPARE(f.count(), 6);
    QCOMPARE(list->count(), 3);
}

void TestPhrases::groupsAddedRenamedAndDeleted()
{
    PhraseFixture f;
    Frm_Com_Use window(f.context);
    auto *tree = child<QTreeWidget>(&window, "TreeView1");
    QString note;
    // Queued before the click, which blocks in the group dialog; title and label text are captured
    // for the check below.
    onModal<FrmSortlist>([&note](FrmSortlist *d) {
        note = d->windowTitle() + d->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        // The name is typed with spaces around it and stored trimmed, both as the third top-level
        // item and as a row with ID_List=0.
        d->findChild<QLineEdit *>(QStringLiteral("UINT"))->setText(QStringLiteral(" 节日 "));
        d->confirm();
    });
    click(&window, "VsN_Add_List");
    QCOMPARE(note, QStringLiteral("添加组注意：你将要进行添加”短语标题“的操作"));
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("节日"));
    QCOMPARE(f.count(QStringLiteral("ID_List=0 AND Short_Language='节日'")), 1);

    tree->setCurrentItem(tree->topLevelItem(0));
    QString prefilled;
    // The rename dialog opens prefilled with the current group's name.
    onModal<FrmSortlist>([&note, &prefilled](FrmSortlist *d) {
        note = d->windowTitle() + d->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        prefilled = d->name();
        d->findChild<QLineEdit *>(QStringLiteral("UINT"))->setText(QStringLiteral("问候语"));
        d->confirm();
    });
    click(&window, "VsN_Edit_List");
    QCOMPARE(note, QStringLiteral("编辑组注意：你将要进行修改”&问候&“的操作"));
    QCOMPARE(prefilled, QStringLiteral("问候"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("问候语"));
    QCOMPARE(f.table.groups().first().text, QStringLiteral("问候语"));

    // No keeps everything; Yes removes the group with its phrases, in the table and on screen.
    f.prompt.answers = { false, true };
    // The first delete gets No and the count stays at 7; the second delete gets Yes.
    click(&window, "VsN_Del_List");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("你确定要删除该组以及该组下所有内容吗？"));
    QCOMPARE(f.count(), 7);
    click(&window, "VsN_Del_List");
    // Neither the group row (ID) nor any of its phrases (ID_List) remain.
    QCOMPARE(f.count(QStringLiteral("ID_List=%1 OR ID=%1").arg(f.greetings)), 0);
    QCOMPARE(tree->topLevelItemCount(), 2);
    // The list falls back to the remaining group and shows its single phrase.
    QCOMPARE(rows(child<QListWidget>(&window, "ListView1")), QStringList({ "明天开会" }));
}

void TestPhrases::phraseWithoutGroupRefused()
{
    ShellFixture f;
    f.session.rights[int(Right::Com_Use_OR)] = true;
    Frm_Com_Use window(f.context);
    // No group at all: the phrase would belong nowhere, so the dialog does not even open.
    click(&window, "VsN_Add_data");
    // The refusal text is Frm_Com_Use::NoGroupText, and the table stays empty.
    QCOMPARE(f.prompt.lastText(), Frm_Com_Use::NoGroupText);
    QCOMPARE(TestSql::scalar(f.db, "SELECT COUNT(*) FROM Common_Language").toInt(), 0);
}

void TestPhrases::phrasesAddedEditedAndDeleted()
{
    PhraseFixture f;
    Frm_Com_Use window(f.context);
    auto *list = child<QListWidget>(&window, "ListView1");
    auto *preview = child<QPlainTextEdit>(&window, "TextDY");
    QString label;
    // The new phrase goes into the current group, the first one; it is appended to the list, shown
    // in the preview and stored under greetings.
    onModal<Frm_Short_Linfo>([&label](Frm_Short_Linfo *d) {
        label = d->windowTitle() + d->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        d->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("生日快乐"));
        d->accept();
    });
    click(&window, "VsN_Add_data");
    QCOMPARE(label, QStringLiteral("添加短语请输入要添加的短语！   “注意：不得超出140个字符”"));
    QCOMPARE(rows(list).last(), QStringLiteral("生日快乐"));
    QCOMPARE(preview->toPlainText(), QStringLiteral("生日快乐"));
    QCOMPARE(f.count(QStringLiteral("ID_List=%1 AND Short_Language='生日快乐'").arg(f.greetings)), 1);

    list->setCurrentRow(1);
    // The edit dialog opens with the current row's text, "晚上好".
    onModal<Frm_Short_Linfo>([&label](Frm_Short_Linfo *d) {
        label = d->windowTitle() + d->text();
        d->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("晚安"));
        d->accept();
    });
    click(&window, "VsN_Edit_data");
    QCOMPARE(label, QStringLiteral("编辑短语晚上好"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("晚安"));
    QCOMPARE(preview->toPlainText(), QStringLiteral("晚安"));
    QCOMPARE(f.count(QStringLiteral("Short_Language='晚安'")), 1);

    // Deleting rows 1 and 2 of four selects the row now at 1; deleting the last rows selects the
    // new last row.
    list->clearSelection();
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    // Two Yes answers, one for each delete's confirmation.
    f.prompt.answers = { true, true };
    click(&window, "VsN_Del_data");
    QCOMPARE(f.prompt.lastText(), QStringLiteral("你确定要删除内容吗？"));
    // The list before was 早上好, 晚安, 周末愉快, 生日快乐; two rows remain and row 1 is current.
    QCOMPARE(rows(list), QStringList({ "早上好", "生日快乐" }));
    QCOMPARE(list->currentRow(), 1);
    list->clearSelection();
    list->item(1)->setSelected(true);
    click(&window, "VsN_Del_data");
    QCOMPARE(rows(list), QStringList({ "早上好" }));
    QCOMPARE(list->currentRow(), 0);
    // The table agrees with the list: the group has one phrase left.
    QCOMPARE(f.table.phrases(f.greetings).size(), 1);
}

void TestPhrases::phraseDialogLimitsTypingNotLoading()
{
    // The dialog works on its own, without a fixture or a database.
    Frm_Short_Linfo dialog;
    auto *box = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    dialog.startAdd();
    box->setFocus();
    // 150 key presses stop at 140 characters.
    QTest::keyClicks(box, QString(150, u'a'));
    QCOMPARE(dialog.text().size(), 140);
    // A longer phrase already stored is shown whole and may be shortened, never lengthened.
    const QString stored = QString(150, u'b');
    // startEdit loads a text past the limit unchanged.
    dialog.startEdit(stored);
    QCOMPARE(dialog.text(), stored);
    box->moveCursor(QTextCursor::End);
    // Typing at the end of a text already over 140 adds nothing, while a backspace still removes
    // one character, taking 150 to 149.
    QTest::keyClicks(box, QStringLiteral("cc"));
    QCOMPARE(dialog.text(), stored);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(dialog.text().size(), 149);
}

void TestPhrases::doubleClickInsertsAtEditorCaret()
{
    PhraseFixture f;
    QPlainTextEdit editorText;
    editorText.setPlainText(QStringLiteral("您好，。"));
    QTextCursor caret = editorText.textCursor();
    // Position 3 lies after "您好，" and before "。".
    caret.setPosition(3);
    editorText.setTextCursor(caret);
    // Given the editor's text, a double-click inserts the phrase at its caret and closes the
    // window.
    Frm_Com_Use window(f.context, &editorText);
    window.show();
    auto *list = child<QListWidget>(&window, "ListView1");
    // Item 2 of the first group is "周末愉快".
    window.usePhrase(list->item(2));
    QCOMPARE(editorText.toPlainText(), QStringLiteral("您好，周末愉快。"));
    QVERIFY(!window.isVisible());

    // Opened from the main window, a double-click edits the phrase instead.
    Frm_Com_Use manager(f.context);
    QString caption;
    // The edit dialog is rejected, so the row count stays at six.
    onModal<Frm_Short_Linfo>([&caption](Frm_Short_Linfo *d) {
        caption = d->windowTitle() + d->text();
        d->reject();
    });
    manager.usePhrase(child<QListWidget>(&manager, "ListView1")->item(0));
    QCOMPARE(caption, QStringLiteral("编辑短语早上好"));
    QCOMPARE(f.count(), 6);
}

QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
