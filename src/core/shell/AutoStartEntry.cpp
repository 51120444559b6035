/*
 * Writes and reads back the per-user XDG autostart desktop entry. write() resolves the folder,
 * creates it if needed, and writes the whole entry atomically, marking it hidden when autostart is
 * off. isEnabled() reads the same file back and looks for that hidden mark.
 */
#include "AutoStartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// Desktop-entry Exec quoting: double quotes around each argument, with \ " ` $ escaped.
QString quoteArg(QString arg)
{
    // The backslash is escaped first; otherwise the backslashes added for the other characters
    // would be doubled. For example, /a b/$x becomes "/a b/\$x".
    for (const char *ch : { "\\", "\"", "`", "$" })
        arg.replace(QLatin1String(ch), QLatin1String("\\") + QLatin1String(ch));
    return QLatin1Char('"') + arg + QLatin1Char('"');
}
} // namespace

QString AutoStartEntry::defaultDir()
{
    // An empty or unset XDG_CONFIG_HOME falls back to ~/.config, as the XDG base-directory rule
    // says.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("autostart"));
}

bool AutoStartEntry::write(bool enabled, const QString &executable, const QString &dataFolder, const QString &title,
    const QString &autostartDir, QString *error)
{
    const QString dir = autostartDir.isEmpty() ? defaultDir() : autostartDir;
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 %1").arg(dir);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit(), so a failed
    // write leaves the previous entry as it was.
    QSaveFile file(QDir(dir).filePath(fileName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Hidden is the inverse of enabled; the GNOME key below carries the direct value for desktops
    // that read it.
    const QString flag = enabled ? QStringLiteral("false") : QStringLiteral("true");
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << title << "\n"
        << "Exec=" << quoteArg(executable) << " --home " << quoteArg(dataFolder) << "\n"
        << "Terminal=false\n"
        << "Hidden=" << flag << "\n"
        << "X-GNOME-Autostart-enabled=" << (enabled ? "true" : "false") << "\n";
    out.flush();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool AutoStartEntry::isEnabled(const QString &autostartDir)
{
    const QString dir = autostartDir.isEmpty() ? defaultDir() : autostartDir;
    QFile file(QDir(dir).filePath(fileName()));
    // A missing or unreadable file counts as disabled.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // The search includes the newline because Hidden is never the first line; an entry without the
    // key counts as enabled.
    return !text.contains(QLatin1String("\nHidden=true"));
}
