#pragma once

#include "DeviceEntry.h"
#include "DeviceProblem.h"

#include <QList>
#include <QString>
#include <QStringList>

// JointEquipment.DAT: one line per device in list order, ten fields separated by "|", GBK text with
// CR LF line ends; an empty list is one empty line. Files saved by an editor in UTF-8 are read too.
class DeviceList final
{
public:
    static inline const QString FileName = QStringLiteral("JointEquipment.DAT");

    // Something the device window names: the line (1 for the first, 0 for the whole file) and why.
    struct Problem
    {
        int line = 0;
        DeviceProblem reason = DeviceProblem::None;
        QString text() const;
        bool operator==(const Problem &) const = default;
    };

    struct Contents
    {
        // Devices are numbered 1, 2, 3 … A device with a problem that keeps it stopped is listed
        // all the same, so that saving the list writes it back as it was.
        QList<DeviceEntry> entries;
        QList<Problem> problems;
        // Malformed lines as they were, written back after the devices so that no line is lost.
        QStringList unreadLines;
    };

    // The problems in one line of text: the file's name, then each problem, "；" between them.
    // Empty when there are none.
    static QString describe(const QList<Problem> &problems);

    // A missing or unreadable file gives an empty list. Blank and malformed lines are skipped and
    // the rest is read.
    static Contents read(const QString &file);
    static bool write(const QString &file, const QList<DeviceEntry> &entries, QString *error = nullptr,
        const QStringList &unreadLines = {});

    static QString line(const DeviceEntry &entry);
    static DeviceEntry parse(const QString &line, int number);
    // MalformedLine for a line that does not hold ten fields with a port, speed and counts.
    static DeviceProblem lineProblem(const QString &line);
    // The number of a new device: one more than the last row's, 1 for an empty list.
    static int nextNumber(const QList<DeviceEntry> &entries);

private:
    DeviceList() = delete;
};
