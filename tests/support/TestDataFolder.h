#pragma once

#include "core/base/AppFolder.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

// A fresh data folder in a temporary directory, removed again when the test ends. The database is
// opened on its own connection name, so tests never share a connection.
class TestDataFolder final
{
    Q_DISABLE_COPY_MOVE(TestDataFolder)
public:
    TestDataFolder();
    ~TestDataFolder();

    QString path() const { return m_dir.path(); }
    AppFolder folder() const { return AppFolder(m_dir.path()); }
    QString filePath(const QString &name) const;

    // Opens (and creates) SMSdb.mdb in the folder; fails the test's QVERIFY when it cannot.
    QSqlDatabase openDatabase();
    void closeDatabase();

private:
    QTemporaryDir m_dir;
    QString m_connection;
};
