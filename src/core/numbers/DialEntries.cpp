/*
 * Builds the dialler's offers. ofContact() reads a contact row's phone columns in a fixed order.
 * ofParty() looks for the contact that owns a message's number, then offers that contact's numbers
 * or falls back to the number itself.
 */
#include "DialEntries.h"

#include "core/base/PhoneNumber.h"
#include "core/contacts/ContactTables.h"

QList<DialEntries::Entry> DialEntries::ofContact(const QVariantMap &row)
{
    // The dialler shows the numbers in the order of this list; each column name is looked up as a
    // key of the row map.
    static const QList<std::pair<const char *, QString>> columns = {
        { "Link_Tel", MobileLabel },
        { "Link_Call", QStringLiteral("寻呼机") },
        { "Link_Tel1", QStringLiteral("家庭电话1") },
        { "Link_Tel2", QStringLiteral("家庭电话2") },
        { "Fax", QStringLiteral("家庭传真") },
        { "Yehu_Tel1", QStringLiteral("单位电话1") },
        { "Yehu_Tel2", QStringLiteral("单位电话2") },
        { "Yehu_Tel3", QStringLiteral("单位电话3") },
        { "Yehu_Fax", QStringLiteral("单位传真") },
    };
    QList<Entry> entries;
    for (const auto &[column, label] : columns) {
        // The value is trimmed, so one made only of spaces counts as empty and is left out.
        const QString number = row.value(QLatin1String(column)).toString().trimmed();
        if (!number.isEmpty())
            entries.append({ label, number });
    }
    return entries;
}

DialEntries::Offer DialEntries::ofParty(
    const ContactTables &tables, const QString &number, const QString &name, qint64 operatorId)
{
    const QString written = number.trimmed();
    // Without a number, the offer has only the name and no entries.
    if (written.isEmpty())
        return { name.trimmed(), {} };
    // Senders often come with the country code ("+8613912345678") that the address book leaves
    // out, so the normalised form is looked up too.
    std::optional<ContactTables::NumberOwner> owner = tables.ownerOfNumber(written);
    const QString key = PhoneNumber::listKey(written);
    // The second lookup runs only when the first one misses and normalising changed the text.
    if (!owner && key != written)
        owner = tables.ownerOfNumber(key);
    if (owner) {
        const QVariantMap row = tables.row(owner->id);
        // Another operator's private contact is not this operator's to call.
        const QList<Entry> entries
            = ContactTables::isVisibleTo(row.value(QStringLiteral("Personally")).toLongLong(), operatorId)
            ? ofContact(row)
            : QList<Entry>();
        // A contact hidden from this operator, or one with no numbers, falls through to offering
        // the written number.
        if (!entries.isEmpty())
            return { owner->name, entries };
    }
    // When the name is blank, the number is used as the caption.
    return { name.trimmed().isEmpty() ? written : name.trimmed(), { { MobileLabel, written } } };
}
