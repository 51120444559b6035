/*
 * Connects drivers to ModemSimulator objects in this process. SimulatedLine is a SerialPort whose
 * writes are fed to a modem and whose reads drain what the modem has put out. factory() returns a
 * function that makes one line per call. Each line has a new modem or, under SameModem, the modem
 * kept for the COM port the driver picks. SimulatedPorts owns every modem it makes, and the
 * returned function holds this, so the object must outlive every use of the factory; tickDevices
 * and run drive the drivers' ticks by hand.
 */
#include "SimulatedPorts.h"

#include "ModemSimulator.h"
#include "core/driver/SerialPort.h"
#include "core/driver/SmsSDK.h"

#include <QPointer>
#include <functional>
#include <utility>

namespace {

// A line between a driver and a simulated modem. The modem outlives the line (a reconnection makes
// a new line), so the line unhooks itself when its driver goes.
class SimulatedLine final : public SerialPort
{
    Q_DISABLE_COPY_MOVE(SimulatedLine)
public:
    explicit SimulatedLine(ModemSimulator &modem) { attach(&modem); }
    // The modem is the one on the port the driver chooses.
    explicit SimulatedLine(std::function<ModemSimulator *(int)> modemOnPort)
        : m_modemOnPort(std::move(modemOnPort))
    {
    }
    // The output connection captures this, so it has to go with the line while the modem lives on.
    ~SimulatedLine() override { QObject::disconnect(m_link); }

    void setComPort(int number) override
    {
        m_com = number;
        // Under SameModem the modem is only known once the driver picks a port; until then
        // present() is false and open() reports NotFound.
        if (m_modemOnPort)
            attach(m_modemOnPort(number));
    }
    int comPort() const override { return m_com; }
    bool portExists() const override { return present(); }
    QString deviceName() const override { return QStringLiteral("simulated:COM%1").arg(m_com); }
    void setBaudRate(qint32 baud) override { m_baud = baud; }
    qint32 baudRate() const override { return m_baud; }
    OpenError open() override
    {
        if (!present())
            return OpenError::NotFound;
        m_open = true;
        return OpenError::None;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 bytesAvailable() override { return m_input.size(); }
    // Each read hands over all buffered bytes and leaves the buffer empty.
    QByteArray readAll() override { return std::exchange(m_input, QByteArray()); }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open || !present())
            return false;
        m_modem->feed(bytes);
        return true;
    }
    // A modem that vanished takes the line with it, as a USB stick pulled out.
    bool lineLost() const override { return m_open && !present(); }

private:
    void attach(ModemSimulator *modem)
    {
        // Dropping the old connection first keeps the line fed by one modem at a time when the
        // driver changes port.
        QObject::disconnect(m_link);
        m_modem = modem;
        m_link
            = QObject::connect(modem, &ModemSimulator::output, [this](const QByteArray &bytes) { m_input += bytes; });
    }
    // QPointer turns null when the modem is destroyed, so a deleted modem counts as absent just as
    // one that reports not present.
    bool present() const { return m_modem && m_modem->isPresent(); }

    std::function<ModemSimulator *(int)> m_modemOnPort;
    QPointer<ModemSimulator> m_modem;
    QMetaObject::Connection m_link;
    QByteArray m_input;
    int m_com = 0;
    qint32 m_baud = 9600;
    bool m_open = false;
};

} // namespace

SimulatedPorts::SimulatedPorts(int kind, Reconnection reconnection)
    : m_kind(kind)
    , m_reconnection(reconnection)
{
}

SimulatedPorts::~SimulatedPorts() = default;

DeviceManager::PortFactory SimulatedPorts::factory()
{
    return [this]() -> std::unique_ptr<SerialPort> {
        if (m_reconnection == Reconnection::SameModem)
            return std::make_unique<SimulatedLine>([this](int com) {
                auto found = m_byPort.find(com);
                if (found != m_byPort.end())
                    return found->second;
                m_modems.push_back(std::make_unique<ModemSimulator>(m_kind));
                return m_byPort[com] = m_modems.back().get();
            });
        // The modem is made together with the line, so modem(i) follows the order in which ports
        // were made.
        m_modems.push_back(std::make_unique<ModemSimulator>(m_kind));
        return std::make_unique<SimulatedLine>(*m_modems.back());
    };
}

ModemSimulator *SimulatedPorts::modem(int index) const
{
    // nullptr for any index outside 0 to count() - 1.
    return index >= 0 && index < count() ? m_modems[size_t(index)].get() : nullptr;
}

void SimulatedPorts::tickDevices(DeviceManager &devices)
{
    for (const DeviceEntry &e : devices.entries()) {
        SmsSDK *sdk = devices.driver(e.number);
        // Entries without a driver are skipped.
        if (!sdk)
            continue;
        if (sdk->isStartingUp())
            sdk->tickStop();
        else
            sdk->tick();
    }
}

bool SimulatedPorts::run(DeviceManager &devices, const std::function<bool()> &done, int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i) {
        // done is checked before each round and once more after the last, so a condition reached
        // by the final round still gives true.
        if (done())
            return true;
        tickDevices(devices);
    }
    return done();
}
