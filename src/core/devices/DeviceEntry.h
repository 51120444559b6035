#pragma once

#include "DeviceProblem.h"
#include "core/driver/DeviceKind.h"
#include "core/driver/LinkState.h"

#include <QString>
#include <QStringList>

// One configured device: a row of the device list and a line of JointEquipment.DAT.
struct DeviceEntry
{
    static inline const QString NotConnectedText = QStringLiteral("GSM/CDMA设备未连接");
    static inline const QString FastestText = QStringLiteral("最快速度");
    static inline const QString CdmaType = QStringLiteral("CDMA MODEM(模块)");

    int number = 0; // device number: the row key is "M" + number
    QString port = QStringLiteral("COM1"); // "COM1" … "COM66"
    QString typeText = deviceTypes().first();
    DeviceKind typeCode = DeviceKind::GsmPhone; // the driver's S_Equipment
    QString speed = QStringLiteral("19200");
    QString network = networks().first();
    QString centre = QStringLiteral("+86");
    QString speedText = FastestText; // "最快速度" or e.g. "300条/小时"
    int pause = 0; // the driver's S_SendSpeed: 100 ms ticks between two send commands, 0 = no limit
    QString resendText = QStringLiteral("0");
    QString reconnectText = QStringLiteral("0");
    // Kept in the options file beside the list (DeviceOptions), not in the list itself.
    bool statusReports = false; // ask the network for a status report of every message

    // Run-time state of the row.
    QString state = NotConnectedText;
    qint64 sentCount = 0;
    int reconnectAttempts = 0;
    bool checked = false;
    LinkState lamp = LinkState::Disconnected;

    QString key() const { return QStringLiteral("M%1").arg(number); }
    int comNumber() const;
    int resendCount() const { return resendText.toInt(); }
    int reconnectLimit() const { return reconnectText.toInt(); }

    // The dialog's choices, in their order.
    static QStringList deviceTypes();
    static QStringList speeds();
    static QStringList networks();
    static QStringList ports();

    static DeviceKind typeCodeFor(const QString &typeText);
    // The speed a device type is usually run at.
    static QString defaultSpeedFor(const QString &typeText);
    // The pause between two send commands in the driver's 100 ms ticks: 36000 / messages per hour,
    // halves to the even neighbour (960 → 38, 320 → 112); 0 for no limit.
    static int pauseFor(int perHour);
    // The pause as JointEquipment.DAT keeps it, in units of 0.2 s: 18000 / messages per hour,
    // halves to the even neighbour (480 → 38, 160 → 112, 999 → 18). Files written by earlier
    // versions and by this one stay interchangeable; the driver never counts in these units.
    static int storedPauseFor(int perHour);
    static QString speedTextFor(int perHour)
    {
        return perHour > 0 ? QStringLiteral("%1条/小时").arg(perHour) : FastestText;
    }
    // Sets speed text and pause from an hourly limit (0: no limit).
    void setHourlyLimit(int perHour);
    // The device dialog's checks before a row is saved.
    enum class DialogProblem { None, CentreMissing, CentreInvalid, LimitTooLow };
    static inline const QString CentreMissingText = QStringLiteral("短信中心号码不的为空，请补充。");
    static inline const QString CentreInvalidText
        = QStringLiteral("短信中心号码只能由“+”和数字组成（最多20位数字），请更正。");
    static inline const QString LimitTooLowText
        = QStringLiteral("限制发送速度的发送量/小时，不得为空或小于10，请更正。");
    static DialogProblem checkDialog(
        const QString &typeText, const QString &centre, bool limitOn, const QString &limitText);

    // What keeps this device from being started: a type or network the program does not know
    // (the device would connect and never send) or a centre number that is not one (it goes
    // into an AT command). None when it can be started.
    DeviceProblem settingProblem() const;

    // A row (re)configured in the device dialog: not connected, nothing sent, no reconnections yet.
    void resetFromDialog(int deviceNumber);
    // The hourly limit from the speed text, 0 when there is none.
    int hourlyLimit() const;
};
