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

bool ContactNames::readBatch(const QStringList &spellings, QHash<QString, QString> &byKey) const
{
    QStringList marks(spellings.size(), QStringLiteral("?"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Link_Tel, Link_men FROM Linker_Info WHERE UNIT_list=0 AND Link_Tel IN (%1)"
                             " ORDER BY ID")
                  .arg(marks.join(QLatin1Char(','))));
    for (const QString &s : spellings)
        q.addBindValue(s);
    if (!q.exec()) {
        m_lastError = q.lastError();
        return false;
    }
    while (q.next()) {
        // A name longer than a recipient's column keeps what the column holds.
        const QString name = q.value(1).toString().trimmed().left(Schema::RecipientNameChars);
        if (name.isEmpty())
            continue;
        const QString key = PhoneNumber::listKey(q.value(0).toString());
        if (!byKey.contains(key))
            byKey.insert(key, name);
    }
    return true;
}

std::optional<QHash<QString, QString>> ContactNames::namesOf(const QStringList &numbers) const
{
    QHash<QString, QString> byKey;
    QStringList batch;
    QSet<QString> asked;
    int inBatch = 0;
    for (qsizetype i = 0; i <= numbers.size(); ++i) {
        if (i < numbers.size()) {
            const QString number = numbers.at(i).trimmed();
            if (number.isEmpty() || asked.contains(number))
                continue;
            asked.insert(number);
            batch << spellingsOf(number);
            ++inBatch;
        }
        if (batch.isEmpty() || (inBatch < NumbersPerBatch && i < numbers.size()))
            continue;
        batch.removeDuplicates();
        if (!readBatch(batch, byKey))
            return std::nullopt;
        batch.clear();
        inBatch = 0;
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
