#include "AppFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

AppFolder::AppFolder(QString path)
    : m_path(QDir::cleanPath(std::move(path)))
{
}

QString AppFolder::choose(const QStringList &arguments, const QString &envHome, const QString &executableDir)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir(arguments[i + 1]).absolutePath();
        if (arg.startsWith(QLatin1String("--home=")))
            return QDir(arg.mid(7)).absolutePath();
    }
    if (!envHome.isEmpty())
        return QDir(envHome).absolutePath();
    if (!executableDir.isEmpty() && QFileInfo::exists(QDir(executableDir).filePath(QStringLiteral("SMSdb.mdb"))))
        return QDir(executableDir).absolutePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(dataHome).filePath(QStringLiteral("morvica-sms"));
}

QString AppFolder::choose(const QStringList &arguments)
{
    const QString exeDir = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).absolutePath();
    return choose(arguments, qEnvironmentVariable("MORVICA_HOME"), exeDir);
}

QString AppFolder::shippedDataDir(const QString &executableDir)
{
    const QString fromEnv = qEnvironmentVariable("SMS_DATA_DIR");
    if (!fromEnv.isEmpty() && QFileInfo(fromEnv).isDir())
        return fromEnv;
    const QString beside = QDir(executableDir).filePath(QStringLiteral("../share/morvica-sms"));
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
    return QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("morvica-sms"), QStandardPaths::LocateDirectory);
}

QString AppFolder::prefix() const
{
    return m_path + QLatin1Char('/');
}

QString AppFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

bool AppFolder::seed(const QString &shippedDir, QString *error) const
{
    QDir dir(m_path);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("无法创建数据文件夹 %1").arg(m_path);
        return false;
    }
    if (shippedDir.isEmpty() || !QFileInfo(shippedDir).isDir())
        return true;
    QDirIterator it(shippedDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(shippedDir).relativeFilePath(source);
        const QString target = dir.filePath(relative);
        if (QFileInfo::exists(target))
            continue;
        dir.mkpath(QFileInfo(relative).path());
        if (!QFile::copy(source, target)) {
            ok = false;
            if (error)
                *error = QStringLiteral("无法复制 %1").arg(relative);
            continue;
        }
        // Shipped files may come from a read-only place; the copies belong to the user.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return ok;
}
