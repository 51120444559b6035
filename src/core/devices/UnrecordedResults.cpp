/*
 * Keeps device answers in arrival order, with the entries read from the journal at the front.
 * m_fromJournal counts how many of those journal entries still lead the list, and m_recording
 * counts how many leading answers the current event is writing. When the event commits, that
 * prefix is removed; when it is abandoned, the prefix is kept for the next event.
 */
#include "UnrecordedResults.h"

#include "core/base/Clock.h"

void UnrecordedResults::append(int device, qint64 messageId, qint64 numberId, ResultJournal::Fate fate)
{
    m_answers.append({ device, { messageId, numberId, fate, Clock::secsSinceEpoch() } });
}

void UnrecordedResults::takeJournal(const QList<ResultJournal::Entry> &entries)
{
    QList<Answer> answers;
    answers.reserve(entries.size() + m_answers.size());
    for (const ResultJournal::Entry &e : entries)
        answers.append({ 0, e });
    answers.append(m_answers);
    m_answers = std::move(answers);
    m_fromJournal += entries.size();
}

qsizetype UnrecordedResults::beginRecording()
{
    m_recording = m_answers.size();
    return m_recording;
}

bool UnrecordedResults::committed()
{
    const qsizetype written = std::exchange(m_recording, 0);
    m_answers.remove(0, written);
    // For example, with 3 journal entries, a commit that writes 2 leaves 1 and returns false; the
    // next commit that writes 4 covers the last one and returns true. With no journal entries,
    // this always returns false.
    if (m_fromJournal == 0 || written < m_fromJournal) {
        m_fromJournal -= qMin(written, m_fromJournal);
        return false;
    }
    m_fromJournal = 0;
    return true;
}

bool UnrecordedResults::has(qint64 messageId) const
{
    // Those the current event writes count as recorded: if it fails, it is undone as a whole.
    for (qsizetype i = m_recording; i < m_answers.size(); ++i)
        if (m_answers.at(i).entry.messageId == messageId)
            return true;
    return false;
}

QList<ResultJournal::Entry> UnrecordedResults::forJournal() const
{
    QList<ResultJournal::Entry> out;
    // Entries that came from the journal are skipped because they sit at the front of the list.
    for (qsizetype i = m_fromJournal; i < m_answers.size(); ++i)
        out.append(m_answers.at(i).entry);
    return out;
}

void UnrecordedResults::clear()
{
    m_answers.clear();
    m_recording = 0;
    m_fromJournal = 0;
}
