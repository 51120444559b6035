#pragma once

class QWidget;

// Memos belong to the memo subsystem. The main window, its tray menu and its deferred-show timer
// reach the memo windows only through this interface, which that subsystem implements and puts
// into the shell context.
class MemoHook
{
public:
    // Which memos the memo window (Frm_RuChang) lists when it opens.
    enum class View { Pending, Past, All };

    virtual ~MemoHook() = default;

    virtual void openMemos(QWidget *parent, View view) = 0;
    // The memo editor (Frm_RuChangSW) for a new memo.
    virtual void newMemo(QWidget *parent) = 0;
    // The calendar ("万年历").
    virtual void perpetualCalendar(QWidget *parent) = 0;
};
