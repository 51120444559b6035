#include "ModemSimulator.h"
#include "SimPdu.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

class TestModemSim : public QObject
{
    Q_OBJECT

    static QByteArray talk(ModemSimulator &modem, const QByteArray &input)
    {
        QByteArray out;
        auto c = connect(&modem, &ModemSimulator::output, [&out](const QByteArray &b) { out += b; });
        modem.feed(input);
        disconnect(c);
        return out;
    }

private slots:
    void gsmSessionWithListingSendAndError()
    {
        ModemSimulator modem(0);
        modem.control({ { "cmd", "store" }, { "from", "13800138000" }, { "text", "早" } });
        QCOMPARE(talk(modem, "ATe\r"), QByteArray("ATe\r\r\nOK\r\n"));
        QCOMPARE(talk(modem, "AT\r"), QByteArray("\r\nOK\r\n"));
        const QByteArray listing = talk(modem, "AT+CMGL=4\r");
        QVERIFY(listing.startsWith("\r\n+CMGL: 1,0,,"));
        QVERIFY(listing.endsWith("\r\n\r\nOK\r\n"));

        QSignalSpy records(&modem, &ModemSimulator::recorded);
        QCOMPARE(talk(modem, "AT+CMGS=19\r"), QByteArray("\r\n> "));
        QCOMPARE(talk(modem, "0011000D91683119325476F800080B0400480069\x1a"), QByteArray("\r\n+CMGS: 1\r\n\r\nOK\r\n"));
        const QJsonObject sent = records.at(0).at(0).toJsonObject();
        QCOMPARE(sent["to"].toString(), QStringLiteral("13912345678"));
        QCOMPARE(sent["text"].toString(), QStringLiteral("Hi"));

        modem.control({ { "cmd", "error" }, { "code", 500 }, { "count", 1 } });
        talk(modem, "AT+CMGS=19\r");
        QCOMPARE(talk(modem, "0011000D91683119325476F800080B0400480069\x1a"), QByteArray("\r\n+CMS ERROR: 500\r\n"));
        talk(modem, "AT+CMGS=19\r");
        QVERIFY(talk(modem, "0011000D91683119325476F800080B0400480069\x1a").contains("+CMGS: 2"));
        QCOMPARE(records.size(), 3);

        QCOMPARE(talk(modem, "AT+CMGD=1\r"), QByteArray("\r\nOK\r\n"));
        QCOMPARE(modem.storedCount(), 0);
        QCOMPARE(talk(modem, "AT+NOPE\r"), QByteArray("\r\nERROR\r\n"));
    }

    void deliverAnnouncesAndReads()
    {
        ModemSimulator modem(0);
        QByteArray out;
        connect(&modem, &ModemSimulator::output, [&out](const QByteArray &b) { out += b; });
        modem.control({ { "cmd", "deliver" }, { "from", "13900001111" }, { "text", "你好" } });
        QCOMPARE(out, QByteArray("\r\n+CMTI: \"SM\",1\r\n"));
        out.clear();
        modem.feed("ATE0\rAT+CMGR=1\r");
        QVERIFY(out.contains("0891683108100005F0040D91683109001011F10008"));
        QVERIFY(out.endsWith("4F60597D\r\n\r\nOK\r\n"));
        // A long text arrives as parts with a concatenation header.
        const QStringList parts
            = SimPdu::deliver("13900001111", QString(100, QChar(u'长')), QDateTime::currentDateTime());
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[0].contains("050003"));
    }

    void cdmaBodyIsCountedNotScanned()
    {
        ModemSimulator modem(1);
        QSignalSpy records(&modem, &ModemSimulator::recorded);
        talk(modem, "ATe0\r");
        QCOMPARE(talk(modem, "AT+CMGS=\"13312345678\",4\r"), QByteArray("\r\n> "));
        // 不 is 0x4E0D and U+1A1A holds Ctrl-Z bytes: only the length ends the body.
        QByteArray body("\x4e\x0d\x1a\x1a\x1a", 5);
        QVERIFY(talk(modem, body).contains("+CMGS: 1"));
        QCOMPARE(records.at(0).at(0).toJsonObject()["text"].toString(), QString::fromUtf16(u"不\u1a1a"));
        QCOMPARE(records.at(0).at(0).toJsonObject()["to"].toString(), QStringLiteral("13312345678"));

        modem.control(
            { { "cmd", "store" }, { "from", "13300001111" }, { "text", "好" }, { "time", "2026-05-10T12:00:00" } });
        const QByteArray read = talk(modem, "AT+CMGR=1\r");
        QCOMPARE(read,
            QByteArray(
                "\r\n+CMGR: \"REC UNREAD\",\"13300001111\",\"26/05/10,12:00:00\",2,4\r\n\x59\x7d\r\n\r\nOK\r\n"));
    }

    void silenceAnswersNothing()
    {
        ModemSimulator modem(2);
        modem.control({ { "cmd", "silence" }, { "on", true } });
        QCOMPARE(talk(modem, "AT\r"), QByteArray());
        modem.control({ { "cmd", "silence" }, { "on", false } });
        QCOMPARE(talk(modem, "AT\r"), QByteArray("AT\r\r\nOK\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
