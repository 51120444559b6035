#pragma once

#include "core/store/ResultJournal.h"

#include <QList>

// The answers of devices (and the numbers of dropped devices to give back) that the table does not
// have yet, in the order they came. An answer is kept here until the event that writes it commits,
// so none is lost whatever the database does; the program that must end while the database
// refuses keeps them in the journal instead. Answers read from a journal at the start come first.
class UnrecordedResults final
{
public:
    struct Answer
    {
        int device = 0; // 0: read from the journal
        ResultJournal::Entry entry;
    };

    // An answer that came now.
    void append(int device, qint64 messageId, qint64 numberId, ResultJournal::Fate fate);
    // The journal's answers, before all others.
    void takeJournal(const QList<ResultJournal::Entry> &entries);

    qsizetype size() const { return m_answers.size(); }
    const Answer &at(qsizetype i) const { return m_answers.at(i); }
    // An event starts writing every answer there is now; it either commits them (committed()) or
    // leaves them for the next (abandoned()).
    qsizetype beginRecording();
    qsizetype recording() const { return m_recording; }
    // Returns true when the last of the journal's answers has just been written.
    bool committed();
    void abandoned() { m_recording = 0; }
    // An answer for a number of this message waits, other than those the current event writes.
    bool has(qint64 messageId) const;
    // Every answer there is, for the journal, except those read from it (they are there already).
    QList<ResultJournal::Entry> forJournal() const;
    // Once they are in the journal.
    void clear();

private:
    QList<Answer> m_answers;
    qsizetype m_recording = 0;
    qsizetype m_fromJournal = 0;
};
