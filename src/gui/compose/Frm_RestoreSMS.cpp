/*
 * Sets up the automatic-reply dialog by handing the shared automation dialog its kind, object
 * name, captions and switch text.
 */
#include "Frm_RestoreSMS.h"

Frm_RestoreSMS::Frm_RestoreSMS(ShellContext &context, QWidget *parent)
    : AutomationDialog(context, AutomationSettings::Kind::AutoReply,
        { QStringLiteral("Frm_RestoreSMS"), QStringLiteral("自动回复短信息"),
            QStringLiteral("当本系统收到新短信息后，本系统将自动给发件人回复短信息。"),
            QStringLiteral("自动回复内容："), QStringLiteral("启用自动回复功能") },
        parent)
{
}
