#include "SingleInstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &folder)
    : m_lock(QDir(folder).filePath(QStringLiteral(".morvica-sms.lock")))
{
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::tryLock()
{
    return m_lock.tryLock(0);
}
