/*
 * Runs one real-time test of the whole stack: SimulatedModemSet serves three modems, each with a
 * network string, and DeviceManager opens them through QtSerialPort. Its dispatcher sends one
 * queued message to thirty recipients while one modem fails once, and then a delivered message
 * triggers the automatic reply. Results are read back from each modem's records, from MessageStore
 * folder counts and from the SJNote table, polled with TestSql::waitFor under fixed time limits.
 */
#include "core/base/SystemSettings.h"
#include "core/devices/DeviceList.h"
#include "core/devices/DeviceManager.h"
#include "core/driver/QtSerialPort.h"
#include "core/store/MessageStore.h"

#include "SimulatedModemSet.h"
#include "TestDataFolder.h"
#include "TestSql.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QTest>

// The whole sending path in real time: the device manager connects three simulated modems on
// pseudo-terminals through QSerialPort, the dispatcher sends a queued message by network, one modem
// fails once and recovers, and a received message is answered automatically.
class TestDispatchEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void threeModemsMixedNetworks()
    {
        TestDataFolder dir;
        const QString ini = dir.filePath(QStringLiteral("SYSTEM_SET.ini"));
        // Order matters: modem i is started with networks[i], and the per-modem routing checks
        // below rely on modem 0 having the first string and modem 1 the second.
        const QStringList networks
            = { QStringLiteral("移动GSM用户"), QStringLiteral("联通所有用户"), QStringLiteral("所有网络用户") };
        SimulatedModemSet modems;
        QVERIFY(modems.start(dir, networks));
        SystemSettings settings(ini);
        // AutoJoint is switched on and AUTO_Restore_INFO holds the reply text that the check at
        // the end compares against.
        settings.setGeneralFlag(QStringLiteral("AutoJoint"), true);
        settings.AUTO_Restore = true;
        settings.AUTO_Restore_INFO = QStringLiteral("您好，您的短信已收到。");
        QSqlDatabase db = dir.openDatabase();

        // Thirty numbers: mobile, Unicom GSM, Unicom CDMA and fixed lines.
        QStringList numbers;
        // The prefix is picked by i % 4 and i is padded to four digits: i = 5 gives "1301234" plus
        // "0005", so "13012340005", which makes all thirty numbers distinct.
        for (int i = 0; i < 30; ++i) {
            static const char *const prefixes[] = { "1391234", "1301234", "1331234", "0755123" };
            numbers << QStringLiteral("%1%2").arg(QLatin1String(prefixes[i % 4])).arg(i, 4, 10, QLatin1Char('0'));
        }
        MessageStore store(db);
        MessageStore::NewMessage m;
        m.sort = MessageCodes::Queue;
        // The text starts with #N#, and every successful send below must start with the recipient
        // name 客户 followed by 您好.
        m.text = QStringLiteral("#N#您好，本周六店庆，全场八折。");
        QList<MessageStore::Recipient> recipients;
        for (const QString &n : numbers)
            recipients.append({ QStringLiteral("客户"), n, {} });
        const qint64 id = store.insertMessage(m, recipients);

        // Modem 0 answers its first send with error 500 once, so its first record holds that error
        // and the same number must still turn up among the successful sends.
        modems.at(0).control({ { "cmd", "error" }, { "code", 500 }, { "count", 1 } });
        DeviceManager devices(
            db, &settings, dir.filePath(DeviceList::FileName), [ini] { return std::make_unique<QtSerialPort>(ini); });
        devices.load();
        devices.dispatcher().refreshQueueCount();
        QCOMPARE(devices.connectedCount(), 3);

        // Returns the Info_Sort folder code of a message, or -1 when the query fails or finds no
        // row.
        auto folderOf = [&](qint64 message) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select Info_Sort from SJNote where ID=?"));
            q.addBindValue(message);
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        };
        // Sending goes through real pseudo-terminals, so the wait allows up to 40 seconds.
        QVERIFY2(TestSql::waitFor([&] { return folderOf(id) == MessageCodes::Sent; }, 40000),
            "the message was not sent in time");

        QStringList sent;
        for (int i = 0; i < 3; ++i) {
            // Only records with result "ok" count as sends; the failed first attempt is skipped
            // here.
            for (const QJsonObject &r : modems.at(i).records()) {
                if (r["result"].toString() != QLatin1String("ok"))
                    continue;
                const QString to = r["to"].toString();
                sent << to;
                QVERIFY(r["text"].toString().startsWith(QStringLiteral("客户您好")));
                // Modem 0 may only carry 139 and 0755 numbers and modem 1 never 139 ones; modem 2
                // serves all networks and is not checked.
                if (i == 0)
                    QVERIFY2(to.startsWith("139") || to.startsWith("0755"), qPrintable(to));
                if (i == 1)
                    QVERIFY2(!to.startsWith("139"), qPrintable(to));
            }
        }
        QCOMPARE(modems.at(0).records().first()["result"].toString(), QStringLiteral("error 500"));
        sent.sort();
        numbers.sort();
        // Comparing the sorted lists shows that each of the thirty numbers had exactly one
        // successful send across all modems.
        QCOMPARE(sent, numbers);
        QCOMPARE(store.folderCounts().queue, 0);

        // A message arrives at the third modem and is answered automatically.
        modems.at(2).control({ { "cmd", "deliver" }, { "from", "13800138000" }, { "text", "请问地址在哪里？" } });
        // The first successful record addressed to the sender decides the result, by whether its
        // text is the configured reply.
        auto replied = [&] {
            for (std::size_t m = 0; m < modems.size(); ++m)
                for (const QJsonObject &r : modems.at(m).records())
                    if (r["to"].toString() == QLatin1String("13800138000")
                        && r["result"].toString() == QLatin1String("ok"))
                        return r["text"].toString() == settings.AUTO_Restore_INFO;
            return false;
        };
        QVERIFY2(TestSql::waitFor(replied, 15000), "no automatic reply was sent");
        // The delivered message is stored as the one unread inbox entry.
        QCOMPARE(store.folderCounts().unreadInbox, 1);
        devices.cutAll();
        QCOMPARE(devices.connectedCount(), 0);
    }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDispatchEndToEnd)
#include "tst_dispatch_e2e.moc"
