/*
 * Keeps the parts of long messages in the part store under one key per message (sender, reference
 * and part count). add stores each part and, once as many parts as the header counts are stored,
 * removes them and hands back the joined text. overdue and take let the caller join, as they are,
 * messages given up on. Both paths go through forget, which removes before joining, so a failed
 * removal yields nothing.
 */
#include "PartAssembler.h"

PartAssembler::PartAssembler(QSqlDatabase db)
    : m_parts(std::move(db))
{
}

PartAssembler::Outcome PartAssembler::add(const QString &sender, const ConcatHeader &header, const QString &text,
    const QDateTime &sentAt, const QDateTime &now, Joined *joined)
{
    const PartStore::Key key { sender, header.reference, header.count };
    if (!m_parts.add({ key, header.sequence, text, sentAt, now }))
        return Outcome::Failed;
    const std::optional<QList<PartStore::Part>> parts = m_parts.parts(key);
    if (!parts)
        return Outcome::Failed;
    if (parts->size() < header.count)
        return Outcome::Waiting;
    // A removal that fails gives Failed rather than Complete, so the parts stay stored.
    const std::optional<Joined> whole = forget(key, *parts);
    if (!whole)
        return Outcome::Failed;
    if (joined)
        *joined = *whole;
    return Outcome::Complete;
}

QList<PartStore::Key> PartAssembler::overdue(const QDateTime &now) const
{
    // Keys whose parts have waited longer than WaitMsecs, ten minutes, before now.
    return m_parts.waitingSince(now.addMSecs(-WaitMsecs));
}

std::optional<PartAssembler::Joined> PartAssembler::take(const PartStore::Key &key)
{
    const std::optional<QList<PartStore::Part>> parts = m_parts.parts(key);
    if (!parts || parts->isEmpty())
        return std::nullopt;
    return forget(key, *parts);
}

std::optional<PartAssembler::Joined> PartAssembler::forget(
    const PartStore::Key &key, const QList<PartStore::Part> &parts)
{
    if (!m_parts.remove(key))
        return std::nullopt;
    return Joined { key.sender, join(parts, key.count), parts.first().sentAt };
}

QString PartAssembler::join(const QList<PartStore::Part> &parts, int count)
{
    QString text;
    int expected = 1;
    // Example with count 4 and sequences 1, 3, 3: part 1 is added, then a gap before part 3, the
    // second 3 is skipped, and a gap closes it: "p1……p3……".
    for (const PartStore::Part &p : parts) {
        if (p.sequence < expected)
            continue; // the same part twice
        if (p.sequence > expected)
            text += GapText;
        text += p.text;
        expected = p.sequence + 1;
    }
    // Parts missing after the last one that arrived get one closing gap mark.
    if (expected <= count)
        text += GapText;
    return text;
}
