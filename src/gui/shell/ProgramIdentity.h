#pragma once

#include <QString>

// The program's name as the desktop knows it (window class, settings paths). No display name is
// set: on X11 Qt appends the display name to every window title ("… — name"), and every window's
// title is exactly its own text.
class ProgramIdentity final
{
public:
    static inline const QString Name = QStringLiteral("morvica-sms");

    // Called once, right after the application object is made.
    static void apply();

private:
    ProgramIdentity() = delete;
};
