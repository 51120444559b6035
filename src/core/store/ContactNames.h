#pragma once

#include "MessageStore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <optional>

// The names the address book gives numbers: what fills a recipient's 称呼 (and so the "#N#" of the
// message) wherever recipients are made without one. A number is found as stored, in its
// normalised form or with "+86" before it, and compared by PhoneNumber::listKey, so that
// "+86 139 1234 5678" finds the contact kept as 13912345678. The first contact (lowest ID) with
// a name wins; contacts without a name are passed over. Numbers are looked up in batches, one
// statement per batch; a long list (100,000 recipients) is matched in one pass over the address
// book instead, by the same spellings.
class ContactNames final
{
public:
    explicit ContactNames(QSqlDatabase db);

    // The name for each number the address book knows, keyed by the number as given; numbers it
    // does not know are absent. Nothing when the table could not be read (see lastError()).
    std::optional<QHash<QString, QString>> namesOf(const QStringList &numbers) const;
    // One number's name; "" when it is unknown or the table could not be read.
    QString nameOf(const QString &number) const;
    // Recipients without a name get the address book's. Returns how many got one, or -1 when the
    // table could not be read (nothing is changed then).
    int fill(QList<MessageStore::Recipient> &recipients) const;

    QSqlError lastError() const { return m_lastError; }

private:
    // The contacts holding one of `spellings` (by the number's index), or with `only`, every
    // contact whose number is in it (one pass); the first named one per number key goes into byKey.
    bool read(const QStringList &spellings, const QSet<QString> *only, QHash<QString, QString> &byKey) const;

    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
