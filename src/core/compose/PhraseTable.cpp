/*
 * Keeps common phrases and their groups in one table, Common_Language, where a row with ID_List 0
 * is a group and any other row is a phrase whose ID_List is its group's ID. Reads go through
 * select(), which lists the rows holding one ID_List value in ID order. Writes clear m_error
 * first, bind every value, and record a failed query's driver error through fail(), so error()
 * describes only the last write. deleteGroup and deletePhrases run their statements inside an
 * SqlTransaction and commit it explicitly.
 */
#include "PhraseTable.h"

#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Groups and phrases share the ID_List column; 0 there marks a group, since a phrase row carries
// the positive ID of a group that isGroup() accepted.
constexpr qint64 GroupList = 0; // ID_List of a group row
}

PhraseTable::PhraseTable(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QList<PhraseTable::Entry> PhraseTable::select(qint64 listId) const
{
    QList<Entry> entries;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, Short_Language FROM Common_Language WHERE ID_List=? ORDER BY ID"));
    q.addBindValue(listId);
    // A failed query gives the same empty list as a group with no phrases, and m_error is not
    // touched by reads.
    if (!q.exec())
        return entries;
    while (q.next())
        entries.append({ q.value(0).toLongLong(), q.value(1).toString() });
    return entries;
}

QList<PhraseTable::Entry> PhraseTable::groups() const
{
    return select(GroupList);
}

QList<PhraseTable::Entry> PhraseTable::phrases(qint64 groupId) const
{
    // A group ID of 0 would list the groups themselves.
    return groupId > 0 ? select(groupId) : QList<Entry>();
}

// Returns false so that bool writers can simply return fail(...); the qint64 writers call it and
// then return -1 themselves.
bool PhraseTable::fail(const QSqlError &error)
{
    m_error = StoreFailure::describe(error);
    return false;
}

bool PhraseTable::isGroup(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Common_Language WHERE ID=? AND ID_List=0"));
    q.addBindValue(id);
    // id > 0 is tested first, so a zero or negative ID never reaches exec(); a count of exactly 1
    // means one group row holds the ID.
    return id > 0 && q.exec() && q.next() && q.value(0).toLongLong() == 1;
}

qint64 PhraseTable::addGroup(const QString &name)
{
    m_error.clear();
    const QString trimmed = name.trimmed();
    // A blank name returns -1 with error() empty, which tells a refused name apart from a failed
    // insert.
    if (trimmed.isEmpty())
        return -1;
    QSqlQuery q(m_db);
    // The engine's RETURNING-style suffix and insertedId() work on the same query, so the ID comes
    // from this insert and not a later one.
    q.prepare(QStringLiteral("INSERT INTO Common_Language (ID_List, Short_Language) VALUES (?, ?)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.addBindValue(GroupList);
    q.addBindValue(trimmed);
    if (!q.exec()) {
        fail(q.lastError());
        return -1;
    }
    return SqlDialect::insertedId(q);
}

bool PhraseTable::renameGroup(qint64 groupId, const QString &name)
{
    m_error.clear();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE Common_Language SET Short_Language=? WHERE ID=? AND ID_List=0"));
    q.addBindValue(trimmed);
    q.addBindValue(groupId);
    if (!q.exec())
        return fail(q.lastError());
    // An ID that is not a group row affects no row and returns false with error() empty.
    return q.numRowsAffected() == 1;
}

bool PhraseTable::deleteGroup(qint64 groupId)
{
    m_error.clear();
    if (groupId <= 0)
        return false;
    // The phrases go first, then the group row; a failure at either step returns before commit()
    // is reached.
    SqlTransaction transaction(m_db);
    QSqlQuery phrases(m_db);
    phrases.prepare(QStringLiteral("DELETE FROM Common_Language WHERE ID_List=?"));
    phrases.addBindValue(groupId);
    if (!phrases.exec())
        return fail(phrases.lastError());
    QSqlQuery group(m_db);
    group.prepare(QStringLiteral("DELETE FROM Common_Language WHERE ID=? AND ID_List=0"));
    group.addBindValue(groupId);
    if (!group.exec())
        return fail(group.lastError());
    if (!transaction.commit())
        return fail(m_db.lastError());
    // Only a real group row gives true; for an ID that is not a group, the phrase delete still ran
    // and was committed, and the result is false.
    return group.numRowsAffected() == 1;
}

qint64 PhraseTable::addPhrase(qint64 groupId, const QString &text)
{
    m_error.clear();
    // -1 here leaves error() empty, both for a missing group and for a lookup query that did not
    // run.
    if (!isGroup(groupId))
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Common_Language (ID_List, Short_Language) VALUES (?, ?)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.addBindValue(groupId);
    // Bound as text even when empty, so the column never holds NULL.
    q.addBindValue(text.isNull() ? QStringLiteral("") : text);
    if (!q.exec()) {
        fail(q.lastError());
        return -1;
    }
    return SqlDialect::insertedId(q);
}

bool PhraseTable::updatePhrase(qint64 phraseId, const QString &text)
{
    m_error.clear();
    QSqlQuery q(m_db);
    // ID_List<>0 keeps this from renaming a group; a group ID affects no row and gives false.
    q.prepare(QStringLiteral("UPDATE Common_Language SET Short_Language=? WHERE ID=? AND ID_List<>0"));
    q.addBindValue(text.isNull() ? QStringLiteral("") : text);
    q.addBindValue(phraseId);
    if (!q.exec())
        return fail(q.lastError());
    return q.numRowsAffected() == 1;
}

bool PhraseTable::deletePhrases(const QList<qint64> &phraseIds)
{
    m_error.clear();
    SqlTransaction transaction(m_db);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM Common_Language WHERE ID=? AND ID_List<>0"));
    // One prepared statement is rebound for each ID; IDs matching no phrase row, group IDs
    // included, delete nothing without error, so true means every statement ran and the commit
    // succeeded.
    for (qint64 id : phraseIds) {
        q.bindValue(0, id);
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!transaction.commit())
        return fail(m_db.lastError());
    return true;
}
