/*
 * Starts one simulated modem per network and registers each in the folder's port map and device
 * list. Modem i (counting from 0) is named COM(i+1) and mapped to port number i+1, with a fixed
 * type, speed, centre number and resend count. The device list is written only after every modem
 * has started; the first failed start returns false at once.
 */
#include "SimulatedModemSet.h"

#include "TestDataFolder.h"
#include "core/base/SystemSettings.h"
#include "core/devices/DeviceEntry.h"
#include "core/devices/DeviceList.h"
#include "core/driver/PortMap.h"

bool SimulatedModemSet::start(const TestDataFolder &folder, const QStringList &networks)
{
    const QString ini = folder.filePath(SystemSettings::FileName);
    QList<DeviceEntry> entries;
    for (int i = 0; i < networks.size(); ++i) {
        const QString port = QStringLiteral("COM%1").arg(i + 1);
        // For networks {"A","B"} this gives modems COM1 and COM2 on ports 1 and 2.
        m_modems.push_back(std::make_unique<SimulatedModem>(QStringLiteral(MODEMSIM_PROGRAM), folder.path(), port, 0));
        if (!m_modems.back()->start())
            return false;
        PortMap::setDevicePath(i + 1, m_modems.back()->devicePath(), ini);
        DeviceEntry e;
        e.port = port;
        e.typeText = QStringLiteral("GSM MODEM(模块)");
        e.speed = QStringLiteral("115200");
        e.network = networks[i];
        e.centre = QStringLiteral("+8613800100500");
        e.resendText = QStringLiteral("2");
        entries << e;
    }
    return DeviceList::write(folder.filePath(DeviceList::FileName), entries);
}
