#pragma once

#include <QLockFile>
#include <QString>

// One running program per data folder. The lock lives in the data folder, so programs on other
// folders (tests, a second company) run side by side.
class SingleInstance final
{
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(const QString &folder);

    enum class Result { Locked, HeldByAnother, Failed };
    // HeldByAnother when another live program holds the folder; a lock left by a crashed program
    // is taken over. Failed when the lock file itself could not be written (the folder's own
    // problem, never another program).
    Result tryLock();

    static constexpr const char *Message = "本程序已经运行，不能再次装载！！！";

private:
    QLockFile m_lock;
};
