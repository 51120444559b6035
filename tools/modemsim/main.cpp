// modemsim: a GSM / CDMA modem on a pseudo-terminal, for tests, benchmarks and the demo.
#include "ModemSimulator.h"
#include "PseudoTerminal.h"
#include "core/base/BuildConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// Reads the control file from where it was last read, so tests only ever append to it.
class ControlFile : public QObject
{
public:
    ControlFile(const QString &path, ModemSimulator *modem)
        : m_file(path)
        , m_modem(modem)
    {
        // Polling the file rather than watching it means a control file created after start-up is
        // still picked up: a failed open is simply retried on the next 20 ms tick.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &ControlFile::poll);
        timer->start(20);
    }

private:
    void poll()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return;
        // A file shorter than the saved offset has been truncated or replaced, so reading starts
        // again from the top.
        if (m_file.size() < m_offset) // truncated: start over
            m_offset = 0;
        m_file.seek(m_offset);
        // Bytes after the last newline stay in m_pending, so a line written in two pieces is
        // handled once its newline arrives.
        m_pending += m_file.readAll();
        m_offset = m_file.pos();
        int nl;
        while ((nl = int(m_pending.indexOf('\n'))) >= 0) {
            // Blank lines are skipped. Each JSON object goes to the modem's control() in file
            // order; any other line is reported on stderr and dropped.
            const QByteArray line = m_pending.left(nl).trimmed();
            m_pending.remove(0, nl + 1);
            if (line.isEmpty())
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                m_modem->control(doc.object());
            else
                std::fprintf(stderr, "modemsim: ignoring control line: %s\n", line.constData());
        }
    }

    QFile m_file;
    ModemSimulator *m_modem;
    // Position just past the last byte read, where the next poll resumes.
    qint64 m_offset = 0;
    // Bytes read but not yet ended by a newline.
    QByteArray m_pending;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    // With SIGPIPE ignored, a write to a closed pipe fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A GSM/CDMA modem simulator on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("kind"), QStringLiteral("0 GSM module, 1 CDMA modem (text mode), 2 Nokia phone."),
            QStringLiteral("kind"), QStringLiteral("0") },
        { QStringLiteral("link"), QStringLiteral("Symbolic link to create for the serial device."),
            QStringLiteral("path") },
        { QStringLiteral("record"), QStringLiteral("Append one JSON line per message sent through the modem."),
            QStringLiteral("file") },
        { QStringLiteral("control"), QStringLiteral("Control file: JSON commands, one per line, appended by tests."),
            QStringLiteral("file") },
        { QStringLiteral("error"), QStringLiteral("Answer the first N sends with +CMS ERROR CODE (CODE:N)."),
            QStringLiteral("code:n") },
        { QStringLiteral("delay"), QStringLiteral("Milliseconds to wait before each answer."), QStringLiteral("ms"),
            QStringLiteral("0") },
        { QStringLiteral("no-prompt"), QStringLiteral("CDMA: send no \"> \" prompt after AT+CMGS.") },
        { QStringLiteral("deliver"),
            QStringLiteral("Store a message FROM:TEXT before the host connects (listed at start-up)."),
            QStringLiteral("from:text") },
        { QStringLiteral("unsolicited"), QStringLiteral("The modem's own status line (default ^RSSI:17)."),
            QStringLiteral("text") },
        { QStringLiteral("unsolicited-every"), QStringLiteral("Send the status line every MS milliseconds."),
            QStringLiteral("ms") },
        { QStringLiteral("unsolicited-before"), QStringLiteral("Send the status line before every answer.") },
        { QStringLiteral("unsolicited-after-prompt"), QStringLiteral("Send the status line right after \"> \".") },
        { QStringLiteral("hang"),
            QStringLiteral("Take the text of the next N sends and never answer (0: every send until ESC)."),
            QStringLiteral("n") },
        { QStringLiteral("read-error"),
            QStringLiteral("Answer the first N reads and listings with +CMS ERROR CODE (CODE:N)."),
            QStringLiteral("code:n") },
        { QStringLiteral("sim"),
            QStringLiteral("absent (+CMS ERROR: 310), absent-cme (+CME ERROR: 10) or pin (SIM PIN 1234 required)."),
            QStringLiteral("state") },
        { QStringLiteral("deliver-during-send"),
            QStringLiteral("Announce a message FROM:TEXT during the next send, between its text and its answer."),
            QStringLiteral("from:text") },
        { QStringLiteral("vanish-after"),
            QStringLiteral("The line goes away after MS milliseconds, and comes back after BACK more (MS[:BACK])."),
            QStringLiteral("ms[:back]") },
        { QStringLiteral("esc-silent"), QStringLiteral("Answer nothing to ESC in a text (default: OK).") },
        { QStringLiteral("reports"),
            QStringLiteral("Status reports for sends that ask for one: delivered, failed:CODE, late:SECONDS or "
                           "never (default)."),
            QStringLiteral("mode"), QStringLiteral("never") },
    });
    parser.process(app);

    // Out-of-range kinds are clamped, so --kind 5 runs as 2, and a value that is not a number
    // becomes 0.
    const int kind = qBound(0, parser.value(QStringLiteral("kind")).toInt(), 2);
    ModemSimulator modem(kind);
    PseudoTerminal pty;
    QString error;
    // An empty --link makes no link; the host then has only the device path printed further down.
    if (!pty.open(parser.value(QStringLiteral("link")), &error)) {
        std::fprintf(stderr, "modemsim: %s\n", qPrintable(error));
        return 1;
    }

    QFile record(parser.value(QStringLiteral("record")));
    // Without --record the file is never opened, so the recorded handler below returns at once.
    if (parser.isSet(QStringLiteral("record")) && !record.open(QIODevice::Append | QIODevice::WriteOnly)) {
        std::fprintf(stderr, "modemsim: cannot write %s\n", qPrintable(record.fileName()));
        return 1;
    }
    QObject::connect(&modem, &ModemSimulator::recorded, &app, [&record](const QJsonObject &o) {
        if (!record.isOpen())
            return;
        // One compact JSON object per line, flushed at once so that a test reading the file sees
        // each message as soon as it is recorded.
        record.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        record.flush();
    });
    QObject::connect(&pty, &PseudoTerminal::received, &modem, &ModemSimulator::feed);
    // The delay is read at each emission, so a later delay command affects only later output. The
    // bytes are captured by value so that the single-shot timer holds its own copy when it writes.
    QObject::connect(&modem, &ModemSimulator::output, &pty, [&](const QByteArray &bytes) {
        if (modem.delayMs() > 0)
            QTimer::singleShot(modem.delayMs(), &pty, [&pty, bytes] { pty.write(bytes); });
        else
            pty.write(bytes);
    });
    // A hang-up request closes the line, which also removes the link, and ends the event loop with
    // exit code 0.
    QObject::connect(&modem, &ModemSimulator::hangupRequested, &app, [&] {
        pty.close();
        QCoreApplication::exit(0);
    });
    // Vanishing takes the device node (and its link) away, as a USB stick pulled out; coming back
    // makes a new one under the same link name.
    const QString link = parser.value(QStringLiteral("link"));
    QObject::connect(&modem, &ModemSimulator::vanished, &pty, &PseudoTerminal::close);
    // The link string is captured by reference; this works because it lives until main returns,
    // after the event loop has stopped.
    QObject::connect(&modem, &ModemSimulator::cameBack, &pty, [&pty, &link] {
        QString why;
        if (!pty.open(link, &why)) {
            std::fprintf(stderr, "modemsim: cannot come back: %s\n", qPrintable(why));
            return;
        }
        // The new slave device can have a different path from the first one, so it is printed
        // again for a script that follows stdout.
        std::printf("%s\n", qPrintable(pty.slavePath()));
        std::fflush(stdout);
    });

    if (parser.isSet(QStringLiteral("error"))) {
        // CODE:N is split at the colon. A missing count means 1, and a part that is not a number
        // becomes 0, so --error 500 answers one send with code 500.
        const QStringList parts = parser.value(QStringLiteral("error")).split(QLatin1Char(':'));
        modem.control(
            { { QStringLiteral("cmd"), QStringLiteral("error") }, { QStringLiteral("code"), parts.value(0).toInt() },
                { QStringLiteral("count"), parts.value(1, QStringLiteral("1")).toInt() } });
    }
    // Sent even without --delay, because the option defaults to 0.
    modem.control({ { QStringLiteral("cmd"), QStringLiteral("delay") },
        { QStringLiteral("ms"), parser.value(QStringLiteral("delay")).toInt() } });
    if (parser.isSet(QStringLiteral("no-prompt")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("prompt") }, { QStringLiteral("on"), false } });
    // --deliver can be repeated, storing one message per use in order. FROM:TEXT splits only at
    // the first colon, so "123:a:b" gives sender "123" and text "a:b".
    for (const QString &message : parser.values(QStringLiteral("deliver")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("store") },
            { QStringLiteral("from"), message.section(QLatin1Char(':'), 0, 0) },
            { QStringLiteral("text"), message.section(QLatin1Char(':'), 1) } });
    for (const QString &message : parser.values(QStringLiteral("deliver-during-send")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("deliver") }, { QStringLiteral("duringSend"), true },
            { QStringLiteral("from"), message.section(QLatin1Char(':'), 0, 0) },
            { QStringLiteral("text"), message.section(QLatin1Char(':'), 1) } });

    // The status-line settings always reach the modem, with every at 0 when --unsolicited-every is
    // absent; the text key is added only when --unsolicited is given.
    QJsonObject status { { QStringLiteral("cmd"), QStringLiteral("unsolicited") },
        { QStringLiteral("every"), parser.value(QStringLiteral("unsolicited-every")).toInt() },
        { QStringLiteral("before"), parser.isSet(QStringLiteral("unsolicited-before")) },
        { QStringLiteral("afterPrompt"), parser.isSet(QStringLiteral("unsolicited-after-prompt")) } };
    if (parser.isSet(QStringLiteral("unsolicited")))
        status[QStringLiteral("text")] = parser.value(QStringLiteral("unsolicited"));
    modem.control(status);
    if (parser.isSet(QStringLiteral("hang")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("hang") },
            { QStringLiteral("count"), parser.value(QStringLiteral("hang")).toInt() } });
    if (parser.isSet(QStringLiteral("read-error"))) {
        const QStringList parts = parser.value(QStringLiteral("read-error")).split(QLatin1Char(':'));
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("readError") },
            { QStringLiteral("code"), parts.value(0).toInt() },
            { QStringLiteral("count"), parts.value(1, QStringLiteral("1")).toInt() } });
    }
    if (parser.isSet(QStringLiteral("sim"))) {
        const QString state = parser.value(QStringLiteral("sim"));
        // The part before the first hyphen becomes the state, so absent-cme turns into state
        // "absent" with cme true, while "absent" and "pin" pass through with cme false.
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("sim") },
            { QStringLiteral("state"), state.section(QLatin1Char('-'), 0, 0) },
            { QStringLiteral("cme"), state == QLatin1String("absent-cme") } });
    }
    // Anything but the forms in the message is rejected. Exit code 2 keeps this apart from the
    // device and record failures above, which return 1.
    if (!modem.setReports(parser.value(QStringLiteral("reports")))) {
        std::fprintf(stderr, "modemsim: --reports takes delivered, failed:CODE, late:SECONDS or never\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("esc-silent")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("escape") }, { QStringLiteral("answer"), false } });
    if (parser.isSet(QStringLiteral("vanish-after"))) {
        const QStringList parts = parser.value(QStringLiteral("vanish-after")).split(QLatin1Char(':'));
        // MS:BACK; when BACK is missing or not a number it becomes 0.
        const int back = parts.value(1).toInt();
        // The timer starts here, so MS counts from start-up. The modem is the context object, so
        // the pending vanish goes away with it.
        QTimer::singleShot(parts.value(0).toInt(), &modem, [&modem, back] {
            modem.control({ { QStringLiteral("cmd"), QStringLiteral("vanish") }, { QStringLiteral("back"), back } });
        });
    }

    // Declared after the modem, so at the end of main the control file and its polling timer are
    // destroyed before the modem they feed.
    std::unique_ptr<ControlFile> control;
    if (parser.isSet(QStringLiteral("control")))
        control = std::make_unique<ControlFile>(parser.value(QStringLiteral("control")), &modem);

    // The device path on stdout lets a script start the simulator and read where to connect.
    std::printf("%s\n", qPrintable(pty.slavePath()));
    // stdout is block-buffered when it goes to a pipe, so without this flush a reading script
    // would wait for the path.
    std::fflush(stdout);

    // A lambda that captures nothing converts to the plain function pointer std::signal needs.
    // quit() makes exec() return 0, and the destructors then close the pty and remove its link.
    auto quit = [](int) { QCoreApplication::quit(); };
    std::signal(SIGTERM, quit);
    std::signal(SIGINT, quit);
    return QCoreApplication::exec();
}
