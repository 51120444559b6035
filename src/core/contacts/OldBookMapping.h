#pragma once

#include "Jet4Table.h"
#include "OldBook.h"

#include <QDate>
#include <QVariantMap>

// How the rows of the old address book table PtLinKman become directories and contacts: P2 tells
// a contact (true) from a directory (false), P3 is a contact's old directory, P4 to P44 its fields.
class OldBookMapping final
{
public:
    static inline const QString TableName = QStringLiteral("PtLinKman");

    // The stored number of days since 1899-12-30 as a date (the time of day ignored); 0, which
    // the old program stored for "no date", and a text or no value give no date.
    static QDate dateOf(const Jet4Table::Cell &cell);
    // A yes/no field: libmdb writes 1 for yes.
    static bool isTrue(const Jet4Table::Cell &cell);

    // A contact row's Linker_Info values; P6 (private) gives the operator's ID.
    static QVariantMap contactFields(const Jet4Table::Row &row, qint64 operatorId);
    // The whole table: directories in table order, then the contacts.
    static OldBook book(const QList<Jet4Table::Row> &rows, qint64 operatorId);
};
