#pragma once

#include "core/driver/ConcatHeader.h"
#include "core/store/PartStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Joins the parts of a long message into one. Parts wait in the database until the last one has
// arrived; a message whose parts have waited too long is given up on and joined as it is, with a gap
// mark where parts are missing, so that nothing received is ever lost or shown twice. The caller
// files the joined message in the same transaction as the part that completed it.
class PartAssembler final
{
public:
    static constexpr qint64 WaitMsecs = 10 * 60 * 1000;
    static inline const QString GapText = QStringLiteral("……");

    struct Joined
    {
        QString sender;
        QString text;
        QDateTime sentAt; // the time stamp of the first part there is
    };

    enum class Outcome { Waiting, Complete, Failed };

    explicit PartAssembler(QSqlDatabase db);

    // Why the last step that failed could not read or write the parts.
    QSqlError lastError() const { return m_parts.lastError(); }

    // Keeps one part. When it was the last one missing, `joined` receives the whole message and
    // its parts are forgotten.
    Outcome add(const QString &sender, const ConcatHeader &header, const QString &text, const QDateTime &sentAt,
        const QDateTime &now, Joined *joined);

    // Messages whose first part arrived more than WaitMsecs before `now`.
    QList<PartStore::Key> overdue(const QDateTime &now) const;
    // Joins what has arrived of one message and forgets its parts.
    std::optional<Joined> take(const PartStore::Key &key);

    // Part texts in part order, one gap mark for each run of missing parts.
    static QString join(const QList<PartStore::Part> &parts, int count);

private:
    // Removes the parts of a message and joins what they held.
    std::optional<Joined> forget(const PartStore::Key &key, const QList<PartStore::Part> &parts);

    PartStore m_parts;
};
