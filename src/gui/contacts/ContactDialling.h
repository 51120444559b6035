#pragma once

#include "gui/shell/NumbersHook.h"

#include <QList>
#include <QVariantMap>

class QWidget;
struct ShellContext;

// A contact's numbers as the dialler offers them, in the address book's order and with its labels,
// and the one way the address book windows hand a contact to the dialler.
class ContactDialling final
{
public:
    static inline const QString NoNumbers = DialEntries::NoNumbers;
    static inline const QString NoNumbersTitle = DialEntries::NoNumbersTitle;

    // The non-empty numbers of a Linker_Info row (column → value).
    static QList<NumbersHook::DialEntry> entriesOf(const QVariantMap &row);
    // Offers the contact's numbers to the dialler; says so when the contact has none.
    static void dialContact(ShellContext &context, QWidget *parent, qint64 contactId);

private:
    ContactDialling() = delete;
};
