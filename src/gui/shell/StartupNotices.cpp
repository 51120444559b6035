/*
 * Shows an error box only when start-up reports that the pinyin table failed to load; otherwise it
 * shows nothing.
 */
#include "StartupNotices.h"

#include "Prompt.h"
#include "core/contacts/cHztoSM.h"
#include "core/shell/Startup.h"

void StartupNotices::show(const Startup &startup, Prompt &prompt, QWidget *parent)
{
    if (startup.pinyinLoadFailed())
        prompt.message(parent, cHztoSM::LoadErrorMessage, Prompt::Icon::Error, cHztoSM::LoadErrorTitle);
}
