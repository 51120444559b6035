#pragma once

#include "core/base/AppFolder.h"

#include <QDesktopServices>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>
#include <functional>

class OperatorSession;
class cHztoSM;
class ContactsHook;
class MemoHook;
class NumbersHook;
class Prompt;
class PrintPreview;
class QWidget;
class SoundCues;
class SystemSettings;

// What the windows of the program share: the one database connection, the data folder, the
// settings, the logged-in operator and the window services. Created once at start-up and handed
// to each window's constructor; nothing here is reached through a global.
struct ShellContext
{
    QSqlDatabase db;
    AppFolder folder;
    SystemSettings *settings = nullptr;
    // The one pinyin converter, loaded at start-up (loaded or not: a failed load gives empty
    // initials). Windows that store or search initials use this one and never load a table of
    // their own.
    const cHztoSM *pinyin = nullptr;
    OperatorSession *session = nullptr;
    Prompt *prompt = nullptr;
    SoundCues *sounds = nullptr;
    // The address book's windows; empty until the contacts subsystem has put its hook here.
    ContactsHook *contacts = nullptr;
    // The number tools (location, dialler, generator and filter) and the memo windows; empty until
    // their subsystems have put their hooks here.
    NumbersHook *numbers = nullptr;
    MemoHook *memos = nullptr;
    // Whether the desktop shows a notification area: a minimised window hides only when its tray
    // icon can bring it back.
    bool trayAvailable = false;
    // Hands a file or address to the desktop's program for it; false when none could be started.
    // Empty: the desktop services. Tests put a double here.
    std::function<bool(const QUrl &)> openUrl;
    // Hands a file or address on through openUrl, or to the desktop services when it is empty.
    bool openLink(const QUrl &url) const { return openUrl ? openUrl(url) : QDesktopServices::openUrl(url); }
    // Shows a filled print preview. Empty: the preview window, modal. Tests put a double here.
    std::function<void(PrintPreview &, QWidget *)> showPrintPreview;
    // For the auto-start entry: the program and where the entry goes (empty: the user's folder).
    QString executable;
    QString autostartDir;
};
