/*
 * Tests the operator login layer against a fresh database for every test: password hashing and
 * checking, login results and the session they fill, operator names, stored passwords, removal,
 * password changes and the unit name read from an ini file. init opens a new TestDataFolder and
 * database before each test and cleanup drops both after it, so inserted operators never carry
 * over. In that fresh database the super user holds ID 1, so the first operator a test inserts
 * gets ID 2. Some tests write to USER_Info with raw SQL to set up rows that OperatorTable itself
 * would not create.
 */
#include "TestDataFolder.h"
#include "core/base/IniFile.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/OperatorTable.h"
#include "core/shell/PasswordHash.h"
#include "core/store/Schema.h"

#include <QSqlQuery>
#include <QtTest>

// Each private slot is one Qt test; a slot named with a _data suffix supplies the rows for the
// slot of the same name, which runs once per row.
class TestOperators : public QObject
{
    Q_OBJECT

private:
    // Reads the raw User_Password column so tests can check what is actually stored, not what
    // login accepts; gives a null QVariant when no row has that ID.
    QVariant storedPassword(qint64 id)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT User_Password FROM USER_Info WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }

    std::unique_ptr<TestDataFolder> m_data;
    QSqlDatabase m_db;

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        m_db = m_data->openDatabase();
    }
    // The database handle is released before the folder is reset, so no open handle outlives the
    // folder the database lives in.
    void cleanup()
    {
        m_db = QSqlDatabase();
        m_data.reset();
    }

    // A null stored password and an empty one both accept only an empty entry; a stored hash needs
    // the exact text typed.
    void passwordHash_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        const QString hash = PasswordHash::hash(QStringLiteral("密码 1"));
        // A null QVariant of type QString, unlike an empty QString, is what a NULL column reads
        // as.
        QTest::newRow("null, empty entry") << QVariant(QMetaType(QMetaType::QString)) << QString() << true;
        QTest::newRow("null, something typed")
            << QVariant(QMetaType(QMetaType::QString)) << QStringLiteral("x") << false;
        QTest::newRow("empty, empty entry") << QVariant(QString()) << QString() << true;
        QTest::newRow("hash, right") << QVariant(hash) << QStringLiteral("密码 1") << true;
        // Differs from the hashed text only by the missing space, so verify compares the typed
        // text as given, without trimming.
        QTest::newRow("hash, wrong") << QVariant(hash) << QStringLiteral("密码1") << false;
        QTest::newRow("hash, empty entry") << QVariant(hash) << QString() << false;
        // A password is never compared as stored text.
        QTest::newRow("clear text is refused") << QVariant(QStringLiteral("abc")) << QStringLiteral("abc") << false;
    }
    void passwordHash()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(PasswordHash::verify(stored, typed), matches);
    }

    void hashesAreSaltedArgon2id()
    {
        const QString a = PasswordHash::hash(QStringLiteral("secret"));
        const QString b = PasswordHash::hash(QStringLiteral("secret"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        // Two hashes of the same text differ, so each hash carries its own salt.
        QVERIFY(a != b);
        QVERIFY(!a.contains(QLatin1String("secret")));
    }

    void login_data()
    {
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("userId");
        using R = OperatorTable::LoginResult;
        // A failed login is expected to leave the session's User_ID at 0.
        QTest::newRow("super user, no password, empty box") << qint64(1) << QString() << int(R::Ok) << qint64(1);
        QTest::newRow("super user, something typed")
            << qint64(1) << QStringLiteral("1") << int(R::WrongPassword) << qint64(0);
        QTest::newRow("nothing chosen") << qint64(0) << QString() << int(R::NoName) << qint64(0);
        // An ID with no row gives WrongPassword, not NoName; NoName is only for ID 0, nothing
        // chosen.
        QTest::newRow("unknown operator") << qint64(99) << QString() << int(R::WrongPassword) << qint64(0);
        QTest::newRow("operator, right password") << qint64(2) << QStringLiteral("pw") << int(R::Ok) << qint64(2);
        // The trailing blank makes it wrong: login does not trim the typed password, though insert
        // trims the saved one.
        QTest::newRow("operator, wrong password")
            << qint64(2) << QStringLiteral("pw ") << int(R::WrongPassword) << qint64(0);
    }
    void login()
    {
        QFETCH(qint64, chosen);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(qint64, userId);
        OperatorRights::Flags rights {};
        // Flags is indexed by the Right value cast to int; only this one right is granted.
        rights[int(Right::Del_Snote_OR)] = true;
        OperatorTable table(m_db);
        // ID 2 is expected because the super user already holds ID 1 in the fresh database.
        QCOMPARE(table.insert(QStringLiteral("小王"), QStringLiteral("pw"), rights), qint64(2));

        OperatorSession session;
        QCOMPARE(int(table.login(chosen, password, &session)), result);
        QCOMPARE(session.User_ID, userId);
        if (userId == 1) {
            QVERIFY(session.superUser);
            // The super user's list filter is inactive, while an operator's filter is limited to
            // his own ID.
            QVERIFY(!session.listFilter().active());
            QVERIFY(session.has(Right::SuperUser));
        } else if (userId == 2) {
            QCOMPARE(session.User_Name, QStringLiteral("小王"));
            QVERIFY(!session.superUser);
            QVERIFY(session.has(Right::Del_Snote_OR));
            QVERIFY(!session.has(Right::Send_Snote_OR));
            QVERIFY(!session.has(Right::SuperUser));
            QVERIFY(session.listFilter().active());
            QCOMPARE(session.listFilter().userId(), qint64(2));
        }
    }

    // A table made by the old program may hold one name twice: each operator logs in by his own
    // row, with his own password, and the session carries the name trimmed.
    void sameNameTwiceInAnOldTable()
    {
        OperatorTable table(m_db);
        const qint64 first = table.insert(QStringLiteral("小王"), QStringLiteral("one"), {});
        OperatorRights::Flags rights {};
        rights[int(Right::Send_Snote_OR)] = true;
        // Inserted under another name and renamed by raw SQL below, because insert would refuse a
        // name already in use.
        const qint64 second = table.insert(QStringLiteral("临时"), QStringLiteral("two"), rights);
        QSqlQuery rename(m_db);
        rename.prepare(QStringLiteral("UPDATE USER_Info SET User_Name=? WHERE ID=?"));
        // The blanks around the name check that the session gets the name trimmed.
        rename.addBindValue(QStringLiteral(" 小王 "));
        rename.addBindValue(second);
        QVERIFY(rename.exec());

        OperatorSession session;
        QCOMPARE(table.login(second, QStringLiteral("one"), &session), OperatorTable::LoginResult::WrongPassword);
        QCOMPARE(table.login(second, QStringLiteral("two"), &session), OperatorTable::LoginResult::Ok);
        QCOMPARE(session.User_ID, second);
        QCOMPARE(session.User_Name, QStringLiteral("小王"));
        QVERIFY(session.has(Right::Send_Snote_OR));
        // Logging in again into the same session replaces the earlier operator's ID and rights.
        QCOMPARE(table.login(first, QStringLiteral("one"), &session), OperatorTable::LoginResult::Ok);
        QCOMPARE(session.User_ID, first);
        QVERIFY(!session.has(Right::Send_Snote_OR));
    }

    // No new operator and no renaming adds a name that is already in use (blanks around it do not
    // make it another name); keeping one's own name is no conflict.
    void namesInUseAreRefused()
    {
        OperatorTable table(m_db);
        const qint64 wang = table.insert(QStringLiteral("小王"), QString(), {});
        const qint64 li = table.insert(QStringLiteral("小李"), QString(), {});
        QVERIFY(table.nameInUse(QStringLiteral(" 小王 ")));
        // The second argument is an ID whose own row is left out of the check, so a row keeping
        // its name is no conflict.
        QVERIFY(!table.nameInUse(QStringLiteral("小王"), wang));
        // A refused insert returns -1 and leaves the reason in lastError.
        QCOMPARE(table.insert(QStringLiteral(" 小王"), QStringLiteral("x"), {}), qint64(-1));
        QCOMPARE(table.lastError(), OperatorTable::NameInUseMessage);
        // The super user's name counts as in use too.
        QCOMPARE(table.insert(Schema::SuperUserName, QString(), {}), qint64(-1));
        QVERIFY(!table.update(li, QStringLiteral("小王"), std::nullopt, {}));
        QCOMPARE(table.byId(li)->name, QStringLiteral("小李"));
        QVERIFY(table.update(li, QStringLiteral("小李"), std::nullopt, {}));
        // Three rows: the super user and the two inserted operators; the refused inserts added
        // none.
        QCOMPARE(table.all().size(), 3);
    }

    void passwordsAreStoredHashedAndKeptWhenNotTyped()
    {
        OperatorTable table(m_db);
        // Both name and password are given with blanks around them to show insert trims them.
        const qint64 id = table.insert(QStringLiteral(" 小李 "), QStringLiteral(" abc "), {});
        const QString hash = storedPassword(id).toString();
        QVERIFY(PasswordHash::isHash(hash));
        QCOMPARE(table.byId(id)->name, QStringLiteral("小李"));
        // Trimmed on saving, as the operators window saves it.
        QCOMPARE(table.login(id, QStringLiteral("abc"), nullptr), OperatorTable::LoginResult::Ok);

        // std::nullopt means no password was typed: the stored hash is kept byte for byte.
        QVERIFY(table.update(id, QStringLiteral("小李"), std::nullopt, {}));
        QCOMPARE(storedPassword(id).toString(), hash);
        QVERIFY(table.update(id, QStringLiteral("小李"), QStringLiteral("new"), {}));
        QCOMPARE(table.login(id, QStringLiteral("new"), nullptr), OperatorTable::LoginResult::Ok);
        // An empty password, unlike nullopt, clears the column to NULL, after which an empty entry
        // logs in.
        QVERIFY(table.update(id, QStringLiteral("小李"), QString(), {}));
        QVERIFY(storedPassword(id).isNull());
        QCOMPARE(table.login(id, QString(), nullptr), OperatorTable::LoginResult::Ok);
    }

    // Removing the super user is refused and its row stays; removing an ordinary operator deletes
    // the row.
    void superUserCannotBeRemoved()
    {
        OperatorTable table(m_db);
        const qint64 id = table.insert(QStringLiteral("临时"), QString(), {});
        QVERIFY(!table.remove(OperatorTable::SuperUserId));
        QVERIFY(table.byId(OperatorTable::SuperUserId).has_value());
        QVERIFY(table.remove(id));
        QVERIFY(!table.byId(id).has_value());
    }

    void changePassword()
    {
        OperatorTable table(m_db);
        const qint64 id = table.insert(QStringLiteral("小王"), QStringLiteral("old"), {});
        const QString before = storedPassword(id).toString();
        using C = OperatorTable::PasswordChange;
        QCOMPARE(
            table.changePassword(id, QStringLiteral("wrong"), QStringLiteral("n"), QStringLiteral("n")), C::WrongOld);
        // A mismatched confirmation is refused even with the right old password.
        QCOMPARE(table.changePassword(id, QStringLiteral("old"), QStringLiteral("new1"), QStringLiteral("new2")),
            C::Mismatch);
        // Neither refused change touched the stored hash.
        QCOMPARE(storedPassword(id).toString(), before);
        QCOMPARE(
            table.changePassword(id, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")), C::Changed);
        QCOMPARE(table.login(id, QStringLiteral("new"), nullptr), OperatorTable::LoginResult::Ok);
        // The super user starts without a password: an empty old password is right.
        QCOMPARE(table.changePassword(1, QString(), QStringLiteral("admin"), QStringLiteral("admin")), C::Changed);
        // Once the super user has a password, an empty entry no longer logs him in.
        QCOMPARE(
            table.login(OperatorTable::SuperUserId, QString(), nullptr), OperatorTable::LoginResult::WrongPassword);
    }

    void unitNameComesFromIntercalateIni()
    {
        const QString file = m_data->filePath(OperatorSession::UnitFile);
        // With no value in the file yet, the unit name is an empty string.
        QCOMPARE(OperatorSession::readUnitName(file), QString());
        // The unit name is read from key Unit_Name in section Userinfo of the unit file.
        QVERIFY(IniFile::WriteIniValue(
            QStringLiteral("Userinfo"), QStringLiteral("Unit_Name"), QStringLiteral("莫维卡贸易"), file));
        QCOMPARE(OperatorSession::readUnitName(file), QStringLiteral("莫维卡贸易"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
