// modemsim: a GSM / CDMA modem on a pseudo-terminal, for tests, benchmarks and the demo.
#include "ModemSimulator.h"
#include "PseudoTerminal.h"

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
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &ControlFile::poll);
        timer->start(20);
    }

private:
    void poll()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return;
        if (m_file.size() < m_offset) // truncated: start over
            m_offset = 0;
        m_file.seek(m_offset);
        m_pending += m_file.readAll();
        m_offset = m_file.pos();
        int nl;
        while ((nl = int(m_pending.indexOf('\n'))) >= 0) {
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
    qint64 m_offset = 0;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A GSM/CDMA modem simulator on a pseudo-terminal."));
    parser.addHelpOption();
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
    });
    parser.process(app);

    const int kind = qBound(0, parser.value(QStringLiteral("kind")).toInt(), 2);
    ModemSimulator modem(kind);
    PseudoTerminal pty;
    QString error;
    if (!pty.open(parser.value(QStringLiteral("link")), &error)) {
        std::fprintf(stderr, "modemsim: %s\n", qPrintable(error));
        return 1;
    }

    QFile record(parser.value(QStringLiteral("record")));
    if (parser.isSet(QStringLiteral("record")) && !record.open(QIODevice::Append | QIODevice::WriteOnly)) {
        std::fprintf(stderr, "modemsim: cannot write %s\n", qPrintable(record.fileName()));
        return 1;
    }
    QObject::connect(&modem, &ModemSimulator::recorded, &app, [&record](const QJsonObject &o) {
        if (!record.isOpen())
            return;
        record.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        record.flush();
    });
    QObject::connect(&pty, &PseudoTerminal::received, &modem, &ModemSimulator::feed);
    QObject::connect(&modem, &ModemSimulator::output, &pty, [&](const QByteArray &bytes) {
        if (modem.delayMs() > 0)
            QTimer::singleShot(modem.delayMs(), &pty, [&pty, bytes] { pty.write(bytes); });
        else
            pty.write(bytes);
    });
    QObject::connect(&modem, &ModemSimulator::hangupRequested, &app, [&] {
        pty.close();
        QCoreApplication::exit(0);
    });

    if (parser.isSet(QStringLiteral("error"))) {
        const QStringList parts = parser.value(QStringLiteral("error")).split(QLatin1Char(':'));
        modem.control(
            { { QStringLiteral("cmd"), QStringLiteral("error") }, { QStringLiteral("code"), parts.value(0).toInt() },
                { QStringLiteral("count"), parts.value(1, QStringLiteral("1")).toInt() } });
    }
    modem.control({ { QStringLiteral("cmd"), QStringLiteral("delay") },
        { QStringLiteral("ms"), parser.value(QStringLiteral("delay")).toInt() } });
    if (parser.isSet(QStringLiteral("no-prompt")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("prompt") }, { QStringLiteral("on"), false } });
    for (const QString &message : parser.values(QStringLiteral("deliver")))
        modem.control({ { QStringLiteral("cmd"), QStringLiteral("store") },
            { QStringLiteral("from"), message.section(QLatin1Char(':'), 0, 0) },
            { QStringLiteral("text"), message.section(QLatin1Char(':'), 1) } });

    std::unique_ptr<ControlFile> control;
    if (parser.isSet(QStringLiteral("control")))
        control = std::make_unique<ControlFile>(parser.value(QStringLiteral("control")), &modem);

    // The device path on stdout lets a script start the simulator and read where to connect.
    std::printf("%s\n", qPrintable(pty.slavePath()));
    std::fflush(stdout);

    auto quit = [](int) { QCoreApplication::quit(); };
    std::signal(SIGTERM, quit);
    std::signal(SIGINT, quit);
    return QCoreApplication::exec();
}
