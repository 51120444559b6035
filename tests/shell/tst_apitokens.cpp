/*
 * Exercises the API token store on a fresh database for each test and checks the whole life of a
 * token: creation, lookup, listing, revocation and reuse of its name. Tokens are made through
 * ApiTokens::create and handed back once. Each later check goes through verify, which looks the
 * token up, compares hashes and records the time of use. A FixedClock pins the time so the stored
 * created, last-used and revoked stamps can be compared as text. Operators are added and changed
 * through OperatorTable to show that an operator's current rights cap what a token grants. A
 * database trigger and a downgraded schema cover a failed write and the upgrade path.
 */
#include "FixedClock.h"
#include "TestDataFolder.h"
#include "TestSql.h"
#include "core/shell/ApiTokens.h"
#include "core/shell/OperatorTable.h"
#include "core/store/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using TestSql::scalar;
using Check = ApiTokens::Check;
using Problem = ApiTokens::Problem;

class TestApiTokens : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so every test starts from an empty data folder.
    std::unique_ptr<TestDataFolder> m_data;
    QSqlDatabase m_db;

    // Counts every row in the token table, revoked ones included, so tests can prove that a
    // refusal wrote nothing.
    qint64 rows() { return scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM SMS_ApiToken")).toLongLong(); }

    // An ordinary operator, with or without the right to send messages.
    qint64 addOperator(const QString &name, bool maySend)
    {
        // Every right starts unset, so the operator holds the send right only when maySend is
        // true.
        OperatorRights::Flags rights {};
        rights[int(Right::Send_Snote_OR)] = maySend;
        return OperatorTable(m_db).insert(name, QString(), rights);
    }

    // Returns an empty string when create refuses, after logging the numeric problem code, so
    // callers check with isEmpty.
    QString made(const QString &name, qint64 operatorId, ApiRightSet rights)
    {
        const ApiTokens::Created c = ApiTokens(m_db).create(name, operatorId, rights);
        if (c.problem != Problem::None)
            qWarning("create refused: %d", int(c.problem));
        return c.token;
    }

private slots:
    void init()
    {
        // A new folder and database per test keeps token rows and operators from leaking between
        // data rows.
        m_data = std::make_unique<TestDataFolder>();
        m_db = m_data->openDatabase();
    }
    void cleanup()
    {
        // The connection handle is released before the folder that holds its file is removed.
        m_db = QSqlDatabase();
        m_data.reset();
        // Resets the clock so that no fixed time carries into the next test.
        Clock::reset();
    }

    // The whole life of a token: shown once, stored only as a hash, used, revoked, its name free
    // again for a new token.
    void createVerifyListRevoke()
    {
        // Every stamp below is derived from this start time: creation at 09:00, first use one
        // minute later, revocation two minutes later.
        FixedClock clock(QDateTime(QDate(2026, 12, 24), QTime(9, 0)));
        ApiTokens tokens(m_db);
        // The name is given with spaces around it; the later checks show that it is stored
        // trimmed.
        const ApiTokens::Created c
            = tokens.create(QStringLiteral("  商城 "), OperatorTable::SuperUserId, ApiRight::Send | ApiRight::Read);
        QCOMPARE(c.problem, Problem::None);
        QVERIFY(c.token.startsWith(ApiTokens::Prefix));
        // The token is the prefix (4 characters, ending in an underscore), a 16-character
        // selector, one underscore and a 64-character secret, giving 85 characters in all.
        QCOMPARE(c.token.size(), 4 + 16 + 1 + 64);
        // Creates a second token for operator 1. It must differ from the first, and it is the
        // never-used second row seen in the listing below.
        QVERIFY(c.token != ApiTokens(m_db).create(QStringLiteral("b"), 1, ApiRight::Read).token);

        // No column holds the token or its secret.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT * FROM SMS_ApiToken WHERE ID=?"));
        q.addBindValue(c.id);
        QVERIFY(q.exec() && q.next());
        // The token holds two underscores, one ending the prefix and one after the selector, so
        // the text after the second one is the secret alone.
        const QString secret = c.token.section(QLatin1Char('_'), 2);
        // Every column of the row is read as text and must not contain the secret; the failing
        // column's name is printed.
        for (int i = 0; i < q.record().count(); ++i)
            QVERIFY2(!q.value(i).toString().contains(secret), qPrintable(q.record().fieldName(i)));
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT Token_Name FROM SMS_ApiToken WHERE ID=?"), { c.id }).toString(),
            QStringLiteral("商城"));

        // 60 * 1000 ms is one minute, so the use recorded by verify reads 09:01:00.
        clock.advance(60 * 1000);
        const ApiTokens::Verification v = tokens.verify(c.token);
        QCOMPARE(v.check, Check::Valid);
        QCOMPARE(v.tokenId, c.id);
        QCOMPARE(v.operatorId, OperatorTable::SuperUserId);
        QCOMPARE(v.operatorName, Schema::SuperUserName);
        // The token's own rights and the rights left after the operator's are both Send and Read,
        // because the super user holds every right.
        QCOMPARE(v.granted, ApiRight::Send | ApiRight::Read);
        QCOMPARE(v.effective, ApiRight::Send | ApiRight::Read);
        QVERIFY(v.allows(ApiRight::Send) && !v.allows(ApiRight::Admin));

        const std::optional<QList<ApiTokens::Info>> listed = tokens.list();
        // There are two rows: this token and the second one made above. The first entry is the one
        // created first.
        QVERIFY(listed && listed->size() == 2);
        const ApiTokens::Info &first = listed->first();
        QCOMPARE(first.name, QStringLiteral("商城"));
        QCOMPARE(first.operatorName, Schema::SuperUserName);
        QCOMPARE(first.rights, ApiRight::Send | ApiRight::Read);
        QCOMPARE(first.created, QStringLiteral("2026-12-24 09:00:00"));
        QCOMPARE(first.lastUsed, QStringLiteral("2026-12-24 09:01:00"));
        QVERIFY(first.revoked.isEmpty());
        // The second token was never verified, so it has no last-use stamp.
        QVERIFY(listed->at(1).lastUsed.isEmpty());

        clock.advance(60 * 1000);
        // Revoking by a name padded with a space still finds the token, so names are compared
        // after trimming.
        QCOMPARE(tokens.revoke(QStringLiteral(" 商城")), Problem::None);
        QCOMPARE(tokens.verify(c.token).check, Check::Revoked);
        // A revoked token allows nothing, not even a right it was granted.
        QVERIFY(!tokens.verify(c.token).allows(ApiRight::Read));
        // The name now belongs to no token in force, so a second revoke reports NoSuchToken rather
        // than succeeding again.
        QCOMPARE(tokens.revoke(QStringLiteral("商城")), Problem::NoSuchToken);
        QCOMPARE(tokens.list()->first().revoked, QStringLiteral("2026-12-24 09:02:00"));
        // Verifying the revoked token did not move its last-use stamp from 09:01.
        QCOMPARE(tokens.list()->first().lastUsed, QStringLiteral("2026-12-24 09:01:00"));

        // The name is free again; the revoked token stays revoked.
        const QString again = made(QStringLiteral("商城"), 1, ApiRight::Read);
        QCOMPARE(tokens.verify(again).check, Check::Valid);
        QCOMPARE(tokens.verify(c.token).check, Check::Revoked);
        // The revoked row is kept next to the new token with the same name, so the table holds
        // three rows.
        QCOMPARE(rows(), qint64(3));
    }

    // Anything but the exact token is refused, and leaves no trace of use. The first row keeps the
    // selector and changes only the secret: the row is found and the hashes differ.
    void wrongTokensAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        // Only this row keeps the selector whole, so the lookup finds the row and refusal has to
        // come from the hash comparison.
        QTest::newRow("secret's last digit") << QStringLiteral("last");
        QTest::newRow("selector's first digit") << QStringLiteral("selector");
        QTest::newRow("upper-case hex") << QStringLiteral("upper");
        QTest::newRow("one digit short") << QStringLiteral("short");
        QTest::newRow("one digit more") << QStringLiteral("long");
        QTest::newRow("without the prefix") << QStringLiteral("prefix");
        // The stored hash itself, offered as a token, must not match.
        QTest::newRow("the stored hash") << QStringLiteral("hash");
        // An empty string must be refused as well.
        QTest::newRow("empty") << QStringLiteral("empty");
    }
    void wrongTokensAreRefused()
    {
        QFETCH(QString, change);
        const QString token = made(QStringLiteral("a"), 1, ApiRight::Send);
        QVERIFY(!token.isEmpty());
        // Turns '0' into '1' and any other character into '0', so the chosen digit always changes.
        auto flip = [](QChar c) { return c == u'0' ? QChar(u'1') : QChar(u'0'); };
        QString wrong = token;
        if (change == QLatin1String("last"))
            wrong.back() = flip(wrong.back());
        else if (change == QLatin1String("selector"))
            wrong[4] = flip(wrong[4]);
        else if (change == QLatin1String("upper"))
            wrong = wrong.toUpper().replace(QStringLiteral("MVT_"), ApiTokens::Prefix);
        else if (change == QLatin1String("short"))
            wrong.chop(1);
        else if (change == QLatin1String("long"))
            wrong += u'0';
        else if (change == QLatin1String("prefix"))
            wrong.remove(0, ApiTokens::Prefix.size());
        else if (change == QLatin1String("hash"))
            wrong = scalar(m_db, QStringLiteral("SELECT Token_Hash FROM SMS_ApiToken")).toString();
        else
            wrong.clear();
        // When selector and secret hold only the digits 0-9, upper-casing changes nothing and the
        // row would test the real token.
        if (change == QLatin1String("upper") && wrong == token)
            QSKIP("the token happens to hold no letter");

        ApiTokens tokens(m_db);
        const ApiTokens::Verification v = tokens.verify(wrong);
        // Every form of wrong token gets the same answer, with no operator and no effective
        // rights, so a refusal gives no hint of which part was wrong.
        QCOMPARE(v.check, Check::Unknown);
        QCOMPARE(v.operatorId, qint64(0));
        QVERIFY(!v.effective);
        // The only row is the token made above, and its last use stays NULL after the refused
        // attempt.
        QVERIFY(scalar(m_db, QStringLiteral("SELECT Last_Used FROM SMS_ApiToken")).isNull());
        // The real token still passes after the refusal.
        QCOMPARE(tokens.verify(token).check, Check::Valid);
    }

    void sameBytes_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        // Two 32-byte values that differ in exactly one byte, at the last position for one row and
        // at the first for another.
        const QByteArray digest(32, '\x5a');
        QByteArray lastDiffers = digest;
        lastDiffers[31] = '\x5b';
        QTest::newRow("equal") << digest << QByteArray(digest) << true;
        QTest::newRow("last byte differs") << digest << lastDiffers << false;
        QTest::newRow("first byte differs") << digest << QByteArray(1, '\0') + digest.mid(1) << false;
        // A value and its own first 31 bytes must differ, so a shorter input cannot match by
        // comparing only the common length.
        QTest::newRow("prefix of the other") << digest << digest.left(31) << false;
        // Two empty arrays count as equal.
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    }
    void sameBytes()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(ApiTokens::sameBytes(a, b), same);
        // Each row is checked in both orders, so the result does not depend on which argument is
        // longer.
        QCOMPARE(ApiTokens::sameBytes(b, a), same);
    }

    // Every refusal leaves the table as it was.
    void createRefusals_data()
    {
        QTest::addColumn<QString>("name");
        // 999 stands in for "-" below, an operator id that is never created in the fresh database.
        QTest::addColumn<QString>("operatorName"); // empty: the super user; "-": nobody
        QTest::addColumn<int>("rights");
        QTest::addColumn<Problem>("problem");
        const int sendRead = int(ApiRight::Send | ApiRight::Read);
        QTest::newRow("blank name") << QStringLiteral(" \t ") << QString() << sendRead << Problem::EmptyName;
        // One character more than NameChars.
        QTest::newRow("name too long") << QString(ApiTokens::NameChars + 1, u'名') << QString() << sendRead
                                       << Problem::NameTooLong;
        // Differs from the token made in the test only by surrounding spaces, so the names are
        // compared after trimming.
        QTest::newRow("name in force") << QStringLiteral(" 在用 ") << QString() << sendRead << Problem::NameInUse;
        QTest::newRow("no rights") << QStringLiteral("x") << QString() << 0 << Problem::NoRights;
        QTest::newRow("no such operator")
            << QStringLiteral("x") << QStringLiteral("-") << sendRead << Problem::NoSuchOperator;
        // Admin is refused for an ordinary operator even when that operator may send.
        QTest::newRow("admin for an ordinary operator")
            << QStringLiteral("x") << QStringLiteral("可发送") << int(ApiRight::Admin) << Problem::RightNotHeld;
        QTest::newRow("send without the right to send")
            << QStringLiteral("x") << QStringLiteral("只读") << sendRead << Problem::RightNotHeld;
    }
    void createRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, operatorName);
        QFETCH(int, rights);
        QFETCH(Problem, problem);
        // The one existing row: a token named 在用 for operator 1, so any refusal must leave the
        // count at one.
        QVERIFY(!made(QStringLiteral("在用"), 1, ApiRight::Read).isEmpty());
        const qint64 sender = addOperator(QStringLiteral("可发送"), true);
        const qint64 reader = addOperator(QStringLiteral("只读"), false);
        const qint64 id = operatorName.isEmpty()       ? OperatorTable::SuperUserId
            : operatorName == QStringLiteral("可发送") ? sender
            : operatorName == QStringLiteral("只读")   ? reader
                                                       : 999;
        const ApiTokens::Created c = ApiTokens(m_db).create(name, id, ApiRightSet::fromInt(rights));
        QCOMPARE(c.problem, problem);
        QVERIFY(c.token.isEmpty());
        // Only the seeded token remains; the refused create added nothing.
        QCOMPARE(rows(), qint64(1));
    }

    // The operator's rights apply on top of the token's, as they stand at each request.
    void operatorRightsApplyOnTop()
    {
        const qint64 id = addOperator(QStringLiteral("客服"), true);
        const QString token = made(QStringLiteral("crm"), id, ApiRight::Send | ApiRight::Read);
        ApiTokens tokens(m_db);
        QCOMPARE(tokens.verify(token).effective, ApiRight::Send | ApiRight::Read);

        // Clears every right of the operator, the send right included.
        QVERIFY(OperatorTable(m_db).update(id, QStringLiteral("客服"), std::nullopt, OperatorRights::Flags {}));
        ApiTokens::Verification v = tokens.verify(token);
        QCOMPARE(v.check, Check::Valid);
        QCOMPARE(v.granted, ApiRight::Send | ApiRight::Read);
        // The token still records Send and Read, but at verify time Send is taken away. Read
        // remains with no operator right behind it.
        QCOMPARE(v.effective, ApiRightSet(ApiRight::Read));
        QVERIFY(!v.allows(ApiRight::Send));

        QVERIFY(OperatorTable(m_db).remove(id));
        v = tokens.verify(token);
        // Once the operator is removed, the token verifies as OperatorGone and allows nothing.
        QCOMPARE(v.check, Check::OperatorGone);
        QVERIFY(!v.allows(ApiRight::Read));
        // The listing still shows the token, with an empty operator name.
        QCOMPARE(tokens.list()->first().operatorName, QString());
    }

    void parseRights_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("one") << QStringLiteral("read") << true << int(ApiRight::Read) << QString();
        // Shows that spaces are trimmed, case is ignored and order does not matter.
        QTest::newRow("all, any order and case") << QStringLiteral(" Admin ,send,READ") << true
                                                 << int(ApiRight::Send | ApiRight::Read | ApiRight::Admin) << QString();
        // A repeated right counts once.
        QTest::newRow("repeated") << QStringLiteral("send,send") << true << int(ApiRight::Send) << QString();
        QTest::newRow("unknown") << QStringLiteral("send,write") << false << 0 << QStringLiteral("write");
        // An empty part between commas refuses the whole text without naming an unknown word; the
        // out string is expected to be empty, not left as it was.
        QTest::newRow("empty part") << QStringLiteral("send,,read") << false << 0 << QString();
        QTest::newRow("empty") << QString() << false << 0 << QString();
    }
    void parseRights()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        QFETCH(int, rights);
        QFETCH(QString, unknown);
        // Starts as a marker, so each row that refuses shows what parseRights wrote into it.
        QString named = QStringLiteral("untouched");
        const std::optional<ApiRightSet> parsed = ApiTokens::parseRights(text, &named);
        QCOMPARE(parsed.has_value(), known);
        if (known) {
            QCOMPARE(parsed->toInt(), rights);
            // Turning the set back into text and parsing it again must give the same rights.
            QCOMPARE(ApiTokens::parseRights(ApiTokens::rightsText(*parsed))->toInt(), rights);
        } else {
            QCOMPARE(named, unknown);
        }
    }

    // A write the database refuses is reported, and no token is handed out.
    void refusedWriteHandsOutNoToken()
    {
        // Installs a BEFORE INSERT trigger whose condition always holds, so every insert into the
        // token table fails.
        QVERIFY(TestSql::refuse(m_db, QStringLiteral("no_tokens"), QStringLiteral("BEFORE INSERT ON SMS_ApiToken"),
            QStringLiteral("1 = 1")));
        ApiTokens tokens(m_db);
        const ApiTokens::Created c = tokens.create(QStringLiteral("a"), 1, ApiRight::Read);
        QCOMPARE(c.problem, Problem::StoreFailed);
        QVERIFY(c.token.isEmpty());
        // The database's reason is kept for the caller through lastError.
        QVERIFY(!tokens.lastError().isEmpty());
        QCOMPARE(rows(), qint64(0));
    }

    // A database of the previous version gains the token table when the program opens it.
    void previousVersionGainsTheTokenTable()
    {
        if (TestDataFolder::engine() == SqlEngine::Postgres)
            QSKIP("older schema versions exist only as SQLite files");
        // Removing the table and marking the file as version 5 makes the database look like one
        // written before tokens existed.
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE SMS_ApiToken")));
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("PRAGMA user_version = 5")));
        QString error;
        // The older version is accepted without the table; ensure then creates it and raises the
        // version to Schema::Version.
        QVERIFY(Schema::check(m_db, &error));
        QVERIFY2(Schema::ensure(m_db, &error), qPrintable(error));
        QCOMPARE(Schema::version(m_db), Schema::Version);
        const QString token = made(QStringLiteral("a"), 1, ApiRight::Read);
        QCOMPARE(ApiTokens(m_db).verify(token).check, Check::Valid);
        // A version-6 database without the table is not ours.
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE SMS_ApiToken")));
        // At the current version a missing token table is an error, and the message names the
        // table.
        QVERIFY(!Schema::check(m_db, &error));
        QVERIFY(error.contains(QLatin1String("SMS_ApiToken")));
    }
};

QTEST_GUILESS_MAIN(TestApiTokens)
#include "tst_apitokens.moc"
