#pragma once

#include "UnrecordedResults.h"

#include <QList>
#include <functional>
#include <optional>

class DispatchOutage;
class DispatchStore;
struct DispatchState;

// Runs each event of the dispatcher (the answers not recorded yet, then the work of the event) as
// one transaction, and undoes it in memory as well when the database refuses any of it: the
// dispatcher's state goes back to how it was, the answers stay unrecorded, and the signals raised
// inside are dropped. Signals are held until the commit, so nobody hears of a change that did not
// happen.
class EventTransaction final
{
    Q_DISABLE_COPY_MOVE(EventTransaction)
public:
    using Writer = std::function<void(const UnrecordedResults::Answer &)>;

    // `write` records one unrecorded answer inside the event; `journal` is the dispatcher's, removed
    // once its last answer is committed.
    EventTransaction(DispatchStore &store, DispatchState &state, UnrecordedResults &unrecorded, DispatchOutage &outage,
        std::optional<ResultJournal> &journal, Writer write);

    // Runs `work` after the unrecorded answers; false when anything in it failed (all undone).
    // `device` is the device whose event it is (its state is kept for the undo), 0 for none.
    bool run(int device, const std::function<void()> &work);
    // The last write of a dispatcher that goes: every unrecorded answer and `work` in one
    // transaction, nothing undone and nobody told.
    void runUnheard(const std::function<void()> &work);
    // A signal: at once outside an event, else held until the event commits.
    void notify(std::function<void()> signal);

private:
    void writeUnrecorded(qsizetype count);

    DispatchStore &m_store;
    DispatchState &m_state;
    UnrecordedResults &m_unrecorded;
    DispatchOutage &m_outage;
    std::optional<ResultJournal> &m_journal;
    Writer m_write;
    bool m_inEvent = false;
    QList<std::function<void()>> m_deferred;
    QList<std::function<void()>> m_firing;
};
