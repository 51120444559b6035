/*
 * Runs the PDU tool and the send tool as child processes and checks their exit code, standard
 * output and standard error. runTool is the only way in: it starts the program directly, or
 * through /bin/sh when one argument must arrive as raw bytes. Accepted runs must print exact lines
 * with status 0. Refused input must give status 2, nothing on standard output and exactly one line
 * on standard error. The send tool is always pointed at a port path that does not exist, so no run
 * reaches a modem.
 */
#include <QProcess>
#include <QtTest>

namespace {

struct Run
{
    // Stays -1, with both strings empty, when the process did not finish normally.
    int exitCode = -1;
    QString out;
    QString err;
};

// `raw`, when given, is passed as one more argument byte for byte, as a shell passes what a user
// typed in a terminal that is not set to UTF-8.
Run runTool(const QStringList &args, const QByteArray &raw = {}, const QString &tool = QStringLiteral(MORVICA_PDU_PATH))
{
    QProcess process;
    if (raw.isEmpty()) {
        // Without raw bytes, the QStringList goes straight to QProcess.
        process.start(tool, args);
    } else {
        // Each byte becomes a three-digit octal escape that printf turns back into that same byte,
        // so bytes that are not UTF-8 survive. The shell runs exec "$@" with "sh" as $0 and the
        // tool plus args as the positional parameters, and appends the printf output as the last
        // argument.
        QString octal;
        for (const char c : raw)
            octal += QStringLiteral("\\%1").arg(uint(quint8(c)), 3, 8, QChar(u'0'));
        process.start(QStringLiteral("/bin/sh"),
            QStringList { "-c", QStringLiteral("exec \"$@\" \"$(printf '%1')\"").arg(octal), "sh", tool } + args);
    }
    Run run;
    // A run that exceeds 30 seconds or crashes is returned with exitCode -1, which fails every
    // test expecting 0 or 2.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestPduTool : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void badInput_data();
    void badInput();
    void sendInput_data();
    void sendInput();
    void sendSaysWhatItSends_data();
    void sendSaysWhatItSends();
};

void TestPduTool::output_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    // encode prints, for each piece, the octet count without the SMSC, a space and the PDU.
    // --flash with no --validity gives validity FF. With kind nokia, 71 characters go as 70 and 1,
    // and 11 octets before the text plus 140 of text make 151.
    QTest::newRow("encode text") << QStringList { "encode", "--to", "13912345678", "--text", "Hi", "--validity", "3" }
                                 << "19 0011000D91683119325476F800080B0400480069\n";
    QTest::newRow("encode flash, maximum validity")
        << QStringList { "encode", "--to", "10086", "--text", "A", "--flash" } << "13 00110005810180F60018FF020041\n";
    QString seventy;
    for (int i = 0; i < 70; ++i)
        seventy += QStringLiteral("4E2D");
    QTest::newRow("encode two pieces") << QStringList { "encode", "--to", "10086", "--text", QString(71, u'中'),
        "--kind", "nokia" } << "151 00110005810180F60008FF8C" + seventy + "\n13 00110005810180F60008FF024E2D\n";
    // For CDMA the line is the quoted number and the text's byte count, then the bytes in hex with
    // the trailing 1A.
    QTest::newRow("encode cdma") << QStringList { "encode", "--to", "13912345678", "--text", "Hi", "--kind", "cdma" }
                                 << "\"13912345678\",4 004800691A\n";
    // A "[WAP]" text with a § separator becomes a PDU with first octet 51 and DCS F5 instead of a
    // UCS-2 text message.
    QTest::newRow("encode wap")
        << QStringList { "encode", "--to", "13912345678", "--text", "[WAP]abc§Hi", "--validity", "3" }
        << "56 "
           "0051000D91683119325476F800F50B290B05040B8423F0000303010129060603AE81EA8DCA02056A0045C6080C0361626300010348"
           "69000101\n";
    // Numbers written with +86 or 0086, spaces, dashes, brackets or full-width digits all reduce
    // to 13912345678 and give the same PDU as the plain number.
    QTest::newRow("encode a number as people write it") << QStringList { "encode", "--to", "+86 139-1234 5678",
        "--text", "Hi", "--validity", "3" } << "19 0011000D91683119325476F800080B0400480069\n";
    QTest::newRow("encode 0086 and full-width digits") << QStringList { "encode", "--to", "0086（１３９）12345678",
        "--text", "Hi", "--validity", "3" } << "19 0011000D91683119325476F800080B0400480069\n";
    // decode prints one JSON line with the time as an ISO date-time, dcs as two hex digits and udh
    // in upper-case hex. Each of the two is null when absent, and dcs is null for a CDMA record.
    // Quote, backslash and newline in the text are escaped.
    QTest::newRow("decode") << QStringList {
        "decode", "0891683108200105F0040D91683119325476F80008503010214365230400480069"
    } << "{\"sender\":\"13912345678\",\"time\":\"2005-03-01T12:34:56\",\"text\":\"Hi\",\"dcs\":\"08\",\"udh\":null}\n";
    QTest::newRow("decode header and escapes")
        << QStringList { "decode", "00440D91683119325476F80008503010214365230C050003A302020022005C000A" }
        << "{\"sender\":\"13912345678\",\"time\":\"2005-03-01T12:34:56\",\"text\":\"\\\"\\\\\\n\",\"dcs\":\"08\","
           "\"udh\":\"050003A30202\"}\n";
    QTest::newRow("decode cdma") << QStringList { "decode", "--cdma", "13912345678,2005-03-01,12:34:56,4|4E2D" }
                                 << "{\"sender\":\"13912345678\",\"time\":\"2005-03-01T12:34:56\",\"text\":\"中\","
                                    "\"dcs\":null,\"udh\":null}\n";
}

void TestPduTool::output()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const Run run = runTool(args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
}

void TestPduTool::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList {};
    QTest::newRow("unknown command") << QStringList { "send" };
    QTest::newRow("unknown option") << QStringList { "decode", "--bogus", "00" };
    QTest::newRow("odd length") << QStringList { "decode",
        "0891683108200105F004"
        "0" };
    QTest::newRow("not hex") << QStringList { "decode", "08916831082001 05F0" };
    QTest::newRow("truncated") << QStringList { "decode", "0891683108200105F0040D9168311932" };
    QTest::newRow("length past end") << QStringList { "decode", "0004FF" };
    QTest::newRow("cdma without body") << QStringList { "decode", "--cdma", "13912345678,2005-03-01" };
    QTest::newRow("missing --to") << QStringList { "encode", "--text", "Hi" };
    QTest::newRow("number with letters") << QStringList { "encode", "--to", "139abc", "--text", "Hi" };
    QTest::newRow("bad validity") << QStringList { "encode", "--to", "10086", "--text", "Hi", "--validity", "x" };
    QTest::newRow("bad kind") << QStringList { "encode", "--to", "10086", "--text", "Hi", "--kind", "cdm" };
    QTest::newRow("wap without §") << QStringList { "encode", "--to", "10086", "--text", "[WAP]abc" };
    QTest::newRow("settings bearer 5") << QStringList { "encode", "--to", "10086", "--text", "[HOM]a§b§5§d§e§f§g" };
    QTest::newRow("wap on cdma") << QStringList { "encode", "--to", "10086", "--text", "[WAP]a§b", "--kind", "cdma" };
    QTest::newRow("option of the other command") << QStringList { "decode", "--flash", "00" };
    QTest::newRow("validity past 255") << QStringList { "encode", "--to", "10086", "--text", "Hi", "--validity",
        "256" };
    QTest::newRow("negative validity") << QStringList { "encode", "--to", "10086", "--text", "Hi", "--validity", "-1" };
    QTest::newRow("plus inside the number") << QStringList { "encode", "--to", "139+1234", "--text", "Hi" };
    // Decoding refuses a sender of 255 digits and one of 21 digits, any octets after the user
    // data, input longer than 512 octets, and a CDMA sender of 21 digits. Encoding refuses
    // validity 256 and -1, a '+' inside the number, and any option that belongs to the other
    // command.
    QTest::newRow("sender of 255 digits")
        << QStringList { "decode", "0004FF81" + QString(256, u'1') + "0008503010214365230400480069" };
    QTest::newRow("sender of 21 digits") << QStringList { "decode",
        "00041581" + QString(22, u'1') + "0008503010214365230400480069" };
    const QString valid = "0891683108200105F0040D91683119325476F80008503010214365230400480069";
    QTest::newRow("octets after the user data") << QStringList { "decode", valid + "0041" };
    QTest::newRow("longer than 512 octets") << QStringList { "decode", valid + QString(1000, u'0') };
    QTest::newRow("cdma sender of 21 digits")
        << QStringList { "decode", "--cdma", QString(21, u'1') + ",2005-03-01,12:34:56,4|4E2D" };
}

void TestPduTool::badInput()
{
    QFETCH(QStringList, args);
    const Run run = runTool(args);
    // Every refusal must give status 2, an empty standard output, and one standard error line
    // prefixed with the tool name.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(u"morvica-pdu: ") && run.err.count(u'\n') == 1, qPrintable(run.err));
}

// Both tools refuse what they cannot take with status 2 and one line that names it, before they
// touch a modem: no port is opened in any of these.
void TestPduTool::sendInput_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("says");
    const QString send = QStringLiteral(MORVICA_SEND_PATH);
    const QString pdu = QStringLiteral(MORVICA_PDU_PATH);
    const QStringList to = { "--port", "/dev/morvica-no-such-port", "--to", "13912345678" };
    const QStringList message = to + QStringList { "--text", "Hi" };
    // Each row names what the single error line must mention: validity 99999 and -5, kinds abc and
    // 3, listen abc, 0 and 86401, an overflowing timeout, and a speed that is not a baud rate.
    QTest::newRow("send: validity 99999")
        << send << message + QStringList { "--validity", "99999" } << QByteArray() << "--validity";
    QTest::newRow("send: validity -5") << send << message + QStringList { "--validity", "-5" } << QByteArray()
                                       << "--validity";
    QTest::newRow("send: kind abc") << send << message + QStringList { "--kind", "abc" } << QByteArray() << "--kind";
    QTest::newRow("send: kind 3") << send << message + QStringList { "--kind", "3" } << QByteArray() << "--kind";
    QTest::newRow("send: listen abc") << send
                                      << QStringList { "--port", "/dev/morvica-no-such-port", "--listen", "abc" }
                                      << QByteArray() << "--listen";
    QTest::newRow("send: listen 0") << send << QStringList { "--port", "/dev/morvica-no-such-port", "--listen", "0" }
                                    << QByteArray() << "--listen";
    QTest::newRow("send: listen past a day")
        << send << QStringList { "--port", "/dev/morvica-no-such-port", "--listen", "86401" } << QByteArray()
        << "--listen";
    QTest::newRow("send: timeout overflowing")
        << send << message + QStringList { "--timeout", "99999999999" } << QByteArray() << "--timeout";
    QTest::newRow("send: speed not a baud rate")
        << send << message + QStringList { "--speed", "12345" } << QByteArray() << "--speed";
    // A quote and semicolons in --smsc would carry more commands onto the AT line, so the value
    // must be refused.
    QTest::newRow("send: injected centre")
        << send << message + QStringList { "--smsc", "+86138\";+CMGD=1,4;+CSCA=\"+86138" } << QByteArray() << "--smsc";
    QTest::newRow("send: number with letters")
        << send << QStringList { "--port", "/dev/x", "--to", "139abc", "--text", "Hi" } << QByteArray() << "--to";
    QTest::newRow("send: text not UTF-8")
        << send << to + QStringList { "--text" } << QByteArray("\xff\xfeHi") << "--text is not valid UTF-8";
    // 701 characters make 11 messages, and without --many the send tool refuses that many.
    QTest::newRow("send: eleven messages without --many")
        << send << to + QStringList { "--text", QString(701, u'中') } << QByteArray() << "11 messages";
    QTest::newRow("pdu: text not UTF-8") << pdu << QStringList { "encode", "--to", "10086", "--text" }
                                         << QByteArray("\xc3\x28") << "--text is not valid UTF-8";
}

void TestPduTool::sendInput()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, raw);
    QFETCH(QString, says);
    // raw goes after args, so the "--text" that ends a row receives the raw bytes as its value.
    const Run run = runTool(args, raw, tool);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    // Exactly one line, and it must name the option or the problem.
    QVERIFY2(run.err.count(u'\n') == 1 && run.err.contains(says), qPrintable(run.err));
}

// The number as it goes out and how many messages the text becomes, said before the modem is
// reached (here it is not there, so the run ends at the port).
void TestPduTool::sendSaysWhatItSends_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    // The send tool prints the normalized number and the message count to standard output before
    // it opens the port, so the line appears even though the run then ends with status 2.
    QTest::newRow("+86 with spaces") << QStringList { "--to", "+86 139 1234 5678", "--text", "Hi" }
                                     << "13912345678 → 1 message(s)\n";
    QTest::newRow("0086 with dashes") << QStringList { "--to", "0086-139-1234-5678", "--text", QString(71, u'中') }
                                      << "13912345678 → 2 message(s)\n";
    QTest::newRow("eleven with --many") << QStringList { "--to", "13912345678", "--text", QString(701, u'中'), "--many",
        "--kind", "cdma" } << "13912345678 → 11 message(s)\n";
}

void TestPduTool::sendSaysWhatItSends()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const Run run
        = runTool(QStringList { "--port", "/dev/morvica-no-such-port" } + args, {}, QStringLiteral(MORVICA_SEND_PATH));
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, 2);
    // The error line must name the port that could not be opened.
    QVERIFY2(run.err.contains("/dev/morvica-no-such-port"), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestPduTool)
#include "tst_pdutool.moc"
