#include "ContactNames.h"

#include "Schema.h"
#include "core/base/PhoneNumber.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Numbers per statement: each brings up to three spellings, well inside the bound-value limits
// of SQLite (32,766) and PostgreSQL (65,535).
constexpr qsizetype NumbersPerBatch = 300;
// From this many numbers on, one pass over the address book costs less than the batches.
constexpr qsizetype ScanFrom = 2000;

// How the address book may hold the number: as given, normalised, and with China's "+86".
QStringList spellingsOf(const QString &number)
{
    QStringList spellings { number };
    const QString normalised = PhoneNumber::normalised(number);
    if (!normalised.isEmpty()) {
        spellings << normalised;
        if (!normalised.startsWith(QLatin1String("00")))
            spellings << QStringLiteral("+86") + normalised;
    }
    spellings.removeDuplicates();
    return spellings;
}

} // namespace

ContactNames::ContactNames(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool ContactNames::read(const QStringList &spellings, const QSet<QString> *only, QHash<QString, QString> &byKey) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (only) {
        q.prepare(QStringLiteral("SELECT ID, Link_Tel, Link_men FROM Linker_Info WHERE UNIT_list=0"));
    } else {
        // Only the number's index may serve this: "+UNIT_list" keeps the planner off the directory
        // index (which would walk every contact), and without ORDER BY it need not walk the table
        // in ID order either; the first contact is chosen below instead.
        QStringList marks(spellings.size(), QStringLiteral("?"));
        q.prepare(
            QStringLiteral("SELECT ID, Link_Tel, Link_men FROM Linker_Info WHERE +UNIT_list=0 AND Link_Tel IN (%1)")
                .arg(marks.join(QLatin1Char(','))));
        for (const QString &s : spellings)
            q.addBindValue(s);
    }
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    QHash<QString, std::pair<qint64, QString>> first;
    while (q.next()) {
        const QString number = q.value(1).toString();
        if (only && !only->contains(number))
            continue;
        // A name longer than a recipient's column keeps what the column holds.
        const QString name = q.value(2).toString().trimmed().left(Schema::RecipientNameChars);
        if (name.isEmpty())
            continue;
        const qint64 id = q.value(0).toLongLong();
        const QString key = PhoneNumber::listKey(number);
        const auto found = first.constFind(key);
        if (found == first.constEnd() || id < found->first)
            first.insert(key, { id, name });
    }
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        const auto known = byKey.constFind(it.key());
        if (known == byKey.constEnd())
            byKey.insert(it.key(), it->second);
    }
    return true;
}

std::optional<QHash<QString, QString>> ContactNames::namesOf(const QStringList &numbers) const
{
    QSet<QString> asked;
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty())
            asked.insert(n.trimmed());
    QHash<QString, QString> byKey;
    if (asked.size() >= ScanFrom) {
        // Many numbers: one pass over the address book, with the same spellings as the batches.
        QSet<QString> spellings;
        for (const QString &n : std::as_const(asked))
            for (const QString &s : spellingsOf(n))
                spellings.insert(s);
        if (!read({}, &spellings, byKey))
            return std::nullopt;
    } else {
        QStringList batch;
        qsizetype inBatch = 0;
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            batch << spellingsOf(*it);
            const bool last = std::next(it) == asked.cend();
            if (++inBatch < NumbersPerBatch && !last)
                continue;
            batch.removeDuplicates();
            if (!read(batch, nullptr, byKey))
                return std::nullopt;
            batch.clear();
            inBatch = 0;
        }
    }
    QHash<QString, QString> names;
    if (byKey.isEmpty())
        return names;
    for (const QString &number : numbers) {
        const auto found = byKey.constFind(PhoneNumber::listKey(number));
        if (found != byKey.constEnd())
            names.insert(number, found.value());
    }
    return names;
}

QString ContactNames::nameOf(const QString &number) const
{
    const std::optional<QHash<QString, QString>> names = namesOf({ number });
    return names ? names->value(number) : QString();
}

int ContactNames::fill(QList<MessageStore::Recipient> &recipients) const
{
    QStringList unnamed;
    for (const MessageStore::Recipient &r : std::as_const(recipients))
        if (r.name.trimmed().isEmpty())
            unnamed << r.number;
    if (unnamed.isEmpty())
        return 0;
    const std::optional<QHash<QString, QString>> names = namesOf(unnamed);
    if (!names)
        return -1;
    int filled = 0;
    if (names->isEmpty())
        return filled;
    for (MessageStore::Recipient &r : recipients) {
        if (!r.name.trimmed().isEmpty())
            continue;
        const auto found = names->constFind(r.number);
        if (found == names->constEnd())
            continue;
        r.name = found.value();
        ++filled;
    }
    return filled;
}
