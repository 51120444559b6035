#pragma once

#include "Memo.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <optional>

// The statements of the memo windows on BeiWang_Info. Every value is bound; typed search texts
// are matched literally (a quote, "%" or "_" is just a character).
class MemoTable final
{
public:
    // The search bar's fields, in the order of its choices.
    enum class Field { Subject, SubjectType, Linker, Priority, Duration, Reminder };

    // Which memos a list shows.
    struct Filter
    {
        enum class Kind { All, Pending, Past, Search };
        Kind kind = Kind::All;
        QDateTime now; // Pending and Past: memos ending after or before it
        Field field = Field::Subject; // Search
        QString text; // Search: what the shown value contains

        static Filter all() { return {}; }
        static Filter pending(const QDateTime &now) { return { Kind::Pending, now, Field::Subject, {} }; }
        static Filter past(const QDateTime &now) { return { Kind::Past, now, Field::Subject, {} }; }
        static Filter search(Field field, const QString &text) { return { Kind::Search, {}, field, text }; }
    };

    explicit MemoTable(QSqlDatabase db);

    // The memos the filter selects, in the order they were added.
    QList<Memo> list(const Filter &filter) const;
    std::optional<Memo> find(qint64 id) const;
    // Adds the memo; its new ID, or -1.
    qint64 insert(const Memo &memo);
    // Writes every field of the memo over its row and clears Label. When its start, its notice's
    // tick, lead, number or text differ from the row's, the notice is due again: its sent mark is
    // cleared in the same statement. A memo without a contact keeps the row's Linker_ID.
    bool update(const Memo &memo);
    bool remove(qint64 id);
    // Memos with an on-screen reminder whose moment (start minus the lead) lies in (after, upTo].
    QList<Memo> remindersDue(const QDateTime &after, const QDateTime &upTo) const;

    QSqlError lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    mutable QSqlError m_lastError;
};
