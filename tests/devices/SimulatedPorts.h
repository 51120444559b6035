#pragma once

#include "core/devices/DeviceManager.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ModemSimulator;

// Serial ports that lead to simulated modems in this process: the driver talks to the simulator's
// protocol code as to a modem on a line, and the test runs the drivers' ticks itself, so an engine
// sends and receives without real time passing.
class SimulatedPorts final
{
    Q_DISABLE_COPY_MOVE(SimulatedPorts)
public:
    // A device that reconnects finds a new modem, or the same one again (its faults, its messages
    // and its vanishing with it, as a real modem on its port).
    enum class Reconnection { NewModem, SameModem };
    explicit SimulatedPorts(int kind = 0, Reconnection reconnection = Reconnection::NewModem);
    ~SimulatedPorts();

    // For the device manager: every port made gets a modem of its own.
    DeviceManager::PortFactory factory();
    // The modems in the order they were made (a reconnection makes a new one unless SameModem).
    ModemSimulator *modem(int index) const;
    int count() const { return int(m_modems.size()); }

    // One tick of every connected device: the start-up tick while its port starts up.
    static void tickDevices(DeviceManager &devices);
    // Runs one tick of every connected device (the start-up tick while a port starts up) until
    // `done` holds; false when it does not within `maxTicks`.
    static bool run(DeviceManager &devices, const std::function<bool()> &done, int maxTicks = 3000);

private:
    int m_kind;
    Reconnection m_reconnection;
    std::map<int, ModemSimulator *> m_byPort;
    std::vector<std::unique_ptr<ModemSimulator>> m_modems;
};
