/*
 * Passes the birthday-greeting kind, the object name and the Chinese captions to the shared
 * automation dialog.
 */
#include "Frm_Birthday.h"

Frm_Birthday::Frm_Birthday(ShellContext &context, QWidget *parent)
    : AutomationDialog(context, AutomationSettings::Kind::BirthdayGreeting,
        { QStringLiteral("Frm_Birthday"), QStringLiteral("生日自动祝福"),
            QStringLiteral("对本系统进行设置后，将自动对“通信簿”中的生日联系人发送祝福语！"),
            QStringLiteral("祝福语内容："), QStringLiteral("启用生日自动祝福功能") },
        parent)
{
}
