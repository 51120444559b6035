// The party a folder list shows for a message.
#include "core/store/MessageCodes.h"

#include <QTest>

using namespace MessageCodes;

class TestFolderSort : public QObject
{
    Q_OBJECT

private slots:
    // The party of a message: a name with place markers of its own stays as it is.
    void recipientSummary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("isReceived");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one recipient") << QStringLiteral("张三") << qint64(1) << false << QStringLiteral("张三");
        QTest::newRow("three") << QStringLiteral("张三") << qint64(3) << false << QStringLiteral("张三…共3人");
        QTest::newRow("none") << QString() << qint64(0) << false << QStringLiteral("13900000000…共0人");
        QTest::newRow("received") << QStringLiteral("张三") << qint64(0) << true << QStringLiteral("张三");
        QTest::newRow("%1 in the name") << QStringLiteral("%1号") << qint64(2) << false << QStringLiteral("%1号…共2人");
        QTest::newRow("%2 in the name") << QStringLiteral("A%2") << qint64(12) << false << QStringLiteral("A%2…共12人");
    }
    void recipientSummary()
    {
        QFETCH(QString, name);
        QFETCH(qint64, total);
        QFETCH(bool, isReceived);
        QFETCH(QString, shown);
        QCOMPARE(RecipientSummary(name, QStringLiteral("13900000000"), total, isReceived), shown);
    }
};

QTEST_GUILESS_MAIN(TestFolderSort)
#include "tst_foldersort.moc"
