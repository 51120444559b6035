#include <QProcess>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(MORVICA_PDU_PATH), args);
    Run run;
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
};

void TestPduTool::output_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("encode text") << QStringList { "encode", "--to", "13912345678", "--text", "Hi", "--validity", "3" }
                                 << "19 0011000D91683119325476F800080B0400480069\n";
    QTest::newRow("encode flash, maximum validity")
        << QStringList { "encode", "--to", "10086", "--text", "A", "--flash" } << "13 00110005810180F60018FF020041\n";
    QString seventy;
    for (int i = 0; i < 70; ++i)
        seventy += QStringLiteral("4E2D");
    QTest::newRow("encode two pieces") << QStringList { "encode", "--to", "10086", "--text", QString(71, u'中'),
        "--kind", "nokia" } << "151 00110005810180F60008FF8C" + seventy + "\n13 00110005810180F60008FF024E2D\n";
    QTest::newRow("encode cdma") << QStringList { "encode", "--to", "13912345678", "--text", "Hi", "--kind", "cdma" }
                                 << "\"13912345678\",4 004800691A\n";
    QTest::newRow("encode wap")
        << QStringList { "encode", "--to", "13912345678", "--text", "[WAP]abc§Hi", "--validity", "3" }
        << "56 "
           "0051000D91683119325476F800F50B290B05040B8423F0000303010129060603AE81EA8DCA02056A0045C6080C0361626300010348"
           "69000101\n";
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
}

void TestPduTool::badInput()
{
    QFETCH(QStringList, args);
    const Run run = runTool(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(u"morvica-pdu: ") && run.err.count(u'\n') == 1, qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestPduTool)
#include "tst_pdutool.moc"
