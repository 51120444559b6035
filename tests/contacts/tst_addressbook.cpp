// The address book window's list and search against a real database, and the window itself run
// offscreen with the scripted prompt.
#include "RecordingEditor.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactPrint.h"
#include "core/contacts/ContactQuery.h"
#include "core/contacts/ContactTables.h"
#include "gui/contacts/DirectoryPane.h"
#include "gui/contacts/Frm_Link_info.h"
#include "gui/contacts/Frm_TXB.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/PrintPreview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using Field = ContactQuery::Field;
using Match = ContactQuery::Match;

namespace {

// Operator ids: contacts marked Personally with Other are private to that operator and hidden from
// Me.
constexpr qint64 Me = 1;
constexpr qint64 Other = 2;

// Gives Me the rights to view, add, send and print contacts; rights are indexed by the Right
// enum's value.
struct BookFixture : ShellFixture
{
    ContactTables tables { db };

    BookFixture()
    {
        session.User_ID = Me;
        session.User_Name = QStringLiteral("op1");
        for (Right r : { Right::Linker_OR, Right::Linker_Add_OR, Right::Send_Snote_OR, Right::Linker_Print_OR })
            session.rights[int(r)] = true;
    }

    // Link_men defaults to the given name unless more sets it, while Link_View is always the given
    // name, so names() identifies a contact by the name passed here even when Link_men holds
    // something else.
    qint64 contact(const QString &name, const QVariantMap &more = {})
    {
        QVariantMap fields = more;
        if (!fields.contains(QStringLiteral("Link_men")))
            fields.insert(QStringLiteral("Link_men"), name);
        fields.insert(QStringLiteral("Link_View"), name);
        const qint64 id = tables.addContact(fields);
        // QVERIFY2 returns void, so it runs in a lambda invoked at once; on failure the failure is
        // recorded and the id is still returned.
        [&] { QVERIFY2(id > 0, qPrintable(tables.lastError())); }();
        return id;
    }

    // The display names (Link_View) a query lists for me, in list order.
    QStringList names(const ContactQuery &query)
    {
        // A fresh model per call, with Me as operator so the model's visibility rules apply.
        ContactListModel model(db);
        model.setOperator(Me);
        model.load(query);
        QStringList found;
        for (int r = 0; r < model.rowCount(); ++r)
            found << model.data(model.index(r, ContactListModel::ViewColumn)).toString();
        return found;
    }
};

// Drives the real window with a recording editor hook; window is declared after editor, so it is
// destroyed first and the hook it points to outlives it.
struct WindowFixture : BookFixture
{
    RecordingEditor editor;
    std::unique_ptr<Frm_TXB> window;

    void open(Frm_TXB::Mode mode = Frm_TXB::Mode::Normal)
    {
        // Each call builds a new window, destroying any earlier one; mailAndPrintHandOffs resets
        // and reopens after changing the context.
        window = std::make_unique<Frm_TXB>(context, mode);
        window->setEditorHook(&editor);
        window->show();
    }
    QTableView *list() const { return window->ListView1(); }
    ContactListModel *model() const { return window->contacts(); }
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }

    // Selects the rows (0-based), the first one focused.
    void select(const QList<int> &rows)
    {
        // The first row becomes current with ClearAndSelect and the rest are added; an empty list
        // only clears the selection.
        QItemSelectionModel *selection = list()->selectionModel();
        selection->clearSelection();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QModelIndex index = list()->model()->index(rows.at(i), 0);
            if (i == 0)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : list()->selectionModel()->selectedRows())
            rows << index.row();
        // Sorted so comparisons do not depend on the order the selection was made in.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Reads the name column, Link_men, through the model's row cells rather than Link_View.
    QStringList shownNames() const
    {
        QStringList found;
        for (int r = 0; r < model()->rowCount(); ++r)
            found << model()->rowAt(r).cells.at(ContactListModel::NameColumn);
        return found;
    }
};

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT

private slots:
    void searchMatchesLiterally_data();
    void searchMatchesLiterally();
    void initialsSearchByCharacterOrLetter_data();
    void initialsSearchByCharacterOrLetter();
    void everyFieldSearchesItsColumns_data();
    void everyFieldSearchesItsColumns();
    void onlyVisibleContactsListedAndPrinted();
    void modelPagesAndSorts();

    void openShowsTreeAndEmptyList();
    void searchBarAndLetters();
    void listFollowsSavesAndDeletes();
    void pickerNeverAddsTwice();
    void memoPickReturnsTheContact();
    void deleteReselects_data();
    void deleteReselects();
    void failingDeleteKeepsRows();
    void sendHandsOverEachNumberOnce();
    void mailAndPrintHandOffs();
};

void TestAddressBook::searchMatchesLiterally_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("initials");
    QTest::addColumn<QStringList>("expected");

    // Enums go into the table as ints and are cast back in the test.
    const auto row = [](const char *tag, Field field, Match match, const QString &text, bool initials,
                         const QStringList &expected) {
        QTest::newRow(tag) << int(field) << int(match) << text << initials << expected;
    };
    // Quote, percent, underscore and backslash must match as plain characters: "50%" finds 打50%折
    // but not 打500折, "a_b" finds a_b but not axb, and the C++ "c\\d" is c, one backslash, d, which
    // does not match cd.
    row("quote", Field::Name, Match::Equals, QStringLiteral("O'Brien"), false, { QStringLiteral("O'Brien") });
    row("percent literal", Field::Name, Match::Contains, QStringLiteral("50%"), false, { QStringLiteral("打50%折") });
    row("underscore literal", Field::Name, Match::Begins, QStringLiteral("a_b"), false, { QStringLiteral("a_b") });
    row("backslash literal", Field::Name, Match::Contains, QStringLiteral("c\\d"), false, { QStringLiteral("c\\d") });
    // Lower-case "zs" matches the stored initials ZS of two contacts.
    row("initials ignore case", Field::Name, Match::Begins, QStringLiteral("zs"), true,
        { QStringLiteral("张三"), QStringLiteral("赵四") });
    row("initials begin", Field::Name, Match::Begins, QStringLiteral("W"), true, { QStringLiteral("王五") });
    // With initials off, "zs" is compared with the names and finds none.
    row("initials off: the name", Field::Name, Match::Begins, QStringLiteral("zs"), false, {});
    row("ends", Field::Name, Match::Ends, QStringLiteral("三"), false, { QStringLiteral("张三") });
    row("trimmed", Field::Name, Match::Equals, QStringLiteral("  赵四 "), false, { QStringLiteral("赵四") });
    // The Numbers field covers the three columns filled below, Link_Tel, Fax and Link_Tel1, so
    // 8888 is found once in each.
    row("number in any of three", Field::Numbers, Match::Contains, QStringLiteral("8888"), false,
        { QStringLiteral("张三"), QStringLiteral("赵四"), QStringLiteral("O'Brien") });
    // For the home country the initials flag is ignored and the text matches the country itself.
    row("country initials not offered", Field::HomeCountry, Match::Begins, QStringLiteral("中国"), true,
        { QStringLiteral("赵四") });
}

void TestAddressBook::searchMatchesLiterally()
{
    QFETCH(int, field);
    QFETCH(int, match);
    QFETCH(QString, text);
    QFETCH(bool, initials);
    QFETCH(QStringList, expected);

    BookFixture f;
    // Each contact carries exactly the columns a case needs; the rest stay unset.
    f.contact(QStringLiteral("张三"),
        { { QStringLiteral("Link_men_PY"), QStringLiteral("ZS") },
            { QStringLiteral("Link_Tel"), QStringLiteral("13988881111") } });
    f.contact(QStringLiteral("赵四"),
        { { QStringLiteral("Link_men_PY"), QStringLiteral("ZS") },
            { QStringLiteral("Fax"), QStringLiteral("010-88882222") },
            { QStringLiteral("Adress_Country"), QStringLiteral("中国") },
            { QStringLiteral("Adress_Country_PY"), QStringLiteral("ZG") } });
    f.contact(QStringLiteral("王五"), { { QStringLiteral("Link_men_PY"), QStringLiteral("WW") } });
    f.contact(QStringLiteral("O'Brien"), { { QStringLiteral("Link_Tel1"), QStringLiteral("8888") } });
    f.contact(QStringLiteral("打50%折"));
    f.contact(QStringLiteral("打500折"));
    f.contact(QStringLiteral("a_b"));
    f.contact(QStringLiteral("axb"));
    f.contact(QStringLiteral("c\\d"));
    f.contact(QStringLiteral("cd"));

    QCOMPARE(f.names(ContactQuery::search(Field(field), Match(match), text, initials)), expected);
}

// With "音码查询" on, a Chinese character typed matches the name itself and a Latin letter an
// initial, each at its place in the text.
void TestAddressBook::initialsSearchByCharacterOrLetter_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("initials");
    QTest::addColumn<QStringList>("expected");

    // In a mixed text each position matches on its own: a character against the name's character
    // there, a Latin letter against the initial there.
    const QString wang = QStringLiteral("王小明");
    const QString wang2 = QStringLiteral("汪小敏");
    const QString xiao = QStringLiteral("小王");
    const auto row = [](const char *tag, Field field, Match match, const QString &text, bool initials,
                         const QStringList &expected) {
        QTest::newRow(tag) << int(field) << int(match) << text << initials << expected;
    };
    row("character begins", Field::Name, Match::Begins, QStringLiteral("王"), true, { wang });
    row("character contains", Field::Name, Match::Contains, QStringLiteral("王"), true, { wang, xiao });
    row("characters end", Field::Name, Match::Ends, QStringLiteral("小明"), true, { wang });
    row("character equals", Field::Name, Match::Equals, QStringLiteral("小王"), true, { xiao });
    row("letter begins", Field::Name, Match::Begins, QStringLiteral("w"), true, { wang, wang2 });
    row("letters equal", Field::Name, Match::Equals, QStringLiteral("WXM"), true, { wang, wang2 });
    row("letters end", Field::Name, Match::Ends, QStringLiteral("xm"), true, { wang, wang2 });
    row("Latin name by its letters", Field::Name, Match::Begins, QStringLiteral("to"), true, { QStringLiteral("Tom") });
    // "王xm" begins: 王 matches 王 of 王小明 at position 0, and x and m match its initials X and M at
    // positions 1 and 2.
    row("mixed: character then letters", Field::Name, Match::Begins, QStringLiteral("王xm"), true, { wang });
    // "x王" equals: X is the first initial of 小王 (XW), 王 its second character, and the lengths
    // agree.
    row("mixed: letter then character", Field::Name, Match::Equals, QStringLiteral("x王"), true, { xiao });
    // Equals needs the whole length, so two positions never equal a three-character name.
    row("mixed: too short to equal", Field::Name, Match::Equals, QStringLiteral("王x"), true, {});
    // "x敏" contains: X is the second initial of 汪小敏 and 敏 its third character.
    row("mixed: middle", Field::Name, Match::Contains, QStringLiteral("x敏"), true, { wang2 });
    // The unit 北京分公司 with initials BJFGS: 北 matches itself and j and f the next two initials.
    row("unit: mixed", Field::Unit, Match::Begins, QStringLiteral("北jf"), true, { wang2 });
    row("initials off: the character", Field::Name, Match::Begins, QStringLiteral("汪"), false, { wang2 });
    // With initials off, "w" is plain text and no name begins with it.
    row("initials off: letters are text", Field::Name, Match::Begins, QStringLiteral("w"), false, {});
}

void TestAddressBook::initialsSearchByCharacterOrLetter()
{
    QFETCH(int, field);
    QFETCH(int, match);
    QFETCH(QString, text);
    QFETCH(bool, initials);
    QFETCH(QStringList, expected);

    BookFixture f;
    f.contact(QStringLiteral("王小明"), { { QStringLiteral("Link_men_PY"), QStringLiteral("WXM") } });
    f.contact(QStringLiteral("汪小敏"),
        { { QStringLiteral("Link_men_PY"), QStringLiteral("WXM") },
            { QStringLiteral("Yehu_Unit"), QStringLiteral("北京分公司") },
            { QStringLiteral("Yehu_Unit_PY"), QStringLiteral("BJFGS") } });
    f.contact(QStringLiteral("小王"), { { QStringLiteral("Link_men_PY"), QStringLiteral("XW") } });
    f.contact(QStringLiteral("Tom"), { { QStringLiteral("Link_men_PY"), QStringLiteral("TOM") } });

    QCOMPARE(f.names(ContactQuery::search(Field(field), Match(match), text, initials)), expected);
}

void TestAddressBook::everyFieldSearchesItsColumns_data()
{
    QTest::addColumn<int>("field");
    // One row per search field, tagged with its label.
    for (int i = 0; i < ContactQuery::FieldCount; ++i)
        QTest::newRow(qPrintable(ContactQuery::fieldLabel(Field(i)))) << i;
}

void TestAddressBook::everyFieldSearchesItsColumns()
{
    QFETCH(int, field);
    BookFixture f;
    const Field which = Field(field);
    // Sex is matched against a value list, so it is checked through bySex and not by text.
    if (which == Field::Sex) {
        f.contact(QStringLiteral("甲"), { { QStringLiteral("Sex"), ContactTables::Female } });
        f.contact(QStringLiteral("乙"), { { QStringLiteral("Sex"), ContactTables::Male } });
        QCOMPARE(f.names(ContactQuery::bySex(ContactTables::Female)), QStringList { QStringLiteral("甲") });
        return;
    }
    // Each searched column of the field holds the value in one contact of its own; a contact with
    // the value only in an unrelated column is never found.
    QStringList expected;
    // Each contact's name is its column's name, so the expected list is the column list; for
    // Link_men the value overrides the name, while Link_View still carries the column name.
    const QStringList columns = ContactQuery::searchedColumns(which, false);
    for (const QString &column : columns) {
        expected << column;
        f.contact(column, { { column, QStringLiteral("x值y") } });
    }
    // Holds the value only in Remark, for the check that unrelated columns are not searched.
    f.contact(QStringLiteral("other"), { { QStringLiteral("Remark"), QStringLiteral("x值y") } });
    QCOMPARE(f.names(ContactQuery::search(which, Match::Contains, QStringLiteral("值"), false)), expected);

    const QString initials = ContactQuery::initialsColumn(which);
    // Only fields with an initials column that the window offers get the initials check; the "py"
    // contact holds ABC there and "ab" finds it by its beginning, whatever the case.
    if (!initials.isEmpty() && ContactQuery::initialsSelectable(which)) {
        f.contact(QStringLiteral("py"), { { initials, QStringLiteral("ABC") } });
        QCOMPARE(f.names(ContactQuery::search(which, Match::Begins, QStringLiteral("ab"), true)),
            QStringList { QStringLiteral("py") });
    }
}

void TestAddressBook::onlyVisibleContactsListedAndPrinted()
{
    BookFixture f;
    // Directories are rows of Linker_Info too, as the UPDATE by the directory's id shows.
    const qint64 dir = f.tables.addDirectory(0, QStringLiteral("mail@example.com"), Me);
    // A directory row carrying an address anyway (an old import): still no contact.
    QSqlQuery q(f.db);
    QVERIFY(q.exec(QStringLiteral("UPDATE Linker_Info SET Email1 = 'mail@example.com' WHERE ID = %1").arg(dir)));
    // No Personally is set, so the contact is shared; mine is Me's own and theirs belongs to Other
    // and is hidden from Me.
    f.contact(QStringLiteral("shared"), { { QStringLiteral("Email2"), QStringLiteral("mail@example.com") } });
    f.contact(QStringLiteral("mine"),
        { { QStringLiteral("Email1"), QStringLiteral("mail@example.com") }, { QStringLiteral("Personally"), Me } });
    f.contact(QStringLiteral("theirs"),
        { { QStringLiteral("Email1"), QStringLiteral("mail@example.com") }, { QStringLiteral("Personally"), Other } });

    const QStringList visible { QStringLiteral("shared"), QStringLiteral("mine") };
    QCOMPARE(f.names(ContactQuery::search(Field::Email, Match::Contains, QStringLiteral("@example"), false)), visible);
    QCOMPARE(f.names(ContactQuery::everything()), visible);

    // One header row plus the two visible contacts gives 3 rows; column 8 holds the remark header
    // with width 3300.
    const PrintGrid grid = ContactPrint::grid(f.db, Me);
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.text(0, 0), QStringLiteral("显示"));
    QCOMPARE(grid.text(0, 8), QStringLiteral("备注"));
    QCOMPARE(grid.columnWidth(8), 3300);
    QCOMPARE(grid.text(1, 1), QStringLiteral("shared"));
    QCOMPARE(grid.text(2, 1), QStringLiteral("mine"));
}

void TestAddressBook::modelPagesAndSorts()
{
    BookFixture f;
    // Names are zero-padded to three digits so text order equals number order; every third
    // contact, i = 0, 3, …, 447, has an empty mobile, 150 in all.
    for (int i = 0; i < 450; ++i)
        f.contact(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')),
            { { QStringLiteral("Link_Tel"), i % 3 == 0 ? QString() : QStringLiteral("139%1").arg(i) } });
    {
        // Loading reads IDs only; a cell reads its page.
        ContactListModel paged(f.db);
        paged.setOperator(Me);
        paged.load(ContactQuery::everything());
        QCOMPARE(paged.rowCount(), 450);
        // Loading reads ids only, so no row is cached yet; the read of row 449 loads at most one
        // page.
        QCOMPARE(paged.cachedRows(), 0);
        QCOMPARE(paged.data(paged.index(449, ContactListModel::NameColumn)).toString(), QStringLiteral("n449"));
        QVERIFY(paged.cachedRows() <= ContactListModel::PageSize);
    }
    ContactListModel model(f.db);
    // The tester checks every signal the model emits during the sorts, refreshes and removal
    // below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setOperator(Me);
    model.load(ContactQuery::everything());

    // A persistent index follows its row through the sort, so it still reads n010.
    const QPersistentModelIndex kept = model.index(10, ContactListModel::NameColumn);
    model.sort(ContactListModel::NameColumn, Qt::DescendingOrder);
    QCOMPARE(model.data(model.index(0, ContactListModel::NameColumn)).toString(), QStringLiteral("n449"));
    QCOMPARE(kept.data().toString(), QStringLiteral("n010"));
    // Empty numbers sort as empty text: first in ascending order.
    model.sort(ContactListModel::MobileColumn, Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, ContactListModel::MobileColumn)).toString(), QString());
    QCOMPARE(model.data(model.index(149, ContactListModel::MobileColumn)).toString(), QString());
    QVERIFY(!model.data(model.index(150, ContactListModel::MobileColumn)).toString().isEmpty());

    const qint64 first = model.idAt(0);
    QVERIFY(f.tables.updateContact(first, { { QStringLiteral("Link_men"), QStringLiteral("renamed") } }));
    // refreshRow re-reads the single id: after an update the row shows the new name in place,
    // after a delete the row is removed.
    model.refreshRow(first);
    QCOMPARE(model.data(model.index(0, ContactListModel::NameColumn)).toString(), QStringLiteral("renamed"));
    QVERIFY(f.tables.deleteContact(first, Me));
    model.refreshRow(first);
    QCOMPARE(model.rowCount(), 449);
}

void TestAddressBook::openShowsTreeAndEmptyList()
{
    WindowFixture f;
    // 销售部 sits at the top level and 北区 under it; 根下 has no UNIT_Relative set.
    const qint64 sales = f.tables.addDirectory(0, QStringLiteral("销售部"), Me);
    const qint64 north = f.tables.addDirectory(sales, QStringLiteral("北区"), Me);
    f.contact(QStringLiteral("根下"));
    f.contact(QStringLiteral("北区的"), { { QStringLiteral("UNIT_Relative"), north } });
    f.open();

    QTreeWidget *tree = f.window->TreeView1();
    // On opening the root is current but the list stays empty until a node is chosen, and panel 1
    // shows Ready.
    QCOMPARE(tree->topLevelItemCount(), 2); // the root and 销售部 beside it
    QCOMPARE(tree->topLevelItem(0)->text(0), DirectoryPane::RootText);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("北区"));
    QCOMPARE(f.model()->rowCount(), 0);
    QCOMPARE(f.window->statusText(1), Frm_TXB::Ready);

    // Emitting itemClicked runs the window's click handling without needing item geometry.
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("根下") });
    emit tree->itemClicked(tree->topLevelItem(1)->child(0), 0);
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("北区的") });
    // Panel 3 holds the number of listed contacts.
    QCOMPARE(f.window->statusText(3), QStringLiteral("1"));

    // Clicking a contact found by a search makes its directory the current node.
    f.window->allRecords();
    f.select({ 0 });
    // Column 2 of row 0; the tree follows to the contact's directory.
    emit f.list()->clicked(f.list()->model()->index(0, 2));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
}

// 王 typed with the defaults (姓名, 开头=, 音码查询 ticked) finds 王小明; a contact added while the
// search is shown joins the list, selected; directory changes say so in panel 1, and a directory
// delete empties the list.
void TestAddressBook::listFollowsSavesAndDeletes()
{
    WindowFixture f;
    const qint64 sales = f.tables.addDirectory(0, QStringLiteral("销售部"), Me);
    f.contact(QStringLiteral("王小明"),
        { { QStringLiteral("Link_men_PY"), QStringLiteral("WXM") }, { QStringLiteral("UNIT_Relative"), sales } });
    f.contact(QStringLiteral("李四"), { { QStringLiteral("Link_men_PY"), QStringLiteral("LS") } });
    f.open();

    // The defaults are 姓名, 开头= and initials ticked, so 王 typed finds 王小明 by its character.
    QVERIFY(f.child<QCheckBox>("Check_PY")->isChecked());
    f.child<QLineEdit>("Text_Find")->setText(QStringLiteral("王"));
    f.child<QPushButton>("Cmd_Find")->click();
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("王小明") });

    // The editor is modal: it is filled and saved once shown.
    QTimer::singleShot(0, [] {
        auto *editor = qobject_cast<Frm_Link_info *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        editor->findChild<QLineEdit *>(QStringLiteral("Link_men"))->setText(QStringLiteral("赵六"));
        editor->findChild<QPushButton *>(QStringLiteral("Command_OK"))->click();
        editor->close();
    });
    f.window->addContact();
    // 赵六 does not match 王, yet it joins the shown list and becomes the only selected row, and the
    // count reads 2.
    QCOMPARE(f.shownNames(), (QStringList { QStringLiteral("王小明"), QStringLiteral("赵六") }));
    QCOMPARE(f.selectedRows(), QList<int> { 1 });
    QCOMPARE(f.window->statusText(3), QStringLiteral("2"));

    QTimer::singleShot(0, [] {
        // Adding a directory asks for its name in a modal FrmSortlist; confirm ends it.
        auto *names = qobject_cast<FrmSortlist *>(QApplication::activeModalWidget());
        QVERIFY(names);
        names->findChild<QLineEdit *>(QStringLiteral("UINT"))->setText(QStringLiteral("新目录"));
        names->confirm();
    });
    f.window->addDirectory();
    QCOMPARE(f.window->statusText(1), DirectoryPane::SavedText);

    // The list is emptied, not read again, whatever it showed.
    QTreeWidget *tree = f.window->TreeView1();
    QTreeWidgetItem *salesItem = f.window->findChild<DirectoryPane *>()->item(sales);
    tree->scrollToItem(salesItem);
    // A real click at the item's centre after scrolling it into view, so the tree's own mouse
    // handling picks the node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(salesItem).center());
    QCOMPARE(tree->currentItem(), salesItem);
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("王小明") });
    f.window->allRecords();
    // allRecords lists all three contacts without moving the tree off 销售部.
    QCOMPARE(f.model()->rowCount(), 3);
    QCOMPARE(tree->currentItem(), salesItem);
    // The queued true answers the delete confirmation.
    f.prompt.answers << true;
    f.window->deleteDirectory();
    QVERIFY(f.tables.row(sales).isEmpty());
    // The list is emptied and panels 3 and 1 show 0 and DataSavedText.
    QCOMPARE(f.model()->rowCount(), 0);
    QCOMPARE(f.window->statusText(3), QStringLiteral("0"));
    QCOMPARE(f.window->statusText(1), Frm_TXB::DataSavedText);
}

void TestAddressBook::searchBarAndLetters()
{
    WindowFixture f;
    f.contact(QStringLiteral("张三"), { { QStringLiteral("Link_men_PY"), QStringLiteral("ZS") } });
    f.contact(QStringLiteral("李四"),
        { { QStringLiteral("Link_men_PY"), QStringLiteral("LS") }, { QStringLiteral("Sex"), ContactTables::Female } });
    f.open();

    // An empty search box gives a prompt and leaves the list empty.
    f.child<QPushButton>("Cmd_Find")->click();
    QCOMPARE(f.prompt.lastText(), QStringLiteral("查找内容不可为空!请补充"));
    QCOMPARE(f.model()->rowCount(), 0);

    // Initials are on by default, so lower-case zs finds 张三 by ZS.
    f.child<QLineEdit>("Text_Find")->setText(QStringLiteral("zs"));
    f.child<QPushButton>("Cmd_Find")->click();
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("张三") });

    // Typing searches by itself once the pause is over; an empty box says nothing.
    f.child<QLineEdit>("Text_Find")->setText(QStringLiteral("l"));
    // Called directly in place of the typing pause; "l" finds 李四 by its initials LS.
    f.window->searchAsTyped();
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("李四") });
    const int shown = int(f.prompt.shown.size());
    f.child<QLineEdit>("Text_Find")->clear();
    f.window->searchAsTyped();
    // An empty box adds no prompt.
    QCOMPARE(int(f.prompt.shown.size()), shown);

    // A letter button lists contacts whose initials begin with it and stays checked; Letter_All
    // unchecks it and lists everyone.
    f.child<QToolButton>("Letter_Z")->click();
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("张三") });
    QVERIFY(f.child<QToolButton>("Letter_Z")->isChecked());
    f.child<QToolButton>("Letter_All")->click();
    QVERIFY(!f.child<QToolButton>("Letter_Z")->isChecked());
    QCOMPARE(f.model()->rowCount(), 2);

    // 性别 swaps the box for the sex list; the initials toggle is disabled but keeps its tick.
    auto *fieldList = f.child<QComboBox>("Combo_Field");
    fieldList->setCurrentIndex(int(Field::Sex));
    QVERIFY(!f.child<QComboBox>("Combo_Sex")->isHidden());
    QVERIFY(f.child<QLineEdit>("Text_Find")->isHidden());
    QVERIFY(!f.child<QCheckBox>("Check_PY")->isEnabled());
    QVERIFY(f.child<QCheckBox>("Check_PY")->isChecked());
    // The sex list's index is the stored sex value.
    f.child<QComboBox>("Combo_Sex")->setCurrentIndex(ContactTables::Female);
    f.child<QPushButton>("Cmd_Find")->click();
    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("李四") });
    fieldList->setCurrentIndex(int(Field::Name));
    // Switching back to 姓名 shows an empty text box and enables the initials toggle again.
    QVERIFY(f.child<QLineEdit>("Text_Find")->text().isEmpty());
    QVERIFY(f.child<QCheckBox>("Check_PY")->isEnabled());
    f.window->allRecords();

    // From no selection the first inversion selects both rows; inverting row 0 leaves only row 1.
    f.window->invertSelection();
    QCOMPARE(f.selectedRows(), (QList<int> { 0, 1 }));
    f.select({ 0 });
    f.window->invertSelection();
    QCOMPARE(f.selectedRows(), QList<int> { 1 });
}

void TestAddressBook::pickerNeverAddsTwice()
{
    WindowFixture f;
    const qint64 zhang
        = f.contact(QStringLiteral("张三"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000001") } });
    f.contact(QStringLiteral("无号"));
    f.contact(QStringLiteral("同号"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000001") } });
    f.open(Frm_TXB::Mode::RecipientPicker);
    f.window->allRecords();
    QTreeWidget *picked = f.window->ListView2();

    // Row 0, 张三, has a number and is added; row 1 has none, is not added and stays selected.
    f.select({ 0, 1 });
    f.window->addToRecipients();
    QCOMPARE(picked->topLevelItemCount(), 1);
    QCOMPARE(f.selectedRows(), QList<int> { 1 }); // the row without a number stays selected
    QVERIFY(f.model()->isInList(zhang));
    f.select({ 0 });
    // 张三 is already picked, so adding it again changes nothing and the label still reads 共 1 人.
    f.window->addToRecipients();
    QCOMPARE(picked->topLevelItemCount(), 1);
    QCOMPARE(f.child<QLabel>("Label_Count")->text(), QStringLiteral("共 1 人"));

    // Double-click: no number says so; a row in the list leaves it.
    emit f.list()->doubleClicked(f.list()->model()->index(1, 2));
    QCOMPARE(f.prompt.lastText(), QStringLiteral("抱歉！您所选择的联系人没有手机号码。"));
    // Double-clicking a picked contact removes it from the picked list.
    emit f.list()->doubleClicked(f.list()->model()->index(0, 2));
    QCOMPARE(picked->topLevelItemCount(), 0);
    QVERIFY(!f.model()->isInList(zhang));

    // Two contacts with one number hand it over once.
    f.select({ 0, 2 });
    f.window->addToRecipients();
    QCOMPARE(picked->topLevelItemCount(), 2);
    f.window->importToRecipients();
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
    QCOMPARE(f.window->pickedRecipients().size(), 1);
    QCOMPARE(f.window->pickedRecipients().first().number, QStringLiteral("13900000001"));
}

void TestAddressBook::memoPickReturnsTheContact()
{
    WindowFixture f;
    const qint64 id
        = f.contact(QStringLiteral("张三"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000001") } });
    f.open(Frm_TXB::Mode::MemoNumber);
    f.window->allRecords();
    // Nothing is picked before a double-click.
    QVERIFY(!f.window->memoPick());
    // In MemoNumber mode a double-click accepts the window and returns the contact's id, name and
    // number.
    emit f.list()->doubleClicked(f.list()->model()->index(0, 2));
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
    QVERIFY(f.window->memoPick());
    QCOMPARE(f.window->memoPick()->id, id);
    QCOMPARE(f.window->memoPick()->name, QStringLiteral("张三"));
    QCOMPARE(f.window->memoPick()->number, QStringLiteral("13900000001"));
}

void TestAddressBook::deleteReselects_data()
{
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<int>("selected");
    // After a delete the selection moves to the row now at the first deleted position, or to the
    // last row when none follows: deleting 7, 8, 9 selects 6; deleting 1 and 4 selects 1, which
    // old row 2 now holds; deleting all selects nothing.
    QTest::newRow("last three") << QList<int> { 7, 8, 9 } << 6;
    QTest::newRow("rows 2 and 5") << QList<int> { 1, 4 } << 1;
    QTest::newRow("all") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } << -1;
}

void TestAddressBook::deleteReselects()
{
    QFETCH(QList<int>, deleted);
    QFETCH(int, selected);
    WindowFixture f;
    for (int i = 0; i < 10; ++i)
        f.contact(QStringLiteral("c%1").arg(i));
    f.open();
    f.window->allRecords();
    f.select(deleted);
    // One true answer confirms the single delete question.
    f.prompt.answers = { true };
    f.window->deleteContacts();

    QCOMPARE(f.model()->rowCount(), 10 - int(deleted.size()));
    // Both the model and the table lose exactly the deleted rows, and panel 3 shows the rest.
    QCOMPARE(
        TestSql::scalar(f.db, QStringLiteral("SELECT count(*) FROM Linker_Info")).toInt(), 10 - int(deleted.size()));
    QCOMPARE(f.selectedRows(), selected < 0 ? QList<int>() : QList<int> { selected });
    QCOMPARE(f.window->statusText(3), QString::number(10 - deleted.size()));
}

void TestAddressBook::failingDeleteKeepsRows()
{
    WindowFixture f;
    for (int i = 0; i < 3; ++i)
        f.contact(QStringLiteral("c%1").arg(i));
    f.open();
    f.window->allRecords();
    QSqlQuery q(f.db);
    // An SQLite trigger aborts the delete of c1 only; the window then keeps c1, removes the other
    // two and shows the database's message with an error icon.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Linker_Info WHEN OLD.Link_men = 'c1'"
                                  " BEGIN SELECT RAISE(ABORT, 'row is locked'); END")));
    f.select({ 0, 1, 2 });
    f.prompt.answers = { true };
    f.window->deleteContacts();

    QCOMPARE(f.shownNames(), QStringList { QStringLiteral("c1") });
    QVERIFY(f.prompt.lastText().contains(QStringLiteral("row is locked")));
    QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);

    // Without the right nothing is asked and nothing goes.
    f.session.rights[int(Right::Linker_OR)] = false;
    f.select({ 0 });
    f.window->deleteContacts();
    QCOMPARE(f.model()->rowCount(), 1);
    // The refusal text comes from OperatorRights and no confirmation answer is consumed.
    QCOMPARE(f.prompt.lastText(), QString::fromUtf8(OperatorRights::RefusedText));
}

void TestAddressBook::sendHandsOverEachNumberOnce()
{
    WindowFixture f;
    f.contact(QStringLiteral("甲"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000001") } });
    f.contact(QStringLiteral("乙"));
    f.contact(QStringLiteral("丙"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000003") } });
    f.contact(QStringLiteral("丁"), { { QStringLiteral("Link_Tel"), QStringLiteral("13900000001") } });
    f.open();
    f.window->allRecords();

    // 乙 has no number and is skipped without a prompt; one hand-off carries 甲 and 丙 in list order.
    f.select({ 0, 1, 2 });
    f.window->sendMessage();
    QCOMPARE(f.prompt.shown.size(), 0);
    QCOMPARE(f.editor.opened.size(), 1);
    QCOMPARE(f.editor.opened.first().size(), 2);
    QCOMPARE(f.editor.opened.first().at(0).name, QStringLiteral("甲"));
    QCOMPARE(f.editor.opened.first().at(1).number, QStringLiteral("13900000003"));

    // 甲 and 丁 share one number, so the hand-off holds a single recipient.
    f.select({ 0, 3 });
    f.window->sendMessage();
    QCOMPARE(f.editor.opened.last().size(), 1);

    // A selection with no valid number prompts and opens no editor.
    f.select({ 1 });
    f.window->sendMessage();
    QCOMPARE(f.prompt.lastText(), QStringLiteral("不是有效的手机号码！"));
    QCOMPARE(f.editor.opened.size(), 2);

    // With nothing selected the window asks for a contact under the 信息提示 title.
    f.list()->selectionModel()->clearSelection();
    f.window->sendMessage();
    QCOMPARE(f.prompt.lastText(), Frm_TXB::ChooseContact);
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("信息提示"));
}

void TestAddressBook::mailAndPrintHandOffs()
{
    WindowFixture f;
    QList<QUrl> opened;
    // Both hand-offs are caught here; the window is rebuilt below so it is created after the
    // context changes.
    f.context.openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    int previews = 0;
    f.context.showPrintPreview = [&previews](PrintPreview &, QWidget *) { ++previews; };
    f.window.reset();
    f.open();

    // Nothing to print: no preview at all.
    f.window->printContacts();
    QCOMPARE(previews, 0);

    f.contact(QStringLiteral("甲"), { { QStringLiteral("Email1"), QStringLiteral("a@example.com") } });
    // This address has a query part; it is left out of the mailto link and on its own counts as no
    // valid address.
    f.contact(
        QStringLiteral("乙"), { { QStringLiteral("Email1"), QStringLiteral("b@example.com?attach=/etc/passwd") } });
    f.contact(QStringLiteral("丙"), { { QStringLiteral("Email1"), QStringLiteral("c@example.com") } });
    f.window->allRecords();
    f.select({ 0, 1, 2 });
    // One mailto link carries both valid addresses.
    f.window->sendEmail();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("mailto"));
    QVERIFY(opened.first().toString().contains(QStringLiteral("a@example.com")));
    QVERIFY(opened.first().toString().contains(QStringLiteral("c@example.com")));
    QVERIFY(!opened.first().toString().contains(QStringLiteral("attach")));

    f.select({ 1 });
    f.window->sendEmail();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f.prompt.lastText(), QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"));
    QCOMPARE(f.prompt.shown.last().title, QStringLiteral("无效电子邮件地址"));

    // With contacts shown, print opens one preview; without Linker_Print_OR it opens none.
    f.window->printContacts();
    QCOMPARE(previews, 1);
    f.session.rights[int(Right::Linker_Print_OR)] = false;
    f.window->printContacts();
    QCOMPARE(previews, 1);
}

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
