#pragma once

#include "AutomationDialog.h"

// "自动回复短信息": automatic reply to received messages, on or off, and its text.
class Frm_RestoreSMS final : public AutomationDialog
{
    Q_OBJECT
public:
    explicit Frm_RestoreSMS(ShellContext &context, QWidget *parent = nullptr);
};
