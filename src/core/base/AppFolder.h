#pragma once

#include <QString>
#include <QStringList>

// The data folder: the database, the settings files, the device list, the pinyin table and the
// sounds all live here and are addressed as AppFolder + file name.
class AppFolder final
{
public:
    explicit AppFolder(QString path = QString());

    // --home DIR, else $MORVICA_HOME, else the executable's folder when it already holds
    // SMSdb.mdb (a portable install), else $XDG_DATA_HOME/morvica-sms. An empty --home gives an
    // empty path, never the current folder.
    static QString choose(const QStringList &arguments, const QString &envHome, const QString &executableDir);
    static QString choose(const QStringList &arguments);
    // The running program's folder (the first argument's folder before the application object exists).
    static QString executableDir(const QStringList &arguments);

    // Where the files shipped with the program are: $SMS_DATA_DIR, the build tree's
    // share/morvica-sms next to bin/ (also the installed /usr/share/morvica-sms beside /usr/bin),
    // or the share folder of the install prefix the program was built for.
    static QString shippedDataDir(const QString &executableDir);

    QString path() const { return m_path; }
    // The folder followed by a separator, as the old program's AppFolder was.
    QString prefix() const;
    QString filePath(const QString &name) const;

    // Creates the folder and copies the shipped files (SMb.dll, WAV/, help/ and the rest) that
    // are not there yet. Nothing that exists is overwritten. The database is created by the store.
    bool seed(const QString &shippedDir, QString *error = nullptr) const;

    // Why the program cannot keep its data here. Everything the program writes (its lock, the
    // database, the settings) goes into this folder, so it is tried once with a small file.
    enum class WriteProblem { None, ReadOnly, Full, Other };
    WriteProblem writeProblem(QString *message = nullptr) const;
    // The problem an errno value stands for, and the message that names it for the user.
    static WriteProblem writeProblemFor(int errorNumber);
    QString writeProblemMessage(WriteProblem problem, int errorNumber) const;

private:
    QString m_path;
};
