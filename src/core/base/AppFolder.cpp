#include "AppFolder.h"

#include "core/base/BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

AppFolder::AppFolder(QString path)
    : m_path(QDir::cleanPath(std::move(path)))
{
}

QString AppFolder::choose(const QStringList &arguments, const QString &envHome, const QString &executableDir)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        QString home;
        if (arg == QLatin1String("--home"))
            home = arguments.value(i + 1);
        else if (arg.startsWith(QLatin1String("--home=")))
            home = arg.mid(7);
        else
            continue;
        // QDir("") is the current folder: an empty --home must not quietly mean that.
        return home.isEmpty() ? QString() : QDir(home).absolutePath();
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
    return choose(arguments, qEnvironmentVariable("MORVICA_HOME"), executableDir(arguments));
}

QString AppFolder::executableDir(const QStringList &arguments)
{
    // A program started from PATH has a bare name as its first argument; its folder is not the
    // current one, so ask the system where the running executable is.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).absolutePath();
}

QString AppFolder::shippedDataDir(const QString &executableDir)
{
    const QString fromEnv = qEnvironmentVariable("SMS_DATA_DIR");
    if (!fromEnv.isEmpty() && QFileInfo(fromEnv).isDir())
        return fromEnv;
    const QString beside = QDir(executableDir).filePath(QStringLiteral("../share/morvica-sms"));
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
    // Not a search of the XDG data folders: the first of them is the user's own, which would be
    // the data folder itself.
    const QString installed = QString::fromUtf8(BuildConfig::InstalledDataDir);
    return QFileInfo(installed).isDir() ? installed : QString();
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
        if (error) {
            // Say why: most often the folder it would go into cannot be written.
            QString parent = m_path;
            while (!QFileInfo(parent).isDir() && QFileInfo(parent).path() != parent)
                parent = QFileInfo(parent).path();
            QString why;
            AppFolder(parent).writeProblem(&why);
            *error = QStringLiteral("无法创建数据文件夹 %1").arg(m_path)
                + (why.isEmpty() ? QString() : QStringLiteral("：") + why);
        }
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

AppFolder::WriteProblem AppFolder::writeProblemFor(int errorNumber)
{
    switch (errorNumber) {
    case 0:
        return WriteProblem::None;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteProblem::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return WriteProblem::Full;
    default:
        return WriteProblem::Other;
    }
}

QString AppFolder::writeProblemMessage(WriteProblem problem, int errorNumber) const
{
    const QString folder = QDir::toNativeSeparators(m_path);
    switch (problem) {
    case WriteProblem::None:
        break;
    case WriteProblem::ReadOnly:
        return QStringLiteral("数据文件夹“%1”是只读的（或本用户没有写入权限），程序无法在其中保存数据。"
                              "请选择可以写入的文件夹，或更改该文件夹的权限。")
            .arg(folder);
    case WriteProblem::Full:
        return QStringLiteral("数据文件夹“%1”所在的磁盘已满，程序无法在其中保存数据。请先释放磁盘空间。").arg(folder);
    case WriteProblem::Other:
        return QStringLiteral("无法在数据文件夹“%1”中写入文件：%2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
    return QString();
}

AppFolder::WriteProblem AppFolder::writeProblem(QString *message) const
{
    // A page of the database is 4 KiB: a disk without room for one cannot take a single change.
    static const QByteArray page(4096, '\0');
    const QByteArray probe = QFile::encodeName(filePath(QStringLiteral(".morvica-write-test")));
    int error = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        const ssize_t written = ::write(fd, page.constData(), size_t(page.size()));
        if (written != page.size())
            error = written < 0 ? errno : ENOSPC; // a short write: the disk ran out of room
        if (::close(fd) != 0 && error == 0)
            error = errno;
        ::unlink(probe.constData());
    }
    const WriteProblem problem = writeProblemFor(error);
    if (message)
        *message = writeProblemMessage(problem, error);
    return problem;
}
