#include "DesktopDialer.h"

#include "gui/shell/ShellContext.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// On a Linux desktop the tel: address goes to xdg-open, which reports success whether or not any
// program takes it; ask the desktop's own register first. Unknown (no xdg-mime) counts as taken,
// so that openUrl() decides as before.
bool desktopTakesTelLinks()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(
        xdgMime, { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/tel") });
    if (!query.waitForFinished(2000) || query.exitStatus() != QProcess::NormalExit)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

DesktopDialer::DesktopDialer(ShellContext &context)
    : m_context(context)
{
}

Dialer::Result DesktopDialer::call(const QString &dialString)
{
    const QUrl url(QStringLiteral("tel:") + dialString);
    const bool placed
        = m_context.openUrl ? m_context.openUrl(url) : desktopTakesTelLinks() && QDesktopServices::openUrl(url);
    if (placed)
        return { true, QString() };
    return { false, QStringLiteral("桌面上没有处理电话（tel:）链接的程序。请安装或设置一个拨号程序后再试。") };
}
