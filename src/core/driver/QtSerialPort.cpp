#include "QtSerialPort.h"

#include "PortMap.h"

#include <QFileInfo>

QtSerialPort::QtSerialPort(QString iniFile)
    : m_iniFile(std::move(iniFile))
{
}

void QtSerialPort::setComPort(int number)
{
    m_comPort = number;
    m_path = PortMap::devicePath(number, m_iniFile);
    m_port.setPortName(m_path);
}

void QtSerialPort::setDevicePath(const QString &path)
{
    m_comPort = 0;
    m_path = path;
    m_port.setPortName(path);
}

bool QtSerialPort::portExists() const
{
    return QFileInfo::exists(m_path);
}

void QtSerialPort::setBaudRate(qint32 baud)
{
    m_baud = baud;
    m_port.setBaudRate(baud);
}

SerialPort::OpenError QtSerialPort::open()
{
    if (!portExists())
        return OpenError::NotFound;
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite))
        return OpenError::None;
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return OpenError::NotFound;
    case QSerialPort::PermissionError:
    case QSerialPort::ResourceError:
        // Another program holds the port (an exclusive lock or a busy device).
        return OpenError::InUse;
    default:
        return OpenError::Other;
    }
}

void QtSerialPort::close()
{
    m_failedReads = 0;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

qint64 QtSerialPort::bytesAvailable()
{
    if (!m_port.isOpen())
        return 0;
    // Takes in whatever the device has sent since the last event-loop pass.
    m_port.waitForReadyRead(0);
    // A line that hangs up reads as end of file, which Qt reports as a read error (or a resource
    // error, depending on what the system said last); one alone may be a hiccup, several in a row
    // with nothing read are a line that is gone.
    if (m_port.error() == QSerialPort::ReadError) {
        m_port.clearError();
        ++m_failedReads;
    } else if (m_port.bytesAvailable() > 0) {
        m_failedReads = 0;
    }
    return m_port.bytesAvailable();
}

QByteArray QtSerialPort::readAll()
{
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

bool QtSerialPort::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.write(bytes) != bytes.size())
        return false;
    m_port.flush();
    return true;
}

bool QtSerialPort::lineLost() const
{
    constexpr int FailedReadsOfALostLine = 3;
    return m_port.isOpen() && (m_port.error() == QSerialPort::ResourceError || m_failedReads >= FailedReadsOfALostLine);
}
