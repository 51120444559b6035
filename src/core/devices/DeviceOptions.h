#pragma once

#include "DeviceEntry.h"

#include <QList>
#include <QString>

// Per-device options that the device list file (JointEquipment.DAT, a fixed ten fields a line)
// has no room for. They live in an INI file of their own beside it, one section per port.
class DeviceOptions final
{
public:
    static inline const QString FileName = QStringLiteral("JointEquipment.ini");

    // The options file beside the device list file.
    static QString fileBeside(const QString &listFile);

    // Sets every entry's options from the file; a missing file or key leaves the default (off).
    static void read(const QString &file, QList<DeviceEntry> &entries);
    // Writes every entry's options; false (with a reason) when the file cannot be written.
    static bool write(const QString &file, const QList<DeviceEntry> &entries, QString *error = nullptr);

private:
    DeviceOptions() = delete;
};
