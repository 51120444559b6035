#include "TestDataFolder.h"
#include "core/base/IniFile.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/OperatorTable.h"
#include "core/shell/PasswordHash.h"
#include "core/store/Schema.h"

#include <QSqlQuery>
#include <QtTest>

class TestOperators : public QObject
{
    Q_OBJECT

private:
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
    void cleanup()
    {
        m_db = QSqlDatabase();
        m_data.reset();
    }

    void passwordHash_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        const QString hash = PasswordHash::hash(QStringLiteral("密码 1"));
        QTest::newRow("null, empty entry") << QVariant(QMetaType(QMetaType::QString)) << QString() << true;
        QTest::newRow("null, something typed")
            << QVariant(QMetaType(QMetaType::QString)) << QStringLiteral("x") << false;
        QTest::newRow("empty, empty entry") << QVariant(QString()) << QString() << true;
        QTest::newRow("hash, right") << QVariant(hash) << QStringLiteral("密码 1") << true;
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
        QVERIFY(a != b);
        QVERIFY(!a.contains(QLatin1String("secret")));
    }

    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("userId");
        using R = OperatorTable::LoginResult;
        QTest::newRow("super user, no password, empty box")
            << QStringLiteral("系统管理员") << QString() << int(R::Ok) << qint64(1);
        QTest::newRow("super user, something typed")
            << QStringLiteral("系统管理员") << QStringLiteral("1") << int(R::WrongPassword) << qint64(0);
        QTest::newRow("blank name") << QStringLiteral("   ") << QString() << int(R::NoName) << qint64(0);
        QTest::newRow("unknown name") << QStringLiteral("nobody") << QString() << int(R::WrongPassword) << qint64(0);
        QTest::newRow("operator, right password, padded name")
            << QStringLiteral("  小王 ") << QStringLiteral("pw") << int(R::Ok) << qint64(2);
        QTest::newRow("operator, wrong password")
            << QStringLiteral("小王") << QStringLiteral("pw ") << int(R::WrongPassword) << qint64(0);
    }
    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(qint64, userId);
        OperatorRights::Flags rights {};
        rights[int(Right::Del_Snote_OR)] = true;
        OperatorTable table(m_db);
        QCOMPARE(table.insert(QStringLiteral("小王"), QStringLiteral("pw"), rights), qint64(2));

        OperatorSession session;
        QCOMPARE(int(table.login(name, password, &session)), result);
        QCOMPARE(session.User_ID, userId);
        if (userId == 1) {
            QVERIFY(session.superUser);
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

    void passwordsAreStoredHashedAndKeptWhenNotTyped()
    {
        OperatorTable table(m_db);
        const qint64 id = table.insert(QStringLiteral(" 小李 "), QStringLiteral(" abc "), {});
        const QString hash = storedPassword(id).toString();
        QVERIFY(PasswordHash::isHash(hash));
        QCOMPARE(table.byId(id)->name, QStringLiteral("小李"));
        // Trimmed on saving, as the operators window saves it.
        QCOMPARE(table.login(QStringLiteral("小李"), QStringLiteral("abc"), nullptr), OperatorTable::LoginResult::Ok);

        QVERIFY(table.update(id, QStringLiteral("小李"), std::nullopt, {}));
        QCOMPARE(storedPassword(id).toString(), hash);
        QVERIFY(table.update(id, QStringLiteral("小李"), QStringLiteral("new"), {}));
        QCOMPARE(table.login(QStringLiteral("小李"), QStringLiteral("new"), nullptr), OperatorTable::LoginResult::Ok);
        QVERIFY(table.update(id, QStringLiteral("小李"), QString(), {}));
        QVERIFY(storedPassword(id).isNull());
        QCOMPARE(table.login(QStringLiteral("小李"), QString(), nullptr), OperatorTable::LoginResult::Ok);
    }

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
        QCOMPARE(table.changePassword(id, QStringLiteral("old"), QStringLiteral("new1"), QStringLiteral("new2")),
            C::Mismatch);
        QCOMPARE(storedPassword(id).toString(), before);
        QCOMPARE(
            table.changePassword(id, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")), C::Changed);
        QCOMPARE(table.login(QStringLiteral("小王"), QStringLiteral("new"), nullptr), OperatorTable::LoginResult::Ok);
        // The super user starts without a password: an empty old password is right.
        QCOMPARE(table.changePassword(1, QString(), QStringLiteral("admin"), QStringLiteral("admin")), C::Changed);
        QCOMPARE(table.login(Schema::SuperUserName, QString(), nullptr), OperatorTable::LoginResult::WrongPassword);
    }

    void unitNameComesFromIntercalateIni()
    {
        const QString file = m_data->filePath(OperatorSession::UnitFile);
        QCOMPARE(OperatorSession::readUnitName(file), QString());
        QVERIFY(IniFile::WriteIniValue(
            QStringLiteral("Userinfo"), QStringLiteral("Unit_Name"), QStringLiteral("莫维卡贸易"), file));
        QCOMPARE(OperatorSession::readUnitName(file), QStringLiteral("莫维卡贸易"));
    }
};

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
