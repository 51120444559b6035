#pragma once

#include <QString>

// Which device a COM port number stands for: section [Ports] of SYSTEM_SET.ini ("COM3=/dev/ttyUSB0"),
// else /dev/ttyS<n-1>, the kernel's name for the n-th built-in serial port.
class PortMap final
{
public:
    static QString devicePath(int comPort, const QString &iniFile = QString());
    static bool setDevicePath(int comPort, const QString &path, const QString &iniFile, QString *error = nullptr);

private:
    PortMap() = delete;
};
