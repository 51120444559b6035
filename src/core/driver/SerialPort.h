#pragma once

#include <QByteArray>
#include <QString>

// The serial line under one modem driver. The driver polls it on its own ticks; it never waits.
class SerialPort
{
public:
    enum class OpenError { None, InUse, NotFound, Other };

    virtual ~SerialPort() = default;

    // COM port number (1 for COM1); the implementation decides which device that is.
    virtual void setComPort(int number) = 0;
    virtual int comPort() const = 0;
    // False when the number names no device on this computer.
    virtual bool portExists() const = 0;
    // The device the number stands for (shown to the user and in traces).
    virtual QString deviceName() const = 0;

    virtual void setBaudRate(qint32 baud) = 0;
    virtual qint32 baudRate() const = 0;

    virtual OpenError open() = 0;
    // The system's reason why the last open failed, in its own words.
    virtual QString errorString() const { return QString(); }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Bytes received and not read yet; reading never blocks.
    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray readAll() = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    // True once the line went away under an open port (cable pulled, device gone).
    virtual bool lineLost() const = 0;
};
