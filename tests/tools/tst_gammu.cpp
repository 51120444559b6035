/*
 * Runs the gammu command-line tool against one simulated modem in a temporary directory.
 * initTestCase() starts the simulator and writes a gammurc that points gammu's AT connection at
 * the modem's device path. Each test then runs gammu as a child process with that configuration
 * and checks its exit code and merged output. The send test also checks the simulator's record
 * file. The receive test first places a message in the modem through a control command. All tests
 * share the one modem, and cleanupTestCase() stops it.
 */
#include "SimulatedModem.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A widely used third-party client of GSM modems against the simulator: it must find the answers a
// typical module gives to identification, character set, power, storage and service-centre
// queries, send through it, and list what was delivered to it.
class TestGammu : public QObject
{
    Q_OBJECT

    QString m_gammu;
    QTemporaryDir m_dir;
    std::unique_ptr<SimulatedModem> m_modem;

    // The outcome of one gammu run: its exit code, or -1 after a crash or timeout, together with
    // stdout and stderr merged.
    struct Run
    {
        int code = -1;
        QString out;
    };

    Run gammu(const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed UTF-8 locale makes gammu write UTF-8, which the fromUtf8 decode and the Chinese
        // text checks below depend on.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_gammu, QStringList { QStringLiteral("-c"), m_dir.filePath(QStringLiteral("gammurc")) } + arguments);
        // A run over 60 s is killed and returned as a default Run, code -1 with empty output, so
        // the caller's checks fail on it.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()) };
    }

private slots:
    void initTestCase()
    {
        m_gammu = QStandardPaths::findExecutable(QStringLiteral("gammu"));
        // QSKIP in initTestCase skips every test of the class.
        if (m_gammu.isEmpty())
            QSKIP("gammu is not installed (Debian package \"gammu\"; tools/install-deps.sh installs it)");
        m_modem = std::make_unique<SimulatedModem>(
            QStringLiteral(MODEMSIM_PROGRAM), m_dir.path(), QStringLiteral("gsm"), 0);
        QVERIFY(m_modem->start());
        QFile rc(m_dir.filePath(QStringLiteral("gammurc")));
        QVERIFY(rc.open(QIODevice::WriteOnly));
        // logfile with logformat textall keeps a trace of gammu's exchange with the modem in
        // gammu.log next to gammurc.
        rc.write("[gammu]\nconnection = at\ndevice = " + m_modem->devicePath().toUtf8()
            + "\nlogfile = " + m_dir.filePath(QStringLiteral("gammu.log")).toUtf8() + "\nlogformat = textall\n");
    }

    void identify()
    {
        const Run r = gammu({ QStringLiteral("identify") });
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("MODEMSIM")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("IMSI")), qPrintable(r.out));
    }

    void sendsmsReachesTheSimulator()
    {
        const QString text = QStringLiteral("你好，gammu");
        const Run r = gammu({ QStringLiteral("sendsms"), QStringLiteral("TEXT"), QStringLiteral("13912345678"),
            QStringLiteral("-unicode"), QStringLiteral("-text"), text });
        QVERIFY2(r.code == 0, qPrintable(r.out));
        const QList<QJsonObject> records = m_modem->records();
        // Exactly one record is expected because this is the only test that sends, and the record
        // file builds up over the whole run.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("to")).toString(), QStringLiteral("13912345678"));
        QCOMPARE(records.first().value(QStringLiteral("text")).toString(), text);
        QCOMPARE(records.first().value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
    }

    void getallsmsListsTheDeliveredMessage()
    {
        m_modem->control({ { QStringLiteral("cmd"), QStringLiteral("deliver") },
            { QStringLiteral("from"), QStringLiteral("13800138000") },
            { QStringLiteral("text"), QStringLiteral("到货了") } });
        // The simulator reads its control file every few milliseconds; gammu's start-up alone takes
        // longer, so a second listing is needed only on a very busy machine.
        Run r;
        // r starts with empty output, so at least one listing always runs; it stops early once the
        // text appears, after at most three listings.
        for (int attempt = 0; attempt < 3 && !r.out.contains(QStringLiteral("到货了")); ++attempt)
            r = gammu({ QStringLiteral("getallsms") });
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("到货了")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("13800138000")), qPrintable(r.out));
    }

    void cleanupTestCase() { m_modem.reset(); }
};

QTEST_GUILESS_MAIN(TestGammu)
#include "tst_gammu.moc"
