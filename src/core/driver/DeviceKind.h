#pragma once

#include <QtGlobal>

#include <optional>

// The kind of device a driver talks to (S_Equipment); its number is what JointEquipment.DAT keeps.
enum class DeviceKind : qint32 {
    GsmPhone = 0, // a GSM phone or module
    CdmaModem = 1, // text mode, message bodies as raw 16-bit characters
    NokiaPhone = 2,
};

// The kind with the given number, nothing for a number that is not one.
inline std::optional<DeviceKind> deviceKindFromCode(int code)
{
    if (code < int(DeviceKind::GsmPhone) || code > int(DeviceKind::NokiaPhone))
        return std::nullopt;
    return DeviceKind(code);
}
