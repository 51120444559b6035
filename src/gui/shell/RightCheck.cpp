/*
 * Asks the session for the right and, only on refusal, shows the warning over the parent window
 * before returning false.
 */
#include "RightCheck.h"

#include "Prompt.h"
#include "core/shell/OperatorSession.h"

namespace RightCheck {

bool allowed(const OperatorSession &session, Prompt &prompt, QWidget *parent, Right right)
{
    if (session.has(right))
        return true;
    prompt.warning(parent, QString::fromUtf8(OperatorRights::RefusedText));
    return false;
}

} // namespace RightCheck
