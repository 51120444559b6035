#pragma once

#include "MessageCodes.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// The do-not-send list (SMS_OptOut): numbers that asked for no more messages, with when, why and
// who put them there. Numbers are kept in PhoneNumber::listKey form, so a number written with a
// country code, spaces or full-width digits is one entry.
class OptOutStore final
{
public:
    struct Entry
    {
        qint64 id = 0;
        QString number;
        QDateTime time;
        QString info; // the message that asked, or the operator's note
        MessageCodes::OptOutSource source = MessageCodes::ByMessage;
        QString userName;
    };

    // What the list looks like from outside, cheap to read: the count and the highest ID. IDs are
    // never reused, so any addition or removal changes it.
    struct Signature
    {
        qint64 count = -1;
        qint64 maxId = -1;
        bool operator==(const Signature &) const = default;
    };

    enum class Added { Added, AlreadyListed, NoNumber, Failed };

    explicit OptOutStore(QSqlDatabase db);

    // Runs inside the caller's transaction when there is one. NoNumber: not a valid number
    // (PhoneNumber::entry), which no message could reach anyway.
    Added add(const QString &number, const QDateTime &time, const QString &info, MessageCodes::OptOutSource source,
        const QString &userName);
    // True when the number was listed and is not any more.
    bool remove(const QString &number);
    // False also when the table could not be read (see lastSqlError()).
    bool contains(const QString &number);
    // Newest first.
    QList<Entry> list();
    // Every listed number, for lookups without the database; nullopt when it could not be read.
    std::optional<QSet<QString>> numbers();
    Signature signature();

    // Goes up with every change this program makes to the list, so a holder of numbers() learns
    // of it at its next lookup instead of its next look at the table.
    static quint64 generation();

    QSqlError lastSqlError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QSqlError m_lastError;
};
