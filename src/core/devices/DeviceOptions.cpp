/*
 * Keeps per-device options, the status-report flag, in an INI file in the list file's directory,
 * one section per device port. read changes the entries only when that file exists; write creates
 * it only once some device has the flag on.
 */
#include "DeviceOptions.h"

#include "core/base/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString StatusReportsKey = QStringLiteral("StatusReports");

} // namespace

QString DeviceOptions::fileBeside(const QString &listFile)
{
    return QFileInfo(listFile).dir().filePath(FileName);
}

void DeviceOptions::read(const QString &file, QList<DeviceEntry> &entries)
{
    if (!QFileInfo::exists(file))
        return;
    for (DeviceEntry &e : entries)
        e.statusReports = IniFile::toFlag(IniFile::ReadIniValue(e.port, StatusReportsKey, file));
}

bool DeviceOptions::write(const QString &file, const QList<DeviceEntry> &entries, QString *error)
{
    // Nothing to keep while every option is at its default and there is no file yet.
    const bool anyOn
        = std::any_of(entries.begin(), entries.end(), [](const DeviceEntry &e) { return e.statusReports; });
    if (!anyOn && !QFileInfo::exists(file))
        return true;
    // Once the file exists every row is written, so a flag turned off is overwritten; the first
    // failed write stops the rest.
    for (const DeviceEntry &e : entries)
        if (!IniFile::WriteIniValue(e.port, StatusReportsKey, IniFile::fromFlag(e.statusReports), file, error))
            return false;
    return true;
}
