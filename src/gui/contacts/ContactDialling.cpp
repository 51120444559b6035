/*
 * Looks a contact up by id, turns its row into dial entries and passes them, with the contact's
 * Link_men name, to the dialler set in the context.
 */
#include "ContactDialling.h"

#include "core/contacts/ContactTables.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

QList<NumbersHook::DialEntry> ContactDialling::entriesOf(const QVariantMap &row)
{
    return DialEntries::ofContact(row);
}

void ContactDialling::dialContact(ShellContext &context, QWidget *parent, qint64 contactId)
{
    const QVariantMap row = ContactTables(context.db).row(contactId);
    const QList<NumbersHook::DialEntry> entries = entriesOf(row);
    // The check for no numbers comes before the check for a dialler, so a contact without numbers
    // gets that message either way.
    if (entries.isEmpty()) {
        context.prompt->message(parent, NoNumbers, Prompt::Icon::Information, NoNumbersTitle);
        return;
    }
    if (!context.numbers) {
        context.prompt->information(parent, QStringLiteral("该功能尚未提供"));
        return;
    }
    context.numbers->dial(parent, row.value(QStringLiteral("Link_men")).toString(), entries);
}
