/*
 * Table-driven checks of MailLink::isPlainAddress, plus checks that MailLink::linkTo builds a
 * mailto URL only from trimmed plain addresses, joined with semicolons and without any query.
 */
#include "core/contacts/MailLink.h"

#include <QtTest>

// Imported addresses must never turn into more than a plain recipient in the mail program's link.
class TestMailLink : public QObject
{
    Q_OBJECT
private slots:
    void plainAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ordinary") << "zhang.san@example.com" << true;
        QTest::newRow("chinese local part") << "张三@例子.中国" << true;
        QTest::newRow("no at") << "example.com" << false;
        QTest::newRow("two at") << "a@b@c" << false;
        QTest::newRow("nothing before at") << "@example.com" << false;
        QTest::newRow("nothing after at") << "a@" << false;
        // A query, an extra header, a fragment or percent-encoding each makes an address not
        // plain.
        QTest::newRow("attachment request") << "a@b.com?attach=/etc/passwd" << false;
        QTest::newRow("second header") << "a@b.com&cc=x@y.com" << false;
        QTest::newRow("fragment") << "a@b.com#x" << false;
        QTest::newRow("encoded") << "a%40b@c.com" << false;
        QTest::newRow("blank") << "a b@c.com" << false;
        QTest::newRow("control") << QStringLiteral("a@b.com\nBcc: x@y.com") << false;
        QTest::newRow("second recipient") << "a@b.com;c@d.com" << false;
    }
    void plainAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, plain);
        QCOMPARE(MailLink::isPlainAddress(address), plain);
    }

    void linkJoinsOnlyPlainAddresses()
    {
        // The blank-padded address is trimmed, the empty entry and the one carrying a query are
        // dropped, and the remaining two are joined with a semicolon.
        const QUrl url = MailLink::linkTo({ QStringLiteral(" a@b.com "), QString(),
            QStringLiteral("x@y.com?attach=~/.ssh/id_rsa"), QStringLiteral("c@d.com") });
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("a@b.com;c@d.com"));
        QVERIFY(url.query().isEmpty());
        // When no address is plain, the link is an invalid URL.
        QVERIFY(!MailLink::linkTo({ QStringLiteral("a@b.com?x") }).isValid());
    }
};

// No widgets are involved, so no GUI application is created.
QTEST_GUILESS_MAIN(TestMailLink)
#include "tst_maillink.moc"
