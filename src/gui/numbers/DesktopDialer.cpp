#include "DesktopDialer.h"

#include "gui/shell/ShellContext.h"

#include <QDesktopServices>
#include <QUrl>

DesktopDialer::DesktopDialer(ShellContext &context)
    : m_context(context)
{
}

Dialer::Result DesktopDialer::call(const QString &dialString)
{
    const QUrl url(QStringLiteral("tel:") + dialString);
    const bool placed = m_context.openUrl ? m_context.openUrl(url) : QDesktopServices::openUrl(url);
    if (placed)
        return { true, QString() };
    return { false, QStringLiteral("桌面上没有处理电话（tel:）链接的程序。请安装或设置一个拨号程序后再试。") };
}
