#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A modemsim process on a pseudo-terminal, reachable through a symbolic link, with its control and
// record files. For end-to-end tests and benchmarks: the driver talks to it through the same serial
// port code as to a real modem.
class SimulatedModem final
{
    Q_DISABLE_COPY_MOVE(SimulatedModem)
public:
    // `program` is the modemsim executable; `dir` holds the link, the record and the control file.
    SimulatedModem(const QString &program, const QString &dir, const QString &name, int kind,
        const QStringList &extraArguments = {});
    ~SimulatedModem();

    bool start();
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    QString devicePath() const { return m_link; }
    void control(const QJsonObject &command);
    // Every message the modem was asked to send, one JSON object each.
    QList<QJsonObject> records() const;

private:
    QString m_program;
    QString m_link;
    QString m_record;
    QString m_control;
    int m_kind;
    QStringList m_extra;
    QProcess m_process;
};
