/*
 * Supplies the device dialog's choice lists, maps a type text to the driver's device kind, and
 * turns an hourly limit into a pause in two units: 100 ms ticks for the driver and 0.2 s units for
 * the list file. It also checks the dialog's input and the settings of a saved row.
 */
#include "DeviceEntry.h"

#include "core/driver/AtArgument.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

// The pause per message, in ticks of a counter that ticks `ticksPerHour` times an hour.
int ticksPerMessage(double ticksPerHour, int perHour)
{
    // A limit of zero or less means no pause.
    if (perHour <= 0)
        return 0;
    // The default rounding mode rounds halves to the even neighbour. The driver's counter is 16
    // bits wide; only a limit below 2 an hour (the dialog allows no less than 10) would pass it.
    const double ticks = std::nearbyint(ticksPerHour / perHour);
    // Examples: 36000 / 960 = 37.5 gives 38 (even), and 36000 / 300 gives 120. The result is
    // capped at 32767.
    return int(qMin(ticks, double(std::numeric_limits<qint16>::max())));
}

} // namespace

int DeviceEntry::comNumber() const
{
    // "COM12" gives 12. Text after "COM" that is not a number gives 0.
    return port.mid(3).toInt();
}

QStringList DeviceEntry::deviceTypes()
{
    return { QStringLiteral("西门子 GSM手机"), QStringLiteral("爱立信 GSM手机"), QStringLiteral("三星 GSM手机"),
        QStringLiteral("松下 GSM手机"), QStringLiteral("诺基亚 GSM手机(红外线连接)"),
        QStringLiteral("诺基亚 GSM手机(数据线连接)"), QStringLiteral("GSM MODEM(模块)"), CdmaType,
        QStringLiteral("其他品牌手机") };
}

QStringList DeviceEntry::speeds()
{
    return { QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
        QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200") };
}

QStringList DeviceEntry::networks()
{
    return { QStringLiteral("所有网络用户"), QStringLiteral("移动GSM用户"), QStringLiteral("联通所有用户"),
        QStringLiteral("联通GSM用户"), QStringLiteral("联通CDMA用户") };
}

QStringList DeviceEntry::ports()
{
    QStringList out;
    for (int i = 1; i <= 66; ++i)
        out << QStringLiteral("COM%1").arg(i);
    return out;
}

DeviceKind DeviceEntry::typeCodeFor(const QString &typeText)
{
    // The CDMA type is checked before the Nokia prefix. Every other text, including an unknown
    // one, maps to GsmPhone.
    if (typeText == CdmaType)
        return DeviceKind::CdmaModem;
    if (typeText.startsWith(QStringLiteral("诺基亚")))
        return DeviceKind::NokiaPhone;
    return DeviceKind::GsmPhone;
}

QString DeviceEntry::defaultSpeedFor(const QString &typeText)
{
    // Only the first type in the list defaults to 19200.
    return typeText == deviceTypes().first() ? QStringLiteral("19200") : QStringLiteral("115200");
}

int DeviceEntry::pauseFor(int perHour)
{
    // An hour holds 36000 ticks of 100 ms.
    return ticksPerMessage(36000.0, perHour);
}

int DeviceEntry::storedPauseFor(int perHour)
{
    // An hour holds 18000 units of 0.2 s.
    return ticksPerMessage(18000.0, perHour);
}

void DeviceEntry::setHourlyLimit(int perHour)
{
    speedText = speedTextFor(perHour);
    pause = pauseFor(perHour);
}

int DeviceEntry::hourlyLimit() const
{
    // The last four characters (the unit suffix) are dropped: "300条/小时" gives 300. Text that is
    // not a number gives 0.
    return speedText == FastestText ? 0 : speedText.left(speedText.size() - 4).toInt();
}

void DeviceEntry::resetFromDialog(int deviceNumber)
{
    number = deviceNumber;
    // Run-time state is cleared, and typeCode is recomputed from typeText so the two agree.
    state = NotConnectedText;
    sentCount = 0;
    reconnectAttempts = 0;
    checked = false;
    lamp = LinkState::Disconnected;
    typeCode = typeCodeFor(typeText);
}

DeviceEntry::DialogProblem DeviceEntry::checkDialog(
    const QString &typeText, const QString &centre, bool limitOn, const QString &limitText)
{
    // A CDMA modem needs no service centre; every other device does.
    const bool cdma = typeCodeFor(typeText) == DeviceKind::CdmaModem;
    // A centre of just "+86" counts as missing.
    if (!cdma && (centre.isEmpty() || centre == QLatin1String("+86")))
        return DialogProblem::CentreMissing;
    if (!cdma && !AtArgument::isServiceCentre(centre))
        return DialogProblem::CentreInvalid;
    // The limit is checked only when it is switched on. Non-numeric text reads as 0, so it fails
    // as too low.
    if (limitOn && (limitText.isEmpty() || limitText.toInt() < 10))
        return DialogProblem::LimitTooLow;
    return DialogProblem::None;
}

DeviceProblem DeviceEntry::settingProblem() const
{
    // Checks run in order (type, network, centre), and the first problem found is returned.
    if (!deviceTypes().contains(typeText))
        return DeviceProblem::UnknownType;
    if (!networks().contains(network))
        return DeviceProblem::UnknownNetwork;
    if (!AtArgument::isServiceCentre(centre))
        return DeviceProblem::BadCentre;
    return DeviceProblem::None;
}
