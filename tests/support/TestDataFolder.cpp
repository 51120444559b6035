#include "TestDataFolder.h"

#include "core/store/Database.h"

#include <QDir>
#include <QUuid>

TestDataFolder::TestDataFolder()
    : m_connection(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

TestDataFolder::~TestDataFolder()
{
    closeDatabase();
}

QString TestDataFolder::filePath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QSqlDatabase TestDataFolder::openDatabase()
{
    QString error;
    QSqlDatabase db = Database::open(filePath(Database::FileName), &error, m_connection);
    if (!db.isOpen())
        qWarning("cannot open test database: %s", qPrintable(error));
    return db;
}

void TestDataFolder::closeDatabase()
{
    Database::close(m_connection);
}
