#include "DispatchOutage.h"

#include "core/base/Clock.h"

#include <iterator>

namespace {

// Seconds between two tries to write while the database refuses: a lock held by a backup is gone
// within seconds, a full disk may take a while, and each try of a locked file waits the busy time-out.
constexpr int RetrySeconds[] = { 1, 2, 4, 8, 16 };
constexpr int RetrySteps = int(std::size(RetrySeconds));
// While the program ends it waits only so long for the database; it keeps trying often.
constexpr int ClosingRetrySeconds = 2;

} // namespace

DispatchOutage::DispatchOutage(QSqlDatabase db)
    : m_reconnector(std::move(db))
{
}

bool DispatchOutage::enter(StoreFailure::Kind kind, bool closing)
{
    if (kind == StoreFailure::Kind::ConnectionLost)
        m_reconnector.noteLost();
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    const int seconds = closing ? ClosingRetrySeconds : RetrySeconds[m_step];
    m_step = qMin(m_step + 1, RetrySteps - 1);
    m_retryAtMs = now + seconds * 1000;
    return !std::exchange(m_down, true);
}

bool DispatchOutage::retryDue()
{
    if (m_reconnector.isLost()) {
        m_reconnector.tick();
        return false;
    }
    return Clock::now().toMSecsSinceEpoch() >= m_retryAtMs;
}

void DispatchOutage::closing()
{
    m_retryAtMs = qMin(m_retryAtMs, Clock::now().toMSecsSinceEpoch() + ClosingRetrySeconds * 1000);
}
