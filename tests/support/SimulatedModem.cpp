/*
 * Runs the simulator program as a child process and talks to it through files in one directory:
 * commands go in as compact JSON lines appended to the control file, and the messages it records
 * come back as JSON lines from the record file. The constructor only works out the paths. start()
 * must run before the link exists. The destructor stops the process.
 */
#include "SimulatedModem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

// For name "gsm" in dir /tmp/x the paths are /tmp/x/ttygsm, /tmp/x/gsm.jsonl and
// /tmp/x/gsm.control.
SimulatedModem::SimulatedModem(
    const QString &program, const QString &dir, const QString &name, int kind, const QStringList &extraArguments)
    : m_program(program)
    , m_link(QDir(dir).filePath(QStringLiteral("tty") + name))
    , m_record(QDir(dir).filePath(name + QStringLiteral(".jsonl")))
    , m_control(QDir(dir).filePath(name + QStringLiteral(".control")))
    , m_kind(kind)
    , m_extra(extraArguments)
{
}

SimulatedModem::~SimulatedModem()
{
    stop();
}

bool SimulatedModem::start()
{
    // The control file is created empty before launch, so it exists from the start and carries no
    // commands from an earlier run in the same directory.
    QFile control(m_control);
    control.open(QIODevice::WriteOnly | QIODevice::Truncate);
    control.close();
    m_process.setProgram(m_program);
    m_process.setArguments(QStringList { QStringLiteral("--kind"), QString::number(m_kind), QStringLiteral("--link"),
                               m_link, QStringLiteral("--record"), m_record, QStringLiteral("--control"), m_control }
        + m_extra);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // The simulator prints the device path once the link exists.
    if (!m_process.waitForReadyRead(5000))
        return false;
    // The printed path is read and thrown away; success depends only on the link existing on disk.
    m_process.readAllStandardOutput();
    return QFileInfo::exists(m_link);
}

void SimulatedModem::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end, then kills it if it has not finished within 3 seconds, so no child
    // outlives the object.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void SimulatedModem::control(const QJsonObject &command)
{
    QFile file(m_control);
    // Appending adds each command after those already written, so several commands sent before the
    // simulator reads the file are kept in order.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

QList<QJsonObject> SimulatedModem::records() const
{
    QList<QJsonObject> out;
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Lines that do not parse to an object are skipped, such as the empty piece after the final
    // newline or a line not yet fully written.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            out.append(doc.object());
    }
    return out;
}
