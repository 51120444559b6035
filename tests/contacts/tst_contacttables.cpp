/*
 * Unit tests for ContactTables, the layer over the Linker_Info table, where one table holds both
 * directories and contacts: UNIT_list tells the two kinds apart, UNIT_Relative points at the
 * parent directory and Personally marks a contact as shared (0) or private to one operator. Each
 * test starts from a fresh TestDataFolder database made in init() and builds its rows through the
 * contact() and directory() helpers, or by hand-written SQL when a damaged or unusual table is
 * needed. The tests cover key parsing, visibility rules, tree order, directory deletion, moves,
 * birthday matching, recipient walks, column checks and categories.
 */
#include "TestDataFolder.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/cHztoSM.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using Outcome = ContactTables::DirectoryDeleteOutcome;

namespace {

// Operator IDs as stored in Personally and User_ID. Tests act as Me, and contacts owned by Other
// are the ones Me must not see.
constexpr qint64 Me = 2;
constexpr qint64 Other = 3;

// Collects only the IDs so that whole result lists can be compared with QCOMPARE.
QList<qint64> idsOf(const QList<ContactTables::ContactNode> &nodes)
{
    QList<qint64> ids;
    for (const auto &n : nodes)
        ids << n.id;
    return ids;
}

} // namespace

class TestContactTables : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ContactTables> m_tables;

    ContactTables &tables() { return *m_tables; }

    // Adds one contact through the public API and aborts the whole run on failure, because every
    // later assertion in a test depends on the fixture rows existing. Personally is 0 for a shared
    // contact or an operator ID for a private one.
    qint64 contact(const QString &name, qint64 directory, qint64 personally, const QString &tel = QString())
    {
        const qint64 id = tables().addContact({ { QStringLiteral("Link_men"), name },
            { QStringLiteral("Link_View"), name }, { QStringLiteral("UNIT_Relative"), directory },
            { QStringLiteral("Personally"), personally }, { QStringLiteral("Link_Tel"), tel } });
        if (id <= 0)
            qFatal("cannot add contact: %s", qPrintable(tables().lastError()));
        return id;
    }

    // Directories are always created on behalf of Me, and the tests expect that operator to be
    // written to User_ID. A result of 0 or less means refused.
    qint64 directory(const QString &name, qint64 parent = ContactTables::RootId)
    {
        const qint64 id = tables().addDirectory(parent, name, Me);
        if (id <= 0)
            qFatal("cannot add directory: %s", qPrintable(tables().lastError()));
        return id;
    }

    // row() returns an empty map for a missing ID, so this helper also serves to check that a
    // delete took effect.
    bool exists(qint64 id) { return !tables().row(id).isEmpty(); }

private slots:
    // Each test function gets its own database folder, so no rows carry over from one test to the
    // next.
    void init()
    {
        m_folder = std::make_unique<TestDataFolder>();
        QSqlDatabase db = m_folder->openDatabase();
        QVERIFY(db.isOpen());
        m_tables = std::make_unique<ContactTables>(db);
    }

    // The tables object was built on the folder's database, so it is released before the folder
    // that owns that database.
    void cleanup()
    {
        m_tables.reset();
        m_folder.reset();
    }

    // Keys are "ID" followed by decimal digits. Anything else, including a sign, a different
    // prefix or an empty string, must give -1.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("id");
        QTest::newRow("contact") << QStringLiteral("ID7") << qint64(7);
        QTest::newRow("row 57") << QStringLiteral("ID57") << qint64(57);
        QTest::newRow("root") << QStringLiteral("ID0") << qint64(0);
        QTest::newRow("device key") << QStringLiteral("M3") << qint64(-1);
        QTest::newRow("no digits") << QStringLiteral("ID") << qint64(-1);
        QTest::newRow("not a number") << QStringLiteral("IDx") << qint64(-1);
        QTest::newRow("sign") << QStringLiteral("ID-4") << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(qint64, id);
        QCOMPARE(ContactTables::idOfKey(key), id);
        // The reverse mapping is checked only for valid keys: for example keyOf(57) must give back
        // exactly "ID57".
        if (id >= 0)
            QCOMPARE(ContactTables::keyOf(id), key);
    }

    // Private contacts are hidden from other operators but still found by number.
    void visibilityAndNumberLookups()
    {
        // The contact without a number is there to show that ownerOfNumber(QString()) does not
        // match a row whose Link_Tel is empty.
        const qint64 dir = directory(QStringLiteral("客户"));
        const qint64 shared = contact(QStringLiteral("张三"), dir, 0, QStringLiteral("13800000001"));
        const qint64 mine = contact(QStringLiteral("李四"), ContactTables::RootId, Me, QStringLiteral("13800000002"));
        const qint64 others = contact(QStringLiteral("王五"), dir, Other, QStringLiteral("13800000003"));
        // The other operator's contact was added first. It must still be reported as the owner of
        // the shared number, even though Me cannot see it in the list, because number lookups
        // ignore visibility.
        contact(QStringLiteral("王五二"), dir, 0, QStringLiteral("13800000003")); // same number, added later
        contact(QStringLiteral("无号码"), dir, 0);

        const QList<qint64> seenByMe = idsOf(tables().visibleContacts(Me));
        QVERIFY(seenByMe.contains(shared));
        QVERIFY(seenByMe.contains(mine));
        QVERIFY(!seenByMe.contains(others));
        QVERIFY(!idsOf(tables().visibleContacts(Other)).contains(mine));
        QVERIFY(idsOf(tables().visibleContacts(Other)).contains(others));
        // isVisibleTo takes the Personally value first and the operator second: shared (0) and own
        // rows are visible, while another operator's rows are not.
        QVERIFY(ContactTables::isVisibleTo(0, Me) && ContactTables::isVisibleTo(Me, Me));
        QVERIFY(!ContactTables::isVisibleTo(Other, Me));

        const auto owner = tables().ownerOfNumber(QStringLiteral("13800000003"));
        QVERIFY(owner.has_value());
        QCOMPARE(owner->id, others);
        QCOMPARE(owner->name, QStringLiteral("王五"));
        QCOMPARE(tables().nameOfNumber(QStringLiteral("13800000002")), QStringLiteral("李四"));
        // A leading space makes the lookup fail, so no trimming is applied to the number being
        // looked up.
        QCOMPARE(tables().nameOfNumber(QStringLiteral(" 13800000002")), QString()); // exact match only
        QCOMPARE(tables().nameOfNumber(QStringLiteral("1380000000%")), QString()); // no pattern
        QVERIFY(!tables().ownerOfNumber(QString()).has_value()); // not the contact without a number
    }

    void directoryTreePutsParentsFirstAndSkipsOrphans()
    {
        const qint64 a = directory(QStringLiteral("A"));
        const qint64 b = directory(QStringLiteral("B"), a);
        const qint64 c = directory(QStringLiteral("C"), b);
        const qint64 d = directory(QStringLiteral("D"));
        // Raw SQL is used here because the API refuses to add directories whose parent is missing
        // or whose ID order runs against the tree.
        QSqlQuery q(tables().database());
        // An orphan with a child, and a chain whose IDs run against the creation order (made by hand).
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Linker_Info (ID, UNIT_list, UNIT_Relative, Link_men) VALUES"
                                      " (100, 1, 999, 'orphan'), (101, 1, 100, 'below orphan'),"
                                      " (50, 1, 60, 'x'), (60, 1, 70, 'y'), (70, 1, 0, 'z')")));
        contact(QStringLiteral("not a directory"), a, 0);

        QList<qint64> order;
        for (const auto &dir : tables().directoryTree())
            order << dir.id;
        // The top-level directories come first (a, d, 70). After them, each remaining directory
        // follows its parent. 100 and 101 never appear, because their chain ends at the missing
        // 999. The contact row is not listed either.
        QCOMPARE(order, (QList<qint64> { a, d, 70, b, c, 60, 50 }));
        // Index 3 is B, and its entry must carry the parent ID as well as the name.
        QCOMPARE(tables().directoryTree().at(3).parentId, a);
        QCOMPARE(tables().directoryTree().at(3).name, QStringLiteral("B"));
    }

    void directoryWithSubdirectoryIsRefusedUntilItIsGone()
    {
        const qint64 parent = directory(QStringLiteral("上级"));
        const qint64 child = directory(QStringLiteral("下级"), parent);
        const qint64 inParent = contact(QStringLiteral("甲"), parent, 0);

        // checkDirectoryDelete is the dry run of deleteDirectory and must report the same outcome
        // without changing anything.
        QCOMPARE(tables().checkDirectoryDelete(parent), Outcome::RefusedHasSubdirectory);
        QCOMPARE(tables().deleteDirectory(parent, Me).outcome, Outcome::RefusedHasSubdirectory);
        QVERIFY(exists(parent) && exists(inParent));

        // Once the only subdirectory has been removed, the same parent becomes deletable, and
        // deleting it also removes the contact it held.
        QCOMPARE(tables().deleteDirectory(child, Me).outcome, Outcome::DeletedDirectory);
        QCOMPARE(tables().checkDirectoryDelete(parent), Outcome::Deletable);
        QCOMPARE(tables().deleteDirectory(parent, Me).outcome, Outcome::DeletedDirectory);
        QVERIFY(!exists(parent) && !exists(inParent));
    }

    void rootAndNonDirectoriesAreNotDeleted()
    {
        const qint64 person = contact(QStringLiteral("乙"), ContactTables::RootId, 0);
        // The root has ID RootId and no row of its own. Asking to delete it gets a distinct
        // refusal, whereas a contact ID or a missing ID both count as NotFound.
        QCOMPARE(tables().deleteDirectory(ContactTables::RootId, Me).outcome, Outcome::RefusedRoot);
        QCOMPARE(tables().deleteDirectory(person, Me).outcome, Outcome::NotFound);
        QCOMPARE(tables().deleteDirectory(9999, Me).outcome, Outcome::NotFound);
        QVERIFY(exists(person));
        // renameDirectory returns false for anything that is not a real directory row, the root
        // included.
        QVERIFY(!tables().renameDirectory(ContactTables::RootId, QStringLiteral("根")));
        QVERIFY(!tables().renameDirectory(person, QStringLiteral("目录")));
    }

    void directoryWithoutHiddenContactsGoesWithItsContacts()
    {
        const qint64 dir = directory(QStringLiteral("同事"));
        const qint64 shared = contact(QStringLiteral("甲"), dir, 0);
        const qint64 mine = contact(QStringLiteral("乙"), dir, Me);
        const qint64 elsewhere = contact(QStringLiteral("丙"), ContactTables::RootId, 0);

        // The hidden count is taken per operator. With no hidden contacts, one call deletes the
        // directory together with every contact in it, Me's private one included.
        QCOMPARE(tables().hiddenContactCount(dir, Me), 0);
        const auto result = tables().deleteDirectory(dir, Me);
        QCOMPARE(result.outcome, Outcome::DeletedDirectory);
        // deletedContacts lists the removed contact IDs in the order they were added, and it does
        // not include the directory itself.
        QCOMPARE(result.deletedContacts, (QList<qint64> { shared, mine }));
        QVERIFY(!exists(dir) && !exists(shared) && !exists(mine));
        QVERIFY(exists(elsewhere));
    }

    void directoryWithHiddenContactsKeepsThemAfterConfirmation()
    {
        const qint64 dir = directory(QStringLiteral("共享"));
        const qint64 visible = contact(QStringLiteral("甲"), dir, 0);
        const qint64 hidden = contact(QStringLiteral("乙"), dir, Other);

        // The same directory counts one hidden contact for Me but none for Other, because the
        // hidden one belongs to Other.
        QCOMPARE(tables().hiddenContactCount(dir, Me), 1);
        QCOMPARE(tables().hiddenContactCount(dir, Other), 0);
        const auto asked = tables().deleteDirectory(dir, Me);
        QCOMPARE(asked.outcome, Outcome::NeedsSharedConfirmation);
        QCOMPARE(asked.hiddenContacts, 1);
        QVERIFY(asked.deletedContacts.isEmpty());
        QVERIFY(exists(visible)); // nothing happens before the operator agrees

        // The third argument confirms the shared delete: only the contacts Me can see go, and the
        // directory stays because a hidden contact still lives in it.
        const auto done = tables().deleteDirectory(dir, Me, true);
        QCOMPARE(done.outcome, Outcome::DeletedVisibleContacts);
        QCOMPARE(done.deletedContacts, QList<qint64> { visible });
        QVERIFY(!exists(visible));
        QVERIFY(exists(dir) && exists(hidden));
    }

    void contactIsDeletedOnlyWhenVisible()
    {
        const qint64 dir = directory(QStringLiteral("目录"));
        const qint64 others = contact(QStringLiteral("甲"), dir, Other);
        const qint64 mine = contact(QStringLiteral("乙"), dir, Me);
        // deleteContact reports false and leaves the row in place when the contact is private to
        // another operator.
        QVERIFY(!tables().deleteContact(others, Me));
        QVERIFY(exists(others));
        QVERIFY(tables().deleteContact(mine, Me));
        QVERIFY(!exists(mine));
        QVERIFY(!tables().deleteContact(dir, Me)); // a directory is no contact
        QVERIFY(exists(dir));
    }

    void birthdaysMatchMonthAndDay()
    {
        // Rows are inserted with raw SQL so that Birthday can hold the free-form text found in
        // existing data, not only what the API writes. The row named "private" belongs to Other,
        // and kind switches the row to a directory.
        const auto add = [this](const QString &name, const QVariant &birthday, int kind = ContactTables::ContactRow) {
            QSqlQuery q(tables().database());
            q.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, Link_men, Birthday, Link_Tel, Personally)"
                                     " VALUES (?, ?, ?, '139', ?)"));
            q.addBindValue(kind);
            q.addBindValue(name);
            q.addBindValue(birthday);
            q.addBindValue(name == QLatin1String("private") ? Other : 0);
            QVERIFY(q.exec());
        };
        add(QStringLiteral("iso"), QStringLiteral("1980-05-03"));
        add(QStringLiteral("short"), QStringLiteral("1975-5-3"));
        add(QStringLiteral("with time"), QStringLiteral("1990-05-03 00:00:00"));
        add(QStringLiteral("slashes"), QStringLiteral("1991/5/3"));
        // birthdaysOn takes no operator, so another operator's private contact must still be
        // listed.
        add(QStringLiteral("private"), QStringLiteral("2000-05-03"));
        add(QStringLiteral("13 May"), QStringLiteral("1980-05-13"));
        add(QStringLiteral("5 March"), QStringLiteral("1980-03-05"));
        // 1975-5-30 checks that month 5 and day 3 are not matched as a prefix of day 30. In the
        // same way, "5-03" has no year and must not be matched.
        add(QStringLiteral("30 May"), QStringLiteral("1975-5-30"));
        add(QStringLiteral("not a date"), QStringLiteral("5-03"));
        add(QStringLiteral("none"), QVariant(QMetaType(QMetaType::QString)));
        add(QStringLiteral("directory"), QStringLiteral("1980-05-03"), ContactTables::DirectoryRow);
        // Written through the table API from a date.
        tables().addContact({ { QStringLiteral("Link_men"), QStringLiteral("api") },
            { QStringLiteral("Birthday"), QDate(1988, 5, 3) } });

        QStringList names;
        // Results are expected in insertion order, and each entry carries the parsed date, whose
        // month and day are checked.
        for (const auto &b : tables().birthdaysOn(QDate(2024, 5, 3))) {
            names << b.name;
            QCOMPARE(b.birthday.month(), 5);
            QCOMPARE(b.birthday.day(), 3);
        }
        QCOMPARE(names,
            (QStringList { QStringLiteral("iso"), QStringLiteral("short"), QStringLiteral("with time"),
                QStringLiteral("slashes"), QStringLiteral("private"), QStringLiteral("api") }));
        // On 5 March only the row stored as 1980-03-05 matches, which shows that month and day are
        // not confused with each other.
        QCOMPARE(tables().birthdaysOn(QDate(2024, 3, 5)).size(), 1);
        QVERIFY(tables().birthdaysOn(QDate(2024, 12, 25)).isEmpty());
    }

    void valuesAreStoredExactlyAsTyped()
    {
        // Leading and trailing spaces are trimmed from directory names, while the inner quote is
        // stored as typed.
        const qint64 dir = directory(QStringLiteral("  O'Neil 的客户  "));
        QCOMPARE(tables().row(dir).value(QStringLiteral("Link_men")).toString(), QStringLiteral("O'Neil 的客户"));
        QCOMPARE(tables().row(dir).value(QStringLiteral("User_ID")).toLongLong(), Me);
        // Text written in SQL syntax goes in as an ordinary name: rename trims it in the same way,
        // and the table is still there for the read that follows.
        QVERIFY(tables().renameDirectory(dir, QStringLiteral(" x'); DROP TABLE Linker_Info; -- ")));
        QCOMPARE(tables().row(dir).value(QStringLiteral("Link_men")).toString(),
            QStringLiteral("x'); DROP TABLE Linker_Info; --"));

        // A CRLF line break, both quote kinds, and % and _ must come back byte for byte.
        const QString remark = QStringLiteral("第一行\r\n'quoted' \"double\" %_");
        const qint64 id = tables().addContact(
            { { QStringLiteral("Link_men"), QStringLiteral("D'Arcy") }, { QStringLiteral("Remark"), remark },
                { QStringLiteral("Birthday"), QDate(1980, 5, 3) }, { QStringLiteral("UNIT_Relative"), dir } });
        QVERIFY(id > 0);
        const QVariantMap row = tables().row(id);
        QCOMPARE(row.value(QStringLiteral("Link_men")).toString(), QStringLiteral("D'Arcy"));
        QCOMPARE(row.value(QStringLiteral("Remark")).toString(), remark);
        // A QDate is written as yyyy-MM-dd text, and columns that were not given take their
        // defaults: a contact row, shared, Sex Male.
        QCOMPARE(row.value(QStringLiteral("Birthday")).toString(), QStringLiteral("1980-05-03"));
        QCOMPARE(row.value(QStringLiteral("UNIT_list")).toInt(), int(ContactTables::ContactRow));
        QCOMPARE(row.value(QStringLiteral("Personally")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("Sex")).toInt(), int(ContactTables::Male));
    }

    void writesRefuseBadColumnsAndMissingDirectories_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        // Each row gives one field set that both addContact and updateContact must refuse as a
        // whole: a column outside the schema, a column name holding SQL, or the protected ID and
        // UNIT_list. A UNIT_Relative pointing at a missing row is refused in the same way.
        QTest::newRow("unknown column") << QVariantMap { { QStringLiteral("Bogus"), 1 } };
        QTest::newRow("column name with SQL") << QVariantMap { { QStringLiteral("Link_men) VALUES (1); --"), 1 } };
        QTest::newRow("identifier") << QVariantMap { { QStringLiteral("ID"), 5 } };
        QTest::newRow("row kind") << QVariantMap { { QStringLiteral("UNIT_list"), 1 } };
        QTest::newRow("missing directory") << QVariantMap { { QStringLiteral("UNIT_Relative"), 4242 } };
    }

    void writesRefuseBadColumnsAndMissingDirectories()
    {
        QFETCH(QVariantMap, fields);
        const qint64 person = contact(QStringLiteral("甲"), ContactTables::RootId, 0);
        // addContact signals refusal by returning 0.
        QCOMPARE(tables().addContact(fields), qint64(0));
        QVERIFY(!tables().updateContact(person, fields));
        QSqlQuery q(tables().database());
        QVERIFY(
            q.exec(QStringLiteral("SELECT count(*), max(UNIT_Relative), max(UNIT_list) FROM Linker_Info")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 0);
        // addDirectory refuses a missing parent, a contact used as parent, and a name that is
        // blank after trimming.
        QCOMPARE(tables().addDirectory(4242, QStringLiteral("无上级"), Me), qint64(0));
        QCOMPARE(tables().addDirectory(person, QStringLiteral("联系人下"), Me), qint64(0));
        QCOMPARE(tables().addDirectory(ContactTables::RootId, QStringLiteral("   "), Me), qint64(0));
    }

    void contactMovesAndInitials()
    {
        const qint64 dir = directory(QStringLiteral("客户"));
        const qint64 person = contact(QStringLiteral("甲"), ContactTables::RootId, 0);
        // Changing UNIT_Relative through updateContact is how a contact moves to another
        // directory.
        QVERIFY(tables().updateContact(person, { { QStringLiteral("UNIT_Relative"), dir } }));
        QCOMPARE(tables().row(person).value(QStringLiteral("UNIT_Relative")).toLongLong(), dir);
        // updateContact refuses directory rows, so a directory's name can only change through
        // renameDirectory.
        QVERIFY(!tables().updateContact(dir, { { QStringLiteral("Link_men"), QStringLiteral("改") } }));
        QCOMPARE(tables().row(dir).value(QStringLiteral("Link_men")).toString(), QStringLiteral("客户"));

        cHztoSM pinyin;
        QVERIFY(
            pinyin.LoadLibFile(QDir(qEnvironmentVariable("SMS_SOURCE_DIR")).filePath(QStringLiteral("data/SMb.dll"))));
        QVariantMap fields { { QStringLiteral("Link_men"), QStringLiteral("张三") },
            { QStringLiteral("Yehu_Unit"), QStringLiteral("Acme公司") },
            { QStringLiteral("Yehu_Duty"), QStringLiteral("经理") } };
        // fillInitials adds a _PY entry only for source columns present in the map. Chinese
        // characters become capital initials and Latin letters pass through unchanged, so "Acme公司"
        // gives "AcmeGS".
        ContactTables::fillInitials(fields, pinyin);
        QCOMPARE(fields.value(QStringLiteral("Link_men_PY")).toString(), QStringLiteral("ZS"));
        QCOMPARE(fields.value(QStringLiteral("Yehu_Unit_PY")).toString(), QStringLiteral("AcmeGS"));
        QVERIFY(!fields.contains(QStringLiteral("Yehu_Duty_PY"))); // the duty has no initials column
        QVERIFY(!fields.contains(QStringLiteral("Adress_City_PY")));
        // The _PY columns produced by fillInitials are accepted by updateContact as ordinary
        // columns.
        QVERIFY(tables().updateContact(person, fields));
        QCOMPARE(tables().row(person).value(QStringLiteral("Link_men_PY")).toString(), QStringLiteral("ZS"));
    }

    void movesOnlyWhatTheOperatorSeesIntoAnExistingDirectory()
    {
        const qint64 from = directory(QStringLiteral("旧"));
        const qint64 to = directory(QStringLiteral("新"));
        const qint64 a = contact(QStringLiteral("甲"), from, 0);
        const qint64 b = contact(QStringLiteral("乙"), from, Me);
        const qint64 c = contact(QStringLiteral("丙"), from, 0);
        const qint64 hidden = contact(QStringLiteral("丁"), from, Other);

        // Another operator's contact, a directory and a missing row stay; a repeated ID moves once.
        QCOMPARE(tables().moveContacts({ a, hidden, b, to, 9999, c, a }, ContactTables::RootId, Me),
            (QList<qint64> { a, b, c }));
        for (const qint64 id : { a, b, c })
            QCOMPARE(tables().row(id).value(QStringLiteral("UNIT_Relative")).toLongLong(), ContactTables::RootId);
        QCOMPARE(tables().row(hidden).value(QStringLiteral("UNIT_Relative")).toLongLong(), from);
        QCOMPARE(tables().row(to).value(QStringLiteral("UNIT_Relative")).toLongLong(), ContactTables::RootId);

        // A target that is no directory moves nothing.
        QVERIFY(tables().moveContacts({ a }, c, Me).isEmpty());
        QVERIFY(tables().moveContacts({ a }, 4242, Me).isEmpty());
        QCOMPARE(tables().row(a).value(QStringLiteral("UNIT_Relative")).toLongLong(), ContactTables::RootId);
        QCOMPARE(tables().moveContacts({ a }, to, Me), QList<qint64> { a });
    }

    void directoryRecipientsWalkEveryLevelDepthFirst_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("three levels") << 3;
        QTest::newRow("seven levels") << 7;
    }

    // Each level holds a contact, then the next level's directory, then a second contact: depth
    // first means a level's second contact comes after everything below it.
    void directoryRecipientsWalkEveryLevelDepthFirst()
    {
        QFETCH(int, levels);
        const qint64 top = directory(QStringLiteral("L0"));
        qint64 parent = top;
        QList<qint64> firsts;
        QList<qint64> seconds;
        for (int level = 0; level < levels; ++level) {
            // Numbers are kept distinct per level, and between a- and b-contacts, so that the
            // duplicate-number filter cannot drop any of them. For example, level 2 gives
            // 13800000002 and 13900000002.
            firsts << contact(QStringLiteral("a%1").arg(level), parent, 0,
                QStringLiteral("1380000%1").arg(level, 4, 10, QLatin1Char('0')));
            // The last level gets no subdirectory, so the walk ends there.
            const qint64 below = level + 1 < levels ? directory(QStringLiteral("L%1").arg(level + 1), parent) : 0;
            seconds << contact(QStringLiteral("b%1").arg(level), parent, 0,
                QStringLiteral("1390000%1").arg(level, 4, 10, QLatin1Char('0')));
            if (below)
                parent = below;
        }
        // With three levels the expected order is a0, a1, a2, b2, b1, b0: all firsts going down,
        // then the seconds on the way back up.
        QList<qint64> expected;
        for (int level = 0; level < levels; ++level)
            expected << firsts.at(level);
        for (int level = levels - 1; level >= 0; --level)
            expected << seconds.at(level);

        QList<qint64> got;
        for (const auto &r : tables().directoryRecipients(top, Me))
            got << r.id;
        QCOMPARE(got, expected);
    }

    void directoryRecipientsSkipHiddenBlankAndRepeatedNumbers()
    {
        const qint64 top = directory(QStringLiteral("客户"));
        // The spaces around the number must be trimmed in the result. The blank-number contact and
        // Other's private contact are skipped for Me.
        const qint64 first = contact(QStringLiteral("甲"), top, 0, QStringLiteral(" 13800000001 "));
        contact(QStringLiteral("无号"), top, 0, QStringLiteral("   "));
        contact(QStringLiteral("别人的"), top, Other, QStringLiteral("13800000002"));
        const qint64 sub = directory(QStringLiteral("分部"), top);
        const qint64 mine = contact(QStringLiteral("我的"), sub, Me, QStringLiteral("13800000003"));
        // This contact repeats the first contact's number and sits deeper in the walk, so only the
        // first one found is kept.
        contact(QStringLiteral("同号"), sub, 0, QStringLiteral("13800000001"));

        const QList<ContactTables::NumberOwner> got = tables().directoryRecipients(top, Me);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).id, first);
        QCOMPARE(got.at(0).number, QStringLiteral("13800000001"));
        QCOMPARE(got.at(0).name, QStringLiteral("甲"));
        QCOMPARE(got.at(1).id, mine);
        // Another operator gets the shared one, which now has the number to itself.
        QCOMPARE(tables().directoryRecipients(sub, Other).size(), 1);
        // A freshly made empty directory yields no recipients.
        QCOMPARE(tables().directoryRecipients(directory(QStringLiteral("空")), Me).size(), 0);

        // A damaged table whose directories point at each other is still walked to the end.
        QSqlQuery loop(tables().database());
        // The top directory is made a child of its own subdirectory, which closes a cycle. The
        // walk must still stop and find the same two recipients.
        QVERIFY(loop.exec(QStringLiteral("UPDATE Linker_Info SET UNIT_Relative = %1 WHERE ID = %2").arg(sub).arg(top)));
        QCOMPARE(tables().directoryRecipients(top, Me).size(), 2);
    }

    void birthdayIsNullUnlessADateIsGiven()
    {
        // An invalid QDate is stored as SQL NULL and not as empty text, and setting an invalid
        // QDate on update clears the date again.
        const qint64 id = tables().addContact(
            { { QStringLiteral("Link_men"), QStringLiteral("无生日") }, { QStringLiteral("Birthday"), QDate() } });
        QVERIFY(id > 0);
        QVERIFY(tables().row(id).value(QStringLiteral("Birthday")).isNull());
        QVERIFY(tables().updateContact(id, { { QStringLiteral("Birthday"), QDate(1990, 3, 5) } }));
        QCOMPARE(tables().row(id).value(QStringLiteral("Birthday")).toString(), QStringLiteral("1990-03-05"));
        QVERIFY(tables().updateContact(id, { { QStringLiteral("Birthday"), QDate() } }));
        QVERIFY(tables().row(id).value(QStringLiteral("Birthday")).isNull());
        // Once cleared, the birthday no longer matches the date it used to hold.
        QVERIFY(tables().birthdaysOn(QDate(2026, 3, 5)).isEmpty());
    }

    void directoryEmailsAreTheDirectorysOwnVisibleAddresses()
    {
        const qint64 top = directory(QStringLiteral("客户"));
        const qint64 sub = directory(QStringLiteral("分部"), top);
        const auto withMail = [&](qint64 dir, qint64 personally, const QString &mail) {
            const qint64 id = contact(QStringLiteral("人"), dir, personally);
            QVERIFY(tables().updateContact(id, { { QStringLiteral("Email1"), mail } }));
        };
        // Surrounding spaces are trimmed, the empty address and Other's address are left out, and
        // the subdirectory's address is not included. Only the directory's own visible contacts
        // count.
        withMail(top, 0, QStringLiteral(" a@x.cn "));
        withMail(top, 0, QString());
        withMail(top, Other, QStringLiteral("hidden@x.cn"));
        withMail(sub, 0, QStringLiteral("sub@x.cn"));
        QCOMPARE(tables().directoryEmails(top, Me), QStringList { QStringLiteral("a@x.cn") });
    }

    void categories()
    {
        // Category IDs grow with each add, and an empty name is refused with 0.
        const qint64 first = tables().addCategory(QStringLiteral("朋友"));
        const qint64 second = tables().addCategory(QStringLiteral("VIP's"));
        QVERIFY(first > 0 && second > first);
        QCOMPARE(tables().addCategory(QString()), qint64(0));
        QCOMPARE(tables().categories().size(), 2);
        // The list is read back in the order the categories were added.
        QCOMPARE(tables().categories().at(1).name, QStringLiteral("VIP's"));
        QVERIFY(tables().deleteCategory(first));
        // Deleting the same category a second time reports false, because nothing was removed.
        QVERIFY(!tables().deleteCategory(first));
        QCOMPARE(tables().categories().size(), 1);
        QCOMPARE(tables().categories().at(0).id, second);
    }
};

QTEST_GUILESS_MAIN(TestContactTables)
#include "tst_contacttables.moc"
