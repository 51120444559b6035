#pragma once

#include "SerialPort.h"

#include <QList>
#include <functional>

// An in-memory serial line for tests and benchmarks: what the driver writes is recorded (and can be
// answered by a responder), and tests push the device's answers in.
class ScriptedSerialPort final : public SerialPort
{
    Q_DISABLE_COPY_MOVE(ScriptedSerialPort)
public:
    ScriptedSerialPort() = default;

    // Called with every write; may push answers with pushInput().
    void setResponder(std::function<void(const QByteArray &)> responder) { m_responder = std::move(responder); }
    void pushInput(const QByteArray &bytes) { m_input += bytes; }
    // Answers at once like a modem that is never slow: a prompt for AT+CMGS, an acceptance for a
    // message, OK for everything else (for benchmarks).
    void answerInstantly();
    void setOpenError(OpenError error, const QString &reason = QString())
    {
        m_openError = error;
        m_errorString = reason;
    }
    void setExists(bool exists) { m_exists = exists; }
    void setLineLost(bool lost) { m_lineLost = lost; }

    // Everything written since the last call, then forgotten.
    QList<QByteArray> takeWrites();
    const QList<QByteArray> &writes() const { return m_writes; }
    int openCount() const { return m_openCount; }

    void setComPort(int number) override { m_comPort = number; }
    int comPort() const override { return m_comPort; }
    bool portExists() const override { return m_exists; }
    QString deviceName() const override { return QStringLiteral("scripted:COM%1").arg(m_comPort); }
    void setBaudRate(qint32 baud) override { m_baud = baud; }
    qint32 baudRate() const override { return m_baud; }
    OpenError open() override;
    QString errorString() const override { return m_errorString; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 bytesAvailable() override { return m_input.size(); }
    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool lineLost() const override { return m_lineLost; }

private:
    std::function<void(const QByteArray &)> m_responder;
    QByteArray m_input;
    QList<QByteArray> m_writes;
    OpenError m_openError = OpenError::None;
    QString m_errorString;
    bool m_exists = true;
    bool m_lineLost = false;
    bool m_open = false;
    int m_comPort = 0;
    qint32 m_baud = 9600;
    int m_openCount = 0;
};
