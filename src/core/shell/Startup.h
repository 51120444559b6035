#pragma once

#include "SingleInstance.h"
#include "core/base/AppFolder.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/cHztoSM.h"
#include "core/store/ConnectionFactory.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

// The start-up work that needs no window, in the program's order: refuse a second program on the
// same data folder, seed the folder, open the database, read the settings and repair what a crash
// may have left. The caller shows the outcome's message and the windows.
class Startup final
{
    Q_DISABLE_COPY_MOVE(Startup)
public:
    enum class Outcome { Ready, AlreadyRunning, FolderError, DatabaseError };

    static inline const QString ApplicationTitle = QStringLiteral("Morvica短信息群发平台(企业版) 2005");
    static inline const QString EmptyHomeMessage = QStringLiteral("--home 后面的数据文件夹为空，请给出一个文件夹。");

    // `arguments` as given to the program (the first one is the executable). The connection is
    // the window's, unless a program without windows says it is its sending engine's.
    explicit Startup(QStringList arguments, ConnectionRole role = ConnectionRole::Window);
    ~Startup();

    Outcome run();
    // The text to show when run() did not return Ready.
    QString message() const { return m_message; }

    const AppFolder &folder() const { return m_folder; }
    SystemSettings &settings() { return m_settings; }
    QSqlDatabase database() const { return m_db; }
    // This workstation's name and lease on a database that several share; an empty name for the
    // data folder's own SMSdb.mdb.
    QString station() const { return m_station; }
    int leaseSeconds() const { return m_leaseSeconds; }
    // The shared pinyin converter, loaded from AppFolder/SMb.dll. When the load failed the program
    // goes on without initials; the window layer shows cHztoSM::LoadErrorMessage once.
    cHztoSM &pinyin() { return m_pinyin; }
    bool pinyinLoadFailed() const { return m_pinyinLoadFailed; }

private:
    QStringList m_arguments;
    ConnectionRole m_role;
    AppFolder m_folder;
    std::unique_ptr<SingleInstance> m_instance;
    SystemSettings m_settings;
    cHztoSM m_pinyin;
    bool m_pinyinLoadFailed = false;
    QSqlDatabase m_db;
    QString m_station;
    int m_leaseSeconds = 0;
    QString m_message;
};
