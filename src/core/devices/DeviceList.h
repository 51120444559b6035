#pragma once

#include "DeviceEntry.h"

#include <QList>
#include <QString>

// JointEquipment.DAT: one line per device in list order, ten fields separated by "|", GBK text with
// CR LF line ends; an empty list is one empty line. Reading stops at the first empty line.
class DeviceList final
{
public:
    static inline const QString FileName = QStringLiteral("JointEquipment.DAT");

    // A missing or unreadable file gives an empty list. Devices are numbered 1, 2, 3 …
    static QList<DeviceEntry> read(const QString &file);
    static bool write(const QString &file, const QList<DeviceEntry> &entries, QString *error = nullptr);

    static QString line(const DeviceEntry &entry);
    static DeviceEntry parse(const QString &line, int number);
    // The number of a new device: one more than the last row's, 1 for an empty list.
    static int nextNumber(const QList<DeviceEntry> &entries);

private:
    DeviceList() = delete;
};
