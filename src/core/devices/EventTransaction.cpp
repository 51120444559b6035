#include "EventTransaction.h"

#include "DispatchOutage.h"
#include "DispatchState.h"
#include "core/store/DispatchStore.h"
#include "core/store/SqlTransaction.h"

EventTransaction::EventTransaction(DispatchStore &store, DispatchState &state, UnrecordedResults &unrecorded,
    DispatchOutage &outage, std::optional<ResultJournal> &journal, Writer write)
    : m_store(store)
    , m_state(state)
    , m_unrecorded(unrecorded)
    , m_outage(outage)
    , m_journal(journal)
    , m_write(std::move(write))
{
}

void EventTransaction::notify(std::function<void()> signal)
{
    if (m_inEvent)
        m_deferred.append(std::move(signal));
    else
        signal();
}

void EventTransaction::writeUnrecorded(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        m_write(m_unrecorded.at(i));
}

bool EventTransaction::run(int device, const std::function<void()> &work)
{
    DispatchState::Snapshot before = m_state.snapshot(device);
    // The answers are written first; they leave the list only once the commit has kept them.
    const qsizetype recording = m_unrecorded.beginRecording();
    const qint64 rowsBefore = m_store.rowsWritten();
    m_store.clearFailure();
    m_inEvent = true;
    bool written = false;
    {
        SqlTransaction transaction(m_store.database(), m_store.transactionStatements());
        if (transaction.isOpen()) {
            writeUnrecorded(recording);
            work();
            // A statement refused half-way leaves the event incomplete: none of it is kept.
            written = !m_store.failed() && transaction.commit();
        }
    }
    m_inEvent = false;
    if (!written) {
        m_unrecorded.abandoned();
        m_deferred.clear();
        m_state.restore(std::move(before));
        return false;
    }
    if (m_unrecorded.committed() && m_journal)
        m_journal->remove();
    // Only a write that changed rows proves the database takes writes again; a retry that just
    // got the lock does not shorten the back-off.
    if (m_store.rowsWritten() != rowsBefore)
        m_outage.writesWork();
    // The two lists take turns, so that neither is allocated anew per event; a listener that
    // starts another event meanwhile gets a list of its own.
    QList<std::function<void()>> nested;
    QList<std::function<void()>> &held = m_firing.isEmpty() ? m_firing : nested;
    held.swap(m_deferred);
    for (qsizetype i = 0; i < held.size(); ++i)
        held.at(i)();
    held.clear();
    return true;
}

void EventTransaction::runUnheard(const std::function<void()> &work)
{
    m_inEvent = true;
    m_store.clearFailure();
    {
        SqlTransaction transaction(m_store.database(), m_store.transactionStatements());
        writeUnrecorded(m_unrecorded.size());
        work();
        transaction.commit();
    }
    m_inEvent = false;
    m_deferred.clear();
}
