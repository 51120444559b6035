#pragma once

#include <QString>

// Why a line of the device list was skipped, or why a device it lists is not started.
enum class DeviceProblem {
    None,
    BlankLine, // skipped
    MalformedLine, // not ten fields, or a port, speed or count that is not one: skipped, kept in the file
    UnknownType, // the device is listed but not started
    UnknownNetwork, // the device is listed but not started
    BadCentre, // the device is listed but not started
    Utf8File, // the whole file: read as UTF-8, written back as GBK
};

namespace DeviceProblems {

// The reason in words, for the device window.
QString text(DeviceProblem problem);
// True when the problem keeps a listed device from being started.
bool keepsDeviceStopped(DeviceProblem problem);

} // namespace DeviceProblems
