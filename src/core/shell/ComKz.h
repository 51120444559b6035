#pragma once

#include <QString>
#include <QStringList>

// Which message commands are enabled in which folder (1 inbox … 4 sent, 5 deleted). Every
// toolbar button and menu entry is named by its control name; a control not in the table (send,
// stop, new message, location, export, print, devices, …) is always enabled.
class ComKz final
{
public:
    static constexpr int FolderCount = 5;

    // The control names the table governs.
    static const QStringList &controls();
    static bool governs(const QString &control);
    static bool isEnabled(const QString &control, int folder);

private:
    ComKz() = delete;
};
