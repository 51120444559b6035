#include "ContactDialling.h"

#include "core/contacts/ContactTables.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

QList<NumbersHook::DialEntry> ContactDialling::entriesOf(const QVariantMap &row)
{
    static const QList<std::pair<const char *, QString>> columns = {
        { "Link_Tel", QStringLiteral("移动电话") },
        { "Link_Call", QStringLiteral("寻呼机") },
        { "Link_Tel1", QStringLiteral("家庭电话1") },
        { "Link_Tel2", QStringLiteral("家庭电话2") },
        { "Fax", QStringLiteral("家庭传真") },
        { "Yehu_Tel1", QStringLiteral("单位电话1") },
        { "Yehu_Tel2", QStringLiteral("单位电话2") },
        { "Yehu_Tel3", QStringLiteral("单位电话3") },
        { "Yehu_Fax", QStringLiteral("单位传真") },
    };
    QList<NumbersHook::DialEntry> entries;
    for (const auto &[column, label] : columns) {
        const QString number = row.value(QLatin1String(column)).toString().trimmed();
        if (!number.isEmpty())
            entries.append({ label, number });
    }
    return entries;
}

void ContactDialling::dialContact(ShellContext &context, QWidget *parent, qint64 contactId)
{
    const QVariantMap row = ContactTables(context.db).row(contactId);
    const QList<NumbersHook::DialEntry> entries = entriesOf(row);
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
