/*
 * Converts between the editor's content and the stored Send_Info text. A WAP push is stored as the
 * prefix, the URL, the separator and the title; plain text is stored as it is. fromStored undoes
 * this by splitting at the first separator, and problem checks the content before it is saved.
 */
#include "MessageContent.h"

#include <QStringList>

QString MessageContent::stored() const
{
    return wap ? WapPrefix + url + Separator + text : text;
}

MessageContent MessageContent::fromStored(const QString &sendInfo)
{
    MessageContent c;
    // Any separator marks a WAP push; the prefix is cut off only when it is present.
    const qsizetype mark = sendInfo.indexOf(Separator);
    if (mark < 0) {
        c.text = sendInfo;
        return c;
    }
    c.wap = true;
    const qsizetype start = sendInfo.startsWith(WapPrefix) ? WapPrefix.size() : 0;
    c.url = sendInfo.mid(start, mark - start);
    c.text = sendInfo.mid(mark + 1);
    return c;
}

QString MessageContent::problem() const
{
    if (wap) {
        if (text.trimmed().isEmpty() || url.trimmed().isEmpty())
            return QStringLiteral("“WAP PUSH”短信息主题 或 WAP 网址 不可为空！");
        if (url.contains(Separator))
            return QStringLiteral("WAP 网址中不能含有“§”符号。");
        return {};
    }
    if (text.trimmed().isEmpty())
        return QStringLiteral("发送的短信息不可为空！");
    if (text.contains(Separator))
        return QStringLiteral("短信息中不能含有“§”符号。");
    // The sending engine reads these openings as a WAP push or a phone setting.
    static const QStringList reserved = { WapPrefix, QStringLiteral("[BOO]"), QStringLiteral("[HOM]") };
    for (const QString &r : reserved)
        if (text.startsWith(r))
            return QStringLiteral("短信息不能以“%1”开头。").arg(r);
    return {};
}

bool MessageContent::cutSchemePrefix(QString &url)
{
    static const QString prefix = QStringLiteral("http://");
    if (url.size() <= prefix.size() || !url.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    url = url.mid(prefix.size());
    return true;
}
