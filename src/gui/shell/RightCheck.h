#pragma once

#include "core/shell/OperatorRights.h"

class OperatorSession;
class Prompt;
class QWidget;

// The one test every command makes before it runs: a missing right shows
// "对不起，你没有该操作的权限！" (warning, "提示信息") and the command does nothing else.
namespace RightCheck {

bool allowed(const OperatorSession &session, Prompt &prompt, QWidget *parent, Right right);

} // namespace RightCheck
