/*
 * Each method builds one prepared statement over Linker_Info or Linker_Sort, binds its values and
 * runs it through exec(), which keeps the driver's error text for lastError(). The visibility rule
 * is the text of visibleSql() plus a named placeholder that bindVisible() must fill after
 * prepare(). Deletes and moves of several rows run inside one SqlTransaction and commit only at
 * the end, clearing their result lists when a statement or the commit fails. Contact writes first
 * pass knownColumns() and parentExists(), which lets the map's keys be pasted into SQL as column
 * names, and storedValue() turns each value into what the table holds.
 */
#include "ContactTables.h"

#include "cHztoSM.h"
#include "core/base/PhoneNumber.h"
#include "core/store/Schema.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// View keys are this prefix followed by the decimal ID; idOfKey() strips it again.
const QString KeyPrefix = QStringLiteral("ID");
// One name shared by visibleSql() and bindVisible(), so any statement containing visibleSql() has
// this placeholder left to bind.
const QString VisibleOperator = QStringLiteral(":visibleOperator");

// Columns that always hold a number; a row written without one gets 0.
bool isNumberColumn(const QString &column)
{
    // storedValue() writes 0 into these columns when the given value is null or invalid.
    return column == QLatin1String("UNIT_Relative") || column == QLatin1String("Sex")
        || column == QLatin1String("Personally");
}

// A null value typed as text, so the bound parameter is NULL.
const QVariant NoText { QMetaType(QMetaType::QString) };

// A date as "yyyy-MM-dd"; an invalid date is no value rather than empty text, so that nothing
// reads it as a date.
QVariant storedDate(const QDate &date)
{
    // Month and day are zero-padded here, so month 3, day 5 are written "03" and "05".
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : NoText;
}

// What a contact's column is stored as: a date as "yyyy-MM-dd", a missing number as 0, anything
// else exactly as given.
QVariant storedValue(const QString &column, const QVariant &value)
{
    // The date types are checked before the number rule, and a QDateTime keeps only its date part.
    if (value.typeId() == QMetaType::QDate)
        return storedDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return storedDate(value.toDateTime().date());
    // A null value for any other column passes through unchanged and is bound as NULL.
    if (isNumberColumn(column) && (value.isNull() || !value.isValid()))
        return 0;
    return value;
}

// Reads a birthday text: "yyyy-MM-dd" as written here, and also "yyyy-M-d", "/" separators and a
// time after the date, as imports and older files may have them.
QDate parseBirthday(const QString &text)
{
    // Four-digit year, one- or two-digit month and day separated by "-" or "/", then either a
    // space or "T" starting a time, or only trailing blanks; "…/5/3 08:00" matches, "…-5-300" does
    // not.
    static const QRegularExpression datePart(QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]|\\s*$)"));
    const QRegularExpressionMatch m = datePart.match(text);
    if (!m.hasMatch())
        return QDate();
    // Out-of-range numbers such as month 13 give an invalid QDate, which callers reject with
    // isValid().
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// "5" and "05": the ways a month or a day may be written.
QStringList numberForms(int n)
{
    // numberForms(5) gives {"5", "05"}; numberForms(12) gives only {"12"}.
    QStringList forms { QString::number(n) };
    if (n < 10)
        forms << QStringLiteral("0%1").arg(n);
    return forms;
}

} // namespace

ContactTables::ContactTables(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool ContactTables::exec(QSqlQuery &query) const
{
    // m_lastError is set only on failure and never cleared, so an earlier error stays readable
    // after later successes on the same object.
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}

QString ContactTables::keyOf(qint64 id)
{
    // keyOf(42) is "ID42"; keyOf(RootId) is "ID0".
    return KeyPrefix + QString::number(id);
}

qint64 ContactTables::idOfKey(const QString &key)
{
    // "ID" alone, "ID+5" and a number too large for qint64 all give -1; "ID007" gives 7.
    if (!key.startsWith(KeyPrefix))
        return -1;
    const QStringView digits = QStringView(key).sliced(KeyPrefix.size());
    // Only plain decimal digits: "ID+5" or "ID 5" are no keys.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return -1;
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    return ok ? id : -1;
}

QString ContactTables::visibleSql()
{
    // Shared rows have Personally 0; private rows hold the owning operator's ID.
    return QStringLiteral("(Personally = %1 OR Personally = 0)").arg(VisibleOperator);
}

void ContactTables::bindVisible(QSqlQuery &query, qint64 operatorId)
{
    query.bindValue(VisibleOperator, operatorId);
}

bool ContactTables::isVisibleTo(qint64 personally, qint64 operatorId)
{
    // The same rule as visibleSql(), applied to rows already read.
    return personally == 0 || personally == operatorId;
}

QList<ContactTables::Directory> ContactTables::directoryTree() const
{
    QSqlQuery q(m_db);
    // Sorted by parent, then ID, which is the sibling order the tree keeps.
    q.prepare(QStringLiteral("SELECT ID, Link_men, UNIT_Relative FROM Linker_Info WHERE UNIT_list = 1"
                             " ORDER BY UNIT_Relative, ID"));
    QList<Directory> pending;
    if (exec(q)) {
        while (q.next())
            pending.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong() });
    }

    // A directory is created below an existing one, so its ID is larger than its parent's and the
    // order above already puts parents first; one pass does it. Further passes only rescue rows
    // whose IDs break that order, and stop as soon as nothing more can be placed (orphans, loops).
    QList<Directory> tree;
    // The root is placed from the start, so its direct children are placed in the first pass.
    QSet<qint64> placed { RootId };
    // Example: A=10 under root, B=4 under 10, C=20 under 4 read as A, C, B; the first pass places
    // A and B and defers C, the second places C.
    bool progress = true;
    while (progress && !pending.isEmpty()) {
        progress = false;
        QList<Directory> later;
        for (const Directory &d : std::as_const(pending)) {
            // A row with the root's own ID is never placed, and a duplicate ID is placed only
            // once.
            if (d.id != RootId && !placed.contains(d.id) && placed.contains(d.parentId)) {
                placed.insert(d.id);
                tree.append(d);
                progress = true;
            } else if (!placed.contains(d.id)) {
                later.append(d);
            }
        }
        pending = std::move(later);
    }
    return tree;
}

QList<ContactTables::ContactNode> ContactTables::visibleContacts(qint64 operatorId) const
{
    // "+UNIT_list" keeps the planner off the tree index, which selects nearly every row here and
    // would turn one table scan into a lookup per row (three times slower on 100,000 contacts).
    QSqlQuery q(m_db);
    // bindVisible() has to follow prepare(), since the condition carries the operator placeholder.
    q.prepare(QStringLiteral("SELECT ID, Link_View, UNIT_Relative, Sex FROM Linker_Info WHERE +UNIT_list = 0 AND %1"
                             " ORDER BY ID")
                  .arg(visibleSql()));
    bindVisible(q, operatorId);
    QList<ContactNode> contacts;
    if (!exec(q))
        return contacts;
    while (q.next())
        contacts.append(
            { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toInt() });
    return contacts;
}

QVariantMap ContactTables::row(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT * FROM Linker_Info WHERE ID = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    QVariantMap values;
    if (!exec(q) || !q.next())
        return values;
    // The record's field names may come back in another letter case; this maps them to the
    // schema's spelling, and a name not in the schema is kept as reported.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byLowerCase;
        for (const QString &name : Schema::contactColumns())
            byLowerCase.insert(name.toLower(), name);
        return byLowerCase;
    }();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        values.insert(names.value(record.fieldName(i).toLower(), record.fieldName(i)), record.value(i));
    return values;
}

std::optional<ContactTables::NumberOwner> ContactTables::ownerOfNumber(const QString &number) const
{
    // An empty number names nobody, although many contacts have no mobile number.
    if (number.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_db);
    // Exact text comparison; with several rows holding the number, the lowest ID wins.
    q.prepare(
        QStringLiteral("SELECT ID, Link_men, Link_Tel FROM Linker_Info WHERE Link_Tel = :tel ORDER BY ID LIMIT 1"));
    q.bindValue(QStringLiteral(":tel"), number);
    if (!exec(q) || !q.next())
        return std::nullopt;
    return NumberOwner { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString() };
}

QString ContactTables::nameOfNumber(const QString &number) const
{
    const std::optional<NumberOwner> owner = ownerOfNumber(number);
    return owner ? owner->name : QString();
}

QList<ContactTables::BirthdayContact> ContactTables::birthdaysOn(const QDate &day) const
{
    QList<BirthdayContact> found;
    if (!day.isValid())
        return found;
    // A pattern per way of writing the month and day narrows the rows down; the exact month and
    // day are compared after parsing, so that a pattern never decides alone ("-5-3" is also in
    // "-5-30").
    QStringList patterns;
    // For 5 March: two month forms × two day forms × two separators give eight patterns such as
    // "%-3-5%" and "%/03/05%"; for 12 December only two.
    for (const QString &month : numberForms(day.month())) {
        for (const QString &dayOfMonth : numberForms(day.day())) {
            for (QLatin1StringView separator : { QLatin1StringView("-"), QLatin1StringView("/") })
                patterns << QStringLiteral("%%1%2%1%3%").arg(separator, month, dayOfMonth);
        }
    }
    QStringList conditions;
    // Placeholders :p0, :p1, … are numbered as the patterns and bound in the same loop order
    // below.
    for (qsizetype i = 0; i < patterns.size(); ++i)
        conditions << QStringLiteral("Birthday LIKE :p%1").arg(i);
    QSqlQuery q(m_db); // "+UNIT_list": a table scan, as in visibleContacts()
    q.prepare(QStringLiteral("SELECT Link_men, Birthday, Link_Tel FROM Linker_Info WHERE +UNIT_list = 0 AND (%1)"
                             " ORDER BY ID")
                  .arg(conditions.join(QStringLiteral(" OR "))));
    for (qsizetype i = 0; i < patterns.size(); ++i)
        q.bindValue(QStringLiteral(":p%1").arg(i), patterns.at(i));
    if (!exec(q))
        return found;
    while (q.next()) {
        // The parsed month and day decide; a row the patterns let through but whose text is no
        // date, or a different day, is dropped.
        const QDate birthday = parseBirthday(q.value(1).toString());
        if (birthday.isValid() && birthday.month() == day.month() && birthday.day() == day.day())
            found.append({ q.value(0).toString(), birthday, q.value(2).toString() });
    }
    return found;
}

bool ContactTables::isDirectory(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(ID) FROM Linker_Info WHERE ID = :id AND UNIT_list = 1"));
    q.bindValue(QStringLiteral(":id"), id);
    return exec(q) && q.next() && q.value(0).toLongLong() > 0;
}

ContactTables::DirectoryDeleteOutcome ContactTables::checkDirectoryDelete(qint64 directoryId) const
{
    if (directoryId == RootId)
        return DirectoryDeleteOutcome::RefusedRoot;
    QSqlQuery q(m_db);
    // One statement reads the row's kind and how many directories name it as parent; the root is
    // handled above because it has no row.
    q.prepare(QStringLiteral("SELECT UNIT_list, (SELECT count(ID) FROM Linker_Info WHERE UNIT_list = 1 AND"
                             " UNIT_Relative = :parent) FROM Linker_Info WHERE ID = :id"));
    q.bindValue(QStringLiteral(":parent"), directoryId);
    q.bindValue(QStringLiteral(":id"), directoryId);
    if (!exec(q))
        return DirectoryDeleteOutcome::Failed;
    // No row, or a row that is a contact, counts as NotFound.
    if (!q.next() || q.value(0).toInt() != DirectoryRow)
        return DirectoryDeleteOutcome::NotFound;
    if (q.value(1).toLongLong() > 0)
        return DirectoryDeleteOutcome::RefusedHasSubdirectory;
    return DirectoryDeleteOutcome::Deletable;
}

int ContactTables::hiddenContactCount(qint64 directoryId, qint64 operatorId) const
{
    QSqlQuery q(m_db);
    // Counts only other operators' private contacts directly in the directory, not in its
    // subdirectories.
    q.prepare(QStringLiteral("SELECT count(ID) FROM Linker_Info WHERE UNIT_list = 0 AND Personally <> :op"
                             " AND Personally <> 0 AND UNIT_Relative = :dir"));
    q.bindValue(QStringLiteral(":op"), operatorId);
    q.bindValue(QStringLiteral(":dir"), directoryId);
    // -1 marks a failed count; deleteDirectory() then returns with outcome Failed.
    if (!exec(q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

ContactTables::DirectoryDeleteResult ContactTables::deleteDirectory(
    qint64 directoryId, qint64 operatorId, bool sharedConfirmed)
{
    DirectoryDeleteResult result;
    // Every return before commit() below leaves the transaction uncommitted.
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError().text();
        return result;
    }
    // Checked again inside the transaction: the tree the operator looked at may be out of date.
    const DirectoryDeleteOutcome check = checkDirectoryDelete(directoryId);
    if (check != DirectoryDeleteOutcome::Deletable) {
        result.outcome = check;
        return result;
    }
    result.hiddenContacts = hiddenContactCount(directoryId, operatorId);
    if (result.hiddenContacts < 0)
        return result;
    if (result.hiddenContacts > 0 && !sharedConfirmed) {
        result.outcome = DirectoryDeleteOutcome::NeedsSharedConfirmation;
        return result;
    }

    // The IDs are read inside the same transaction with the same conditions as the DELETE, so
    // deletedContacts lists exactly the rows it removes; with no hidden contacts the visibility
    // filter keeps every contact.
    QSqlQuery ids(m_db);
    ids.prepare(QStringLiteral("SELECT ID FROM Linker_Info WHERE UNIT_list = 0 AND UNIT_Relative = :dir AND %1"
                               " ORDER BY ID")
                    .arg(visibleSql()));
    ids.bindValue(QStringLiteral(":dir"), directoryId);
    bindVisible(ids, operatorId);
    if (!exec(ids))
        return result;
    while (ids.next())
        result.deletedContacts.append(ids.value(0).toLongLong());

    QSqlQuery del(m_db);
    if (result.hiddenContacts == 0) {
        // Only contacts are taken with the directory: a subdirectory created meanwhile would
        // otherwise lose its parent (the check above makes that impossible, this keeps it so).
        del.prepare(QStringLiteral("DELETE FROM Linker_Info WHERE (ID = :id AND UNIT_list = 1)"
                                   " OR (UNIT_list = 0 AND UNIT_Relative = :dir)"));
        del.bindValue(QStringLiteral(":id"), directoryId);
        del.bindValue(QStringLiteral(":dir"), directoryId);
    } else {
        // Here the directory row stays, and so do the other operators' private contacts.
        del.prepare(QStringLiteral("DELETE FROM Linker_Info WHERE UNIT_list = 0 AND UNIT_Relative = :dir AND %1")
                        .arg(visibleSql()));
        del.bindValue(QStringLiteral(":dir"), directoryId);
        bindVisible(del, operatorId);
    }
    if (!exec(del) || !tx.commit()) {
        // A failed DELETE has already set m_lastError; otherwise the commit failed and the
        // connection's error is taken.
        if (m_lastError.isEmpty())
            m_lastError = m_db.lastError().text();
        result.deletedContacts.clear();
        return result;
    }
    result.outcome = result.hiddenContacts == 0 ? DirectoryDeleteOutcome::DeletedDirectory
                                                : DirectoryDeleteOutcome::DeletedVisibleContacts;
    return result;
}

bool ContactTables::deleteContact(qint64 contactId, qint64 operatorId)
{
    QSqlQuery q(m_db);
    // False both when the statement fails and when no row matched; ContactRemoval tells these
    // apart by whether lastError() is set, using a fresh object per row.
    q.prepare(QStringLiteral("DELETE FROM Linker_Info WHERE UNIT_list = 0 AND %1 AND ID = :id").arg(visibleSql()));
    bindVisible(q, operatorId);
    q.bindValue(QStringLiteral(":id"), contactId);
    return exec(q) && q.numRowsAffected() > 0;
}

qint64 ContactTables::addDirectory(qint64 parentId, const QString &name, qint64 userId)
{
    const QString trimmed = name.trimmed();
    // Returns 0 before any SQL when the trimmed name is empty or the parent is neither root nor a
    // directory.
    if (trimmed.isEmpty() || (parentId != RootId && !isDirectory(parentId)))
        return 0;
    QSqlQuery q(m_db);
    // returningId() adds the engine's clause for returning the new ID, which insertedId() then
    // reads from the query.
    q.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, User_ID, Link_men)"
                             " VALUES (1, :parent, :user, :name)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.bindValue(QStringLiteral(":parent"), parentId);
    q.bindValue(QStringLiteral(":user"), userId);
    q.bindValue(QStringLiteral(":name"), trimmed);
    if (!exec(q))
        return 0;
    return SqlDialect::insertedId(q);
}

bool ContactTables::renameDirectory(qint64 directoryId, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (directoryId == RootId || trimmed.isEmpty())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE Linker_Info SET Link_men = :name WHERE ID = :id AND UNIT_list = 1"));
    q.bindValue(QStringLiteral(":name"), trimmed);
    q.bindValue(QStringLiteral(":id"), directoryId);
    return exec(q) && q.numRowsAffected() > 0;
}

bool ContactTables::knownColumns(const QVariantMap &fields) const
{
    // The table's columns are read once; an import checks every row against them.
    if (m_columns.isEmpty()) {
        for (const QString &name : Schema::contactColumns())
            m_columns.insert(name);
        // The identifier and the row kind are the table's own business.
        m_columns.remove(QStringLiteral("ID"));
        m_columns.remove(QStringLiteral("UNIT_list"));
    }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // The first unknown key refuses the whole map and names that column in lastError().
        if (!m_columns.contains(it.key())) {
            m_lastError = QStringLiteral("unknown or protected column %1").arg(it.key());
            return false;
        }
    }
    return true;
}

bool ContactTables::parentExists(const QVariantMap &fields) const
{
    // Without a UNIT_Relative key there is no parent to check.
    const auto it = fields.constFind(QStringLiteral("UNIT_Relative"));
    if (it == fields.cend())
        return true;
    const qint64 parent = it->toLongLong();
    if (parent == RootId || isDirectory(parent))
        return true;
    m_lastError = QStringLiteral("directory %1 does not exist").arg(parent);
    return false;
}

qint64 ContactTables::addContact(const QVariantMap &fields)
{
    if (!knownColumns(fields) || !parentExists(fields))
        return 0;
    // UNIT_list is written as the literal 0; knownColumns() has refused UNIT_list and ID keys, so
    // they cannot appear twice.
    QStringList columns { QStringLiteral("UNIT_list") };
    QStringList marks { QStringLiteral("0") };
    // Column names and values come from two walks over the same QVariantMap, which iterates in key
    // order both times, so each "?" gets its own column's value.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Linker_Info (%1) VALUES (%2)")
                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        q.addBindValue(storedValue(it.key(), it.value()));
    if (!exec(q))
        return 0;
    return SqlDialect::insertedId(q);
}

bool ContactTables::updateContact(qint64 contactId, const QVariantMap &fields)
{
    if (!knownColumns(fields) || !parentExists(fields))
        return false;
    // An empty map succeeds without touching the table, even for an ID with no row.
    if (fields.isEmpty())
        return true;
    QStringList assignments;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        assignments << QStringLiteral("%1 = ?").arg(it.key());
    QSqlQuery q(m_db);
    // "UNIT_list = 0" makes a directory's ID change nothing and return false.
    q.prepare(QStringLiteral("UPDATE Linker_Info SET %1 WHERE ID = ? AND UNIT_list = 0")
                  .arg(assignments.join(QStringLiteral(", "))));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        q.addBindValue(storedValue(it.key(), it.value()));
    q.addBindValue(contactId);
    return exec(q) && q.numRowsAffected() > 0;
}

QList<qint64> ContactTables::moveContacts(const QList<qint64> &contactIds, qint64 directoryId, qint64 operatorId)
{
    QList<qint64> moved;
    // The target is checked before the transaction opens, so a missing directory moves nothing.
    if (directoryId != RootId && !isDirectory(directoryId)) {
        m_lastError = QStringLiteral("directory %1 does not exist").arg(directoryId);
        return moved;
    }
    SqlTransaction tx(m_db);
    if (!tx.isOpen()) {
        m_lastError = m_db.lastError().text();
        return moved;
    }
    QSqlQuery q(m_db);
    // Prepared once and rebound for every ID in the loop.
    q.prepare(QStringLiteral("UPDATE Linker_Info SET UNIT_Relative = :dir WHERE ID = :id AND UNIT_list = 0 AND %1")
                  .arg(visibleSql()));
    QSet<qint64> seen;
    for (const qint64 id : contactIds) {
        // A repeated ID is run once, so moved lists each ID at most once.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        q.bindValue(QStringLiteral(":dir"), directoryId);
        q.bindValue(QStringLiteral(":id"), id);
        bindVisible(q, operatorId);
        // The first failing statement returns an empty list without committing any of the moves.
        if (!exec(q))
            return {};
        if (q.numRowsAffected() > 0)
            moved.append(id);
    }
    if (!tx.commit()) {
        m_lastError = m_db.lastError().text();
        return {};
    }
    return moved;
}

QList<ContactTables::NumberOwner> ContactTables::directoryRecipients(qint64 directoryId, qint64 operatorId) const
{
    struct Child
    {
        qint64 id = 0;
        bool directory = false;
        QString name;
        QString number;
    };
    // "UNIT_list IN (0, 1)" lets the tree index find a directory's rows; the visibility of
    // contacts is decided on the rows read, so one lookup serves both kinds.
    QSqlQuery q(m_db);
    // One prepared query serves every directory opened; each call rebinds :dir and reads all rows
    // into a list before the next exec() reuses the query.
    q.prepare(QStringLiteral("SELECT ID, UNIT_list, Link_men, Link_Tel, Personally FROM Linker_Info"
                             " WHERE UNIT_list IN (0, 1) AND UNIT_Relative = :dir ORDER BY ID"));
    const auto childrenOf = [&](qint64 dir) {
        QList<Child> rows;
        q.bindValue(QStringLiteral(":dir"), dir);
        if (!exec(q))
            return rows;
        while (q.next()) {
            // Directories are always followed, whatever their Personally value; only contacts are
            // filtered by visibility.
            const bool directory = q.value(1).toInt() == DirectoryRow;
            if (directory || isVisibleTo(q.value(4).toLongLong(), operatorId))
                rows.append(
                    { q.value(0).toLongLong(), directory, q.value(2).toString(), q.value(3).toString().trimmed() });
        }
        return rows;
    };

    // An explicit stack instead of recursion: no depth is too deep, and a directory is opened only
    // once even if a damaged table made the directories point at each other.
    struct Frame
    {
        QList<Child> rows;
        qsizetype next = 0;
    };
    QList<NumberOwner> recipients;
    QSet<QString> numbers;
    // The starting directory counts as opened, so a row pointing back to it is not opened again.
    QSet<qint64> opened { directoryId };
    QList<Frame> stack { Frame { childrenOf(directoryId) } };
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        if (top.next == top.rows.size()) {
            stack.removeLast();
            continue;
        }
        // Copied out and the index advanced before stack.append(), which may reallocate the list
        // and leave `top` dangling.
        const Child child = top.rows.at(top.next++);
        if (child.directory) {
            if (!opened.contains(child.id)) {
                opened.insert(child.id);
                stack.append(Frame { childrenOf(child.id) });
            }
        } else if (!child.number.isEmpty() && !numbers.contains(PhoneNumber::repeatKey(child.number))) {
            numbers.insert(PhoneNumber::repeatKey(child.number));
            recipients.append({ child.id, child.name, child.number });
        }
    }
    return recipients;
}

QStringList ContactTables::directoryEmails(qint64 directoryId, qint64 operatorId) const
{
    QSqlQuery q(m_db);
    // Only contacts directly in the directory; subdirectories are not searched.
    q.prepare(QStringLiteral("SELECT Email1 FROM Linker_Info WHERE UNIT_list = 0 AND UNIT_Relative = :dir AND %1"
                             " ORDER BY ID")
                  .arg(visibleSql()));
    q.bindValue(QStringLiteral(":dir"), directoryId);
    bindVisible(q, operatorId);
    QStringList addresses;
    if (!exec(q))
        return addresses;
    while (q.next()) {
        const QString address = q.value(0).toString().trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

const QStringList &ContactTables::initialsSourceColumns()
{
    // Each of these columns has a companion column of the same name plus "_PY".
    static const QStringList columns = {
        QStringLiteral("Link_men"),
        QStringLiteral("Yehu_Unit"),
        QStringLiteral("Yehu_Part"),
        QStringLiteral("Adress_Country"),
        QStringLiteral("Adress_Section"),
        QStringLiteral("Adress_City"),
        QStringLiteral("Adress_Area"),
        QStringLiteral("Adress_Small_Area"),
        QStringLiteral("Yehu_Country"),
        QStringLiteral("Yehu_Section"),
        QStringLiteral("Yehu_City"),
        QStringLiteral("Yehu_Area"),
        QStringLiteral("Yehu_Small_Area"),
    };
    return columns;
}

void ContactTables::fillInitials(QVariantMap &fields, const cHztoSM &pinyin)
{
    for (const QString &column : initialsSourceColumns()) {
        const auto it = fields.constFind(column);
        // Only columns present in the map get their companion set; the others are left as they
        // are.
        if (it != fields.cend())
            fields.insert(column + QStringLiteral("_PY"), pinyin.HZtoSMEx(it->toString()));
    }
}

QList<ContactTables::Category> ContactTables::categories() const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID, Sort_Name FROM Linker_Sort ORDER BY ID"));
    QList<Category> list;
    if (!exec(q))
        return list;
    while (q.next())
        list.append({ q.value(0).toLongLong(), q.value(1).toString() });
    return list;
}

qint64 ContactTables::addCategory(const QString &name)
{
    // An empty name returns 0 without an insert.
    if (name.isEmpty())
        return 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Linker_Sort (Sort_Name) VALUES (:name)")
        + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    q.bindValue(QStringLiteral(":name"), name);
    if (!exec(q))
        return 0;
    return SqlDialect::insertedId(q);
}

bool ContactTables::deleteCategory(qint64 id)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM Linker_Sort WHERE ID = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    // False also when no category had the ID.
    return exec(q) && q.numRowsAffected() > 0;
}
