/*
 * Maps COM numbers to device paths through the [Ports] section of an ini file, falling back to the
 * kernel's name.
 */
#include "PortMap.h"

#include "core/base/IniFile.h"

QString PortMap::devicePath(int comPort, const QString &iniFile)
{
    if (!iniFile.isEmpty()) {
        const QString mapped
            = IniFile::ReadIniValue(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(comPort), iniFile);
        if (!mapped.isEmpty())
            return mapped;
    }
    // COM1 becomes /dev/ttyS0, because COM numbers start at one and these names start at zero.
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

bool PortMap::setDevicePath(int comPort, const QString &path, const QString &iniFile, QString *error)
{
    return IniFile::WriteIniValue(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(comPort), path, iniFile, error);
}
