#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>

// Set from the window's thread to stop long work running on another thread early: reads then
// return nothing and writes leave no file. Loops look at it through stopAt().
class CancelFlag final
{
public:
    // What a cancelled read or write returns as its reason.
    static inline const QString CancelledText = QStringLiteral("已取消。");

    void cancel() { m_set.store(true); }
    bool isSet() const { return m_set.load(); }

    // Whether a loop at item `done` (counting from 1) should stop. Looked at on the first item and
    // every 4096 after: often enough to answer a click at once, rarely enough to cost nothing.
    static bool stopAt(const CancelFlag *flag, qsizetype done) { return flag && (done & 4095) == 1 && flag->isSet(); }

private:
    std::atomic_bool m_set { false };
};
