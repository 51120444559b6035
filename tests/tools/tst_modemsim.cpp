/*
 * Unit tests of the simulator object in the same process, with no terminal. Bytes go in through
 * feed(), answers come out of the output signal, and submissions show up on the recorded signal.
 * Faults and incoming messages are set up with control() using the same commands the control file
 * carries. Kind 0 is driven through a PDU-mode dialogue and kind 1 through a text-mode send whose
 * body is counted by length. A table-driven test checks each fault as the exact byte stream the
 * host would see.
 */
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
        // Output is collected only while this one feed() runs. Answers must therefore be emitted
        // synchronously, and output from a later control() is not caught here.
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
        // Echo is on at first, so this answer still repeats the command. ATe with no digit then
        // turns echo off, as the next answer shows.
        QCOMPARE(talk(modem, "ATe\r"), QByteArray("ATe\r\r\nOK\r\n"));
        QCOMPARE(talk(modem, "AT\r"), QByteArray("\r\nOK\r\n"));
        const QByteArray listing = talk(modem, "AT+CMGL=4\r");
        // +CMGL=4 lists every stored message; the one stored above has index 1.
        QVERIFY(listing.startsWith("\r\n+CMGL: 1,0,,"));
        QVERIFY(listing.endsWith("\r\n\r\nOK\r\n"));

        QSignalSpy records(&modem, &ModemSimulator::recorded);
        // 19 is the PDU length without the leading SMSC octet: the PDU has 40 hex digits, which is
        // 20 octets, minus 1.
        QCOMPARE(talk(modem, "AT+CMGS=19\r"), QByteArray("\r\n> "));
        // The final \x1a (Ctrl-Z) ends the PDU; the answer carries message reference 1.
        QCOMPARE(talk(modem, "0011000D91683119325476F800080B0400480069\x1a"), QByteArray("\r\n+CMGS: 1\r\n\r\nOK\r\n"));
        const QJsonObject sent = records.at(0).at(0).toJsonObject();
        QCOMPARE(sent["to"].toString(), QStringLiteral("13912345678"));
        QCOMPARE(sent["text"].toString(), QStringLiteral("Hi"));

        // With count 1 only the next send fails. The send after it gets reference 2, and the
        // failed send is recorded too, which makes three records.
        modem.control({ { "cmd", "error" }, { "code", 500 }, { "count", 1 } });
        talk(modem, "AT+CMGS=19\r");
        QCOMPARE(talk(modem, "0011000D91683119325476F800080B0400480069\x1a"), QByteArray("\r\n+CMS ERROR: 500\r\n"));
        talk(modem, "AT+CMGS=19\r");
        QVERIFY(talk(modem, "0011000D91683119325476F800080B0400480069\x1a").contains("+CMGS: 2"));
        QCOMPARE(records.size(), 3);

        QCOMPARE(talk(modem, "AT+CMGD=1\r"), QByteArray("\r\nOK\r\n"));
        QCOMPARE(modem.storedCount(), 0);
        // An unknown command gets plain ERROR.
        QCOMPARE(talk(modem, "AT+NOPE\r"), QByteArray("\r\nERROR\r\n"));
    }

    void deliverAnnouncesAndReads()
    {
        ModemSimulator modem(0);
        QByteArray out;
        connect(&modem, &ModemSimulator::output, [&out](const QByteArray &b) { out += b; });
        // A delivery is announced straight away on the output signal, with no input needed: +CMTI
        // gives the storage and the index.
        modem.control({ { "cmd", "deliver" }, { "from", "13900001111" }, { "text", "你好" } });
        QCOMPARE(out, QByteArray("\r\n+CMTI: \"SM\",1\r\n"));
        out.clear();
        // Both commands in one feed are answered in turn; with echo off, the read output carries
        // no command text.
        modem.feed("ATE0\rAT+CMGR=1\r");
        QVERIFY(out.contains("0891683108100005F0040D91683109001011F10008"));
        QVERIFY(out.endsWith("4F60597D\r\n\r\nOK\r\n"));
        // A long text arrives as parts with a concatenation header.
        const QStringList parts
            = SimPdu::deliver("13900001111", QString(100, QChar(u'长')), QDateTime::currentDateTime());
        // 100 UCS-2 characters exceed the 70 that fit in one message, so they split into two
        // parts; 050003 starts the concatenation header in the user data.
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

        // An explicit time fixes the +CMGR header, which shows it in yy/MM/dd,hh:mm:ss form. The
        // body is the UTF-16 big-endian bytes of the text.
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
        // Silence drops every answer, echo included. Once it is off again, the modem answers with
        // echo on, as kind 2 starts.
        modem.control({ { "cmd", "silence" }, { "on", true } });
        QCOMPARE(talk(modem, "AT\r"), QByteArray());
        modem.control({ { "cmd", "silence" }, { "on", false } });
        QCOMPARE(talk(modem, "AT\r"), QByteArray("AT\r\r\nOK\r\n"));
    }

    // The faults of modems in the field, each switched on by its control command, as the host
    // sees them on the line; submissions counts the texts the modem took and may have sent.
    void faultsOnTheLine_data()
    {
        // setup holds the control commands applied after echo is off. input is fed in one call,
        // expected is all output from that call, and submissions counts the records flagged
        // submitted.
        QTest::addColumn<QList<QJsonObject>>("setup");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("submissions");
        const QByteArray send = "AT+CMGS=19\r";
        const QByteArray pdu = "0011000D91683119325476F800080B0400480069\x1a";
        using L = QList<QJsonObject>;
        // With no text given, the status line is ^RSSI:17.
        QTest::newRow("status line before every answer")
            << L { { { "cmd", "unsolicited" }, { "before", true } } } << QByteArray("AT\r")
            << QByteArray("\r\n^RSSI:17\r\n\r\nOK\r\n") << 0;
        // "before" puts the line ahead of the prompt and of the result, and "afterPrompt" adds one
        // more right after the prompt.
        QTest::newRow("status line after the prompt and before the result")
            << L { { { "cmd", "unsolicited" }, { "text", "^BOOT:1" }, { "before", true }, { "afterPrompt", true } } }
            << send + pdu << QByteArray("\r\n^BOOT:1\r\n\r\n> \r\n^BOOT:1\r\n\r\n^BOOT:1\r\n\r\n+CMGS: 1\r\n\r\nOK\r\n")
            << 1;
        // The hung send gets only its prompt and no result, yet it counts as submitted. The AT
        // after it is answered, and the second send gets reference 2.
        QTest::newRow("one hung send, then answers again")
            << L { { { "cmd", "hang" }, { "count", 1 } } } << send + pdu + "AT\r" + send + pdu
            << QByteArray("\r\n> \r\nOK\r\n\r\n> \r\n+CMGS: 2\r\n\r\nOK\r\n") << 2;
        // With no count the modem stays hung until ESC, which gives no answer of its own. The
        // third send then completes with reference 3.
        QTest::newRow("hung until ESC") << L { { { "cmd", "hang" } } } << send + pdu + send + pdu + "\x1b" + send + pdu
                                        << QByteArray("\r\n> \r\n> \r\n> \r\n+CMGS: 3\r\n\r\nOK\r\n") << 3;
        // ESC during the prompt drops the partial PDU and answers OK; nothing is submitted.
        QTest::newRow("ESC cancels the text")
            << L {} << send + "0011\x1b" + "AT\r" << QByteArray("\r\n> \r\nOK\r\n\r\nOK\r\n") << 0;
        // With answer false the same cancel is silent, so only the OK of the following AT comes
        // after the prompt.
        QTest::newRow("ESC cancels the text in silence")
            << L { { { "cmd", "escape" }, { "answer", false } } } << send + "0011\x1b" + "AT\r"
            << QByteArray("\r\n> \r\nOK\r\n") << 0;
        // Count 2 makes the next two reads or listings fail with code 321; the third command, a
        // listing, succeeds.
        QTest::newRow("reads and listings fail")
            << L { { { "cmd", "readError" }, { "code", 321 }, { "count", 2 } } }
            << QByteArray("AT+CMGR=1\rAT+CMGL=4\rAT+CMGL=4\r")
            << QByteArray("\r\n+CMS ERROR: 321\r\n\r\n+CMS ERROR: 321\r\n\r\n\r\nOK\r\n") << 0;
        // With no SIM, the PIN query fails as a CME error and the send as a CMS error, while plain
        // AT still gets OK.
        QTest::newRow("no SIM") << L { { { "cmd", "sim" }, { "state", "absent" } } }
                                << QByteArray("AT+CPIN?\rAT+CMGS=19\rAT\r")
                                << QByteArray("\r\n+CME ERROR: 10\r\n\r\n+CMS ERROR: 310\r\n\r\nOK\r\n") << 0;
        QTest::newRow("no SIM, said as a CME error")
            << L { { { "cmd", "sim" }, { "state", "absent" }, { "cme", true } } } << QByteArray("AT+CMGL=4\r")
            << QByteArray("\r\n+CME ERROR: 10\r\n") << 0;
        // While a PIN is needed, choosing storage is refused with CMS 311 and PIN 0000 with CME
        // 16. PIN 1234 is accepted, and the status then reads READY.
        QTest::newRow("SIM PIN required")
            << L { { { "cmd", "sim" }, { "state", "pin" } } }
            << QByteArray("AT+CPIN?\rAT+CPMS=\"SM\"\rAT+CPIN=\"0000\"\r"
                          "AT+CPIN=\"1234\"\rAT+CPIN?\r")
            << QByteArray("\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n\r\n+CMS ERROR: 311\r\n"
                          "\r\n+CME ERROR: 16\r\n\r\nOK\r\n\r\n+CPIN: READY\r\n\r\nOK\r\n")
            << 0;
        // duringSend holds the delivery until a send is under way, so +CMTI comes between the
        // prompt and the send's result.
        QTest::newRow("a delivery during a send")
            << L { { { "cmd", "deliver" }, { "duringSend", true }, { "from", "13800138000" }, { "text", "早" } } }
            << QByteArray("AT\r") + send + pdu
            << QByteArray("\r\nOK\r\n\r\n> \r\n+CMTI: \"SM\",1\r\n\r\n+CMGS: 1\r\n\r\nOK\r\n") << 1;
    }

    void faultsOnTheLine()
    {
        QFETCH(QList<QJsonObject>, setup);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QFETCH(int, submissions);
        ModemSimulator modem(0);
        // Echo goes off first so that expected holds answers only.
        talk(modem, "ATE0\r");
        for (const QJsonObject &command : setup)
            modem.control(command);
        QSignalSpy records(&modem, &ModemSimulator::recorded);
        QCOMPARE(talk(modem, input), expected);
        int submitted = 0;
        for (const QList<QVariant> &r : records)
            submitted += r.at(0).toJsonObject()["submitted"].toBool() ? 1 : 0;
        QCOMPARE(submitted, submissions);
    }

    // A vanished modem hears and says nothing; back, it starts afresh (echo on) with its messages.
    void vanishesAndComesBack()
    {
        ModemSimulator modem(0);
        QSignalSpy gone(&modem, &ModemSimulator::vanished);
        QSignalSpy back(&modem, &ModemSimulator::cameBack);
        talk(modem, "ATE0\r");
        modem.control({ { "cmd", "store" }, { "from", "13800138000" }, { "text", "早" } });
        // Vanishing emits vanished once and leaves the modem deaf and mute; its stored message is
        // kept.
        modem.control({ { "cmd", "vanish" } });
        QCOMPARE(gone.size(), 1);
        QVERIFY(!modem.isPresent());
        QCOMPARE(talk(modem, "AT\r"), QByteArray());
        modem.control({ { "cmd", "back" } });
        QCOMPARE(back.size(), 1);
        // Once back, echo is on again even though ATE0 was given before, while the stored message
        // is still there.
        QCOMPARE(talk(modem, "AT\r"), QByteArray("AT\r\r\nOK\r\n"));
        QCOMPARE(modem.storedCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
