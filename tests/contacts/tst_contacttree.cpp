/*
 * Drives the address book's contact tree against a fixture database. Each test seeds directories
 * and contacts through ContactTables, rebuilds the tree through AddressBook, selects nodes and
 * calls the tree's commands. It then checks the tree widget, the stored rows, the prompts, and the
 * recipient lists the RecordingEditor was asked to open. init gives every test a fresh fixture,
 * window, tree widget and book, and replaces modal dialog execution with a runner that counts
 * dialogs and lets m_dialogAction fill them in. The last test checks that a large rebuild runs
 * while the event loop keeps turning and that a second request supersedes the first.
 */
#include "RecordingEditor.h"
#include "ShellFixture.h"
#include "core/contacts/ContactTables.h"
#include "gui/contacts/AddressBook.h"
#include "gui/contacts/ContactTree.h"
#include "gui/contacts/Frm_Link_info.h"
#include "gui/shell/FrmSortlist.h"
#include "gui/shell/MessageEditorHook.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Me is the session's user; contacts whose Personally is Other are expected to stay out of the
// tree, those with Me or 0 to appear.
constexpr qint64 Me = 2;
constexpr qint64 Other = 3;

} // namespace

class TestContactTree : public QObject
{
    Q_OBJECT

private:
    // Recreated in init, so every test starts on its own database, session and prompt script.
    std::unique_ptr<ShellFixture> m_f;
    // Parent of the tree widget and of the book's widgets; cleanup resets it after the book.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AddressBook> m_book;
    std::unique_ptr<ContactTables> m_tables;
    // A plain member that is not recreated per test, so init clears what it recorded.
    RecordingEditor m_editor;
    // Owned by m_window, which deletes it; never deleted here.
    QTreeWidget *m_treeWidget = nullptr;
    // What the next dialog does before it is "closed"; its result is the dialog's own.
    std::function<void(QDialog &)> m_dialogAction;
    // Incremented by the dialog runner for every dialog the tree shows; the directory test expects
    // exactly one.
    int m_dialogs = 0;

    ContactTree &tree() { return *m_book->contactTree(); }
    ScriptedPrompt &prompt() { return m_f->prompt; }

    // Adds a directory owned by Me, at the root unless a parent is given, and returns its new id.
    qint64 directory(const QString &name, qint64 parent = ContactTables::RootId)
    {
        return m_tables->addDirectory(parent, name, Me);
    }
    // The name goes into both Link_men and Link_View; Personally defaults to 0, which the first
    // test shows is listed like Me's own contacts.
    qint64 contact(const QString &name, qint64 dir, const QString &tel = QString(), qint64 personally = 0)
    {
        return m_tables->addContact({ { QStringLiteral("Link_men"), name }, { QStringLiteral("Link_View"), name },
            { QStringLiteral("UNIT_Relative"), dir }, { QStringLiteral("Link_Tel"), tel },
            { QStringLiteral("Personally"), personally } });
    }
    // A missing node fails through QVERIFY, which returns only from this helper, so the current
    // item is left unchanged.
    void select(qint64 id)
    {
        QTreeWidgetItem *item = tree().node(id);
        QVERIFY(item);
        m_treeWidget->setCurrentItem(item);
    }
    // Column-0 texts of the top-level items in display order, used to check both membership and
    // ordering.
    QStringList topLevelTexts()
    {
        QStringList texts;
        for (int i = 0; i < m_treeWidget->topLevelItemCount(); ++i)
            texts << m_treeWidget->topLevelItem(i)->text(0);
        return texts;
    }
    // value(0) yields an empty list when the editor was never opened, so a test expecting nothing
    // gets an empty QStringList instead of an out-of-range access.
    QStringList numbersSent()
    {
        QStringList numbers;
        for (const RecipientList::Row &row : m_editor.opened.value(0))
            numbers << row.number;
        return numbers;
    }

private slots:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        m_f->session.User_ID = Me;
        // Every right is granted, so only a test that clears one sees a refusal.
        m_f->session.rights.fill(true);
        m_window = std::make_unique<QWidget>();
        m_treeWidget = new QTreeWidget(m_window.get());
        m_treeWidget->setObjectName(QStringLiteral("TreeLinker"));
        m_editor.opened.clear();
        m_book = std::make_unique<AddressBook>(m_f->context, m_treeWidget, &m_editor, m_window.get());
        // The context points at this book until cleanup clears it, before the book itself is
        // destroyed.
        m_f->context.contacts = m_book.get();
        m_tables = std::make_unique<ContactTables>(m_f->db);
        m_dialogs = 0;
        m_dialogAction = nullptr;
        // Dialogs are handed here instead of being run modally; the tree receives whatever result
        // the action left set, or the dialog's initial result when no action is set.
        tree().setDialogRunner([this](QDialog &dialog) {
            ++m_dialogs;
            if (m_dialogAction)
                m_dialogAction(dialog);
            return dialog.result();
        });
    }

    void cleanup()
    {
        // Teardown order: the context stops pointing at the book first, the book goes before the
        // window that owns its tree widget, and the tables go before the fixture whose database
        // they were built on.
        m_f->context.contacts = nullptr;
        m_book.reset();
        m_window.reset();
        m_tables.reset();
        m_f.reset();
    }

    // Checks which rows become nodes, how nodes are tagged, that a rebuild keeps expansion and
    // selection, and the shape of the context menu.
    void fillsDirectoriesAndVisibleContacts()
    {
        const qint64 customers = directory(QStringLiteral("客户"));
        const qint64 north = directory(QStringLiteral("华北"), customers);
        const qint64 rootContact = contact(QStringLiteral("根下"), ContactTables::RootId);
        const qint64 inNorth = contact(QStringLiteral("北方"), north);
        // Owned by Other, so it must not be shown; the next contact is Me's own and must be.
        const qint64 hidden = contact(QStringLiteral("别人的"), customers, QString(), Other);
        const qint64 mine = contact(QStringLiteral("我的"), customers, QString(), Me);
        const qint64 orphan = contact(QStringLiteral("孤儿"), ContactTables::RootId);
        QSqlQuery q(m_f->db);
        // Moved into directory 999, which was never created, so the rebuild has no parent for it
        // and leaves it out.
        QVERIFY(q.exec(QStringLiteral("UPDATE Linker_Info SET UNIT_Relative = 999 WHERE ID = %1").arg(orphan)));

        m_book->rebuildContactTree();
        // Only the directory and the root contact are top level; 华北 is nested, and the hidden and
        // orphaned contacts are absent.
        QCOMPARE(topLevelTexts(), (QStringList { QStringLiteral("客户"), QStringLiteral("根下") }));
        QTreeWidgetItem *dir = tree().node(customers);
        QCOMPARE(dir->data(0, ContactTree::KindRole).toInt(), int(ContactTree::NodeKind::Directory));
        // A directory's key is "ID" followed by its id, for example "ID5" for id 5;
        // ContactTables::idOfKey turns it back into the id.
        QCOMPARE(dir->data(0, ContactTree::KeyRole).toString(), QStringLiteral("ID%1").arg(customers));
        QCOMPARE(tree().node(inNorth)->parent(), tree().node(north));
        QCOMPARE(tree().node(mine)->parent(), dir);
        QCOMPARE(tree().node(rootContact)->data(0, ContactTree::KindRole).toInt(), int(ContactTree::NodeKind::Contact));
        QVERIFY(!tree().node(hidden));
        QVERIFY(!tree().node(orphan));

        // A rebuild keeps what the operator had open and selected.
        tree().node(customers)->setExpanded(true);
        select(north);
        m_book->rebuildContactTree();
        QVERIFY(tree().node(customers)->isExpanded());
        QCOMPARE(m_treeWidget->currentItem(), tree().node(north));

        QStringList entries;
        for (const QAction *a : tree().menu()->actions())
            if (!a->isSeparator())
                entries << a->text();
        // Separators are skipped; nine real entries remain, with Find as the default action.
        QCOMPARE(entries.size(), 9);
        QCOMPARE(tree().menu()->defaultAction()->text(), QStringLiteral("查找联系人(&F)..."));
        QCOMPARE(tree().menu()->title(), QStringLiteral("通信簿menu"));
    }

    // Sending to the top directory gathers numbers in tree order, descending into each
    // subdirectory where it appears: 甲 in 公司, then 乙 in 部门, 丙 in 小组, back up for 丁, and 戊 last. 重号
    // repeats 甲's number and is dropped, and Other's contact is not in the tree, so five numbers
    // remain.
    void sendingToADirectoryWalksEveryLevelDepthFirst()
    {
        const qint64 top = directory(QStringLiteral("公司"));
        contact(QStringLiteral("甲"), top, QStringLiteral("13800000001"));
        const qint64 mid = directory(QStringLiteral("部门"), top);
        contact(QStringLiteral("乙"), mid, QStringLiteral("13800000002"));
        const qint64 low = directory(QStringLiteral("小组"), mid);
        contact(QStringLiteral("丙"), low, QStringLiteral("13800000003"));
        contact(QStringLiteral("丁"), mid, QStringLiteral("13800000004"));
        contact(QStringLiteral("重号"), low, QStringLiteral("13800000001"));
        contact(QStringLiteral("别人的"), low, QStringLiteral("13800000009"), Other);
        contact(QStringLiteral("戊"), top, QStringLiteral("13800000005"));
        m_book->rebuildContactTree();

        select(top);
        tree().sendMessage();
        QCOMPARE(numbersSent(),
            (QStringList { QStringLiteral("13800000001"), QStringLiteral("13800000002"), QStringLiteral("13800000003"),
                QStringLiteral("13800000004"), QStringLiteral("13800000005") }));
        // Each recipient row carries the contact's name along with its number.
        QCOMPARE(m_editor.opened.first().first().name, QStringLiteral("甲"));

        // Nobody with a number: a word, and no editor.
        const qint64 empty = directory(QStringLiteral("空"));
        // A number of only blanks counts as no number.
        const qint64 noNumber = contact(QStringLiteral("无号"), empty, QStringLiteral("  "));
        m_book->rebuildContactTree();
        m_editor.opened.clear();
        select(empty);
        tree().sendMessage();
        // An empty directory and a single contact without a number give two different messages.
        QCOMPARE(prompt().lastText(), ContactTree::NoMobileNumbers);
        select(noNumber);
        tree().sendMessage();
        QCOMPARE(prompt().lastText(), ContactTree::InvalidMobileNumber);
        QVERIFY(m_editor.opened.isEmpty());

        // Without the right nothing is gathered.
        m_f->session.rights[int(Right::Send_Snote_OR)] = false;
        select(top);
        tree().sendMessage();
        QCOMPARE(prompt().lastText(), QString::fromUtf8(OperatorRights::RefusedText));
        QVERIFY(m_editor.opened.isEmpty());
    }

    // A directory that still holds a subdirectory is refused outright with an error, before any
    // question is asked; once the subdirectory is gone, deleting it removes its contacts as well.
    void directoryWithASubdirectoryIsNotDeleted()
    {
        const qint64 dir = directory(QStringLiteral("客户"));
        const qint64 person = contact(QStringLiteral("甲"), dir, QStringLiteral("13800000001"));
        const qint64 sub = directory(QStringLiteral("后加"), dir);
        m_book->rebuildContactTree();

        // Any question would be answered yes, so asked() being false proves the refusal came
        // before a confirmation.
        prompt().defaultAnswer = true;
        select(dir);
        tree().remove();
        QCOMPARE(prompt().lastText(), ContactTables::LowestFirstMessage);
        QCOMPARE(prompt().lastIcon(), Prompt::Icon::Error);
        QVERIFY(!prompt().asked());
        QVERIFY(tree().node(dir) && tree().node(person));
        QVERIFY(!m_tables->row(person).isEmpty());

        select(sub);
        tree().remove();
        QVERIFY(!tree().node(sub));
        select(dir);
        tree().remove();
        QCOMPARE(prompt().lastText(), QStringLiteral("你确定要删除该目录以及该目录下的所有联系人吗？"));
        QVERIFY(!tree().node(dir));
        QVERIFY(m_tables->row(dir).isEmpty());
        QVERIFY(m_tables->row(person).isEmpty());
    }

    void contactIsDeletedOnYes()
    {
        const qint64 person = contact(QStringLiteral("甲"), ContactTables::RootId);
        m_book->rebuildContactTree();
        select(person);
        // The first answer declines and the node stays; the second accepts and removes both the
        // node and the row.
        prompt().answers = { false, true };
        tree().remove();
        QVERIFY(tree().node(person));
        tree().remove();
        QCOMPARE(prompt().lastText(), QStringLiteral("你确定要删除该联系人吗？"));
        QVERIFY(!tree().node(person));
        QVERIFY(m_tables->row(person).isEmpty());
    }

    // With a contact selected, a new directory is added to that contact's directory, here the
    // root, so the new node is top level.
    void addingADirectoryUnderARootContactMakesATopLevelOne()
    {
        const qint64 dir = directory(QStringLiteral("客户"));
        const qint64 atRoot = contact(QStringLiteral("根下"), ContactTables::RootId);
        m_book->rebuildContactTree();
        select(atRoot);
        m_dialogAction = [](QDialog &dialog) {
            auto &names = static_cast<FrmSortlist &>(dialog);
            QCOMPARE(names.windowTitle(), QStringLiteral("添加联系人目录"));
            // A contact was chosen: its directory is quoted as ‘…’.
            QCOMPARE(names.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
                QStringLiteral("注意：你将会在‘%1’目录下添加这个子目录！").arg(Frm_Link_info::RootName));
            // The padded name is stored trimmed, as the later text comparison shows.
            names.findChild<QLineEdit *>(QStringLiteral("UINT"))->setText(QStringLiteral("  新目录  "));
            names.confirm();
        };
        tree().addDirectory();
        // The runner is called exactly once for the single name dialog.
        QCOMPARE(m_dialogs, 1);
        QTreeWidgetItem *added = m_treeWidget->currentItem();
        QVERIFY(added);
        QCOMPARE(added->text(0), QStringLiteral("新目录"));
        QVERIFY(!added->parent());
        QCOMPARE(added->data(0, ContactTree::KindRole).toInt(), int(ContactTree::NodeKind::Directory));
        // Reads the new row's id back from the node's key to check its stored parent and owner.
        const qint64 id = ContactTables::idOfKey(added->data(0, ContactTree::KeyRole).toString());
        QCOMPARE(m_tables->row(id).value(QStringLiteral("UNIT_Relative")).toLongLong(), ContactTables::RootId);
        QCOMPARE(m_tables->row(id).value(QStringLiteral("User_ID")).toLongLong(), Me);

        // Renaming through 打开 stores the trimmed name and shows it.
        select(dir);
        // 打开 on a directory shows the same name dialog, prefilled with the current name.
        m_dialogAction = [](QDialog &dialog) {
            auto &names = static_cast<FrmSortlist &>(dialog);
            QCOMPARE(names.name(), QStringLiteral("客户"));
            names.findChild<QLineEdit *>(QStringLiteral("UINT"))->setText(QStringLiteral(" 大客户 "));
            names.confirm();
        };
        tree().open();
        QCOMPARE(tree().node(dir)->text(0), QStringLiteral("大客户"));
    }

    // Opening a contact at the root presets the root as its directory and shows it as 联系人（根目录）.
    void contactAtTheRootOpensWithTheRootAsItsDirectory()
    {
        const qint64 atRoot = contact(QStringLiteral("根下"), ContactTables::RootId);
        m_book->rebuildContactTree();
        select(atRoot);
        // Starts at -1 so a dialog that is never shown fails the comparison against RootId.
        qint64 shownDirectory = -1;
        QString shownText;
        m_dialogAction = [&](QDialog &dialog) {
            auto &editor = static_cast<Frm_Link_info &>(dialog);
            shownDirectory = editor.directoryId();
            shownText = editor.findChild<QLineEdit *>(QStringLiteral("Link_List"))->text();
        };
        tree().open();
        QCOMPARE(shownDirectory, ContactTables::RootId);
        QCOMPARE(shownText, QStringLiteral("联系人（根目录）"));

        // Adding a contact while it is selected presets the root too; the saved contact shows up.
        m_dialogAction = [&](QDialog &dialog) {
            auto &editor = static_cast<Frm_Link_info &>(dialog);
            shownDirectory = editor.directoryId();
            editor.findChild<QLineEdit *>(QStringLiteral("Link_men"))->setText(QStringLiteral("新人"));
            editor.save();
        };
        shownDirectory = -1;
        // The saved contact becomes the current item, at top level because its directory is the
        // root.
        tree().addContact();
        QCOMPARE(shownDirectory, ContactTables::RootId);
        QVERIFY(m_treeWidget->currentItem());
        QCOMPARE(m_treeWidget->currentItem()->text(0), QStringLiteral("新人"));
        QVERIFY(!m_treeWidget->currentItem()->parent());
    }
    // A book too large to build at once: read away from the window, its nodes made a batch per
    // turn of the event loop, and shown complete and in order with what was open and selected.
    void largeTreeIsBuiltWhileTheWindowKeepsAnswering()
    {
        // Twenty thousand contacts are spread in turn: i % 3 == 0 goes to 客户, 1 to 供应商, 2 to the
        // root, so 0, 3, 6… land in the first directory.
        const int contacts = 20000;
        const qint64 first = directory(QStringLiteral("客户"));
        const qint64 second = directory(QStringLiteral("供应商"));
        const qint64 hidden = contact(QStringLiteral("别人的"), first, QString(), Other);
        QList<qint64> inFirst;
        QList<qint64> inSecond;
        QList<qint64> atRoot;
        // All inserts go into one transaction, committed before any rebuild reads the table.
        QVERIFY(m_f->db.transaction());
        for (int i = 0; i < contacts; ++i) {
            const qint64 dir = i % 3 == 0 ? first : i % 3 == 1 ? second : ContactTables::RootId;
            const qint64 id = contact(QStringLiteral("人%1").arg(i), dir);
            (dir == first ? inFirst : dir == second ? inSecond : atRoot).append(id);
        }
        QVERIFY(m_f->db.commit());
        // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop turning while it polls, which the batched
        // build needs to make progress; it allows up to 60 seconds.
        const auto waitForTree = [this] { QTRY_VERIFY_WITH_TIMEOUT(!tree().isRebuilding(), 60000); };

        QSignalSpy rebuilt(&tree(), &ContactTree::rebuilt);
        m_book->rebuildContactTree();
        // Still rebuilding right after the call, so the rebuild returns before the tree is
        // complete.
        QVERIFY(tree().isRebuilding());
        waitForTree();
        QCOMPARE(rebuilt.count(), 1);
        tree().node(second)->setExpanded(true);
        select(inFirst.at(7));

        // A rebuild asked for while one runs supersedes it: one tree, with what came meanwhile.
        int ticksWhileBuilding = 0;
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (tree().isRebuilding())
                ++ticksWhileBuilding;
        });
        ticker.start();
        rebuilt.clear();
        // The second request, made after a contact was added, supersedes the first: a single
        // rebuilt signal follows, and the late contact is in the result.
        m_book->rebuildContactTree();
        const qint64 late = contact(QStringLiteral("后来的"), second);
        m_book->rebuildContactTree();
        waitForTree();
        QVERIFY(ticksWhileBuilding > 0);
        QCOMPARE(rebuilt.count(), 1);
        inSecond.append(late);

        // Maps each child's key back to an id, in child order.
        const auto childIds = [](QTreeWidgetItem *parent) {
            QList<qint64> ids;
            for (int i = 0; i < parent->childCount(); ++i)
                ids << ContactTables::idOfKey(parent->child(i)->data(0, ContactTree::KeyRole).toString());
            return ids;
        };
        // Expected top level: the two directories in creation order, then the root contacts in
        // insertion order.
        QList<qint64> topLevel { first, second };
        topLevel += atRoot;
        QCOMPARE(childIds(m_treeWidget->invisibleRootItem()), topLevel);
        QCOMPARE(childIds(tree().node(first)), inFirst);
        QCOMPARE(childIds(tree().node(second)), inSecond);
        QVERIFY(!tree().node(hidden));
        QCOMPARE(tree().node(late)->text(0), QStringLiteral("后来的"));
        QCOMPARE(tree().node(late)->data(0, ContactTree::KindRole).toInt(), int(ContactTree::NodeKind::Contact));
        QVERIFY(tree().node(second)->isExpanded());
        // 客户 was never expanded, so it must not come back expanded.
        QVERIFY(!tree().node(first)->isExpanded());
        QCOMPARE(m_treeWidget->currentItem(), tree().node(inFirst.at(7)));

        // A contact added from the tree is selected once the rebuild its save started shows it.
        select(second);
        m_dialogAction = [](QDialog &dialog) {
            auto &editor = static_cast<Frm_Link_info &>(dialog);
            editor.findChild<QLineEdit *>(QStringLiteral("Link_men"))->setText(QStringLiteral("新人"));
            editor.save();
        };
        tree().addContact();
        // The save starts a rebuild, and the new contact is selected only once that rebuild has
        // finished.
        waitForTree();
        QVERIFY(m_treeWidget->currentItem());
        QCOMPARE(m_treeWidget->currentItem()->text(0), QStringLiteral("新人"));
        QCOMPARE(m_treeWidget->currentItem()->parent(), tree().node(second));
    }
};

// QTEST_MAIN creates the application object that the widgets and dialogs need.
QTEST_MAIN(TestContactTree)
#include "tst_contacttree.moc"
