#pragma once

#include "SimulatedModem.h"

#include <QStringList>
#include <memory>
#include <vector>

class TestDataFolder;

// Simulated modems on pseudo-terminals, one per network given, entered in a data folder's device
// list and port map as COM1, COM2, … the way an operator sets up real ones; a program started on
// the folder connects to them.
class SimulatedModemSet final
{
public:
    // False when a modem does not start or the folder's files cannot be written.
    bool start(const TestDataFolder &folder, const QStringList &networks);

    SimulatedModem &at(std::size_t index) { return *m_modems.at(index); }
    std::size_t size() const { return m_modems.size(); }

private:
    std::vector<std::unique_ptr<SimulatedModem>> m_modems;
};
