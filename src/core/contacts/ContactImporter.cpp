/*
 * Imports contact records into Linker_Info inside one transaction. run() opens the transaction,
 * prepares one INSERT over insertColumns(), loads the visible mobile numbers into m_numbers and
 * then runs the work callback. It commits only when the callback succeeds and something was
 * written. Each record passes through write(), which cleans the text, settles the display name and
 * initials, handles duplicate mobiles by m_policy and inserts. write() also reports progress and
 * checks for cancellation every BatchSize records. importContacts() and importOldBook() supply the
 * work callbacks, and the old book's directories are created before its contacts.
 */
#include "ContactImporter.h"

#include "ContactImportFields.h"
#include "ContactTables.h"
#include "cHztoSM.h"
#include "core/store/SqlDialect.h"
#include "core/store/SqlTransaction.h"
#include "core/store/StorableText.h"
#include "core/store/StoreFailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString NameColumn = QStringLiteral("Link_men");
const QString UnitColumn = QStringLiteral("Yehu_Unit");
const QString ViewColumn = QStringLiteral("Link_View");
const QString MobileColumn = QStringLiteral("Link_Tel");
const QString SexColumn = QStringLiteral("Sex");
const QString DirectoryColumn = QStringLiteral("UNIT_Relative");
const QString KindColumn = QStringLiteral("UNIT_list");
const QString PrivateColumn = QStringLiteral("Personally");

// Every column an import writes, in the order of the insert statement.
const QStringList &insertColumns()
{
    // The order is the kind, directory and private columns, then every target column, then one
    // "_PY" column per initials source. The insert's placeholders and write()'s positions table
    // both follow this order.
    static const QStringList columns = [] {
        QStringList c { KindColumn, DirectoryColumn, PrivateColumn };
        for (const ContactImportFields::Target &t : ContactImportFields::targets())
            c << t.column;
        for (const QString &source : ContactTables::initialsSourceColumns())
            c << source + QStringLiteral("_PY");
        return c;
    }();
    return columns;
}

// Dates are bound as "yyyy-MM-dd" text, so QDate(1990, 3, 15) becomes "1990-03-15". Every other
// value is bound unchanged.
QVariant bound(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

// A column missing from the map yields an empty string.
QString text(const QVariantMap &fields, const QString &column)
{
    return fields.value(column).toString();
}

// A kind of failure the operator can act on (the database busy, the disk full) is said in its own
// words; anything else as the driver put it.
QString whyFailed(const QSqlError &error)
{
    const StoreFailure::Kind kind = StoreFailure::kindOf(error);
    return kind == StoreFailure::Kind::Other ? error.text() : StoreFailure::text(kind);
}

} // namespace

// Holds state shared across a run. The one prepared INSERT is reused for every record. handled
// counts each record given to write(), skipped ones included. total is the denominator passed to
// the progress callback.
struct ContactImporter::Writer
{
    QSqlQuery insert;
    int handled = 0;
    int total = 0;
};

ContactImporter::ContactImporter(QSqlDatabase db, const cHztoSM &pinyin, qint64 operatorId)
    : m_db(std::move(db))
    , m_pinyin(pinyin)
    , m_operator(operatorId)
{
}

// The ID must name a directory row; a contact's ID is refused like an unknown one.
bool ContactImporter::directoryExists(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM Linker_Info WHERE ID = ? AND UNIT_list = ?"));
    q.addBindValue(id);
    q.addBindValue(int(ContactTables::DirectoryRow));
    return q.exec() && q.next();
}

bool ContactImporter::loadNumbers(Summary &summary)
{
    // Maps the mobile numbers of the contacts this operator can see to their IDs. write() uses it
    // to detect duplicates.
    m_numbers.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Link_Tel, ID FROM Linker_Info WHERE UNIT_list = 0 AND Link_Tel <> '' AND %1"
                             " ORDER BY ID")
                  .arg(ContactTables::visibleSql()));
    ContactTables::bindVisible(q, m_operator);
    if (!q.exec()) {
        summary.error = whyFailed(q.lastError());
        return false;
    }
    while (q.next())
        m_numbers.insert(q.value(0).toString(), q.value(1).toLongLong()); // the first one found stays
    return true;
}

ContactImporter::Summary ContactImporter::run(const std::function<bool(Writer &, Summary &)> &work, int total)
{
    Summary summary;
    SqlTransaction transaction(m_db);
    Writer writer;
    writer.total = total;
    writer.insert = QSqlQuery(m_db);
    const QStringList &columns = insertColumns();
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    // Preparing is tried only when the transaction opened. The suffix from SqlDialect::returningId
    // for this engine is appended, and insertedId later reads the new row's ID through it.
    const bool prepared = transaction.isOpen()
        && writer.insert.prepare(QStringLiteral("INSERT INTO Linker_Info (%1) VALUES (%2)")
                                     .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
            + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
    if (!prepared) {
        summary.outcome = Outcome::Failed;
        // The database's error explains a transaction that did not open; otherwise the statement's
        // prepare error applies.
        summary.error = whyFailed(transaction.isOpen() ? writer.insert.lastError() : m_db.lastError());
        return summary;
    }
    if (!loadNumbers(summary) || !work(writer, summary)) {
        // write() sets Cancelled itself before returning false, and that outcome is kept rather
        // than replaced by Failed.
        if (summary.outcome != Outcome::Cancelled)
            summary.outcome = Outcome::Failed;
        return summary; // the transaction rolls back
    }
    // Skipped records and counted duplicates do not count here. Example: ten records all skipped
    // give NoRecords, and nothing is committed.
    if (summary.imported + summary.updated + summary.directories == 0) {
        summary.outcome = Outcome::NoRecords;
        return summary;
    }
    if (!transaction.commit()) {
        summary.outcome = Outcome::Failed;
        summary.error = whyFailed(m_db.lastError());
        return summary;
    }
    // Sent only after a successful commit, so the progress callback sees completion only when the
    // data is stored.
    if (m_progress)
        m_progress(total, total);
    summary.outcome = Outcome::Imported;
    return summary;
}

bool ContactImporter::write(
    Writer &writer, QVariantMap fields, qint64 directoryId, bool requireNameOrUnit, Summary &summary)
{
    // handled is incremented first, so progress and the cancel check happen on records BatchSize,
    // 2×BatchSize and so on. A cancel between those points takes effect at the next one, and the
    // transaction is then not committed.
    if (++writer.handled % BatchSize == 0) {
        if (m_progress)
            m_progress(writer.handled, writer.total);
        if (m_cancelled && m_cancelled()) {
            summary.outcome = Outcome::Cancelled;
            return false;
        }
    }
    // Text from a file, stored as every column on either engine holds it.
    for (QVariant &value : fields)
        if (value.typeId() == QMetaType::QString)
            value = StorableText::clean(value.toString());
    const QString name = text(fields, NameColumn);
    const QString unit = text(fields, UnitColumn);
    // Only importContacts() requires a name or unit; importOldBook() keeps nameless contacts.
    if (requireNameOrUnit && name.isEmpty() && unit.isEmpty()) {
        ++summary.skipped;
        return true;
    }
    // A display name never stays empty: the name, else the unit.
    if (text(fields, ViewColumn).isEmpty() && !(name.isEmpty() && unit.isEmpty()))
        fields.insert(ViewColumn, name.isEmpty() ? unit : name);
    // Called after the display name is settled, so it works on the final field values.
    ContactTables::fillInitials(fields, m_pinyin);

    const QString mobile = text(fields, MobileColumn);
    // An empty mobile never counts as a duplicate.
    const auto existing = mobile.isEmpty() ? m_numbers.constEnd() : m_numbers.constFind(mobile);
    if (existing != m_numbers.constEnd()) {
        ++summary.duplicates;
        if (m_policy == DuplicatePolicy::Skip) {
            ++summary.skipped;
            return true;
        }
        if (m_policy == DuplicatePolicy::Update) {
            QStringList sets;
            QVariantList values;
            // Only columns present in the record are set, so stored values the file left empty
            // survive. Only names from insertColumns() reach the statement text.
            for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
                // The contact keeps its place and its owner; only known columns reach the statement.
                if (it.key() == DirectoryColumn || it.key() == PrivateColumn || !insertColumns().contains(it.key()))
                    continue;
                sets << it.key() + QStringLiteral(" = ?");
                values << bound(it.value());
            }
            QSqlQuery update(m_db);
            // sets is never empty here: the mobile column that matched is always in fields.
            update.prepare(QStringLiteral("UPDATE Linker_Info SET %1 WHERE ID = ?").arg(sets.join(QLatin1Char(','))));
            for (const QVariant &v : std::as_const(values))
                update.addBindValue(v);
            // The matched contact's ID is bound last, for the WHERE clause.
            update.addBindValue(existing.value());
            if (!update.exec()) {
                summary.error = whyFailed(update.lastError());
                return false;
            }
            ++summary.updated;
            return true;
        }
    }

    // A policy other than Skip or Update falls through to here and inserts a new row, even though
    // a duplicate was counted.
    if (!fields.contains(SexColumn))
        fields.insert(SexColumn, int(ContactTables::UnknownSex));
    // The kind and directory are always set by the importer; the sex and private flag are only
    // defaults.
    fields.insert(KindColumn, int(ContactTables::ContactRow));
    fields.insert(DirectoryColumn, directoryId);
    if (!fields.contains(PrivateColumn))
        fields.insert(PrivateColumn, 0);
    // Maps each column name to its placeholder index; built on first use.
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> p;
        for (int i = 0; i < insertColumns().size(); ++i)
            p.insert(insertColumns().at(i), i);
        return p;
    }();
    // Every placeholder is rebound for every record, and columns absent from fields get a null
    // QVariant. This keeps values from the previous record out of the reused statement.
    QVariantList values(insertColumns().size());
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const int at = positions.value(it.key(), -1);
        if (at >= 0)
            values[at] = bound(it.value());
    }
    for (int i = 0; i < values.size(); ++i)
        writer.insert.bindValue(i, values.at(i));
    if (!writer.insert.exec()) {
        summary.error = whyFailed(writer.insert.lastError());
        return false;
    }
    ++summary.imported;
    // A newly inserted number joins the map, so later records with it in the same run count as
    // duplicates of this row.
    if (!mobile.isEmpty() && !m_numbers.contains(mobile))
        m_numbers.insert(mobile, SqlDialect::insertedId(writer.insert));
    return true;
}

ContactImporter::Summary ContactImporter::importContacts(const QList<QVariantMap> &contacts, qint64 directoryId)
{
    // Unknown IDs, and IDs of contact rows, fall back to the root.
    const qint64 directory
        = directoryId != ContactTables::RootId && directoryExists(directoryId) ? directoryId : ContactTables::RootId;
    return run(
        [&](Writer &writer, Summary &summary) {
            for (const QVariantMap &fields : contacts)
                if (!write(writer, fields, directory, true, summary))
                    return false;
            return true;
        },
        int(contacts.size()));
}

ContactImporter::Summary ContactImporter::importOldBook(const OldBook &book)
{
    return run(
        [&](Writer &writer, Summary &summary) {
            // Maps old directory IDs to the new rows. Old ID 0 maps to the root.
            QHash<qint64, qint64> newIds { { 0, ContactTables::RootId } };
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("INSERT INTO Linker_Info (UNIT_list, UNIT_Relative, Link_men, Sex, Personally)"
                                     " VALUES (?, ?, ?, 0, 0)")
                + SqlDialect::returningId(SqlDialect::engineOf(m_db)));
            // Every old directory is recreated directly under the root. An old ID that repeats
            // keeps its first new ID, but every directory is still inserted and counted.
            for (const OldBook::Directory &d : book.directories) {
                q.addBindValue(int(ContactTables::DirectoryRow));
                q.addBindValue(ContactTables::RootId);
                q.addBindValue(d.name);
                if (!q.exec()) {
                    summary.error = whyFailed(q.lastError());
                    return false;
                }
                if (!newIds.contains(d.oldId))
                    newIds.insert(d.oldId, SqlDialect::insertedId(q));
                ++summary.directories;
            }
            // Contacts whose old directory is unknown land in the root. Progress totals count
            // contacts only, not directories.
            for (const OldBook::Contact &c : book.contacts)
                if (!write(writer, c.fields, newIds.value(c.oldDirectory, ContactTables::RootId), false, summary))
                    return false;
            return true;
        },
        int(book.contacts.size()));
}
