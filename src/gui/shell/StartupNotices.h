#pragma once

class Prompt;
class QWidget;
class Startup;

// What the start-up found that the operator must hear of although the program goes on: today a
// pinyin table that did not load (contacts then get no initials and initials searches find
// nothing). Shown once, right after the start-up work and before the main window.
class StartupNotices final
{
public:
    static void show(const Startup &startup, Prompt &prompt, QWidget *parent = nullptr);

private:
    StartupNotices() = delete;
};
