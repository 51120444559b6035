/*
 * Builds the fixed display texts of the main window: the titles from the application title and the
 * version constants, the date line, and the node and status labels of each folder, keyed by folder
 * numbers 1 to 5.
 */
#include "ShellTexts.h"

#include "Startup.h"

namespace ShellTexts {

QString versionedTitle()
{
    return QStringLiteral("%1　V%2.%3.%4")
        .arg(Startup::ApplicationTitle)
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionRevision);
}

QString windowTitle()
{
    return versionedTitle() + QStringLiteral(" —— FOR：CDMA/GSM　支持 WAP PUSH 短信息发送");
}

QString dateTimeText(const QDateTime &moment)
{
    static const char *const days[] = { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
    const QDate date = moment.date();
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), matching days[dow - 1]; an invalid date falls
    // back to 1, so the index never goes negative.
    const int dow = date.isValid() ? date.dayOfWeek() : 1;
    return QStringLiteral("%1 %2 %3")
        .arg(date.toString(QStringLiteral("yyyy年MM月dd日")), QString::fromUtf8(days[dow - 1]),
            moment.time().toString(QStringLiteral("HH:mm:ss")));
}

QString nodeText(int folder, qint64 count)
{
    // Any folder outside 1 to 5 yields an empty string.
    switch (folder) {
    case 1:
        return QStringLiteral("收件箱 (未读%1)").arg(count);
    case 2:
        return QStringLiteral("待发送短信 (%1)").arg(count);
    case 3:
        return QStringLiteral("发送队列中 (%1)").arg(count);
    case 4:
        return QStringLiteral("已发送短信");
    case 5:
        return QStringLiteral("已删除短信");
    default:
        return QString();
    }
}

QString folderName(int folder)
{
    // Takes the text before the first space, so for folder 2 "待发送短信 (0)" gives "待发送短信". Folders 4
    // and 5 have no space and come back whole, and an unknown folder comes back empty.
    return nodeText(folder, 0).section(QLatin1Char(' '), 0, 0);
}

QString statusText(int folder, qint64 rows, qint64 unread)
{
    switch (folder) {
    case 1:
        return QStringLiteral("收件箱短信：共 %1 封（未读 %2 封）").arg(rows).arg(unread);
    case 2:
        return QStringLiteral("待发送短信：共 %1 封").arg(rows);
    case 3:
        return QStringLiteral("发送对列中短信：共 %1 封").arg(rows);
    case 4:
        return QStringLiteral("已发送短信：共 %1 封").arg(rows);
    case 5:
        return QStringLiteral("已删除短信：共 %1 封").arg(rows);
    default:
        return QString();
    }
}

QString queueLoadingText()
{
    return QStringLiteral("发送队列中： 0 封");
}

QString operatorLabel(const QString &userName)
{
    return QStringLiteral("操作员：") + userName;
}

} // namespace ShellTexts
