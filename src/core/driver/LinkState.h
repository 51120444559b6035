#pragma once

#include <QtGlobal>

// The link state a driver reports through ComFettle (the device list's state icon).
enum class LinkState : qint16 {
    Disconnected = 0,
    Connected = 1, // connected and idle
    Working = 2, // starting up, reading, deleting or sending
};

// Why a driver dropped its device: the host asked for it (CutJoint), or the device failed (a port
// that cannot be opened, a silent or refusing device, a lost line). Only a fault is reconnected.
enum class DropCause : quint8 { Requested, Fault };
