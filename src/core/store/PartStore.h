#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <optional>

class QSqlQuery;

// Parts of long messages that have arrived while the rest has not (table SMS_Part). They live in the
// database rather than in memory, so that a part the device has already deleted survives a restart.
class PartStore final
{
public:
    // One long message: who sent it, its reference and its number of parts.
    struct Key
    {
        QString sender;
        int reference = 0;
        int count = 0;

        bool operator==(const Key &) const = default;
    };

    struct Part
    {
        Key key;
        int sequence = 0;
        QString text;
        QDateTime sentAt; // the time stamp the part carries
        QDateTime arrivedAt; // when this program stored it
    };

    explicit PartStore(QSqlDatabase db);

    QSqlError lastError() const { return m_lastError; }

    // Keeps a part; a part already kept (the network delivered it twice) is not kept again.
    bool add(const Part &part);
    // The parts kept of one message, in part order; nothing when they could not be read.
    std::optional<QList<Part>> parts(const Key &key) const;
    bool remove(const Key &key);
    // Messages whose first part arrived before the given moment.
    QList<Key> waitingSince(const QDateTime &before) const;

private:
    // Prepares, binds and runs; false with lastError() set when it fails.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values) const;

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
