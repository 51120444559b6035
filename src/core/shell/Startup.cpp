#include "Startup.h"

#include "core/base/Clock.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"
#include "core/store/MessageStore.h"
#include "core/store/ResultJournal.h"
#include "core/store/Workstation.h"

#include <QFileInfo>

Startup::Startup(QStringList arguments, ConnectionRole role)
    : m_arguments(std::move(arguments))
    , m_role(role)
{
}

Startup::~Startup()
{
    if (!m_db.isValid())
        return;
    const QString name = m_db.connectionName();
    m_db = QSqlDatabase(); // the connection can only be removed once no handle refers to it
    Database::close(name);
}

Startup::Outcome Startup::run()
{
    m_folder = AppFolder(AppFolder::choose(m_arguments));
    if (m_folder.path().isEmpty()) {
        m_message = EmptyHomeMessage;
        return Outcome::FolderError;
    }

    QString error;
    const QString exeDir = AppFolder::executableDir(m_arguments);
    // The lock lives in the folder, so the folder must exist before the lock is taken; copying the
    // shipped files waits until the lock is held.
    if (!m_folder.seed(QString(), &error)) {
        m_message = error;
        return Outcome::FolderError;
    }
    // A folder that cannot be written would otherwise fail at the lock, and look like a second
    // program, or at the first change to the database.
    if (m_folder.writeProblem(&error) != AppFolder::WriteProblem::None) {
        m_message = error;
        return Outcome::FolderError;
    }
    m_instance = std::make_unique<SingleInstance>(m_folder.path());
    switch (m_instance->tryLock()) {
    case SingleInstance::Result::Locked:
        break;
    case SingleInstance::Result::HeldByAnother:
        m_message = QString::fromUtf8(SingleInstance::Message);
        return Outcome::AlreadyRunning;
    case SingleInstance::Result::Failed:
        m_folder.writeProblem(&error);
        m_message = error.isEmpty() ? QStringLiteral("无法在数据文件夹“%1”中建立锁文件。").arg(m_folder.path()) : error;
        return Outcome::FolderError;
    }
    if (!m_folder.seed(AppFolder::shippedDataDir(exeDir), &error)) {
        // A missing sound or help file is no reason to stop; the program works without them.
        qWarning("%s", qPrintable(error));
    }
    m_pinyinLoadFailed = !m_pinyin.LoadLibFile(m_folder.filePath(cHztoSM::FileName));

    m_db = Database::openConfigured(m_folder, &error, Database::DefaultConnection, m_role);
    if (!m_db.isOpen()) {
        m_message = error;
        return Outcome::DatabaseError;
    }

    m_settings = SystemSettings(m_folder.filePath(SystemSettings::FileName));
    m_settings.load();

    // Before the repair, so that this workstation is alive in the others' eyes when it looks for
    // the numbers of those that are not.
    if (DatabaseSettings database = DatabaseSettings::load(m_folder); database.isShared()) {
        m_station = database.station(m_folder);
        m_leaseSeconds = database.leaseSeconds;
        Workstation(m_db, m_station, m_leaseSeconds).beat();
    }
    ResultJournal::in(m_folder.path()).replay(m_db, m_station); // before numbers with devices go back
    MessageStore(m_db).startupRepair(Clock::now(), m_station);
    return Outcome::Ready;
}
