#pragma once

#include <QString>

// The entry that starts the program when the user logs in: an XDG autostart file. The entry is
// rewritten every time the settings dialog is confirmed; an unticked box keeps the file and marks
// it disabled instead of removing it.
class AutoStartEntry final
{
public:
    // `autostartDir` defaults to $XDG_CONFIG_HOME/autostart (usually ~/.config/autostart).
    static QString defaultDir();
    static QString fileName() { return QStringLiteral("morvica-sms.desktop"); }

    static bool write(bool enabled, const QString &executable, const QString &dataFolder, const QString &title,
        const QString &autostartDir = QString(), QString *error = nullptr);

    // Reads back whether the entry exists and is enabled.
    static bool isEnabled(const QString &autostartDir = QString());

private:
    AutoStartEntry() = delete;
};
