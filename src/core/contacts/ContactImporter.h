#pragma once

#include "OldBook.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

class cHztoSM;

// Writes imported contacts into Linker_Info: one transaction for the whole import, every value
// bound, the display name and the pinyin initials filled per record (never carried over from the
// one before), an unknown sex stored as 2. A record whose mobile number is already in the book
// (among the contacts the operator sees) is skipped, updates that contact, or is added as well,
// as the operator chose. Cancelled between batches, an import leaves the tables as they were.
class ContactImporter final
{
public:
    enum class DuplicatePolicy { Skip, Update, KeepBoth };
    enum class Outcome {
        Imported, // committed; the summary counts what happened
        NoRecords, // nothing to write: no record had a name or a unit
        Failed, // a statement failed; nothing was written, error() says why
        Cancelled, // stopped by the operator; nothing was written
    };

    struct Summary
    {
        Outcome outcome = Outcome::NoRecords;
        int imported = 0; // new contacts
        int updated = 0; // existing contacts changed (DuplicatePolicy::Update)
        int skipped = 0; // records with neither name nor unit, and duplicates skipped
        int duplicates = 0; // records whose mobile number was already in the book
        int directories = 0; // directories created (.DAT)
        QString error;
    };

    // Records are written in batches of this many; cancel and progress are looked at between.
    static constexpr int BatchSize = 1000;

    ContactImporter(QSqlDatabase db, const cHztoSM &pinyin, qint64 operatorId);

    void setDuplicatePolicy(DuplicatePolicy policy) { m_policy = policy; }
    // Asked between batches; true stops the import.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Told the number of records handled so far and the total.
    void setProgress(std::function<void(int, int)> progress) { m_progress = std::move(progress); }

    // Contacts (column → value, see ContactImportFields::recordFields) into one directory; a
    // directory that does not exist means the root. Records with neither name nor unit are skipped.
    Summary importContacts(const QList<QVariantMap> &contacts, qint64 directoryId);
    // The old book: every old directory becomes a top-level directory, and each contact goes into
    // the new directory made from its old one (the root when that is missing).
    Summary importOldBook(const OldBook &book);

private:
    struct Writer;

    bool loadNumbers(Summary &summary);
    // Writes one contact; false when a statement failed (summary.error set).
    bool write(Writer &writer, QVariantMap fields, qint64 directoryId, bool requireNameOrUnit, Summary &summary);
    bool directoryExists(qint64 id) const;
    Summary run(const std::function<bool(Writer &, Summary &)> &work, int total);

    QSqlDatabase m_db;
    const cHztoSM &m_pinyin;
    qint64 m_operator;
    DuplicatePolicy m_policy = DuplicatePolicy::Skip;
    std::function<bool()> m_cancelled;
    std::function<void(int, int)> m_progress;
    QHash<QString, qint64> m_numbers; // Link_Tel → ID of the contacts the operator sees
};
