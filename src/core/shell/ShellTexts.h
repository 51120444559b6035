#pragma once

#include <QDateTime>
#include <QString>

// The fixed texts of the main window and its folders.
namespace ShellTexts {

constexpr int VersionMajor = 8;
constexpr int VersionMinor = 2;
constexpr int VersionRevision = 0;

// "Morvica短信息群发平台(企业版) 2005　V8.2.0": the login window's caption.
QString versionedTitle();
// The main window's title: the versioned title and the supported networks.
QString windowTitle();
// "2005年03月12日 星期六 14:05:09"
QString dateTimeText(const QDateTime &moment);

// Folder node texts: 1 "收件箱 (未读3)", 2 "待发送短信 (4)", 3 "发送队列中 (0)", 4, 5 fixed.
QString nodeText(int folder, qint64 count);
// The folder's name alone: "收件箱", "待发送短信", "发送队列中", "已发送短信", "已删除短信".
QString folderName(int folder);
// Status panel text after a folder was loaded with n rows.
QString statusText(int folder, qint64 rows, qint64 unread);
// Shown while the queue folder loads.
QString queueLoadingText();

QString operatorLabel(const QString &userName);

} // namespace ShellTexts
