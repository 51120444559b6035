#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class ContactTables;

// What the dialler offers: numbers, each with its label. A contact offers its non-empty numbers
// in the address book's order; the party of a message (its sender or recipient) offers the
// numbers of the contact its number belongs to, or else that number alone.
class DialEntries final
{
public:
    struct Entry
    {
        QString label; // "移动电话", "家庭电话1" …
        QString number;
    };
    struct Offer
    {
        QString name; // for the dialler's caption
        QList<Entry> entries;
    };

    static inline const QString MobileLabel = QStringLiteral("移动电话");
    // Shown instead of the dialler when there is nothing to offer.
    static inline const QString NoNumbers = QStringLiteral("查找不到该联系人可用的联系号码！");
    static inline const QString NoNumbersTitle = QStringLiteral("无联系号码");

    // The non-empty numbers of a Linker_Info row (column → value).
    static QList<Entry> ofContact(const QVariantMap &row);
    // The numbers for a message's party: `number` as the message holds it, `name` as the folder
    // shows it. A contact the operator sees whose mobile number is `number` (as written, or in
    // its normalised form) offers all of its numbers under its name; otherwise the number itself
    // is offered as a mobile number. Nothing when there is no number at all.
    static Offer ofParty(const ContactTables &tables, const QString &number, const QString &name, qint64 operatorId);

private:
    DialEntries() = delete;
};
