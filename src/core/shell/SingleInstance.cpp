/*
 * Locks a data folder through a file kept inside it. With a stale time of 0, age alone never frees
 * a lock; only an owner that is gone does.
 */
#include "SingleInstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &folder)
    : m_lock(QDir(folder).filePath(QStringLiteral(".morvica-sms.lock")))
{
    m_lock.setStaleLockTime(0);
}

SingleInstance::Result SingleInstance::tryLock()
{
    if (m_lock.tryLock(0))
        return Result::Locked;
    return m_lock.error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Failed;
}
