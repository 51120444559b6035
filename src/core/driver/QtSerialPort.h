#pragma once

#include "SerialPort.h"

#include <QSerialPort>

// The real serial line: QSerialPort on the device a COM number maps to.
class QtSerialPort final : public SerialPort
{
    Q_DISABLE_COPY_MOVE(QtSerialPort)
public:
    // `iniFile` holds the [Ports] mapping (may be empty: default device names only).
    explicit QtSerialPort(QString iniFile = QString());

    void setComPort(int number) override;
    // A device named directly (a command-line tool given /dev/ttyUSB0); the COM number becomes 0.
    void setDevicePath(const QString &path);
    int comPort() const override { return m_comPort; }
    bool portExists() const override;
    QString deviceName() const override { return m_path; }
    void setBaudRate(qint32 baud) override;
    qint32 baudRate() const override { return m_baud; }
    OpenError open() override;
    QString errorString() const override { return m_port.errorString(); }
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    qint64 bytesAvailable() override;
    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool lineLost() const override;

private:
    QString m_iniFile;
    int m_comPort = 0;
    // The device's full path (QSerialPort shortens /dev/ttyUSB0 to ttyUSB0).
    QString m_path;
    qint32 m_baud = 9600;
    QSerialPort m_port;
    int m_failedReads = 0;
};
