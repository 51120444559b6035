#pragma once

#include "AutomationDialog.h"

// "生日自动祝福": birthday greetings to the contacts of the address book, on or off, and its text.
class Frm_Birthday final : public AutomationDialog
{
    Q_OBJECT
public:
    explicit Frm_Birthday(ShellContext &context, QWidget *parent = nullptr);
};
